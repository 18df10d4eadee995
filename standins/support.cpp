#include "standins/support.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "common/handles.h"
#include "standins/real_archives.h"

namespace standin {
namespace {

win::FileHandle OpenFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition) {
  return win::FileHandle(
      CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// WriteFile takes a DWORD length, so the bytes go out in pieces of at most 1 MiB and a large
// size_t is not cut by the cast. A write that reports success but moves nothing counts as failure,
// or the loop would not end. Empty input succeeds without a write.
bool WriteAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

std::wstring ModuleFolder() {
  // Looking the module up by the address of this very function finds the library or program that
  // holds this code, which in a DLL is not the host process's executable. The reference count is
  // left alone, so there is no handle to release.
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ModuleFolder), &self);
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(self, path, MAX_PATH);
  std::wstring folder = path;
  // The trailing backslash is kept, so a file name can be appended directly. Without a backslash,
  // npos + 1 wraps to 0 and the folder is empty.
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::wstring ControlPath() {
  wchar_t value[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(Wide(kControlVariable).c_str(), value, MAX_PATH);
  // When the buffer is too small, the call returns the size it needs instead of the length copied.
  // A result of MAX_PATH or more therefore means no usable value, and the default beside the
  // module is taken, as for an unset variable.
  if (length > 0 && length < MAX_PATH) return value;
  return ModuleFolder() + Wide(kControlFileName);
}

std::wstring Normalized(std::wstring path) {
  std::replace(path.begin(), path.end(), L'\\', L'/');
  return path;
}

// Case-sensitive match of the whole name, where "*" and "?" also match "/". On a mismatch only the
// latest "*" is retried, taking one character more each time. With "*.txt" and "a.b.txt", the "*"
// first takes nothing, then "a"; "." matches but "b" is not "t", so the search resumes until the
// "*" holds "a.b" and ".txt" fits the rest.
bool Glob(std::wstring_view pattern, std::wstring_view name) {
  size_t p = 0, n = 0, star = std::wstring_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  // The name is used up here, so what is left of the pattern may only be stars, which match
  // nothing at all.
  return p == pattern.size();
}

// "*.*" needs its own test because Glob would demand a dot and so miss names without an extension.
bool MatchesAll(const std::wstring& pattern) { return pattern == L"*" || pattern == L"*.*"; }

// "..", a drive or a leading separator would put the file outside the target folder.
bool IsUnsafe(const std::wstring& normalizedPath) {
  // Expects "/" as the separator, so callers pass the path through Normalized first; a ".."
  // between backslashes would not be seen as a part of its own.
  if (normalizedPath.empty() || normalizedPath[0] == L'/' || normalizedPath.find(L':') != std::wstring::npos)
    return true;
  size_t start = 0;
  for (;;) {
    // Whole parts are compared, so "a/../b" is refused while "a..b/c" passes.
    const size_t end = normalizedPath.find(L'/', start);
    if (normalizedPath.compare(start, end == std::wstring::npos ? std::wstring::npos : end - start, L"..") == 0)
      return true;
    if (end == std::wstring::npos) return false;
    start = end + 1;
  }
}

std::wstring WithSeparator(std::wstring folder) {
  // An empty folder stays empty: a lone backslash would turn a relative path into one from the
  // drive's root.
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder;
}

// Makes every missing folder of `folder`.
bool MakeFolders(const std::wstring& folder) {
  // The added separator lets the loop below reach the last level too: for "C:\a\b" it skips "C:"
  // and makes "C:\a" and "C:\a\b".
  std::wstring path = WithSeparator(folder);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  // Levels that cannot be made (a drive, a share) are passed over; the whole path must exist at the end.
  for (size_t at = path.find(L'\\'); at != std::wstring::npos; at = path.find(L'\\', at + 1))
    if (at > 0 && path[at - 1] != L':' && path[at - 1] != L'\\') CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  // This check alone decides the result, since the CreateDirectoryW calls also fail for folders
  // that already exist.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The content of an extracted file: the entry's path and a line feed, repeated and cut to its size.
// Beyond the first MiB the file is only extended, so that large entries stay cheap.
bool WriteEntryFile(const std::wstring& path, const Entry& entry) {
  win::FileHandle file = OpenFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  if (!file) return false;
  // The line feed keeps the unit from being empty, so the filling loop ends even for an entry
  // without a path. Path "a/b" with size 10 gives "a/b", a line feed, "a/b", a line feed and "a/".
  const std::string unit = entry.path + "\n";
  const size_t written = std::min<size_t>(entry.size, 1 << 20);
  std::string content;
  content.reserve(written);
  while (content.size() < written) content += unit;
  content.resize(written);
  if (!WriteAll(file.Get(), content)) return false;
  if (entry.size > written) {
    LARGE_INTEGER end;
    end.QuadPart = entry.size;
    if (!SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) || !SetEndOfFile(file.Get())) return false;
  }
  return true;
}

// A real archive's file: its bytes, with the stored date and time as the file's last write.
bool WriteDataFile(const std::wstring& path, std::string_view data, const Entry& entry) {
  win::FileHandle file = OpenFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  if (!file || !WriteAll(file.Get(), data)) return false;
  // The stored date and time are local, while the file system keeps UTC. The time is set after the
  // bytes, because writing would change it again. A date that cannot be converted does not fail
  // the extraction.
  FILETIME local, utc;
  if (DosDateTimeToFileTime(entry.date, entry.time, &local) && LocalFileTimeToFileTime(&local, &utc))
    SetFileTime(file.Get(), nullptr, nullptr, &utc);
  return true;
}

// The whole of an open file, when it holds at most `maxBytes`.
std::optional<std::string> ReadAll(HANDLE file, LONGLONG maxBytes) {
  LARGE_INTEGER size;
  // The limit is checked before memory is taken, and the callers' limits keep the size within the
  // DWORD that ReadFile accepts.
  if (!GetFileSizeEx(file, &size) || size.QuadPart > maxBytes) return std::nullopt;
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!bytes.empty() &&
      (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()))
    return std::nullopt;
  return bytes;
}

std::optional<std::string> ReadWholeFile(const std::wstring& path) {
  // Sharing for writing lets a file be read that another process still has open for writing.
  win::FileHandle file = OpenFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (!file) return std::nullopt;
  return ReadAll(file.Get(), 256 << 20);
}

bool IsAbsolute(const std::wstring& path) {
  // A drive prefix or a leading separator is enough, so "C:a.txt" and "\a.txt" both count as
  // absolute and are not joined to a base folder.
  return (path.size() >= 2 && path[1] == L':') || (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
}

// `forReal`: the archive is in a real format, so the entry carries the file's bytes for its writer.
bool EntryFromFile(const std::wstring& source, const std::string& stored, bool forReal, Entry& entry) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  // Starting from a fresh Entry keeps values of an earlier use out. After a failure the entry may
  // be half filled, so callers use it only when the result is true.
  entry = Entry();
  entry.path = stored;
  entry.size = data.nFileSizeLow;
  entry.packed = data.nFileSizeLow;
  entry.ratio = 1000;
  FILETIME local;
  // Converted to local time before packing, the reverse of what WriteDataFile does when it
  // restores the time.
  FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
  FileTimeToDosDateTime(&local, &entry.date, &entry.time);
  if (forReal) {
    entry.content = ReadWholeFile(source);
    if (!entry.content) return false;
  }
  return true;
}

// Keeps paths unique: an entry with exactly the same path, case included, is replaced in its old
// position, and a new one goes to the end.
void PutEntry(Archive& archive, Entry entry) {
  for (Entry& existing : archive.entries) {
    if (existing.path == entry.path) {
      existing = std::move(entry);
      return;
    }
  }
  archive.entries.push_back(std::move(entry));
}

// Adds the files below `folder` whose names match `pattern`; `stored` is their folder in the archive.
int AddMatching(Archive& archive, const std::wstring& folder, const std::string& stored, const std::wstring& pattern,
                bool recurse) {
  int added = 0;
  WIN32_FIND_DATAW found;
  // Lists everything rather than the pattern's matches, so that subfolders are entered even when
  // their own names do not match. The pattern is tested against the bare file name below.
  win::FindHandle find(FindFirstFileW((WithSeparator(folder) + L"*").c_str(), &found));
  if (!find) return 0;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring source = WithSeparator(folder) + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The stored prefix grows with the depth: folder "sub" under "docs/" is added as
      // "docs/sub/".
      if (recurse) added += AddMatching(archive, source, stored + Ansi(name) + "/", pattern, recurse);
    } else if (MatchesAll(pattern) || Glob(pattern, name)) {
      Entry entry;
      // A file that cannot be read is passed over here and shows only as a lower count.
      if (EntryFromFile(source, stored + Ansi(name), archive.reader != nullptr, entry)) {
        PutEntry(archive, std::move(entry));
        ++added;
      }
    }
  } while (FindNextFileW(find.Get(), &found));
  return added;
}

}  // namespace

