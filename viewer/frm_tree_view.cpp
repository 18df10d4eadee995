#include "viewer/frm_tree_view.h"

#include <shellapi.h>

#include "common/program_context.h"
#include "ui/file_name_check.h"
#include "ui/main_window_link.h"
#include "ui/prompt.h"
#include "ui/twips.h"
#include "viewer/entry_listing.h"
#include "viewer/frm_list_viewer.h"

namespace {

enum ControlId : int { kTreeView1 = 3101, kBtnOK, kBtnCancel, kBtnAdd };

constexpr UINT kShowDefaultButton = WM_APP + 1;

constexpr int kNodeImage = 0;      // picture 1
constexpr int kSelectedImage = 1;  // picture 2

// A small stock icon of the shell; the caller owns it.
HICON StockIcon(SHSTOCKICONID id) {
  SHSTOCKICONINFO info{};
  info.cbSize = sizeof info;
  return SUCCEEDED(SHGetStockIconInfo(id, SHGSI_ICON | SHGSI_SMALLICON, &info)) ? info.hIcon : nullptr;
}

HIMAGELIST MakeNodeImages() {
  HIMAGELIST images =
      ImageList_Create(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), ILC_COLOR32 | ILC_MASK, 2, 0);
  if (!images) return nullptr;
  for (SHSTOCKICONID id : {SIID_FOLDER, SIID_FOLDEROPEN}) {
    HICON icon = StockIcon(id);
    ImageList_AddIcon(images, icon);
    if (icon) DestroyIcon(icon);
  }
  return images;
}

// The windows that take no input while this one is open.
void EnableOthers(bool enabled) {
  if (HWND main = ui::mainWindow().Frame().Handle()) EnableWindow(main, enabled);
  if (HWND viewer = frmlistviewer().Handle()) EnableWindow(viewer, enabled);
}

}  // namespace

frmTreeView& frmtreeview() {
  static frmTreeView window;
  return window;
}

void frmTreeView::Load() {
  if (IsLoaded()) return;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  RECT frame{0, 0, ui::TwipsToPixelsX(5100), ui::TwipsToPixelsY(3840)};
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
  // Owned by the viewer, it stays above the window the files were dropped on.
  const ui::Window& main = ui::mainWindow().Frame();
  HWND owner = frmlistviewer().Handle() ? frmlistviewer().Handle() : main.Handle();
  if (!CreateFrame(L"Tallowick.frmTreeView", L"ファイルの追加", style, WS_EX_DLGMODALFRAME, owner, nullptr,
                   main.Left() + 600, main.Top() + 600, ui::PixelsToTwipsX(frame.right - frame.left),
                   ui::PixelsToTwipsY(frame.bottom - frame.top))) {
    return;
  }
  HWND hwnd = Handle();
  TreeView1.Create(hwnd, kTreeView1, 120, 120, 3600, 3600);
  Btn_OK.Create(hwnd, kBtnOK, 3840, 120, 1140, 375);
  Btn_Cancel.Create(hwnd, kBtnCancel, 3840, 600, 1140, 375);
  Btn_Add.Create(hwnd, kBtnAdd, 3840, 1080, 1140, 375);
  Btn_OK.SetCaption(L"OK");
  Btn_Cancel.SetCaption(L"Cancel");
  Btn_Add.SetCaption(L"ADD");
  ImageList1 = MakeNodeImages();
  TreeView1.SetImageList(ImageList1);
  ShowDefaultButton();
  // The dialog keys move the default with the focus from button to button; back in the tree, OK is
  // the default again. Posted: the dialog keys clear the buttons' default after the focus has moved.
  TreeView1.SetMessageHandler([this](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_SETFOCUS) PostMessageW(Handle(), kShowDefaultButton, 0, 0);
    return TreeView1.OwnProcedure(message, wParam, lParam);
  });
  Form_Load();
}

int frmTreeView::DefaultButton() const {
  const HWND focus = GetFocus();
  for (const ui::Button* button : {&Btn_OK, &Btn_Cancel, &Btn_Add}) {
    if (focus && focus == button->Handle()) return GetDlgCtrlID(focus);
  }
  return kBtnOK;
}

