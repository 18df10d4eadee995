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
#include <vector>

#include "archivers/archive_types.h"
#include "archivers/own_folder.h"
#include "viewer/entry_listing.h"
#include "main_window/command_lines.h"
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

enum FolderMode { kAutomatic = 0, kOwnFolder = 1, kNoFolder = 2 };

using Module4::ReadSettingInt;

std::wstring JoinFolder(const std::wstring& folder, const std::wstring& name) {
  return !folder.empty() && folder.back() == L'\\' ? folder + name : folder + L"\\" + name;
}

// The file at `path` itself, never what a link there points to: the file the batch would delete.
win::FileHandle OpenItself(const std::wstring& path, DWORD access) {
  return win::FileHandle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                     nullptr));
}

std::optional<BY_HANDLE_FILE_INFORMATION> InformationOf(const std::wstring& path) {
  const win::FileHandle file = OpenItself(path, FILE_READ_ATTRIBUTES);
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file || !GetFileInformationByHandle(file.Get(), &information)) return std::nullopt;
  return information;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

std::optional<ExtractBatch::FileState> StateOf(HANDLE file) {
  IO_STATUS_BLOCK status{};
  FILE_INTERNAL_INFORMATION internal{};
  FILE_STANDARD_INFO standard{};
  FILE_BASIC_INFO basic{};
  // Not the volume's serial number: its query costs more than the rest of an archive's own work
  // under Wine.
  if (!NT_SUCCESS(NtQueryInformationFile(file, &status, &internal, sizeof(internal), FileInternalInformation)) ||
      !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof(standard)) ||
      !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic)))
    return std::nullopt;
  return ExtractBatch::FileState{internal.IndexNumber.QuadPart, standard.EndOfFile.QuadPart,
                                 basic.LastWriteTime.QuadPart, basic.ChangeTime.QuadPart};
}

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
// show as one (a Unix link under Wine) is opened as the file it points to, elsewhere: that file's
// name is not the path's folder with the path's name.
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
    return CompareStringOrdinal(itself->c_str(), static_cast<int>(itself->size()), expected.c_str(),
                                static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
  };
  if (named(path.substr(cut))) return true;
  // Queued in its short form: the folder lists the long one. Asked only then, as a search costs.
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
  const std::optional<ExtractBatch::FileState> now = StateOf(file.Get());
  if (!before || now != before) return Deletion::Changed;
  if (!NamesItself(file.Get(), path)) return Deletion::NotItself;
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof(disposition))
             ? Deletion::Deleted
             : Deletion::Failed;
}

// What the batch learns of an archive's entry names: the folders it writes straight into the target
// when it gets no own folder, and whether a name goes to a device.
struct EntryFacts {
  std::vector<std::wstring> topFolders;  // trimmed as the platform makes them, each once
  bool device = false;

  void See(std::string_view name) {
    const std::wstring wide = text::FromAnsi(name);
    device = device || PlatformSegment::AnySegmentNamesDevice(wide);
    // Archivers write into folders by either separator.
    const size_t separator = wide.find_first_of(L"/\\");
    if (separator == std::wstring::npos) return;
    const std::wstring top(PlatformSegment::Trimmed(std::wstring_view(wide).substr(0, separator)));
    if (top.empty() || PlatformSegment::NamesDevice(top)) return;
    if (std::find(topFolders.begin(), topFolders.end(), top) == topFolders.end()) topFolders.push_back(top);
  }
};