std::wstring Wide(std::string_view ansi) {
  // The conversion call treats a length of 0 as an error, so empty text is answered here.
  // Otherwise the first call measures and the second fills; with an explicit length no terminating
  // null is counted.
  if (ansi.empty()) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), length);
  return wide;
}

// A character the code page cannot hold becomes "?", never a look-alike that names another file.
constexpr DWORD kNoLookAlike = WC_NO_BEST_FIT_CHARS;

std::string Ansi(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_ACP, kNoLookAlike, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string ansi(length, '\0');
  WideCharToMultiByte(CP_ACP, kNoLookAlike, wide.data(), static_cast<int>(wide.size()), ansi.data(), length, nullptr,
                      nullptr);
  return ansi;
}

std::wstring ControlValue(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) {
  // A value that does not fit is cut to the buffer by the call. The control path is worked out
  // anew on every call, so a changed environment variable takes effect at once.
  std::wstring value(4096, L'\0');
  const DWORD length = GetPrivateProfileStringW(section, key, fallback, value.data(), static_cast<DWORD>(value.size()),
                                                ControlPath().c_str());
  value.resize(length);
  return value;
}

int ControlInt(const wchar_t* section, const wchar_t* key, int fallback) {
  return static_cast<int>(GetPrivateProfileIntW(section, key, fallback, ControlPath().c_str()));
}

