/*
 * Runs the tool window that lists an archive's entries beside the main window and turns mouse,
 * keyboard, menu and drop input into commands on the selected entry. One object lives for the
 * whole program while its window is created by Show and destroyed by Unload. Rows and a selection
 * given while no window exists wait in entries_ and selected_; Show moves them into the list,
 * which from then on holds the only copy. Messages enter through HandleMessage, which passes them
 * to the list, the menu handlers or the drop handler.
 */
#include "viewer/frm_list_viewer.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <utility>

#include "common/ansi_path.h"
#include "common/file_system.h"
#include "common/handles.h"
#include "common/paths.h"
#include "common/program_context.h"
#include "common/settings_file.h"
#include "common/text.h"
#include "ui/dropped_files.h"
#include "ui/main_window_link.h"
#include "ui/prompt.h"
#include "ui/twips.h"
#include "viewer/adding_files.h"
#include "viewer/frm_tree_view.h"

namespace {

constexpr int kList1 = 1;

// The pop-up menu's command ids.
enum MenuId : UINT {
  // The ids are consecutive from 200 and come back through LOWORD in WM_COMMAND, so they must fit
  // in 16 bits. A new id also needs a case in OnCommand.
  ID_mnuOpen = 200,
  ID_mnuOpenApoint,
  ID_mnuOpenAlways,
  ID_mnuExtractApoint,
  ID_mnuExtractAlways,
  ID_mnuExtractToMyDocument,
  ID_mnuExtractToDesktop,
  ID_mnuExtractToSystem,
  ID_mnuExtractToWindows,
  ID_mnuDelete,
  ID_mnuOptMakeFolder,
};

// The client area as designed, in twips.
constexpr int kDesignedClientWidth = 5985;
// The height only sets the first size; the width is also the threshold in Form_Resize from which
// the first column stretches.
constexpr int kDesignedClientHeight = 3420;

// Both styles go to AdjustWindowRectEx as well as to CreateFrame. If the two calls differed, the
// client area would miss its designed size.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW & ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;

struct Column {
  const wchar_t* header;
  int width;
  ui::ColumnAlignment alignment;
};
// The order is shared with ToRow and Entries, which go by position, and SelectedEntry takes column
// 0 as the entry's path. Moving a column means changing all of them.
constexpr Column kColumns[] = {
    {L"FileName", 1860, ui::ColumnAlignment::Left},     {L"Date", 1740, ui::ColumnAlignment::Left},
    {L"OriginalSize", 860, ui::ColumnAlignment::Right}, {L"CompressionSize", 860, ui::ColumnAlignment::Right},
    {L"Ratio", 570, ui::ColumnAlignment::Right},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// Moves the texts out, so the entry's strings must not be relied on afterwards.
ui::ListView::Row ToRow(ArchiverDLL_ListViewer::EntryRow&& entry) {
  return {std::move(entry.fileName), std::move(entry.date), std::move(entry.originalSize),
          std::move(entry.compressionSize), std::move(entry.ratio)};
}

void AppendItem(HMENU menu, UINT id, const wchar_t* caption) { AppendMenuW(menu, MF_STRING, id, caption); }

// Archives the folder-tree window can add files to.
bool TakesAddedFiles(const std::wstring& extension) {
  // Lower case only, and compared exactly: the caller has to lower the extension first.
  static const wchar_t* const kExtensions[] = {L"lzh", L"zip", L"bza", L"gza", L"7z", L"bh", L"rk"};
  return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                     [&](const wchar_t* known) { return extension == known; });
}

}  // namespace

frmListViewer& frmlistviewer() {
  // Built at the first call and kept until the program ends, so member state outlives any single
  // window.
  static frmListViewer window;
  return window;
}