void frmTreeView::ShowDefaultButton() {
  const int chosen = DefaultButton();
  for (ui::Button* button : {&Btn_OK, &Btn_Cancel, &Btn_Add}) {
    const int id = GetDlgCtrlID(button->Handle());
    SendMessageW(button->Handle(), BM_SETSTYLE, id == chosen ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

void frmTreeView::Show() {
  Load();
  if (!IsLoaded()) return;
  SelectedNodePath.clear();
  ShowWindow(Handle(), SW_SHOW);
  SetFocus(TreeView1.Handle());
}

void frmTreeView::Form_Load() {
  if (HWND main = ui::mainWindow().Frame().Handle()) {
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, SendMessageW(main, WM_GETICON, ICON_BIG, 0));
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, SendMessageW(main, WM_GETICON, ICON_SMALL, 0));
  }
  SelectedNodePath.clear();
  EnableOthers(false);
}

void frmTreeView::Form_Unload() { EnableOthers(true); }

void frmTreeView::Unload() {
  if (!IsLoaded()) return;
  // Before the window goes, so that the focus has somewhere to go.
  Form_Unload();
  DestroyFrame();
  if (HWND viewer = frmlistviewer().Handle()) SetForegroundWindow(viewer);
}

void frmTreeView::OnDestroyed() {
  // Whatever destroyed the window, the others are not left disabled.
  EnableOthers(true);
  if (ImageList1) ImageList_Destroy(ImageList1);
  ImageList1 = nullptr;
  items_.clear();
  tree_.Clear();
  SelectedNodePath.clear();
}

void frmTreeView::LoadTree(const std::wstring& path) {
  ArchiverDLL_TreeViewer::BuildArchiveTree(path, tree_);
  items_.clear();
  if (!IsLoaded()) return;
  TreeView1.SetRedraw(false);
  TreeView1.Clear();
  std::vector<size_t> all(tree_.Nodes().size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  ShowNodes(all);
  if (!items_.empty()) TreeView1.Expand(items_[0]);
  TreeView1.SetRedraw(true);
}

void frmTreeView::AddFolderNodes(const std::wstring& path) {
  const std::vector<size_t> added = tree_.AddFolderNodes(path);
  if (IsLoaded()) ShowNodes(added);
}

void frmTreeView::ShowNodes(const std::vector<size_t>& added) {
  const auto& nodes = tree_.Nodes();
  for (size_t index : added) {
    if (items_.size() <= index) items_.resize(index + 1, nullptr);
    HTREEITEM parent = index == 0 ? nullptr : items_[nodes[index].parent];
    // A node the control refused leaves its folders out; the others go on.
    if (index != 0 && !parent) continue;
    items_[index] =
        TreeView1.AddNode(parent, nodes[index].text, kNodeImage, kSelectedImage, static_cast<LPARAM>(index));
  }
}

void frmTreeView::TreeView1_NodeClick(HTREEITEM node) {
  if (!node) return;
  const LPARAM index = TreeView1.Data(node);
  if (index < 0 || static_cast<size_t>(index) >= tree_.Nodes().size()) return;
  SelectedNodePath = tree_.FullPath(static_cast<size_t>(index));
}

void frmTreeView::Btn_Add_Click() {
  if (adding_) return;
  if (SelectedNodePath.empty()) {
    ui::Prompt::Message(Handle(), L"親フォルダを選択して下さい。", ui::kProgramName, MB_OK | MB_ICONINFORMATION);
    return;
  }
  const std::wstring name = ui::Prompt::Input(Handle(), L"フォルダ名を入力して下さい。", ui::kProgramName);
  if (name.empty()) return;
  if (!Module5::IsValidFileName(name)) return;
  // "." and ".." name no folder of their own: files chosen into them would leave the archive's tree.
  if (!ArchiverDLL_TreeViewer::IsUsableFolderName(name)) {
    ui::Prompt::Message(Handle(), L"このフォルダ名は使えません。", ui::kProgramName, MB_OK | MB_ICONERROR);
    return;
  }
  const std::optional<std::wstring> chosen = AddingFiles::ChosenFolder(SelectedNodePath);
  if (!chosen) return;
  AddFolderNodes(chosen->empty() ? name + L"\\" : *chosen + L"\\" + name + L"\\");
}

int frmTreeView::GetFileNumFromListAddList() { return AddingFiles::GetFileNumFromListAddList(programContext().MyPath); }

AddingFiles::AddOutcome frmTreeView::AddFilesToArchive(const std::wstring& nodePath) {
  // rk.exe is waited for with messages flowing: until the add's outcome is known this window takes
  // no command, or a second OK would run a second archiver on the same archive and a Cancel would
  // close the window under the add.
  adding_ = true;
  const bool wasDisabled = EnableWindow(Handle(), FALSE);
  const AddingFiles::AddOutcome outcome =
      AddingFiles::AddFilesToArchive(nodePath, frmlistviewer().CurrentFile, programContext().MyPath, Handle());
  if (!wasDisabled) EnableWindow(Handle(), TRUE);
  adding_ = false;
  if (!outcome.notice.empty()) {
    ui::Prompt::Message(Handle(), outcome.notice, ui::kProgramName, MB_OK | MB_ICONERROR);
  }
  return outcome;
}

void frmTreeView::Btn_OK_Click() {
  if (adding_) return;
  if (SelectedNodePath.empty()) {
    ui::Prompt::Message(Handle(), L"追加先パスが選択されていません。", ui::kProgramName, MB_OK | MB_ICONERROR);
    return;
  }
  const AddingFiles::AddOutcome outcome = AddFilesToArchive(SelectedNodePath);
  // The archive the files went into, not whatever the main window's list has selected by now; the
  // outcome is shown over its new listing.
  frmlistviewer().RefreshListing();
  const std::wstring text = AddingFiles::OutcomeText(outcome);
  ui::mainWindow().ShowStatusText(text);
  if (outcome.added == 0 || outcome.notAdded != 0) {
    ui::Prompt::Message(Handle(), text, ui::kProgramName, MB_OK | MB_ICONERROR);
  }
  Unload();
}

void frmTreeView::Btn_Cancel_Click() {
  if (!adding_) Unload();
}

LRESULT frmTreeView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Enter presses the push button that has the focus, and OK while none has.
    case DM_GETDEFID: return MAKELRESULT(DefaultButton(), DC_HASDEFID);
    case kShowDefaultButton: ShowDefaultButton(); return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
          case kBtnOK:
          case IDOK: ui::Guarded(Handle(), [this] { Btn_OK_Click(); }); return 0;
          case kBtnCancel:
          case IDCANCEL: ui::Guarded(Handle(), [this] { Btn_Cancel_Click(); }); return 0;
          case kBtnAdd: ui::Guarded(Handle(), [this] { Btn_Add_Click(); }); return 0;
        }
      }
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom != TreeView1.Handle()) break;
      if (header->code == NM_CLICK) {
        POINT point{};
        GetCursorPos(&point);
        ScreenToClient(TreeView1.Handle(), &point);
        HTREEITEM node = TreeView1.NodeAt(point);
        ui::Guarded(Handle(), [this, node] { TreeView1_NodeClick(node); });
      } else if (header->code == TVN_SELCHANGEDW) {
        // The control selects a node by itself when it first gets the focus; only the user's choice counts.
        const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        if (change->action == TVC_BYMOUSE || change->action == TVC_BYKEYBOARD) {
          ui::Guarded(Handle(), [this, change] { TreeView1_NodeClick(change->itemNew.hItem); });
        }
      }
      break;
    }
    case WM_CLOSE:
      // The close box and Alt+F4 wait for the add's outcome like the buttons.
      if (!adding_) ui::Guarded(Handle(), [this] { Unload(); });
      return 0;
  }
  return DefaultProc(message, wParam, lParam);
}

namespace ArchiverDLL_TreeViewer {

void LoadArchiveTree(const std::wstring& path) { frmtreeview().LoadTree(path); }

}  // namespace ArchiverDLL_TreeViewer