std::string JournalText(const char* text) {
  // Null gets a mark of its own so that the journal tells it from an empty string. The control
  // characters are replaced because a tab separates fields and a line break ends the line.
  if (!text) return "<null>";
  std::string out;
  for (const char* c = text; *c; ++c) {
    if (*c == '\t') out += "<09>";
    else if (*c == '\r') out += "<0D>";
    else if (*c == '\n') out += "<0A>";
    else out += *c;
  }
  return out;
}

namespace {

// Lines held back by JournalLater, oldest first.
std::mutex heldLock;
// Complete lines joined together, each with its CR LF; touched only under heldLock.
std::string held;

// Fields are joined with tabs as they are, so a text that may hold tabs or line breaks must go
// through JournalText first.
std::string LineOf(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
  line += "\r\n";
  return line;
}

// Appends the held lines and then `line` in one write: stand-ins in several processes may share the
// journal, so each write appends whole lines.
void Append(const std::string& line) {
  std::string text;
  {
    // Swapping empties the buffer, so no held line is written twice, and the lock is released
    // before the slower file access.
    std::lock_guard lock(heldLock);
    text.swap(held);
  }
  text += line;
  if (text.empty()) return;
  const std::wstring path = ControlValue(L"standins", L"journal", L"");
  // Without a journal the held lines taken above are dropped, so they do not pile up in memory.
  if (path.empty()) return;
  // With append access alone, the system places each write at the file's current end, whatever
  // other processes have added meanwhile. The wide sharing lets them keep the file open too.
  win::FileHandle file =
      OpenFile(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_ALWAYS);
  if (file) WriteAll(file.Get(), text);
}

}  // namespace

void Journal(const std::vector<std::string>& fields) { Append(LineOf(fields)); }

void JournalLater(const std::vector<std::string>& fields) {
  const std::string line = LineOf(fields);
  std::lock_guard lock(heldLock);
  held += line;
}

// An empty line adds nothing of its own: Append writes just the held lines, or returns before
// opening the file when there are none.
void FlushJournal() { Append(""); }

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> tokens;
  std::string token;
  // inToken is kept apart from the token's text so that a pair of quotes alone yields an empty
  // argument. The line a "b c"d "" gives "a", "b cd" and "". An unclosed quote runs to the end of
  // the line.
  bool inToken = false, quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inToken = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inToken) tokens.push_back(token);
      token.clear();
      inToken = false;
    } else {
      token += c;
      inToken = true;
    }
  }
  if (inToken) tokens.push_back(token);
  return tokens;
}

int ConsoleMain(const char* program, int (*run)(const std::vector<std::string>& args, std::string& operation)) {
  std::string operation;
  int exitCode = 1;
  std::vector<std::string> arguments;
  // Nothing thrown by `run` gets past this block, so the journal line below is still written, with
  // whatever operation name was set before the failure.
  try {
    arguments = ProgramArguments();
    exitCode = run(arguments, operation);
  } catch (...) {
    exitCode = 1;
  }
  // The raw line, then the arguments as read from it.
  std::vector<std::string> fields = {
      program, operation, "", "", JournalText(GetCommandLineA()), std::to_string(exitCode)};
  // The arguments come last because their number varies; the fields before them keep fixed
  // positions.
  for (const std::string& argument : arguments) fields.push_back(JournalText(argument.c_str()));
  Journal(fields);
  return exitCode;
}

