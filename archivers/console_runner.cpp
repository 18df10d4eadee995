#include "archivers/console_runner.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "common/execute.h"
#include "common/file_system.h"
#include "common/handles.h"
#include "common/program_context.h"
#include "common/text.h"

namespace {

constexpr wchar_t kListFileName[] = L"FileList.tmp";
constexpr size_t kHeaderLines = 7;

// The one listing: at most one is open or being made at a time, since both tools list into the
// same files.
struct Listing {
  std::int16_t number = -1;
  win::FileHandle file;  // held open for reading until the walk is closed
  std::vector<std::string> lines;
  size_t next = 0;
};

struct ListingState {
  bool busy = false;  // from the start of an open to its close
  Listing open;
  std::int16_t lastNumber = 0;
};

ListingState& State() {
  static ListingState state;
  return state;
}

std::int16_t NextNumber() {
  // A fresh number for every listing, so a handle that was closed never reaches the next one.
  std::int16_t& last = State().lastNumber;
  last = last >= INT16_MAX ? 1 : static_cast<std::int16_t>(last + 1);
  return last;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
  DWORD written = 0;
  return bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                           written == bytes.size());
}

// The entry lines of a listing: after the header, up to an empty line, the end line or the end.
// A seventh header line that is empty means there are none.
std::string EntryBlock(const std::vector<std::string>& lines, std::string_view endLine) {
  std::string block;
  if (lines.size() < kHeaderLines || lines[kHeaderLines - 1].empty()) return block;
  for (size_t i = kHeaderLines; i < lines.size(); ++i) {
    if (lines[i].empty() || lines[i] == endLine) break;
    block += lines[i] + "\r\n";
  }
  return block;
}

// The scratch output names of the runs under way. A run started while another waits for its tool
// (window messages flow meanwhile) takes a numbered name of its own, so that neither replaces,
// reads or deletes the other's output.
class ScratchName {
 public:
  explicit ScratchName(const std::wstring& wanted) {
    const size_t dot = wanted.find_last_of(L'.');
    const std::wstring stem = wanted.substr(0, dot), extension = dot == std::wstring::npos ? L"" : wanted.substr(dot);
    name_ = wanted;
    for (int n = 2; InUse().contains(name_); ++n) name_ = stem + L"." + std::to_wstring(n) + extension;
    InUse().insert(name_);
  }
  ScratchName(const ScratchName&) = delete;
  ScratchName& operator=(const ScratchName&) = delete;
  ~ScratchName() { InUse().erase(name_); }

  const std::wstring& Get() const { return name_; }

 private:
  static std::set<std::wstring>& InUse() {
    static std::set<std::wstring> names;
    return names;
  }
  std::wstring name_;
};

}  // namespace

namespace ArchiverEXE_RK {

std::wstring RunToolToFile(const std::wstring& program, const std::wstring& arguments, const std::wstring& outputName,
                           HWND /*owner: a direct start shows no shell dialog*/) {
  // Only a program named in full: a bare or relative name would be searched for, the current folder
  // among the first places.
  if (!FileSystem::IsFullPath(program)) return L"";
  // The name is held for the run only: every caller reads and deletes the output before it lets
  // any window message through.
  const ScratchName name(outputName);
  const std::wstring output = programContext().MyPath + name.Get();
  // A file left by an earlier run must never pass as this run's output.
  DeleteFileW(output.c_str());

  SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
  win::FileHandle out(CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return L"";
  // No input (a question from the tool reads end of file rather than hanging) and no error output,
  // as a hidden console would have shown it to nobody.
  win::FileHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, OPEN_EXISTING, 0, nullptr));

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = nul.Get();
  startup.hStdOutput = out.Get();
  startup.hStdError = nul.Get();
  // Started directly: a name holding "&", "%" or a blank reaches the tool as it is. Detached, as no
  // console is wanted: one made for the tool would inherit the output file and could still hold it
  // open after the tool ended (Wine's console host does), so it could not be read back or deleted.
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  PROCESS_INFORMATION started{};
  const BOOL ok = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                                 nullptr, &startup, &started);
  out.Close();
  nul.Close();
  if (!ok) {
    DeleteFileW(output.c_str());
    return L"";
  }
  win::KernelHandle process(started.hProcess);
  win::KernelHandle thread(started.hThread);
  cExecute waiter;
  waiter.WaitFor(process.Get());
  if (waiter.Abandoned()) return L"";  // the tool runs on and its output is not whole
  return FileSystem::FileExists(output) ? output : L"";
}

int ExeCloseArchive(std::int16_t handle) {
  ListingState& state = State();
  if (handle != -1 && state.open.number == handle) {
    state.open = Listing{};
    state.busy = false;
  }
  return 0;
}

}  // namespace ArchiverEXE_RK

