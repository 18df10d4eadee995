#include "viewer/frm_list_viewer.h"

#include <utility>

#include "batch/form1.h"

frmListViewer& frmlistviewer() {
  static frmListViewer window;
  return window;
}

void frmListViewer::Show() {
  // Placeholder until the viewer lands: an empty tool window beside the main window.
  if (!IsLoaded()) {
    const Form1& main = form1();
    if (!CreateFrame(L"Tallowick.frmListViewer", L"File Viewer", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, main.Handle(),
                     nullptr, main.Left() + main.Width(), main.Top(), 6105, main.Height())) {
      return;
    }
    form1().IsListViewer = true;
  }
  ShowWindow(Handle(), SW_SHOWNOACTIVATE);
}

void frmListViewer::Unload() {
  // Placeholder until the viewer lands.
  if (!IsLoaded()) return;
  DestroyFrame();
  form1().IsListViewer = false;
}

void frmListViewer::ShowEntries(std::vector<ArchiverDLL_ListViewer::EntryRow> rows) {
  // Placeholder until the viewer's list view lands: the rows are held for it.
  entries_ = std::move(rows);
  selected_.reset();
}

std::vector<ArchiverDLL_ListViewer::EntryRow> frmListViewer::Entries() const { return entries_; }

void frmListViewer::SelectRow(int index) {
  if (index >= 0 && index < static_cast<int>(entries_.size())) selected_ = index;
}

std::optional<std::wstring> frmListViewer::SelectedEntry() const {
  if (!selected_) return std::nullopt;
  return entries_[*selected_].fileName;
}

bool frmListViewer::MakeFolderChecked() const { return false; }  // placeholder until the pop-up menu lands

void frmListViewer::mnuOptMakeFolder_Click() {}
void frmListViewer::List1_ColumnClick(int) {}
void frmListViewer::List1_DblClick() {}
void frmListViewer::List1_KeyDown(int, int) {}
void frmListViewer::List1_OLEDragDrop(const std::vector<std::wstring>&) {}