std::vector<std::string> ProgramArguments() {
  const std::string_view line = GetCommandLineA();
  // The program part may be quoted (one word), or bare and holding blanks (a launcher that tried
  // each blank in turn): take the shortest part that names an existing file, as process creation
  // does. The C runtime knows nothing of that and makes each blank-separated piece of a bare
  // program part a word of its own.
  size_t programWords = 1;
  if (!line.empty() && line[0] != '"') {
    // For C:\My Tools\x.exe a b, the part "C:\My" names no file but "C:\My Tools\x.exe" does. It
    // spans two words, so the arguments start at __argv[2]. If no part names a file, one word is
    // assumed.
    for (size_t at = line.find(' '); at != std::string_view::npos; at = line.find(' ', at + 1)) {
      const std::string part(line.substr(0, at));
      bool found = false;
      for (const std::string& candidate : {part, part + ".exe"}) {
        const DWORD attributes = GetFileAttributesA(candidate.c_str());
        // Folders do not count: one that happens to be named like the first part must not end the
        // search.
        found = found || (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY));
      }
      if (found) {
        programWords = SplitCommandLine(part).size();
        break;
      }
    }
  }
  // The arguments as the C runtime split them, as the real programs read theirs: a backslash run
  // before a quote is halved and may escape it, "" inside quotes is a quote.
  std::vector<std::string> arguments;
  for (int i = static_cast<int>(programWords); i < __argc; ++i) arguments.emplace_back(__argv[i]);
  return arguments;
}

std::wstring FileNameOf(const std::wstring& path) {
  const size_t at = path.find_last_of(L"\\/");
  return at == std::wstring::npos ? path : path.substr(at + 1);
}

bool EndsWithSeparator(std::string_view ansiPath) {
  // Checked in wide characters because in a double-byte code page the second byte of a character
  // can have the value of a backslash.
  const std::wstring wide = Wide(ansiPath);
  return !wide.empty() && (wide.back() == L'\\' || wide.back() == L'/');
}

LoadResult LoadArchive(const std::wstring& path, Archive& archive) {
  win::FileHandle file = OpenFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (!file) {
    // Fetched right after the failed open, before another system call can replace it. Only an
    // absent file or folder is Missing; a locked or forbidden file is Broken.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? LoadResult::Missing : LoadResult::Broken;
  }
  std::optional<std::string> read = ReadAll(file.Get(), 64 << 20);
  if (!read) return LoadResult::Broken;
  std::string bytes = std::move(*read);
  // The content decides the format, not the file's extension.
  if (!std::string_view(bytes).starts_with(kArchiveMarker)) {
    const RealLoad real = LoadRealArchive(std::move(bytes), path, archive);
    return real == RealLoad::Ok ? LoadResult::Ok : LoadResult::Broken;
  }
  std::optional<Archive> parsed = Parse(bytes);
  if (!parsed) return LoadResult::Broken;
  archive = std::move(*parsed);
  return LoadResult::Ok;
}

bool SaveArchive(const std::wstring& path, const Archive& archive) {
  // Serialized before the file is opened, since CREATE_ALWAYS empties it: an archive that cannot
  // be serialized leaves the old file as it was.
  std::optional<std::string> bytes = archive.reader ? SerializeReal(archive) : Serialize(archive);
  if (!bytes) return false;
  win::FileHandle file = OpenFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  return file && WriteAll(file.Get(), *bytes);
}

// The first rule that applies decides: the format of a real archive, then the "sfx" list, then the
// file's extension. An empty list accepts no one, and without a list "Setup.EXE" is refused
// whatever the case of its extension.
bool Accepts(const Archive& archive, const std::wstring& path, std::string_view ident) {
  if (!archive.format.empty()) return ReadsFormat(archive.format, ident);
  if (archive.sfx) return std::find(archive.sfx->begin(), archive.sfx->end(), ident) != archive.sfx->end();
  return !(path.size() >= 4 && _wcsicmp(path.c_str() + path.size() - 4, L".exe") == 0);
}

