// The archive viewer window.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/program_context.h"
#include "viewer/entry_listing.h"
#include "ui/list_view.h"
#include "ui/window.h"

class frmListViewer : public ui::Window {
 public:
  std::wstring CurrentFile;  // the archive shown
  // The type name recorded whenever an archive is detected, counted or sized: the program context's.
  std::wstring& ArchiveType = programContext().ArchiveType;

  // Extracts one entry of `ArchiveName` into `ExtractDirectory` (extended by the archive-named
  // subfolder when that option is marked); `ExtractPath` is where the entry is expected afterwards.
  bool ExtractFile(const std::wstring& ArchiveName, std::wstring& FileName, std::wstring& ExtractDirectory,
                   std::wstring& ExtractPath);

  // Loads the window if needed and shows it without making it modal.
  void Show();
  // Runs the viewer's unload handler and destroys the window.
  void Unload();

  // Replaces the entry list's rows with these, in this order.
  void ShowEntries(std::vector<ArchiverDLL_ListViewer::EntryRow> rows);
  // The rows the entry list holds, in the order it shows them.
  std::vector<ArchiverDLL_ListViewer::EntryRow> Entries() const;
  // Selects the row at `index` (in the order shown) as the one the commands act on.
  void SelectRow(int index);
  // The selected row's entry name; none when no row is selected.
  std::optional<std::wstring> SelectedEntry() const;
  // Whether "圧縮ファイル名でフォルダを作成する" is marked.
  bool MakeFolderChecked() const;
  // Lists CurrentFile again, after a change to it, and refreshes the main window's count and size
  // panels as its double click does; panel 1 is the caller's.
  void RefreshListing();

  // The pop-up menu's commands; the double click and the keys run them too.
  void mnuOpen_Click();
  void mnuOpenApoint_Click();
  void mnuOpenAlways_Click();
  void mnuExtractApoint_Click();
  void mnuExtractAlways_Click();
  void mnuExtractToMyDocument_Click();
  void mnuExtractToDesktop_Click();
  void mnuExtractToSystem_Click();
  void mnuExtractToWindows_Click();
  void mnuDelete_Click();
  void mnuOptMakeFolder_Click();

  // The list's events.
  void List1_ColumnClick(int column);  // 1-based position
  void List1_DblClick();
  void List1_KeyDown(int keyCode, int shift);  // shift: 1 Shift, 2 Ctrl, 4 Alt
  void List1_OLEDragDrop(const std::vector<std::wstring>& files);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDestroyed() override;

 private:
  // Whether the library deleted the entry; none when no library was asked because the entry's name or the
  // archive's path was refused.
  std::optional<bool> DeleteArchiveEntry(const std::wstring& archive, const std::wstring& entry);
  // `code`: the type GetSfxArchiveType found for the archive inside the program.
  int ExtractFileFromSfx(const std::wstring& ArchiveName, const std::wstring& ExtractDirectory,
                         const std::wstring& FileName, const std::wstring& code);

  // --- The window itself ---
  void Form_Load();
  void SetupColumns();
  void Form_Resize();
  void Form_Unload();
  void List1_MouseUp();  // the right button came up over the list
  void OnCommand(UINT id);
  void OnListNotify(const NMHDR& header);

  ui::ListView List1;
  HMENU menuBar_ = nullptr;  // holds mnuPopUp; never shown as a bar
  HMENU mnuPopUp = nullptr;
  bool makeFolderChecked_ = false;
  bool sortDescending_ = false;
  bool resizing_ = false;  // the main window is being fitted to this one: its resize must not come back
  bool unloadRan_ = true;

  // Rows and selection given while the window is not loaded; the list takes them at load.
  std::vector<ArchiverDLL_ListViewer::EntryRow> entries_;
  std::optional<int> selected_;

  // Commands
  // Whether a command may run now: not during a batch, nor while a console archiver runs for us.
  bool TakesCommands() const;
  // The menu commands' common course: the selected entry, the folder `chooseFolder` gives (none:
  // cancelled), the extraction, and for an open command the opening of the extracted file.
  void ExtractSelected(const std::function<std::optional<std::wstring>()>& chooseFolder, bool open);
  // Runs a console archiver's line hidden and waits, this window and the main one taking no input
  // meanwhile; true when something was started.
  bool RunConsole(const std::wstring& commandLine);
  bool consoleRunning_ = false;
  bool sfxKeepsFolders_ = false;  // where the last self-extractor route put its entry
};

frmListViewer& frmlistviewer();
