// The batch: every queued archive extracted in turn, with its own folder and deletion as the
// settings ask; its progress goes to a sink (the main window's is in form1_batch.cpp).
#include "main_window/extract_batch.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cwctype>
#include <optional>

#include "archivers/archive_types.h"
#include "archivers/own_folder.h"
#include "main_window/command_lines.h"
#include "common/ansi_path.h"
#include "common/clock.h"
#include "common/failure.h"
#include "common/file_system.h"
#include "common/handles.h"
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
  return std::any_of(path.begin(), path.end(), [](wchar_t c) { return c == L'"' || c < 0x20; });
}

}  // namespace ExtractBatch

namespace {

using ui::kProgramName;
constexpr DWORD kProgressPaintMs = 100;
constexpr wchar_t kUnnamableText[] =
    L"ファイル名またはフォルダ名に、アーカイバに渡せない文字が含まれているため、解凍しません。\r\n";

constexpr wchar_t kTooLongText[] = L"パスが長すぎてアーカイバに渡せないため、解凍しません。\r\n";
constexpr wchar_t kChangedText[] = L"書庫が解凍の間に書き換えられたため、削除しませんでした。\r\n";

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

// The archive at its path as the batch saw it: its index on the volume, size and last write. The
// path stays the same, so its volume does; leaving the volume's serial number out spares a query
// that costs more than the rest of an archive's own work under Wine.
struct FileState {
  LONGLONG index = 0;
  LONGLONG size = 0;
  LONGLONG lastWrite = 0;

  bool operator==(const FileState&) const = default;
};

std::optional<FileState> StateOf(HANDLE file) {
  IO_STATUS_BLOCK status{};
  FILE_INTERNAL_INFORMATION internal{};
  FILE_STANDARD_INFO standard{};
  FILE_BASIC_INFO basic{};
  if (!NT_SUCCESS(NtQueryInformationFile(file, &status, &internal, sizeof(internal), FileInternalInformation)) ||
      !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof(standard)) ||
      !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic)))
    return std::nullopt;
  return FileState{internal.IndexNumber.QuadPart, standard.EndOfFile.QuadPart, basic.LastWriteTime.QuadPart};
}

std::optional<FileState> StateOf(const std::wstring& path) {
  const win::FileHandle file = OpenItself(path, FILE_READ_ATTRIBUTES);
  if (!file) return std::nullopt;
  return StateOf(file.Get());
}

enum class Deletion { Deleted, Changed, Failed };

// Deletes the archive only when the file at its path is still the one read before its extraction:
// an archive that held an entry of its own name was overwritten by it. The file is looked at and
// deleted through one handle, so nothing can take its place in between. An archiver that wrote an
// entry over its own archive leaves the same file, with another size or last write.
Deletion DeleteIfUnchanged(const std::wstring& path, const std::optional<FileState>& before) {
  const win::FileHandle file = OpenItself(path, DELETE | FILE_READ_ATTRIBUTES);
  if (!file) return Deletion::Failed;
  const std::optional<FileState> now = StateOf(file.Get());
  if (!before || now != before) return Deletion::Changed;
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof(disposition))
             ? Deletion::Deleted
             : Deletion::Failed;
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

OwnFolders::Choice OwnFolders::Prepare(const std::wstring& archive, const std::wstring& target) {
  const std::optional<std::wstring> name = OwnFolderName(archive);
  if (!name) return {target, L"", false};
  const std::wstring named = JoinFolder(target, *name);
  // "..." would name the target's parent, ". ." the target itself.
  if (name->empty() || !DirectlyInside(named, target))
    return {L"", L"書庫の名前からフォルダ名を作れないため、解凍しません。\r\n" + archive, false};

  std::wstring folder = named;
  for (int n = 2; GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES; ++n) {
    // Identities are compared only here, where a folder of the name is there already: the same
    // folder may be named in more than one way.
    const std::optional<BY_HANDLE_FILE_INFORMATION> there = InformationOf(folder);
    const bool usedAlready = there && std::any_of(used_.begin(), used_.end(), [&](const std::wstring& used) {
                               const std::optional<BY_HANDLE_FILE_INFORMATION> usedFolder = InformationOf(used);
                               return usedFolder && SameFile(*usedFolder, *there);
                             });
    if (folder == named && !usedAlready) {
      used_.push_back(folder);
      return {folder, L"", false};  // there before the batch: used as it is
    }
    folder = named + L" (" + std::to_wstring(n) + L")";
  }
  if (!CreateDirectoryW(folder.c_str(), nullptr)) return {L"", L"フォルダを作成できませんでした。\r\n" + folder, false};
  used_.push_back(folder);
  return {folder, L"", true};
}

void OwnFolders::Abandon(const Choice& choice) {
  if (!choice.made) return;
  if (!RemoveDirectoryW(choice.folder.c_str())) return;  // not empty: what it holds stays
  std::erase(used_, choice.folder);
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
           const std::wstring& targetFolder, Sink& sink, HWND owner) {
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
  OwnFolders ownFolders;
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

    int folderMode = settings.folderMode;
    if (folderMode == kAutomatic)
      folderMode = ArchiverDLL_Inspect::NeedsExtractFolder(archive) ? kOwnFolder : kNoFolder;
    OwnFolders::Choice own{target, L"", false};
    if (folderMode == kOwnFolder) {
      own = ownFolders.Prepare(archive, target);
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

    // What is at the archive's path now, to be sure later that the file deleted is the one extracted.
    const std::optional<FileState> before = StateOf(archive);
    const BatchCommandLines::ExtractionStep step = BatchCommandLines::BuildExtraction(
        text::Upper(Module5::GetExtension(archive)), *archiveForm, *targetForm, settings.step);
    if (!BatchCommandLines::RunExtraction(step, settings.step, owner)) {
      ownFolders.Abandon(own);
      result.failed.push_back(queued);
      continue;
    }
    ++result.successes;

    // The archive extracted is the one deleted: its own path, never the form the archiver got. A
    // deletion that fails or is held back leaves the extraction a success and is told on its own.
    if (settings.deleteAfterSuccess) {
      const Deletion deletion = DeleteIfUnchanged(archive, before);
      if (deletion != Deletion::Deleted) {
        result.undeleted.push_back(archive);
        tell((deletion == Deletion::Changed ? kChangedText : L"書庫を削除できませんでした。\r\n") + archive);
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