void frmListViewer::Show() {
  // On a window that is already loaded, the creation is skipped and only the final ShowWindow
  // applies.
  if (!IsLoaded()) {
    RECT outer{0, 0, ui::TwipsToPixelsX(kDesignedClientWidth), ui::TwipsToPixelsY(kDesignedClientHeight)};
    AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
    HWND owner = ui::mainWindow().Frame().Handle();
    // When creation fails, the waiting rows stay in entries_ for a later Show.
    if (!CreateFrame(L"Tallowick.frmListViewer", L"File Viewer", kStyle, kExStyle, owner, nullptr, 0, 0,
                     ui::PixelsToTwipsX(outer.right - outer.left), ui::PixelsToTwipsY(outer.bottom - outer.top))) {
      return;
    }
    List1.Create(Handle(), kList1, 0, 0, ScaleWidth(), ScaleHeight());
    // A drop on the list reaches the nearest window that accepts files: this one. No handler sits in
    // front of the list, whose bulk fills pass every row through its procedure.
    DragAcceptFiles(Handle(), TRUE);

    menuBar_ = CreateMenu();
    mnuPopUp = CreatePopupMenu();
    AppendMenuW(menuBar_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(mnuPopUp), L"ポップアップメニュー");
    AppendItem(mnuPopUp, ID_mnuOpen, L"開く");
    AppendItem(mnuPopUp, ID_mnuOpenApoint, L"開く（場所を指定して保存）");
    AppendItem(mnuPopUp, ID_mnuOpenAlways, L"開く（いつものところへ保存）");
    AppendMenuW(mnuPopUp, MF_SEPARATOR, 0, nullptr);
    AppendItem(mnuPopUp, ID_mnuExtractApoint, L"解凍（解凍先を指定）");
    AppendItem(mnuPopUp, ID_mnuExtractAlways, L"解凍（いつものところへ）");
    HMENU templates = CreatePopupMenu();
    AppendItem(templates, ID_mnuExtractToMyDocument, L"マイ ドキュメント");
    AppendItem(templates, ID_mnuExtractToDesktop, L"デスクトップ");
    AppendItem(templates, ID_mnuExtractToSystem, L"システムフォルダ");
    AppendItem(templates, ID_mnuExtractToWindows, L"Windows");
    AppendMenuW(mnuPopUp, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(templates), L"解凍(テンプレート指定)");
    AppendMenuW(mnuPopUp, MF_SEPARATOR, 0, nullptr);
    // The "Del" after the tab is only displayed text; the key itself is handled in List1_KeyDown.
    AppendItem(mnuPopUp, ID_mnuDelete, L"削除(&D)\tDel");
    AppendMenuW(mnuPopUp, MF_SEPARATOR, 0, nullptr);
    AppendItem(mnuPopUp, ID_mnuOptMakeFolder, L"圧縮ファイル名でフォルダを作成する");

    // Has to follow the creation of the list and the menu, because it adds the columns and sets a
    // check mark in mnuPopUp. The waiting rows come after it, once the columns exist.
    Form_Load();
    if (!entries_.empty() || selected_) {
      // The window is loaded now, so ShowEntries fills the list instead of storing the rows again.
      // The selection follows, as SelectRow ignores an index the list does not have yet.
      ShowEntries(std::exchange(entries_, {}));
      if (const auto selected = std::exchange(selected_, std::nullopt)) SelectRow(*selected);
    }
  }
  // Shows the window without activating it, so the keyboard focus stays where it was.
  ShowWindow(Handle(), SW_SHOWNOACTIVATE);
}

void frmListViewer::Unload() {
  if (!IsLoaded()) return;
  // Runs before the frame is destroyed, so the main window lets go of the viewer while its handle
  // is still valid. The later call from OnDestroyed then finds unloadRan_ set and does nothing.
  Form_Unload();
  DestroyFrame();
}

void frmListViewer::Form_Load() {
  // The same object is loaded again after an unload; without this reset the next Form_Unload would
  // return early and leave the main window hooked.
  unloadRan_ = false;
  ui::MainWindowLink& link = ui::mainWindow();
  link.HookViewer(Handle());
  link.SetListViewerShown(true);
  // Docked at the main window's outer right edge; the width stays.
  const ui::Window& main = link.Frame();
  if (main.IsLoaded()) SetBounds(main.Left() + main.Width(), main.Top(), Width(), main.Height());
  List1.Move(0, 0, ScaleWidth(), ScaleHeight());
  SetupColumns();
  // Only the value 1 checks the item. The menu toggle changes just the member, so a new load
  // starts from the setting again.
  makeFolderChecked_ = Module4::ReadSettingInt(Setting::General::MakeFolder4ListView) == 1;
  CheckMenuItem(mnuPopUp, ID_mnuOptMakeFolder, MF_BYCOMMAND | (makeFolderChecked_ ? MF_CHECKED : MF_UNCHECKED));
}

