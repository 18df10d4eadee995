/*
 * Wraps a tree-view control: the methods send messages to the handle that Create makes, so Create
 * has to succeed first. No copy of the tree is kept here; texts, images and caller numbers live in
 * the control and are read back by node handle. Such a handle is good only until its node is
 * deleted, by Clear for example.
 */
#include "ui/tree_view.h"

namespace ui {

bool TreeView::Create(HWND parent, int id, int left, int top, int width, int height) {
  return CreateChild(parent, id, WC_TREEVIEWW, L"",
                     WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS | TVS_SHOWSELALWAYS,
                     WS_EX_CLIENTEDGE, left, top, width, height);
}

void TreeView::SetImageList(HIMAGELIST images) { TreeView_SetImageList(Handle(), images, TVSIL_NORMAL); }

void TreeView::Clear() { TreeView_DeleteAllItems(Handle()); }

HTREEITEM TreeView::AddNode(HTREEITEM parent, const std::wstring& text, int image, int selectedImage, LPARAM data) {
  TVINSERTSTRUCTW insert{};
  // TVI_ROOT makes the node a top one, and TVI_LAST keeps siblings in the order they were added.
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  // The structure serves reading too, hence the non-const pointer; on insertion the control copies
  // the text and does not write to it.
  insert.item.pszText = const_cast<wchar_t*>(text.c_str());
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  insert.item.lParam = data;
  return TreeView_InsertItem(Handle(), &insert);
}

int TreeView::Count() const { return static_cast<int>(TreeView_GetCount(Handle())); }

std::wstring TreeView::Text(HTREEITEM node) const {
  // Names come from archive entries of up to 512 bytes.
  wchar_t buffer[1024] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = node;
  item.pszText = buffer;
  item.cchTextMax = static_cast<int>(std::size(buffer));
  if (!TreeView_GetItem(Handle(), &item)) return L"";
  // The control may point pszText at text of its own instead of filling the buffer, so the result
  // is read through the pointer.
  return item.pszText ? item.pszText : L"";
}

// A failed read gives 0, the same as a node stored with 0.
LPARAM TreeView::Data(HTREEITEM node) const {
  TVITEMW item{};
  item.mask = TVIF_PARAM;
  item.hItem = node;
  return TreeView_GetItem(Handle(), &item) ? item.lParam : 0;
}

HTREEITEM TreeView::Selected() const { return TreeView_GetSelection(Handle()); }
void TreeView::Select(HTREEITEM node) { TreeView_SelectItem(Handle(), node); }
void TreeView::Expand(HTREEITEM node) { TreeView_Expand(Handle(), node, TVE_EXPAND); }
HTREEITEM TreeView::Root() const { return TreeView_GetRoot(Handle()); }
HTREEITEM TreeView::FirstChild(HTREEITEM node) const { return TreeView_GetChild(Handle(), node); }
HTREEITEM TreeView::NextSibling(HTREEITEM node) const { return TreeView_GetNextSibling(Handle(), node); }

HTREEITEM TreeView::NodeAt(POINT point) const {
  TVHITTESTINFO hit{};
  hit.pt = point;
  HTREEITEM node = TreeView_HitTest(Handle(), &hit);
  // The hit test also returns a node for points on its indent, its button or to the right of its
  // text; only the icon and the label count here.
  return node && (hit.flags & TVHT_ONITEM) ? node : nullptr;
}

void TreeView::SetRedraw(bool redraw) {
  SendMessageW(Handle(), WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
  if (redraw) InvalidateRect(Handle(), nullptr, TRUE);
}

}  // namespace ui