namespace ConsoleOutput {

std::vector<std::string> ReadLines(const std::wstring& path) {
  return SplitLines(FileSystem::ReadWholeFile(path).value_or(""));
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

size_t CharOffset(std::string_view ansi, size_t chars) {
  size_t at = 0;
  for (size_t n = 0; n < chars && at < ansi.size(); ++n) {
    at += IsDBCSLeadByte(static_cast<BYTE>(ansi[at])) ? 2 : 1;
  }
  return std::min(at, ansi.size());
}

size_t CharCount(std::string_view ansi) {
  size_t count = 0;
  for (size_t at = 0; at < ansi.size(); ++count) at += IsDBCSLeadByte(static_cast<BYTE>(ansi[at])) ? 2 : 1;
  return count;
}

std::optional<DWORD> ParseSize(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = std::min<unsigned long long>(value * 10 + static_cast<unsigned>(c - '0'), MAXDWORD);
  }
  return static_cast<DWORD>(value);
}

void StoreEntry(ArchiverDLL::INDIVIDUALINFO& info, std::string_view name, DWORD size) {
  const std::string_view cut = text::CutAnsi(name, sizeof(info.szFileName) - 1);
  std::memcpy(info.szFileName, cut.data(), cut.size());
  info.szFileName[cut.size()] = '\0';
  info.dwOriginalSize = size;
}

std::wstring TidyVersion(std::wstring version, std::wstring_view alpha, std::wstring_view beta) {
  std::erase(version, L' ');
  for (const auto& [marker, shortForm] : {std::pair{alpha, L"a"}, std::pair{beta, L"b"}}) {
    for (size_t at = version.find(marker); at != std::wstring::npos; at = version.find(marker, at + 1)) {
      version.replace(at, marker.size(), shortForm);
    }
  }
  return version;
}

std::vector<std::string> RunForLines(const std::wstring& program, const std::wstring& arguments,
                                     const std::wstring& outputName) {
  const std::wstring output = ArchiverEXE_RK::RunToolToFile(program, arguments, outputName, programContext().Owner());
  if (output.empty()) return {};
  std::vector<std::string> lines = ReadLines(output);
  DeleteFileW(output.c_str());
  return lines;
}

ToolCheck RunCheck(const std::wstring& program, const std::wstring& arguments, const std::wstring& outputName,
                   const std::wstring& archive, std::string_view okLine) {
  const std::vector<std::string> lines = RunForLines(program, arguments, outputName);
  if (!FileSystem::FileExists(archive)) return ToolCheck::NoArchive;
  return std::find(lines.begin(), lines.end(), okLine) != lines.end() ? ToolCheck::Passed : ToolCheck::Failed;
}

std::int16_t OpenListing(const ListingFormat& format) {
  ListingState& state = State();
  if (state.busy) return -1;
  state.busy = true;
  // Until the listing is open, any way out gives the listing up again.
  struct Release {
    ListingState& state;
    bool keep = false;
    ~Release() {
      if (!keep) state.busy = false;
    }
  } release{state};

  const std::vector<std::string> lines = RunForLines(format.program, format.arguments, format.outputName);
  if (std::none_of(lines.begin(), lines.end(), format.marksComplete)) return -1;

  const std::wstring listPath = programContext().MyPath + kListFileName;
  {
    win::FileHandle list(
        CreateFileW(listPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!list || !WriteAll(list.Get(), EntryBlock(lines, format.endLine))) return -1;
  }
  Listing listing;
  listing.file.Attach(CreateFileW(listPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!listing.file) return -1;
  listing.lines = SplitLines(FileSystem::ReadToEnd(listing.file.Get()).value_or(""));
  listing.number = NextNumber();
  state.open = std::move(listing);
  release.keep = true;
  return state.open.number;
}

bool NextLine(std::int16_t handle, std::string& line) {
  Listing& open = State().open;
  if (handle == -1 || open.number != handle || open.next >= open.lines.size()) return false;
  line = open.lines[open.next++];
  return true;
}

int FindNextEntry(std::int16_t handle, const std::wstring& pattern, ArchiverDLL::INDIVIDUALINFO* info,
                  std::optional<ListedEntry> (*entryLine)(std::string_view line)) {
  if (!info) return 1;
  // A name the code page cannot hold matches no listed name.
  const std::optional<std::string> wanted = text::ToAnsiExact(pattern);
  if (!wanted) return 1;
  for (std::string line; NextLine(handle, line);) {
    const std::optional<ListedEntry> entry = entryLine(line);
    if (!entry || (pattern != L"*" && entry->name != *wanted)) continue;
    StoreEntry(*info, entry->name, entry->size);
    return 0;
  }
  return 1;
}

}  // namespace ConsoleOutput