void frmListViewer::SetupColumns() {
  for (const Column& column : kColumns) List1.AddColumn(column.header, column.width);
  // Starts at 2 because the first two columns are left-aligned; a different alignment given to
  // either of them in kColumns would not be applied here.
  for (int i = 2; i < kColumnCount; ++i) List1.SetColumnAlignment(i, kColumns[i].alignment);
  for (int i = 0; i < kColumnCount; ++i) List1.SetColumnWidth(i, kColumns[i].width);
}

void frmListViewer::Form_Resize() {
  if (!List1.Handle()) return;  // the frame's first sizes come before its list exists
  List1.Move(0, 0, ScaleWidth(), ScaleHeight());
  ui::Window& main = ui::mainWindow().Frame();
  // Fitting the main window resizes it, and its resize fits this window again: that one is not
  // passed back.
  if (ui::mainWindow().AdhesionMode() && main.IsLoaded() && !resizing_) {
    resizing_ = true;
    // The main window takes over this window's top and height and keeps its own left edge and
    // width.
    main.SetBounds(main.Left(), Top(), main.Width(), Height());
    resizing_ = false;
  }
  // The first column takes the room the others leave, less 60. With the starting widths (sum 5890)
  // and a list 7000 wide it becomes 7000 - 5890 + 1860 - 60 = 2910, and the columns together fill
  // 6940. Below the designed width the columns stay as they are.
  int sum = 0;
  for (int i = 0; i < kColumnCount; ++i) sum += List1.ColumnWidth(i);
  const int width = List1.Width();
  if (width >= kDesignedClientWidth) {
    // A negative width would make the list size the column by itself.
    List1.SetColumnWidth(0, std::max(0, width - sum + List1.ColumnWidth(0) - 60));
  }
}

// Reached from both Unload and OnDestroyed; the flag lets the main window be told only once per
// load.
void frmListViewer::Form_Unload() {
  if (unloadRan_) return;
  unloadRan_ = true;
  ui::mainWindow().UnhookViewer();
  ui::mainWindow().SetListViewerShown(false);
}

void frmListViewer::OnDestroyed() {
  // Destroyed without the unload handler (its owner went first): the state follows all the same.
  Form_Unload();
  if (menuBar_) DestroyMenu(menuBar_);  // with its pop-ups
  // The null handles matter: List1_MouseUp and mnuOptMakeFolder_Click test mnuPopUp before using
  // it.
  menuBar_ = nullptr;
  mnuPopUp = nullptr;
}

LRESULT frmListViewer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: Form_Resize(); return 0;
    case WM_DROPFILES: List1_OLEDragDrop(ui::TakeDroppedFiles(reinterpret_cast<HDROP>(wParam))); return 0;
    // Closing goes through Unload and not the default handling, so the unload handler runs ahead
    // of the destruction.
    case WM_CLOSE: Unload(); return 0;
    case WM_COMMAND:
      // Zero in lParam marks a menu command; control notifications carry the control's handle
      // there and are ignored.
      if (lParam == 0) OnCommand(LOWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      LRESULT result = 0;
      // The list gets the first look at its own notifications. One it answers ends here with its
      // result; the others go to OnListNotify and then on to the default procedure.
      if (header && header->idFrom == kList1 && List1.HandleNotify(*header, result)) return result;
      if (header && header->idFrom == kList1) OnListNotify(*header);
      break;
    }
  }
  return DefaultProc(message, wParam, lParam);
}

