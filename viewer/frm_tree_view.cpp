#include "viewer/frm_tree_view.h"

frmTreeView& frmtreeview() {
  static frmTreeView window;
  return window;
}

// Placeholders until the folder-tree window lands.
void frmTreeView::Show() {}

namespace ArchiverDLL_TreeViewer {

void LoadArchiveTree(const std::wstring&) {}

}  // namespace ArchiverDLL_TreeViewer