// Whether an entry of the archive names a device, by one listing of it.
bool ListingNamesDevice(const std::wstring& archive) {
  const std::vector<ArchiverDLL_ListViewer::EntryRow> rows = ArchiverDLL_ListViewer::ListEntryRows(archive);
  return std::any_of(rows.begin(), rows.end(), [](const ArchiverDLL_ListViewer::EntryRow& row) {
    return PlatformSegment::AnySegmentNamesDevice(row.fileName);
  });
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

std::optional<FileState> StateOf(const std::wstring& path) {
  const win::FileHandle file = OpenItself(path, FILE_READ_ATTRIBUTES);
  if (!file) return std::nullopt;
  return ::StateOf(file.Get());
}

RunFolders::Users RunFolders::UsersOf(const std::wstring& folder, const std::optional<FileState>& archiveState) const {
  // Identities are compared only here, where a folder of the name is there already: the same folder
  // may be named in more than one way.
  const std::optional<BY_HANDLE_FILE_INFORMATION> there = InformationOf(folder);
  if (!there) return Users::None;
  Users users = Users::None;
  for (const Use& use : used_) {
    const std::optional<BY_HANDLE_FILE_INFORMATION> usedFolder = InformationOf(use.folder);
    if (!usedFolder || !SameFile(*usedFolder, *there)) continue;
    // The same archive file queued again is the same archive; one not read is another.
    if (!archiveState || use.archive != archiveState) return Users::Another;
    users = Users::OnlyThis;
  }
  return users;
}

bool RunFolders::UsedForAnother(const std::wstring& folder, const std::optional<FileState>& archiveState) const {
  return UsersOf(folder, archiveState) == Users::Another;
}

void RunFolders::Record(const std::wstring& folder, const std::optional<FileState>& archiveState) {
  if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  used_.push_back({folder, archiveState});
}

RunFolders::Choice RunFolders::Prepare(const std::wstring& archive, const std::optional<FileState>& archiveState,
                                       const std::wstring& target) {
  const std::optional<std::wstring> name = OwnFolderName(archive);
  if (!name) return {target, L"", false};
  const std::wstring named = JoinFolder(target, *name);
  // "..." would name the target's parent, ". ." the target itself.
  if (name->empty() || !DirectlyInside(named, target))
    return {L"", L"書庫の名前からフォルダ名を作れないため、解凍しません。\r\n" + archive, false};

  std::wstring folder = named;
  for (int n = 2; GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES; ++n) {
    const Users users = UsersOf(folder, archiveState);
    // This archive's own folder from earlier in the run, or the plain name there before the run.
    if (users == Users::OnlyThis || (folder == named && users == Users::None)) {
      used_.push_back({folder, archiveState});
      return {folder, L"", false};
    }
    folder = named + L" (" + std::to_wstring(n) + L")";
  }
  if (!CreateDirectoryW(folder.c_str(), nullptr)) return {L"", L"フォルダを作成できませんでした。\r\n" + folder, false};
  used_.push_back({folder, archiveState});
  return {folder, L"", true};
}

void RunFolders::Abandon(const Choice& choice) {
  if (!choice.made) return;
  if (!RemoveDirectoryW(choice.folder.c_str())) return;  // not empty: what it holds stays
  std::erase_if(used_, [&](const Use& use) { return use.folder == choice.folder; });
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
    const auto fail = [&](const std::wstring& text) {
      result.failed.push_back(queued);
      tell(text);
    };

    // A missing archive is never run, whatever error skip says; error skip only keeps it quiet.
    if (!FileSystem::PlainFileExists(queued)) {
      fail(L"存在しないファイルです。場所を確認してください。");
      continue;
    }
    const std::wstring archive = AbsolutePath(queued);
    std::wstring target = AbsolutePath(fixedTarget ? targetFolder : Module5::GetParentFolder(archive));
    if (HasUnsafeCharacters(archive) || HasUnsafeCharacters(target)) {
      fail(L"ファイル名またはフォルダ名に使えない文字（\"や制御文字）が含まれているため、解凍しません。\r\n" + archive);
      continue;
    }

    // What is at the archive's path now: the file deleted must be the one extracted, and an archive
    // queued twice is known as one.
    const std::optional<FileState> before = StateOf(archive);
    int folderMode = settings.folderMode;
    EntryFacts facts;
    bool namesKnown = false;
    if (folderMode == kAutomatic) {
      // With deletion ahead the walk takes every name, so that no second listing is needed.
      const ArchiverDLL_Inspect::Inspection inspection = ArchiverDLL_Inspect::InspectTopItems(
          archive, settings.deleteAfterSuccess, [&](std::string_view name) { facts.See(name); });
      namesKnown = inspection.walkedAll;
      folderMode = inspection.needsFolder ? kOwnFolder : kNoFolder;
      // Straight into the target, it would write into its top folder: not into one of this run's.
      if (folderMode == kNoFolder && std::any_of(facts.topFolders.begin(), facts.topFolders.end(),
                                                 [&](const std::wstring& top) {
                                                   return ownFolders.UsedForAnother(JoinFolder(target, top), before);
                                                 })) {
        folderMode = kOwnFolder;
      }
    }
    const std::wstring straightTarget = target;
    RunFolders::Choice own{target, L"", false};
    if (folderMode == kOwnFolder) {
      own = ownFolders.Prepare(archive, before, target);
      if (!own.refusal.empty()) {
        fail(own.refusal);
        continue;
      }
      target = own.folder;
    }

    // The archivers read their paths in the code page: a path goes to them as it is or in its short
    // form, never as a look-alike that names another file, and never cut to fit their buffers.
    const std::optional<std::wstring> archiveForm = AnsiPath::Usable(archive, AnsiPath::kArchiverPathBytes);
    const std::optional<std::wstring> targetForm = AnsiPath::Usable(target, AnsiPath::kArchiverFolderBytes);
    if (!archiveForm || !targetForm) {
      ownFolders.Abandon(own);
      const std::wstring& refused = archiveForm ? target : archive;
      fail((AnsiPath::Usable(refused) ? kTooLongText : kUnnamableText) + refused);
      continue;
    }

    const BatchCommandLines::ExtractionStep step = BatchCommandLines::BuildExtraction(
        text::Upper(Module5::GetExtension(archive)), *archiveForm, *targetForm, settings.step);
    const bool extracted = BatchCommandLines::RunExtraction(step, settings.step, owner);
    // Whatever it wrote, the folders it wrote into straight inside the target are this run's now.
    if (folderMode == kNoFolder) {
      for (const std::wstring& top : facts.topFolders) ownFolders.Record(JoinFolder(straightTarget, top), before);
    }
    if (!extracted) {
      ownFolders.Abandon(own);
      result.failed.push_back(queued);
      continue;
    }
    ++result.successes;

    // The archive extracted is the one deleted: its own path, never the form the archiver got. A
    // deletion that fails or is held back leaves the extraction a success and is told on its own.
    if (settings.deleteAfterSuccess) {
      // An entry that went to a device was not written anywhere: the archive is all there is of it.
      if (namesKnown ? facts.device : ListingNamesDevice(archive)) {
        result.undeleted.push_back(archive);
        tell(kDeviceText + archive);
        continue;
      }
      const Deletion deletion = DeleteIfUnchanged(archive, before);
      if (deletion != Deletion::Deleted) {
        result.undeleted.push_back(archive);
        tell((deletion == Deletion::Changed     ? kChangedText
              : deletion == Deletion::NotItself ? kLinkText
                                                : L"書庫を削除できませんでした。\r\n") +
             archive);
      }
    }
  }

  result.endText = std::to_wstring(count) + L"個のファイルを解凍完了！";
  if (!result.undeleted.empty()) {
    result.endText += L"（" + std::to_wstring(result.undeleted.size()) + L"個の書庫を削除できませんでした）";
  }
  return result;
}

}  // namespace ExtractBatch