bool MatchesAny(const std::string& entryPath, const std::vector<std::wstring>& patterns) {
  if (patterns.empty() || std::any_of(patterns.begin(), patterns.end(), MatchesAll)) return true;
  // Both sides use "/", so a pattern may be written with either separator. The whole path must
  // match: "*.txt" finds "docs/a.txt", but "a.txt" does not.
  const std::wstring name = Normalized(Wide(entryPath));
  for (const std::wstring& pattern : patterns)
    if (Glob(Normalized(pattern), name)) return true;
  return false;
}

ExtractSummary ExtractEntries(const Archive& archive, const ExtractRequest& request) {
  ExtractSummary summary;
  bool matched = false, refused = false, failed = false, broken = false;
  if (archive.sleepMs) Sleep(static_cast<DWORD>(std::max(0, *archive.sleepMs)));
  const std::wstring target = WithSeparator(request.target);
  // The target is made before the disk-full answer, so the folder exists even after that result.
  if (!target.empty() && !MakeFolders(target)) {
    summary.result = kErrorWrite;
    return summary;
  }
  if (archive.diskFull) {
    summary.result = kErrorDiskFull;
    return summary;
  }
  for (const Entry& entry : archive.entries) {
    if (!MatchesAny(entry.path, request.patterns)) continue;
    matched = true;
    const std::wstring path = Normalized(EntryName(archive, entry));
    if (IsUnsafe(path)) {
      // A refused entry does not stop the run: the others are still extracted, and the result
      // reports the refusal at the end.
      refused = true;
      continue;
    }
    // The path has a last character here, because IsUnsafe refuses an empty one.
    const bool isFolder = path.back() == L'/';
    // Flat turns "docs/a.txt" into "a.txt". Entries from different folders can then share a name:
    // the later one wins with overwrite, the first one stays without.
    std::wstring relative = request.flat ? FileNameOf(isFolder ? path.substr(0, path.size() - 1) : path) : path;
    std::replace(relative.begin(), relative.end(), L'/', L'\\');
    if (isFolder) {
      if (!request.flat && !MakeFolders(target + relative)) failed = true;
      continue;
    }
    const std::wstring out = target + relative;
    // Parent folders are made for each file, as the archive need not list them as entries.
    if (!MakeFolders(out.substr(0, out.find_last_of(L'\\') + 1))) {
      failed = true;
      continue;
    }
    // A kept file is neither a failure nor listed as written, so a run that keeps everything still
    // ends with 0.
    if (!request.overwrite && GetFileAttributesW(out.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    // Counts files really written. With a limit of 2 and five files, two are written and the third
    // ends the run with kErrorWrite; with 0 nothing is written.
    if (archive.failAfter && static_cast<std::int64_t>(summary.written.size()) >= *archive.failAfter) {
      failed = true;
      break;
    }
    bool written = false;
    if (archive.reader) {
      // A member that fails its check is not written at all: no half file is left behind.
      const std::optional<std::string> data = EntryData(archive, entry);
      if (!data) {
        broken = true;
        continue;
      }
      written = WriteDataFile(out, *data, entry);
    } else {
      written = WriteEntryFile(out, entry);
    }
    if (written) summary.written.push_back(entry.path);
    else failed = true;
  }
  // When several things went wrong the first in this order is reported: a refused path, then
  // damaged data, then a failed write. No match is reported only if none of these occurred.
  summary.result = refused ? kErrorRefused : broken ? kErrorData : failed ? kErrorWrite : matched ? 0 : kErrorNoMatch;
  return summary;
}

int AddFiles(Archive& archive, const AddRequest& request) {
  std::vector<std::wstring> names;
  int added = 0;
  bool missing = false;
  const std::wstring base = WithSeparator(request.base);
  for (const std::wstring& item : request.items) {
    if (!item.empty() && item[0] == L'@') {
      // The list's path is used as given and not joined to the base folder; the names inside it
      // are.
      win::FileHandle list = OpenFile(item.substr(1), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
      if (!list) {
        missing = true;
        continue;
      }
      std::string bytes;
      char buffer[4096];
      DWORD read = 0;
      while (ReadFile(list.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
      for (std::string_view line : detail::Split(bytes, '\n')) {
        std::string name(line);
        name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
        name.erase(std::remove(name.begin(), name.end(), '\r'), name.end());
        // Names from a list are taken as single files: a wildcard in one is not expanded.
        if (!name.empty()) names.push_back(Wide(name));
      }
    } else if (item.find_first_of(L"*?") != std::wstring::npos) {
      // Patterns are added at once while single names wait for the loop below, so pattern matches
      // are put in first whatever the order of the items.
      added += AddMatching(archive, base, request.storedPrefix, item, request.recurse);
    } else {
      names.push_back(item);
    }
  }
  for (const std::wstring& name : names) {
    const bool absolute = IsAbsolute(name);
    // An absolute name is stored by its file name alone, a relative one with its folders:
    // "docs\a.txt" under the prefix "x/" becomes "x/docs/a.txt".
    const std::wstring source = absolute ? name : base + name;
    Entry entry;
    if (EntryFromFile(source, request.storedPrefix + Ansi(Normalized(absolute ? FileNameOf(name) : name)),
                      archive.reader != nullptr, entry)) {
      PutEntry(archive, std::move(entry));
      ++added;
    } else {
      missing = true;
    }
  }
  // One missing file is enough for an error, yet the files found are already in the archive
  // object; the caller decides whether to save it.
  return missing || added == 0 ? kErrorNoMatch : 0;
}

int DeleteEntries(Archive& archive, const std::vector<std::wstring>& patterns) {
  // MatchesAny takes an empty list as a match for everything, so without this check a call with no
  // pattern would delete all entries.
  if (patterns.empty()) return kErrorCommand;
  const size_t before = archive.entries.size();
  std::erase_if(archive.entries, [&](const Entry& entry) { return MatchesAny(entry.path, patterns); });
  return archive.entries.size() == before ? kErrorNoMatch : 0;
}

void PrintLine(std::string_view line) {
  DWORD written = 0;
  // Text and line end go out in one write, past the C runtime, whose text mode would add another
  // CR.
  const std::string text = std::string(line) + "\r\n";
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void PrintLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) PrintLine(line);
}

std::optional<int> BeginReadingRun(const std::string& path, const std::string& option,
                                   const std::vector<std::string>& banner, Archive& archive) {
  const LoadResult loaded = LoadArchive(Wide(path), archive);
  // Testing with count first keeps operator[] from adding an empty output for an unknown option.
  if (loaded == LoadResult::Ok && archive.outputs.count(option)) {
    PrintLines(archive.outputs[option]);
    return archive.exitCode.value_or(0);
  }
  PrintLines(banner);
  PrintLine("");
  if (loaded != LoadResult::Ok) {
    PrintLine("Cannot open " + path);
    return 1;
  }
  return std::nullopt;
}

int TestRun(const std::string& path, const std::string& option, const std::vector<std::string>& banner,
            std::string_view ident, std::string_view passedLine, std::string_view failedLine) {
  Archive archive;
  if (const std::optional<int> ended = BeginReadingRun(path, option, banner, archive)) return *ended;
  if (archive.checkSleepMs) Sleep(static_cast<DWORD>(std::max(0, *archive.checkSleepMs)));
  PrintLine("Testing " + path);
  // An archive without a check value counts as passing, so only the acceptance rule can fail it.
  const bool sound = Accepts(archive, Wide(path), ident) && archive.check.value_or(1) == 1;
  PrintLine(sound ? passedLine : failedLine);
  // The archive's own exit code wins over the verdict: with 5 set, a passing test prints
  // `passedLine` and still returns 5.
  return archive.exitCode.value_or(sound ? 0 : 1);
}

int ExtractPrinting(const Archive& archive, const ExtractRequest& request) {
  const ExtractSummary summary = ExtractEntries(archive, request);
  // Printed once the whole extraction is over, so the lines do not show progress. Entries written
  // before a failure are listed too.
  for (const std::string& name : summary.written) PrintLine("Extracting " + name);
  return summary.result;
}

std::optional<std::vector<std::string>> ControlLines(const wchar_t* section, const wchar_t* key) {
  // A control character as fallback tells an absent key from an empty value, which a fallback of
  // "" could not.
  const std::wstring absent = L"\x01";
  const std::wstring value = ControlValue(section, key, absent.c_str());
  if (value == absent) return std::nullopt;
  std::vector<std::string> lines;
  std::string text = Ansi(value);
  for (size_t at; (at = text.find("\\n")) != std::string::npos; text.erase(0, at + 2))
    lines.push_back(text.substr(0, at));
  // What follows the last separator is a line as well, even when empty: "a\nb" gives "a" and "b",
  // and "a\n" gives "a" and "".
  lines.push_back(text);
  return lines;
}

}  // namespace standin
