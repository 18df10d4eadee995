// The batch: every queued archive extracted in turn, with its own folder and deletion as the
// settings ask; its progress goes to a sink (the main window's is in form1_batch.cpp).
#include "main_window/extract_batch.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cwctype>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "archivers/archive_types.h"
#include "archivers/extraction_entries.h"
#include "archivers/own_folder.h"
#include "main_window/command_lines.h"
#include "main_window/folder_walk.h"
#include "common/ansi_path.h"
#include "common/clock.h"
#include "common/failure.h"
#include "common/file_system.h"
#include "common/handles.h"
#include "common/library_line.h"
#include "common/paths.h"
#include "common/platform_segment.h"
#include "common/settings_file.h"
#include "common/text.h"
#include "ui/prompt.h"

namespace ExtractBatch {

std::chrono::system_clock::time_point Now() {
  const SYSTEMTIME local = Clock::LocalNow();
  FILETIME file{};
  SystemTimeToFileTime(&local, &file);
  const int64_t ticks = (static_cast<int64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;  // 100 ns since 1601
  constexpr int64_t kTicksTo1970 = 116444736000000000;
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(Ticks(ticks - kTicksTo1970)));
}

std::wstring ElapsedText(std::chrono::system_clock::time_point start, std::chrono::system_clock::time_point now) {
  const long long seconds = std::max<long long>(0, std::chrono::floor<std::chrono::seconds>(now - start).count());
  wchar_t text[16] = {};
  swprintf(text, 16, L"%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
           static_cast<int>(seconds % 60));
  return text;
}

std::wstring AbsolutePath(const std::wstring& path) {
  // A bare drive would mean the drive's current folder.
  if (path.size() == 2 && path[1] == L':' && std::iswalpha(path[0])) return path + L"\\";
  return FileSystem::FullPath(path);
}

bool HasUnsafeCharacters(const std::wstring& path) {
  return LibraryLine::HasUnsafeCharacters(path);
}

}  // namespace ExtractBatch

