// A tree-view control: nodes with a text, an image, a selected image and a number of the caller's.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "ui/controls.h"

namespace ui {

class TreeView : public Control {
 public:
  // Lines and buttons at every level; the selection stays shown while the focus is elsewhere.
  bool Create(HWND parent, int id, int left, int top, int width, int height);

  // The image list is the caller's; it must outlive the control's use of it.
  void SetImageList(HIMAGELIST images);
  // Removes every node.
  void Clear();
  // A last child of `parent` (null: a top node); null when the control refused it.
  HTREEITEM AddNode(HTREEITEM parent, const std::wstring& text, int image, int selectedImage, LPARAM data);
  int Count() const;
  std::wstring Text(HTREEITEM node) const;
  LPARAM Data(HTREEITEM node) const;
  HTREEITEM Selected() const;
  // Selects (and shows) a node.
  void Select(HTREEITEM node);
  void Expand(HTREEITEM node);
  HTREEITEM Root() const;
  HTREEITEM FirstChild(HTREEITEM node) const;
  HTREEITEM NextSibling(HTREEITEM node) const;
  // The node under a point of the control's client area; null when there is none.
  HTREEITEM NodeAt(POINT point) const;
  // Turns repainting off during a bulk change and on again.
  void SetRedraw(bool redraw);
};

}  // namespace ui
