#include "viewer/frm_list_viewer.h"

#include "batch/form1.h"

frmListViewer& frmlistviewer() {
  static frmListViewer window;
  return window;
}

void frmListViewer::Unload() {
  // Placeholder until the viewer lands: nothing ever loads it yet.
  if (!IsLoaded()) return;
  DestroyFrame();
  form1().IsListViewer = false;
}
