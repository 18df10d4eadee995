// The folder-tree window ("ファイルの追加"): adds the files dropped on the viewer to its archive.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/tree_view.h"
#include "ui/window.h"
#include "viewer/adding_files.h"
#include "viewer/archive_tree.h"

class frmTreeView : public ui::Window {
 public:
  // Loads the window if needed and shows it without making it modal.
  void Show();

  // --- The window's own ---
  ui::TreeView TreeView1;
  ui::Button Btn_OK, Btn_Cancel, Btn_Add;
  HIMAGELIST ImageList1 = nullptr;  // picture 1 a node, picture 2 the selected node
  // The full path of the node last clicked since the window opened; "" until one is.
  std::wstring SelectedNodePath;

  // Runs Form_Unload and destroys the window, whatever closes it.
  void Unload();
  // The number of lines of the drop list.
  int GetFileNumFromListAddList();

  void Form_Load();
  void Form_Unload();
  void TreeView1_NodeClick(HTREEITEM node);
  void Btn_Add_Click();
  void Btn_OK_Click();
  void Btn_Cancel_Click();

  // The tree's content: the root and the folders of `path`'s entries.
  void LoadTree(const std::wstring& path);
  // Adds the missing folder nodes of `path` to the model and the control.
  void AddFolderNodes(const std::wstring& path);
  // The model behind TreeView1.
  const ArchiverDLL_TreeViewer::FolderTree& Tree() const { return tree_; }
  // The control's node of a model node.
  HTREEITEM NodeOf(size_t index) const { return index < items_.size() ? items_[index] : nullptr; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Tab, Enter and Esc as in a dialog box.
  bool WantsDialogKeys() const override { return true; }
  void OnDestroyed() override;

 private:
  void Load();
  // The push button that Enter presses: the one with the focus, else OK.
  int DefaultButton() const;
  // Gives the default button's look to DefaultButton() alone.
  void ShowDefaultButton();
  void ShowNodes(const std::vector<size_t>& added);
  AddingFiles::AddOutcome AddFilesToArchive(const std::wstring& nodePath);

  ArchiverDLL_TreeViewer::FolderTree tree_;
  std::vector<HTREEITEM> items_;  // by model node
  bool adding_ = false;           // an add runs: the window takes no command
};

frmTreeView& frmtreeview();

namespace ArchiverDLL_TreeViewer {

// Replaces the folder tree's content with the root and the folders of `path`'s entries.
void LoadArchiveTree(const std::wstring& path);

}  // namespace ArchiverDLL_TreeViewer