namespace {

using ui::kProgramName;
constexpr DWORD kProgressPaintMs = 100;
constexpr wchar_t kUnnamableText[] =
    L"ファイル名またはフォルダ名に、アーカイバに渡せない文字が含まれているため、解凍しません。\r\n";

constexpr wchar_t kTooLongText[] = L"パスが長すぎてアーカイバに渡せないため、解凍しません。\r\n";
constexpr wchar_t kChangedText[] = L"書庫が解凍の間に書き換えられたため、削除しませんでした。\r\n";
constexpr wchar_t kDeviceText[] =
    L"書庫に、デバイス名（AUX、CON、NULなど）と同じ名前のファイルが含まれていたため、削除しませんでした。\r\n";
constexpr wchar_t kLinkText[] = L"書庫の場所がリンクで、書庫そのものを確かめられないため、削除しませんでした。\r\n";
constexpr wchar_t kUnknownEntriesText[] =
    L"書庫の中のファイルを解凍するアーカイバで一覧にできず、すべて解凍されたか確かめられないため、削除しませんでした。\r\n";
constexpr wchar_t kUndeletableText[] = L"書庫を削除できませんでした。\r\n";

enum FolderMode { kAutomatic = 0, kOwnFolder = 1, kNoFolder = 2 };

using Module4::ReadSettingInt;

std::wstring JoinFolder(const std::wstring& folder, const std::wstring& name) {
  return !folder.empty() && folder.back() == L'\\' ? folder + name : folder + L"\\" + name;
}

using FileIdentity::OpenItself;

// The index of a file or folder on its volume, the file at `path` itself. Its volume is asked apart,
// and only when two indexes meet: that query costs more than the rest of an archive's own work under
// Wine.
std::optional<long long> IndexAt(const std::wstring& path) {
  const win::FileHandle file = OpenItself(path, FILE_READ_ATTRIBUTES);
  return file ? FileIdentity::IndexOf(file.Get()) : std::nullopt;
}

// The folder a path names its file in, with its backslash: a drive's root ("C:\\") is not the
// drive's current folder ("C:").
std::wstring FolderPart(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\') + 1); }

bool IsThere(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The platform's own name of an open file or folder: the file it reached, in a form the same for
// files and folders, of any length.
std::optional<std::wstring> ObjectName(HANDLE handle) {
  std::vector<std::byte> buffer(sizeof(OBJECT_NAME_INFORMATION) + (MAX_PATH + 1) * sizeof(wchar_t));
  for (int attempt = 0; attempt < 4; ++attempt) {
    ULONG needed = 0;
    const NTSTATUS status = NtQueryObject(handle, ObjectNameInformation, buffer.data(),
                                          static_cast<ULONG>(buffer.size()), &needed);
    if (NT_SUCCESS(status)) {
      const auto* name = reinterpret_cast<const OBJECT_NAME_INFORMATION*>(buffer.data());
      return std::wstring(name->Name.Buffer, name->Name.Length / sizeof(wchar_t));
    }
    buffer.resize(std::max<size_t>(needed, buffer.size() * 4));
  }
  return std::nullopt;
}

// Whether the handle opened at `path` is the file of that name itself. A link the platform does not
// show as one (a Unix link under Wine) is opened as the file it points to, elsewhere or under a name
// that differs only in case: that file's name is not the path's folder with the path's name, as given
// or as the folder lists it, compared exactly.
bool NamesItself(HANDLE file, const std::wstring& path) {
  // With its backslash: a drive's root ("C:\\") is not the drive's current folder ("C:").
  const size_t cut = path.find_last_of(L'\\') + 1;
  const win::FileHandle folder(CreateFileW(path.substr(0, cut).c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder) return false;
  const std::optional<std::wstring> itself = ObjectName(file);
  std::optional<std::wstring> folderName = ObjectName(folder.Get());
  if (!itself || !folderName) return false;
  if (!folderName->empty() && folderName->back() == L'\\') folderName->pop_back();
  const auto named = [&](const std::wstring& name) {
    const std::wstring expected = *folderName + L'\\' + name;
    return *itself == expected;
  };
  if (named(path.substr(cut))) return true;
  // Queued in its short form or in another case: the folder lists the name itself. Asked only then,
  // as a search costs.
  WIN32_FIND_DATAW found{};
  const win::FindHandle search(FindFirstFileW(path.c_str(), &found));
  return search && named(found.cFileName);
}

enum class Deletion { Deleted, Changed, NotItself, Failed };

// Deletes the archive only when the file at its path is still the one read before its extraction:
// an archive that held an entry of its own name was overwritten by it, in place (same index, and
// perhaps the archive's size and date) or by a new file. The file is looked at and deleted through
// one handle, so nothing can take its place in between.
Deletion DeleteIfUnchanged(const std::wstring& path, const std::optional<ExtractBatch::FileState>& before) {
  const win::FileHandle file = OpenItself(path, DELETE | FILE_READ_ATTRIBUTES);
  if (!file) return Deletion::Failed;
  const std::optional<ExtractBatch::FileState> now = FileIdentity::StateOf(file.Get());
  if (!ExtractBatch::Unchanged(before, now)) return Deletion::Changed;
  if (!NamesItself(file.Get(), path)) return Deletion::NotItself;
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof(disposition))
             ? Deletion::Deleted
             : Deletion::Failed;
}

// What the batch learns of an archive's entry names: the names as the route writes them (with a
// flat route, each file's last segment alone), and whether one goes to a device.
struct EntryFacts {
  std::vector<std::wstring> written;
  bool device = false;

  void See(const std::wstring& name, bool folder, bool flat) {
    device = device || PlatformSegment::AnySegmentNamesDevice(name);
    if (!flat) {
      written.push_back(name);
    } else if (!folder) {
      written.push_back(ExtractionEntries::PlaceOf(name, true).value_or(L""));
    }
  }
};

// Why an archive whose extraction left entries off the disk is kept, naming the first such entry.
std::wstring ShortfallText(const ExtractionEntries::Shortfall& shortfall) {
  using Kind = ExtractionEntries::Shortfall::Kind;
  switch (shortfall.kind) {
    case Kind::Folding:
      return L"書庫の中の「" + shortfall.entry + L"」と「" + shortfall.other +
             L"」が同じ名前のファイルになり、一方が失われるため、削除しませんでした。\r\n";
    case Kind::Missing:
      return L"書庫の中の「" + shortfall.entry + L"」が解凍先にないため、削除しませんでした。\r\n";
    case Kind::OtherSize:
      return L"書庫の中の「" + shortfall.entry + L"」が解凍先で書庫と違う大きさのため、削除しませんでした。\r\n";
    case Kind::Unwritten:
      return L"書庫の中の「" + shortfall.entry +
             L"」が解凍先に前からあるファイルに書き込まれなかったため、削除しませんでした。\r\n";
    case Kind::OneFile:
      return L"書庫の中の「" + shortfall.entry + L"」と「" + shortfall.other +
             L"」が解凍先で一つのファイルになり、一方が失われるため、削除しませんでした。\r\n";
    case Kind::None: break;
  }
  return L"";
}

// The same for the error log.
std::wstring ShortfallCause(const ExtractionEntries::Shortfall& shortfall) {
  using Kind = ExtractionEntries::Shortfall::Kind;
  const std::wstring lead = L" : Extracted, not deleted! ";
  switch (shortfall.kind) {
    case Kind::Folding: return lead + L"Entries land on one file: " + shortfall.entry + L", " + shortfall.other;
    case Kind::Missing: return lead + L"Entry not on disk: " + shortfall.entry;
    case Kind::OtherSize: return lead + L"Entry of another size on disk: " + shortfall.entry;
    case Kind::Unwritten: return lead + L"Entry not written over the file there before: " + shortfall.entry;
    case Kind::OneFile: return lead + L"Entries are one file on disk: " + shortfall.entry + L", " + shortfall.other;
    case Kind::None: break;
  }
  return lead;
}

// The folder named after the archive as the platform would make it: without the dots and blanks it
// drops at the end of a name. Nothing when the file name has no extension to cut.
std::optional<std::wstring> OwnFolderName(const std::wstring& archive) {
  std::wstring name;
  try {
    name = Module5::RemoveExtension(Module5::GetFileName(archive));
  } catch (const tallowick::Failure&) {
    return std::nullopt;
  }
  return std::wstring(PlatformSegment::Trimmed(name));
}

// Whether `folder` resolves to a folder directly inside `target`: below it, with the target itself
// as its parent.
bool DirectlyInside(const std::wstring& folder, const std::wstring& target) {
  const std::wstring parent = FileSystem::FullPath(folder + L"\\..");
  return FileSystem::LiesUnder(folder, target) && !FileSystem::LiesUnder(parent, target);
}

}  // namespace

namespace ExtractBatch {

void Sink::Status(const std::wstring&) {}
void Sink::Repaint() {}
void Sink::SizeStatus(const std::wstring&) {}
void Sink::Removed(size_t) {}
void Sink::ClockStarted() {}
int Sink::Message(const std::wstring& text, UINT style) {
  return ui::Prompt::Message(nullptr, text, kProgramName, style);
}
bool Sink::StopRequested() { return false; }

bool TargetTooLong(const std::wstring& folder) {
  const std::wstring target = AbsolutePath(folder);
  return AnsiPath::Usable(target) && !AnsiPath::Usable(target, AnsiPath::kArchiverFolderBytes);
}

bool Unchanged(const std::optional<FileState>& before, const std::optional<FileState>& now) {
  return before && now == before;
}

std::optional<FileState> StateOf(const std::wstring& path) {
  const win::FileHandle file = OpenItself(path, FILE_READ_ATTRIBUTES);
  if (!file) return std::nullopt;
  return FileIdentity::StateOf(file.Get());
}

std::vector<std::wstring> TopItems(const std::vector<std::wstring>& entryNames) {
  std::vector<std::wstring> items;
  std::unordered_set<std::wstring> seen;  // upper case: the platform's names ignore it
  for (const std::wstring& name : entryNames) {
    std::wstring_view rest = name;
    std::wstring_view segment;
    while (!rest.empty() && (segment.empty() || segment == L".")) {
      const size_t end = std::min(rest.find_first_of(L"/\\"), rest.size());
      segment = rest.substr(0, end);
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    if (segment.empty() || segment == L"." || PlatformSegment::ClimbsOut(segment)) continue;
    const std::wstring top(PlatformSegment::Trimmed(segment));
    if (top.empty() || PlatformSegment::NamesDevice(top)) continue;
    if (seen.insert(text::Upper(top)).second) items.push_back(top);
  }
  return items;
}

// The run's record: who used each item, by its identity; the archives queued, by their full path;
// and per own-folder name the folders it gave.
struct RunFolders::Index {
  struct User {
    bool queued = false;  // an archive queued in the run: no archive writes over it
    bool taken = false;   // a queued archive whose turn has come
    std::optional<FileState> archive;
    std::wstring folder;  // the item's, whose volume completes its identity
  };
  struct Name {
    int next = 2;  // the next number to try
    std::unordered_map<long long, std::pair<FileState, std::wstring>> ownFolders;  // by the archive's index
  };
  enum class Users { None, OnlyThis, Another };

  std::unordered_map<long long, std::vector<User>> users;  // by the item's index
  std::unordered_map<std::wstring, std::optional<FileState>> queued;
  std::unordered_map<long long, std::vector<std::wstring>> queuedPaths;  // the paths of `queued` by index
  std::unordered_set<std::wstring> deleted;      // paths the run queued an archive by, and deleted it
  size_t waiting = 0;                            // queued users whose turn has not come
  std::unordered_map<std::wstring, Name> names;  // by the plain folder's path in upper case
  mutable std::unordered_map<std::wstring, std::optional<DWORD>> volumes;  // by folder, upper case

  bool OnOneVolume(const std::wstring& folder, const std::wstring& other) const {
    const std::wstring key = text::Upper(folder), otherKey = text::Upper(other);
    if (key == otherKey) return true;
    const auto volume = [&](const std::wstring& folderKey) {
      const auto [known, added] = volumes.try_emplace(folderKey);
      if (added) known->second = FileIdentity::VolumeAt(folderKey);
      return known->second;
    };
    const std::optional<DWORD> first = volume(key);
    return first && first == volume(otherKey);
  }
  // `indexOut`, when given, gets the item's index (nothing when it is not there).
  Users UsersOf(const std::wstring& item, const std::optional<FileState>& archiveState,
                std::optional<long long>* indexOut = nullptr) const {
    const std::optional<long long> index = IndexAt(item);
    if (indexOut) *indexOut = index;
    const auto found = index ? users.find(*index) : users.end();
    if (found == users.end()) return Users::None;
    Users result = Users::None;
    for (const User& user : found->second) {
      if (!OnOneVolume(user.folder, FolderPart(item))) continue;
      // The same archive file queued again is the same archive; one not read is another.
      if (user.queued || !archiveState || user.archive != archiveState) return Users::Another;
      result = Users::OnlyThis;
    }
    return result;
  }
  void Record(const std::wstring& item, const std::optional<FileState>& archiveState,
              std::optional<long long> index = std::nullopt) {
    if (!index) index = IndexAt(item);
    if (index) users[*index].push_back({false, false, archiveState, FolderPart(item)});
  }
  // The state of the archive at `archive` (a full path) when the run first saw it; now when it had not.
  // `folder`, when given, learns whether a folder is there.
  const std::optional<FileState>& See(const std::wstring& archive, bool* folder = nullptr) {
    const auto [seen, added] = queued.try_emplace(archive);
    if (!added) return seen->second;
    const win::FileHandle file = OpenItself(archive, FILE_READ_ATTRIBUTES);
    FILE_BASIC_INFO basic{};
    if (!file || !GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof(basic))) return seen->second;
    // A folder is no archive: the caller walks it for its files.
    if (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (folder) *folder = basic.FileAttributes == FILE_ATTRIBUTE_DIRECTORY;  // a link is queued as it is
      return seen->second;
    }
    seen->second = FileIdentity::StateOf(file.Get());
    if (seen->second) {
      deleted.erase(archive);  // a file there again is a new archive
      users[seen->second->index].push_back({true, false, std::nullopt, FolderPart(archive)});
      queuedPaths[seen->second->index].push_back(archive);
      ++waiting;
    }
    return seen->second;
  }
  // The queued users of the file indexed `index` on the volume of `path`'s folder.
  template <typename Visit>
  void ForQueuedUsers(long long index, const std::wstring& path, Visit visit) {
    const auto found = users.find(index);
    if (found == users.end()) return;
    for (User& user : found->second) {
      if (user.queued && OnOneVolume(user.folder, FolderPart(path))) visit(user);
    }
  }
  // Takes back what was recorded of the item at `path`, indexed `index`: its index may go to a file
  // made later. A queued archive is taken back under every name it was queued by.
  void Forget(long long index, const std::wstring& path, bool queuedArchive) {
    const auto found = users.find(index);
    if (found == users.end()) return;
    std::erase_if(found->second, [&](const User& user) {
      if (user.queued != queuedArchive) return false;
      if (!queuedArchive) return user.folder == FolderPart(path);
      if (!OnOneVolume(user.folder, FolderPart(path))) return false;
      if (!user.taken) --waiting;
      return true;
    });
    if (found->second.empty()) users.erase(found);
  }
};

RunFolders::RunFolders() : index_(std::make_unique<Index>()) {}
RunFolders::~RunFolders() = default;

void RunFolders::Queue(const std::wstring& path) {
  const std::wstring full = AbsolutePath(path);
  bool folder = false;
  index_->See(full, &folder);
  // A folder handed over is the run's at once, every file below it: an archive before its round
  // must not write over them.
  if (folder) {
    Module11::ForEachFolderFile(full, [&](const std::wstring& file) {
      index_->See(file);
      return true;
    });
  }
}

std::optional<FileState> RunFolders::FirstSeen(const std::wstring& path) { return index_->See(AbsolutePath(path)); }

void RunFolders::Take(const std::wstring& path) {
  const std::optional<FileState>& state = index_->See(AbsolutePath(path));
  if (!state) return;
  index_->ForQueuedUsers(state->index, AbsolutePath(path), [&](Index::User& user) {
    if (!user.taken) --index_->waiting;
    user.taken = true;
  });
}

bool RunFolders::AnyWaiting() const { return index_->waiting > 0; }

bool RunFolders::QueuedAt(const std::wstring& place, long long index, bool waitingOnly) const {
  const auto found = index_->users.find(index);
  if (found == index_->users.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(), [&](const Index::User& user) {
    return user.queued && !(waitingOnly && user.taken) && index_->OnOneVolume(user.folder, FolderPart(place));
  });
}

void RunFolders::Deleted(const std::wstring& path) {
  const std::wstring full = AbsolutePath(path);
  const auto queued = index_->queued.find(full);
  if (queued == index_->queued.end() || !queued->second) return;
  const long long index = queued->second->index;
  // Every name the run queued this file by: a file found there later is another archive.
  std::vector<std::wstring>& paths = index_->queuedPaths[index];
  std::erase_if(paths, [&](const std::wstring& other) {
    if (!index_->OnOneVolume(FolderPart(other), FolderPart(full))) return false;
    index_->queued.erase(other);
    index_->deleted.insert(other);
    return true;
  });
  if (paths.empty()) index_->queuedPaths.erase(index);
  index_->Forget(index, full, true);
}

bool RunFolders::WasDeleted(const std::wstring& path) const { return index_->deleted.count(AbsolutePath(path)) > 0; }

bool RunFolders::UsedForAnother(const std::wstring& item, const std::optional<FileState>& archiveState) const {
  return index_->UsersOf(item, archiveState) == Index::Users::Another;
}

void RunFolders::Record(const std::wstring& item, const std::optional<FileState>& archiveState) {
  index_->Record(item, archiveState);
}

RunFolders::Choice RunFolders::Prepare(const std::wstring& archive, const std::optional<FileState>& archiveState,
                                       const std::wstring& target,
                                       const std::function<bool(const std::wstring&)>& unfit) {
  const std::optional<std::wstring> name = OwnFolderName(archive);
  if (!name) return {target, L"", false};
  const std::wstring named = JoinFolder(target, *name);
  // "..." would name the target's parent, ". ." the target itself.
  if (name->empty() || !DirectlyInside(named, target))
    return {L"", L"書庫の名前からフォルダ名を作れないため、解凍しません。\r\n" + archive, false};

  Index::Name& folders = index_->names[text::Upper(named)];
  const auto use = [&](const std::wstring& folder, bool made, int number, std::optional<long long> index = {}) {
    index_->Record(folder, archiveState, index);
    if (archiveState) folders.ownFolders[archiveState->index] = {*archiveState, folder};
    return Choice{folder, L"", made, number};
  };
  const auto fit = [&](const std::wstring& folder) { return !unfit || !unfit(folder); };
  // This archive's own folder from earlier in the run.
  if (archiveState) {
    const auto earlier = folders.ownFolders.find(archiveState->index);
    if (earlier != folders.ownFolders.end() && earlier->second.first == *archiveState &&
        IsThere(earlier->second.second) && fit(earlier->second.second))
      return {earlier->second.second, L"", false};
  }
  std::wstring folder = named;
  int number = 0;
  if (IsThere(named)) {
    // The plain name there before the run, not used yet, and holding nothing the archive must not
    // write over.
    std::optional<long long> index;
    if (index_->UsersOf(named, archiveState, &index) != Index::Users::Another && fit(named))
      return use(named, false, 0, index);
    for (number = folders.next; IsThere(folder = named + L" (" + std::to_wstring(number) + L")"); ++number) {
    }
    folders.next = number + 1;
  }
  if (!CreateDirectoryW(folder.c_str(), nullptr)) return {L"", L"フォルダを作成できませんでした。\r\n" + folder, false};
  return use(folder, true, number);
}

void RunFolders::Abandon(const Choice& choice) {
  if (!choice.made) return;
  const std::optional<long long> index = IndexAt(choice.folder);
  if (!RemoveDirectoryW(choice.folder.c_str())) return;  // not empty: what it holds stays
  if (index) index_->Forget(*index, choice.folder, false);
  // Its name and number are free again.
  const std::wstring named =
      choice.number == 0 ? choice.folder
                         : choice.folder.substr(0, choice.folder.size() - std::to_wstring(choice.number).size() - 3);
  Index::Name& folders = index_->names[text::Upper(named)];
  std::erase_if(folders.ownFolders, [&](const auto& own) { return own.second.second == choice.folder; });
  if (choice.number > 0) folders.next = std::min(folders.next, choice.number);
}

Settings ReadSettings(const std::wstring& modeType) {
  Settings settings;
  if (modeType == L"NORMAL") {
    settings.folderMode = ReadSettingInt(Setting::ExtractNormal::FileNameFolder);
    settings.step.flat = settings.folderMode != kAutomatic && ReadSettingInt(Setting::General::Directory) != 0;
    settings.deleteAfterSuccess = ReadSettingInt(Setting::ExtractNormal::DeleteArchive) != 0;
    settings.step.confirmOverwrite = ReadSettingInt(Setting::ExtractNormal::OverWrite) != 0;
  } else if (modeType == L"DDMODE") {
    settings.folderMode = ReadSettingInt(Setting::ExtractDdMode::FileNameFolder);
    settings.deleteAfterSuccess = ReadSettingInt(Setting::ExtractDdMode::DeleteArchive) != 0;
    settings.step.confirmOverwrite = ReadSettingInt(Setting::DdMode::OverWrite) != 0;
  }
  if (settings.folderMode != kAutomatic && settings.folderMode != kOwnFolder) settings.folderMode = kNoFolder;
  settings.step.errorSkip = ReadSettingInt(Setting::General::ErrorSkip) != 0;
  settings.step.zipRoute = ArchiveTypes::BatchZipRoute();
  return settings;
}

Result Run(const std::vector<std::wstring>& entries, const Settings& settings, bool fixedTarget,
           const std::wstring& targetFolder, Sink& sink, HWND owner, RunFolders& ownFolders) {
  Result result;
  const auto tell = [&](const std::wstring& text) {
    if (!settings.step.errorSkip) sink.Message(text, MB_OK | MB_ICONSTOP);
  };

  const size_t count = entries.size();
  if (count == 0) {
    result.emptyList = true;
    sink.Status(L"ファイルがありません。");
    sink.Message(L"ファイルがありません。", MB_OK | MB_ICONINFORMATION);
    return result;
  }

  // Every archive of the batch is the run's from here on, as it is now, unless the run saw it earlier.
  for (const std::wstring& entry : entries) ownFolders.Queue(entry);
  sink.ClockStarted();
  DWORD lastPaint = GetTickCount() - kProgressPaintMs;
  for (size_t i = 0; i < count; ++i) {
    if (sink.StopRequested()) break;  // the session is ending: no archive is begun after the one in hand
    result.taken = i + 1;
    sink.Status(std::to_wstring(i + 1) + L"個目(全体:" + std::to_wstring(count) + L"個)のファイルを解凍中");
    // No messages flow between the library calls; the progress is painted now and then.
    if (GetTickCount() - lastPaint >= kProgressPaintMs) {
      sink.Repaint();
      lastPaint = GetTickCount();
    }
    const std::wstring& queued = entries[i];
    // Not extracted: `text` is told (unless empty), `cause` goes to the error log.
    const auto fail = [&](const std::wstring& text, const std::wstring& cause) {
      result.failed.push_back(queued);
      result.logLines.push_back(queued + cause);
      if (!text.empty()) tell(text);
    };

    // A missing archive is never run, whatever error skip says; error skip only keeps it quiet.
    if (!FileSystem::PlainFileExists(queued)) {
      // Queued twice (through its folder and by its own path): the run took and deleted it already.
      if (ownFolders.WasDeleted(queued)) continue;
      fail(L"存在しないファイルです。場所を確認してください。", L" is not Exist!!");
      continue;
    }
    const std::wstring archive = AbsolutePath(queued);
    std::wstring target = AbsolutePath(fixedTarget ? targetFolder : Module5::GetParentFolder(archive));
    if (HasUnsafeCharacters(archive) || HasUnsafeCharacters(target)) {
      fail(L"ファイル名またはフォルダ名に使えない文字（\"や制御文字）が含まれているため、解凍しません。\r\n" + archive,
           L" : Name cannot be passed to the archiver!");
      continue;
    }
    // Extracted, and kept although deletion was asked: `message`, then the archive, is told; `cause`
    // goes to the error log.
    const auto keep = [&](const std::wstring& message, const std::wstring& cause) {
      result.undeleted.push_back(archive);
      result.logLines.push_back(queued + cause);
      tell(message + archive);
    };

    // What was at the archive's path when the run first saw it: the file deleted must be that one,
    // and an archive queued twice is known as one. Its turn has come.
    const std::optional<FileState> before = ownFolders.FirstSeen(archive);
    ownFolders.Take(archive);
    const std::wstring typeCode = text::Upper(Module5::GetExtension(archive));
    int folderMode = settings.folderMode;
    // One listing, through the archiver that extracts the archive, decides its own folder, keeps it
    // off the archives still queued and is the evidence for its deletion; nothing when its entries
    // cannot be known. It is made when first needed. The places follow the route: one that always
    // writes flat puts every file in the folder itself.
    std::optional<std::vector<ExtractionEntries::Entry>> listed;
    bool listingMade = false;
    EntryFacts facts;
    ArchiveTypes::Archiver extractor = ArchiveTypes::Archiver::None;
    bool flat = settings.step.flat;
    const auto listing = [&]() -> const std::optional<std::vector<ExtractionEntries::Entry>>& {
      if (!listingMade) {
        listingMade = true;
        const BatchCommandLines::Route route = BatchCommandLines::Extractor(typeCode, archive, settings.step);
        extractor = route.archiver;
        flat = route.flat;
        listed = ExtractionEntries::List(archive, extractor);
        if (listed) {
          for (const ExtractionEntries::Entry& entry : *listed) facts.See(entry.name, entry.folder, flat);
        }
      }
      return listed;
    };
    // What lies at each entry's place in a folder that is there, read once a folder.
    std::optional<std::pair<std::wstring, ExtractionEntries::Before>> surveyed;
    const auto survey = [&](const std::wstring& folder) -> const ExtractionEntries::Before& {
      if (!surveyed || surveyed->first != folder) {
        surveyed.emplace(folder, listing() && IsThere(folder) ? ExtractionEntries::Survey(*listed, folder, flat)
                                                              : ExtractionEntries::Before{});
      }
      return surveyed->second;
    };
    // The first entry whose place in `folder` is an archive the run queued and has not deleted (with
    // `waitingOnly`, one whose turn has not come), with that place.
    const auto queuedPlace = [&](const std::wstring& folder,
                                 bool waitingOnly) -> std::optional<std::pair<std::wstring, std::wstring>> {
      const ExtractionEntries::Before& found = survey(folder);
      for (size_t k = 0; k < found.size(); ++k) {
        if (!found[k] || found[k]->folder) continue;
        const std::wstring place = JoinFolder(folder, *ExtractionEntries::PlaceOf((*listed)[k].name, flat));
        if (ownFolders.QueuedAt(place, found[k]->state.index, waitingOnly)) return std::pair{(*listed)[k].name, place};
      }
      return std::nullopt;
    };
    std::vector<std::wstring> topItems;
    if (folderMode == kAutomatic) {
      listing();
      folderMode = ArchiverDLL_Inspect::NeedsExtractFolder(archive, extractor,
                                                           listed && ExtractionEntries::HasManyTopItems(*listed))
                       ? kOwnFolder
                       : kNoFolder;
      topItems = TopItems(facts.written);
      const auto ownedByTheRun = [&](const std::wstring& top) {
        return ownFolders.UsedForAnother(JoinFolder(target, top), before);
      };
      // Straight into the target, it would write its top items and every entry below them: not over
      // one of this run's, not over an archive still queued, and not over anything when they are not
      // known.
      if (folderMode == kNoFolder &&
          (!listed || std::any_of(topItems.begin(), topItems.end(), ownedByTheRun) || queuedPlace(target, false))) {
        folderMode = kOwnFolder;
      }
    }
    const std::wstring straightTarget = target;
    RunFolders::Choice own{target, L"", false};
    if (folderMode == kOwnFolder) {
      // A folder there already is no own folder for it while it holds an archive still queued where
      // an entry goes.
      own = ownFolders.Prepare(archive, before, target,
                               [&](const std::wstring& folder) { return queuedPlace(folder, false).has_value(); });
      if (!own.refusal.empty()) {
        fail(own.refusal, L" : Extract folder cannot be made!");
        continue;
      }
      target = own.folder;
    } else if (const auto over = ownFolders.AnyWaiting() ? queuedPlace(target, true) : std::nullopt) {
      // Straight into the target as the user chose, it would write over an archive before its turn.
      fail(L"書庫の中の「" + over->first + L"」が、これから解凍する書庫「" + over->second +
               L"」を上書きするため、解凍しません。\r\n" + archive,
           L" : Not extracted! An entry would write over an archive still queued: " + over->second);
      continue;
    }
    // The evidence is listed before the extraction, which may write over the archive itself. A file
    // there before counts as an entry only when the extraction changed it; a folder made just now
    // held nothing.
    if (settings.deleteAfterSuccess) listing();
    const ExtractionEntries::Before noneBefore;
    const ExtractionEntries::Before& prior = settings.deleteAfterSuccess && !own.made ? survey(target) : noneBefore;

    // The archivers read their paths in the code page: a path goes to them as it is or in its short
    // form, never as a look-alike that names another file, and never cut to fit their buffers.
    const std::optional<std::wstring> archiveForm = AnsiPath::Usable(archive, AnsiPath::kArchiverPathBytes);
    const std::optional<std::wstring> targetForm = AnsiPath::Usable(target, AnsiPath::kArchiverFolderBytes);
    if (!archiveForm || !targetForm) {
      ownFolders.Abandon(own);
      const std::wstring& refused = archiveForm ? target : archive;
      const bool tooLong = AnsiPath::Usable(refused).has_value();
      fail((tooLong ? kTooLongText : kUnnamableText) + refused,
           (tooLong ? L" : Path is too long for the archiver!" : L" : Name cannot be passed to the archiver!") +
               (archiveForm ? L" " + target : L""));
      continue;
    }

    const BatchCommandLines::ExtractionStep step =
        BatchCommandLines::BuildExtraction(typeCode, *archiveForm, *targetForm, settings.step);
    const BatchCommandLines::Outcome extracted = BatchCommandLines::RunExtraction(step, settings.step, owner);
    // Whatever it wrote, the items it wrote straight inside the target are this run's now.
    if (folderMode == kNoFolder) {
      for (const std::wstring& top : topItems) ownFolders.Record(JoinFolder(straightTarget, top), before);
    }
    if (!extracted) {
      ownFolders.Abandon(own);
      fail(L"", extracted.cause);  // the archiver's own, if any, is all that is told now
      continue;
    }
    ++result.successes;

    // The archive extracted is the one deleted: its own path, never the form the archiver got. A
    // deletion that fails or is held back leaves the extraction a success and is told on its own.
    if (settings.deleteAfterSuccess) {
      if (!listing()) {
        keep(kUnknownEntriesText, L" : Extracted, not deleted! Its entries could not be listed.");
        continue;
      }
      // An entry that went to a device was not written anywhere: the archive is all there is of it.
      if (facts.device) {
        keep(kDeviceText, L" : Extracted, not deleted! An entry is named as a device.");
        continue;
      }
      const ExtractionEntries::Shortfall shortfall = ExtractionEntries::Check(*listed, target, flat, prior);
      if (shortfall.kind != ExtractionEntries::Shortfall::Kind::None) {
        keep(ShortfallText(shortfall), ShortfallCause(shortfall));
        continue;
      }
      const Deletion deletion = DeleteIfUnchanged(archive, before);
      if (deletion == Deletion::Deleted) {
        ownFolders.Deleted(archive);
      } else if (deletion == Deletion::Changed) {
        keep(kChangedText, L" : Extracted, not deleted! It was rewritten after the batch first saw it.");
      } else if (deletion == Deletion::NotItself) {
        keep(kLinkText, L" : Extracted, not deleted! Its place is a link.");
      } else {
        keep(kUndeletableText, L" : Extracted, not deleted! It could not be deleted.");
      }
    }
  }

  // A stop leaves the rest queued; the log still names them, as the end tells nothing then.
  for (size_t i = result.taken; i < count; ++i) {
    result.logLines.push_back(entries[i] + L" : Not extracted, the batch was stopped!");
  }
  result.endText = EndText(result.successes, result.failed.size(), result.undeleted.size());
  return result;
}

std::wstring EndText(int32_t extracted, size_t notExtracted, size_t kept) {
  std::wstring text = std::to_wstring(extracted) + L"個のファイルを解凍完了！";
  const std::wstring failed = std::to_wstring(notExtracted) + L"個のファイルを解凍でき";
  const std::wstring undeleted = std::to_wstring(kept) + L"個の書庫を削除できませんでした";
  if (notExtracted > 0 && kept > 0) {
    text += L"（" + failed + L"ず、" + undeleted + L"）";
  } else if (notExtracted > 0) {
    text += L"（" + failed + L"ませんでした）";
  } else if (kept > 0) {
    text += L"（" + undeleted + L"）";
  }
  return text;
}

}  // namespace ExtractBatch