void frmListViewer::OnListNotify(const NMHDR& header) {
  switch (header.code) {
    // The notification counts columns from 0 and the handler from 1, so a click on Date arrives as
    // 1 and is passed as 2.
    case LVN_COLUMNCLICK: List1_ColumnClick(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem + 1); break;
    case NM_DBLCLK: List1_DblClick(); break;
    case NM_RCLICK: List1_MouseUp(); break;
    case LVN_KEYDOWN: {
      // Builds a bit mask of 1 for Shift, 2 for Ctrl and 4 for Alt; GetKeyState is negative while
      // a key is down. Ctrl+Alt gives 6.
      const int shift = (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
                        (GetKeyState(VK_MENU) < 0 ? 4 : 0);
      List1_KeyDown(reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey, shift);
      break;
    }
  }
}

void frmListViewer::OnCommand(UINT id) {
  switch (id) {
    case ID_mnuOpen: mnuOpen_Click(); break;
    case ID_mnuOpenApoint: mnuOpenApoint_Click(); break;
    case ID_mnuOpenAlways: mnuOpenAlways_Click(); break;
    case ID_mnuExtractApoint: mnuExtractApoint_Click(); break;
    case ID_mnuExtractAlways: mnuExtractAlways_Click(); break;
    case ID_mnuExtractToMyDocument: mnuExtractToMyDocument_Click(); break;
    case ID_mnuExtractToDesktop: mnuExtractToDesktop_Click(); break;
    case ID_mnuExtractToSystem: mnuExtractToSystem_Click(); break;
    case ID_mnuExtractToWindows: mnuExtractToWindows_Click(); break;
    case ID_mnuDelete: mnuDelete_Click(); break;
    case ID_mnuOptMakeFolder: mnuOptMakeFolder_Click(); break;
  }
}

void frmListViewer::ShowEntries(std::vector<ArchiverDLL_ListViewer::EntryRow> rows) {
  // Without a window the rows are only stored. The old selection is dropped because its index
  // belonged to the rows being replaced.
  if (!IsLoaded()) {
    entries_ = std::move(rows);
    selected_.reset();
    return;
  }
  std::vector<ui::ListView::Row> texts;
  texts.reserve(rows.size());
  for (auto& row : rows) texts.push_back(ToRow(std::move(row)));
  // Declared ahead of Clear and alive to the end of the method, so its scope spans both the
  // clearing and the adding.
  ui::ListFill fill(List1);
  List1.Clear();
  List1.AddRows(std::move(texts));
}

// Reads the rows back from the list while the window is loaded. They are not saved at unload, so
// afterwards only rows given since then are returned.
std::vector<ArchiverDLL_ListViewer::EntryRow> frmListViewer::Entries() const {
  if (!IsLoaded()) return entries_;
  std::vector<ArchiverDLL_ListViewer::EntryRow> rows;
  const int count = List1.ListCount();
  rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    rows.push_back(
        {List1.ItemText(i, 0), List1.ItemText(i, 1), List1.ItemText(i, 2), List1.ItemText(i, 3), List1.ItemText(i, 4)});
  }
  return rows;
}

// An index out of range is ignored and leaves the current selection alone, with or without a
// window.
void frmListViewer::SelectRow(int index) {
  if (!IsLoaded()) {
    if (index >= 0 && index < static_cast<int>(entries_.size())) selected_ = index;
    return;
  }
  if (index >= 0 && index < List1.ListCount()) List1.SetSelectedIndex(index);
}

std::optional<std::wstring> frmListViewer::SelectedEntry() const {
  if (!IsLoaded()) {
    if (!selected_) return std::nullopt;
    // Needs no range check: SelectRow stores only indexes inside entries_, and ShowEntries resets
    // the selection whenever it replaces the rows.
    return entries_[static_cast<size_t>(*selected_)].fileName;
  }
  const int index = List1.SelectedIndex();
  if (index < 0) return std::nullopt;
  return List1.ItemText(index, 0);
}

bool frmListViewer::MakeFolderChecked() const { return makeFolderChecked_; }

void frmListViewer::mnuOptMakeFolder_Click() {
  // The member is the state that MakeFolderChecked reports, so it flips even when there is no menu
  // to show the mark.
  makeFolderChecked_ = !makeFolderChecked_;
  if (mnuPopUp) {
    CheckMenuItem(mnuPopUp, ID_mnuOptMakeFolder, MF_BYCOMMAND | (makeFolderChecked_ ? MF_CHECKED : MF_UNCHECKED));
  }
}

void frmListViewer::List1_ColumnClick(int column) {
  // The order flips at every click, whichever column was clicked.
  sortDescending_ = !sortDescending_;
  List1.Sort(column - 1, sortDescending_);
}

void frmListViewer::List1_DblClick() {
  // A double-click on the empty part of the list is reported too, so without a selection nothing
  // is done.
  if (!SelectedEntry()) return;
  // The settings are read at each double-click, so a change applies without reloading the window.
  // Action 0 opens and 1 extracts; the target place then picks the variant. Combinations not
  // handled below, such as extracting with target place 0, do nothing.
  const int action = Module4::ReadSettingInt(Setting::ExtractArcView::Action);
  const int targetPlace = Module4::ReadSettingInt(Setting::ExtractArcView::TargetPlace);
  const std::wstring templateName = Module4::ReadSettingText(Setting::ExtractArcView::Template);
  if (action == 0) {
    switch (targetPlace) {
      case 0: mnuOpen_Click(); break;
      case 1: mnuOpenApoint_Click(); break;
      case 2: mnuOpenAlways_Click(); break;
    }
  } else if (action == 1) {
    if (targetPlace == 1) {
      mnuExtractApoint_Click();
    } else if (targetPlace == 2) {
      mnuExtractAlways_Click();
    } else if (targetPlace == 3) {
      // The stored template name is compared with the same texts that caption the template submenu
      // in Show. Changing a text in one place only would make a double-click do nothing for that
      // template.
      if (templateName == L"マイ ドキュメント") {
        mnuExtractToMyDocument_Click();
      } else if (templateName == L"デスクトップ") {
        mnuExtractToDesktop_Click();
      } else if (templateName == L"システムフォルダ") {
        mnuExtractToSystem_Click();
      } else if (templateName == L"Windows") {
        mnuExtractToWindows_Click();
      }
    }
  }
}

