// The folder-tree window ("ファイルの追加"): adds the files dropped on the viewer to its archive.
#pragma once

#include <string>

#include "ui/window.h"

class frmTreeView : public ui::Window {
 public:
  // Loads the window if needed and shows it without making it modal.
  void Show();
};

frmTreeView& frmtreeview();

namespace ArchiverDLL_TreeViewer {

// Replaces the folder tree's content with the root and the folders of `path`'s entries.
void LoadArchiveTree(const std::wstring& path);

}  // namespace ArchiverDLL_TreeViewer
