// The viewer's extraction, opening and deletion commands.
#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <optional>
#include <string>

#include "archivers/ace_extraction.h"
#include "archivers/archive_counts.h"
#include "archivers/archive_information.h"
#include "common/ansi_path.h"
#include "common/execute.h"
#include "common/file_system.h"
#include "common/library_line.h"
#include "common/paths.h"
#include "common/program_context.h"
#include "common/settings_file.h"
#include "common/special_folder.h"
#include "common/text.h"
#include "ui/dialogs.h"
#include "ui/main_window_link.h"
#include "ui/prompt.h"
#include "viewer/entry_deletion.h"
#include "viewer/entry_listing.h"
#include "viewer/frm_list_viewer.h"
#include "viewer/single_entry.h"

namespace {

using Module4::ReadSettingInt;
using SingleEntry::Step;

constexpr wchar_t kFailed[] = L"ファイルの解凍に失敗しました。";
constexpr wchar_t kUnsupported[] = L"対応していない形式のファイルです";
constexpr wchar_t kUnnamedPath[] = L"書庫または解凍先のパスをこの環境の文字コードで表せないため、処理を中止しました。";
constexpr wchar_t kTooLongPath[] = L"書庫または解凍先のパスが長すぎてアーカイバに渡せないため、処理を中止しました。";
constexpr wchar_t kUnsafePath[] =
    L"書庫または解凍先のパスに使えない文字（\"や制御文字）が含まれているため、処理を中止しました。";

void ShowStop(HWND owner, const std::wstring& text) {
  ui::Prompt::Message(owner, text, ui::kProgramName, MB_OK | MB_ICONSTOP);
}

void SetStatus(const std::wstring& text) { ui::mainWindow().ShowStatusText(text); }

// The folder dialog over the main window; none (and the user told so) when it gives no folder.
std::optional<std::wstring> BrowsedFolder() {
  const std::wstring folder = Module4::TrimAtNul(Module2::BrowseForFolder(ui::mainWindow().Frame().Handle()));
  if (folder.empty()) {
    SetStatus(L"解凍は中止しました。");
    return std::nullopt;
  }
  return folder;
}

// The usual folder; none (and the user told so) when none is set: an empty target would name the
// root of the current drive.
std::optional<std::wstring> AlwaysPath(HWND owner) {
  std::wstring folder = Module4::ReadSettingPath(Setting::General::AlwaysPath);
  if (folder.empty()) {
    ShowStop(owner, L"いつもの解凍先フォルダが設定されていないため、解凍を中止しました。");
    return std::nullopt;
  }
  return folder;
}

std::optional<std::wstring> SpecialFolder(int csidl) { return Module8::GetSpecialFolder(csidl); }

std::wstring ToBackslashes(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

// The outcome of a step: 0 done, anything else failed.
int RunStep(const Step& step, HWND owner, const std::wstring& expectedPath,
            const std::function<bool(const std::wstring&)>& runConsole) {
  switch (step.kind) {
    case Step::Kind::Library: {
      const std::optional<std::string> line = text::ToAnsiExact(step.commandLine);
      return line ? ArchiveTypes::Library(step.archiver).Command(owner, *line) : ArchiverDLL::kCommandFailed;
    }
    case Step::Kind::AceLibrary: return ArchiverDLL_ACEV2::ExtractByUnACEV2(step.archive, step.entry, step.target);
    case Step::Kind::Rk:
      // rk.exe's exit code says little: the entry counts as extracted when it is there.
      return runConsole(step.commandLine) && FileSystem::FileExists(expectedPath) ? 0 : 1;
    case Step::Kind::NotRun: return 1;
    case Step::Kind::Unsupported: ShowStop(owner, kUnsupported); return 1;
  }
  return 1;
}

}  // namespace

bool frmListViewer::TakesCommands() const { return !consoleRunning_ && !ui::mainWindow().BatchRunning(); }

bool frmListViewer::RunConsole(const std::wstring& commandLine) {
  // Messages flow during the wait: neither window may start another command meanwhile.
  const HWND windows[] = {Handle(), ui::mainWindow().Frame().Handle()};
  bool wasDisabled[2] = {};
  for (int i = 0; i < 2; ++i) {
    if (windows[i]) wasDisabled[i] = EnableWindow(windows[i], FALSE);
  }
  consoleRunning_ = true;
  cExecute launcher;
  const bool started = launcher.ShellX(commandLine, SW_HIDE, Handle(), true);
  consoleRunning_ = false;
  for (int i = 0; i < 2; ++i) {
    if (windows[i] && IsWindow(windows[i]) && !wasDisabled[i]) EnableWindow(windows[i], TRUE);
  }
  return started;
}

bool frmListViewer::ExtractFile(const std::wstring& ArchiveName, std::wstring& FileName, std::wstring& ExtractDirectory,
                                std::wstring& ExtractPath) {
  SingleEntry::Options options;
  options.confirmOverwrite = ReadSettingInt(Setting::ExtractArcView::OverWrite) != 0;
  options.keepFolders = ReadSettingInt(Setting::General::MakeFolder4ListView) != 0;
  options.use7Zip = ReadSettingInt(Setting::General::Use7Zip) != 0;
  options.useUnace32 = ReadSettingInt(Setting::General::UseUNACE32) != 0;
  bool keepsFolders = options.keepFolders;
  ExtractPath = SingleEntry::ExpectedPath(ExtractDirectory, FileName, keepsFolders);

  // A quote would end the path's quoted argument early; a control character no archiver reads.
  if (LibraryLine::HasUnsafeCharacters(ArchiveName) || LibraryLine::HasUnsafeCharacters(ExtractDirectory)) {
    ShowStop(Handle(), kUnsafePath);
    return false;
  }
  // The archive goes out as the code page names it, in its short form if need be.
  std::optional<std::wstring> archive = AnsiPath::Usable(ArchiveName);
  if (!archive) {
    ShowStop(Handle(), kUnnamedPath);
    return false;
  }
  const std::wstring extension = text::Lower(Module5::GetExtension(ArchiveName));
  // A self-extractor's route is that of the archive inside it.
  const std::wstring sfxCode = extension == L"exe" ? ArchiveInformation::GetSfxArchiveType(*archive) : L"";
  // The archiver libraries copy the archive's path and the target folder into buffers of their own:
  // each goes out whole, or in its short form where that fits, or not at all. rk.exe has no such limit.
  const bool toLibrary = extension != L"rk" && sfxCode != L"RK";
  if (toLibrary) archive = AnsiPath::Usable(ArchiveName, AnsiPath::kArchiverPathBytes);
  if (!archive) {
    ShowStop(Handle(), kTooLongPath);
    return false;
  }
  if (SingleEntry::NamesEntry(extension == L"exe" ? text::Lower(sfxCode) : extension, options.useUnace32)) {
    if (const std::optional<std::wstring> refusal = SingleEntry::Refusal(FileName)) {
      ShowStop(Handle(), *refusal);
      return false;
    }
  }
  // Whichever route: the entry's expected path is looked at, and opened, afterwards.
  if (const std::optional<std::wstring> refusal = SingleEntry::DeviceRefusal(FileName)) {
    ShowStop(Handle(), *refusal);
    return false;
  }
  if (MakeFolderChecked()) {
    const std::optional<std::wstring> target = SingleEntry::SubfolderTarget(ExtractDirectory, ArchiveName);
    if (!target) {
      ShowStop(Handle(), L"書庫名からフォルダ名を作れないため、解凍を中止しました。");
      return false;
    }
    ExtractDirectory = *target;
    ExtractPath = SingleEntry::ExpectedPath(ExtractDirectory, FileName, keepsFolders);
    if (GetFileAttributesW(ExtractDirectory.c_str()) == INVALID_FILE_ATTRIBUTES &&
        !CreateDirectoryW(ExtractDirectory.c_str(), nullptr)) {
      ShowStop(Handle(), L"解凍先のフォルダを作成できないため、解凍を中止しました。");
      return false;
    }
  }
  std::optional<std::wstring> target =
      ExtractDirectory.empty() ? std::optional<std::wstring>(L"") : AnsiPath::Usable(ExtractDirectory);
  if (!target) {
    ShowStop(Handle(), kUnnamedPath);
    return false;
  }
  if (toLibrary && !ExtractDirectory.empty()) target = AnsiPath::Usable(ExtractDirectory, AnsiPath::kArchiverFolderBytes);
  if (!target) {
    ShowStop(Handle(), kTooLongPath);
    return false;
  }

  const bool wasLoaded = IsLoaded();
  const auto runConsole = [this](const std::wstring& line) { return RunConsole(line); };
  int outcome = 1;
  if (extension == L"exe") {
    outcome = ExtractFileFromSfx(*archive, *target, FileName, sfxCode);
    keepsFolders = sfxKeepsFolders_;
  } else {
    const Step step = SingleEntry::ForExtension(extension, *archive, FileName, *target, options);
    if (step.kind != Step::Kind::NotRun && step.kind != Step::Kind::Unsupported) keepsFolders = step.keepsFolders;
    outcome = RunStep(step, Handle(), SingleEntry::ExpectedPath(*target, FileName, keepsFolders), runConsole);
  }
  if (extension == L"rk") FileName = ToBackslashes(FileName);
  ExtractPath = SingleEntry::ExpectedPath(ExtractDirectory, FileName, keepsFolders);
  if (wasLoaded && !IsLoaded()) return false;  // closed while a console archiver ran: nothing more to show

  if (outcome == 0) {
    SetStatus(L"解凍完了！");
    return true;
  }
  ShowStop(Handle(), kFailed);
  return false;
}

int frmListViewer::ExtractFileFromSfx(const std::wstring& ArchiveName, const std::wstring& ExtractDirectory,
                                      const std::wstring& FileName, const std::wstring& code) {
  SingleEntry::Options options;
  options.useUnace32 = ReadSettingInt(Setting::General::UseUNACE32) != 0;
  const Step step = SingleEntry::ForSfxCode(code, ArchiveName, FileName, ExtractDirectory, options);
  sfxKeepsFolders_ = step.keepsFolders;
  return RunStep(step, Handle(), SingleEntry::ExpectedPath(ExtractDirectory, FileName, step.keepsFolders),
                 [this](const std::wstring& line) { return RunConsole(line); });
}

void frmListViewer::ExtractSelected(const std::function<std::optional<std::wstring>()>& chooseFolder, bool open) {
  if (!TakesCommands()) return;
  std::optional<std::wstring> entry = SelectedEntry();
  if (!entry) return;
  std::optional<std::wstring> folder = chooseFolder();
  if (!folder) return;
  std::wstring path;
  if (!ExtractFile(CurrentFile, *entry, *folder, path) || !open) return;
  // Only what was extracted into the chosen folder is opened.
  if (!FileSystem::LiesUnder(path, *folder)) return;
  // A document is opened by its registered application only: the shell itself (Wine's, for one)
  // would start one that is a program, whatever its name.
  if (!cExecute::HasRegisteredApplication(path)) {
    ShowStop(Handle(), L"このファイルの種類を開くアプリケーションが登録されていないため、開きませんでした。");
    return;
  }
  cExecute().OpenDocument(path, SW_SHOWNORMAL, nullptr);
}

void frmListViewer::mnuOpen_Click() {
  if (!TakesCommands() || !SelectedEntry()) return;
  // The scratch folder is overwritten without asking; the user's choice is put back afterwards.
  const int held = ReadSettingInt(Setting::ExtractArcView::OverWrite);
  Module4::WriteSetting(Setting::ExtractArcView::OverWrite, L"0");
  ExtractSelected([] { return std::optional<std::wstring>(programContext().MyPath + L"tmp"); }, true);
  // A value saved meanwhile from the extraction settings is the user's newer choice.
  if (Module4::ReadSettingText(Setting::ExtractArcView::OverWrite) == L"0") {
    Module4::WriteSetting(Setting::ExtractArcView::OverWrite, held);
  }
}

void frmListViewer::mnuOpenApoint_Click() { ExtractSelected(BrowsedFolder, true); }
void frmListViewer::mnuOpenAlways_Click() {
  ExtractSelected([this] { return AlwaysPath(Handle()); }, true);
}
void frmListViewer::mnuExtractApoint_Click() { ExtractSelected(BrowsedFolder, false); }
void frmListViewer::mnuExtractAlways_Click() {
  ExtractSelected([this] { return AlwaysPath(Handle()); }, false);
}
void frmListViewer::mnuExtractToMyDocument_Click() {
  ExtractSelected([] { return SpecialFolder(CSIDL_PERSONAL); }, false);
}
void frmListViewer::mnuExtractToDesktop_Click() {
  ExtractSelected([] { return SpecialFolder(CSIDL_DESKTOP); }, false);
}
void frmListViewer::mnuExtractToSystem_Click() {
  ExtractSelected([] { return SpecialFolder(CSIDL_SYSTEM); }, false);
}
void frmListViewer::mnuExtractToWindows_Click() {
  ExtractSelected([] { return SpecialFolder(CSIDL_WINDOWS); }, false);
}

void frmListViewer::mnuDelete_Click() {
  if (!TakesCommands()) return;
  const std::optional<std::wstring> entry = SelectedEntry();
  if (!entry) return;
  // A refused name asked nothing of the archive: there is nothing new to list.
  if (!DeleteArchiveEntry(CurrentFile, *entry).has_value()) return;
  RefreshListing();
  SetStatus(ArchiveType.empty() ? L"" : ArchiveType + L"書庫");
}

std::optional<bool> frmListViewer::DeleteArchiveEntry(const std::wstring& archive, const std::wstring& entry) {
  const bool use7Zip = ReadSettingInt(Setting::General::Use7Zip) != 0;
  // A path refused asks nothing of the archive: there is nothing new to list.
  if (LibraryLine::HasUnsafeCharacters(archive)) {
    ShowStop(Handle(), kUnsafePath);
    return std::nullopt;
  }
  // Every delete goes to a library: the archive's path goes out whole within its buffer, or in its
  // short form, or not at all, as in an extraction.
  if (!AnsiPath::Usable(archive)) {
    ShowStop(Handle(), kUnnamedPath);
    return false;
  }
  const std::optional<std::wstring> named = AnsiPath::Usable(archive, AnsiPath::kArchiverPathBytes);
  if (!named) {
    ShowStop(Handle(), kTooLongPath);
    return std::nullopt;
  }
  const EntryDeletion::Step step =
      EntryDeletion::ForExtension(text::Lower(Module5::GetExtension(archive)), *named, entry, use7Zip);
  if (step.kind == EntryDeletion::Step::Kind::Unsupported) {
    ShowStop(Handle(), kUnsupported);
    return false;
  }
  // The delete command of every other type names the entry: its name is checked, library or not.
  if (const std::optional<std::wstring> refusal = SingleEntry::Refusal(entry)) {
    ShowStop(Handle(), *refusal);
    return std::nullopt;
  }
  if (step.kind == EntryDeletion::Step::Kind::NotRun) return false;
  const std::optional<std::string> line = text::ToAnsiExact(step.commandLine);
  const int result = line ? ArchiveTypes::Library(step.archiver).Command(Handle(), *line) : ArchiverDLL::kCommandFailed;
  if (result != 0) ShowStop(Handle(), L"項目の削除に失敗しました。");
  return result == 0;
}

void frmListViewer::RefreshListing() {
  const std::wstring path = CurrentFile;
  ui::mainWindow().ShowArchiveSummary(path);
  ArchiverDLL_ListViewer::ListArchiveEntries(path);
}