void frmListViewer::List1_MouseUp() {
  if (!mnuPopUp) return;
  // The position is packed as two 16-bit halves in screen coordinates. The casts to short keep the
  // sign on monitors left of or above the primary one: 65436 becomes -100. The chosen command
  // comes back to this window as WM_COMMAND.
  const DWORD position = GetMessagePos();
  TrackPopupMenu(mnuPopUp, TPM_LEFTALIGN | TPM_RIGHTBUTTON, static_cast<short>(LOWORD(position)),
                 static_cast<short>(HIWORD(position)), 0, Handle(), nullptr);
}

void frmListViewer::List1_KeyDown(int keyCode, int shift) {
  constexpr int kCtrl = 2;
  constexpr int kAlt = 4;
  if (keyCode == '0') {
    // The mask must match exactly, so holding Shift as well (7 instead of 6) does not count.
    if (shift == kCtrl + kAlt) {
      ui::Prompt::Message(Handle(), L"(つД｀) ﾊﾞﾚﾀ", ui::kProgramName, MB_OK | MB_ICONINFORMATION);
    }
  } else if (keyCode == VK_DELETE) {
    mnuDelete_Click();
  } else if (keyCode == VK_ESCAPE) {
    // Posted: the list that reported the key is still inside its own handling.
    if (IsLoaded()) PostMessageW(Handle(), WM_CLOSE, 0, 0);
  }
}

// Writes the dropped names to addlist.tmp, then opens the folder-tree window if the current
// archive takes added files. The order of the checks decides which single message the user sees.
void frmListViewer::List1_OLEDragDrop(const std::vector<std::wstring>& files) {
  // The list goes out in the code page; a name it cannot hold goes in its short form, or the
  // drop is refused: a look-alike would add another file.
  std::string lines;
  std::wstring unusable;
  for (const std::wstring& file : files) {
    const auto bytes = AnsiPath::Bytes(file);
    if (!bytes) {
      unusable = file;
      break;
    }
    // Each name stands in quotes on a line of its own, so names with spaces stay whole.
    lines += '"' + *bytes + "\"\r\n";
  }
  // One unusable name empties the whole list. The file is still written below, which replaces the
  // names of an earlier drop with nothing.
  if (!unusable.empty()) lines.clear();

  const std::wstring listPath = programContext().MyPath + L"addlist.tmp";
  const bool written = FileSystem::WriteWholeFile(listPath, lines);
  // Tested before the write result, so an unusable name is reported even when the file could not
  // be written either.
  if (!unusable.empty()) {
    ui::Prompt::Message(Handle(),
                        L"次のファイルの名前はこのシステムの文字コードで表せないため、追加できません。\n" + unusable,
                        ui::kProgramName, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!written) {
    ui::Prompt::Message(Handle(), L"一時ファイルを書き込めません。\n" + listPath, ui::kProgramName,
                        MB_OK | MB_ICONEXCLAMATION);
    return;
  }

  if (TakesAddedFiles(text::Lower(Module5::GetExtension(CurrentFile)))) {
    // A returned text is the reason for refusing; it is shown and the drop ends before the tree
    // window appears.
    if (const std::optional<std::wstring> refusal = AddingFiles::SameNameRefusal(files)) {
      ui::Prompt::Message(Handle(), *refusal, ui::kProgramName, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    frmtreeview().Show();
    ArchiverDLL_TreeViewer::LoadArchiveTree(CurrentFile);
  } else {
    // An archive type that takes no files gets only a status text, without a message box.
    ui::mainWindow().ShowStatusText(L"対応していない書庫です。");
  }
}
