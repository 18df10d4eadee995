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
}
