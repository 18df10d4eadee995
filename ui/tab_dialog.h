// A tab strip with one page per tab: the page of the chosen tab shows and is enabled, the others
// are hidden and disabled. Pages are plain child windows of the form laid over the strip's client
// area; the controls of a page are created with the page as their parent. A page hands its
// controls' notifications (WM_COMMAND, WM_NOTIFY) on to the form, so control ids are unique across
// the pages of one form.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/controls.h"

namespace ui {

class TabDialog : public Control {
 public:
  TabDialog() = default;
  ~TabDialog() override;

  bool Create(HWND parent, int id, int left, int top, int width, int height);
  // Adds a tab and its page; returns the page's index (from 0).
  int AddTab(const std::wstring& caption, const std::wstring& toolTip);
  int TabCount() const { return static_cast<int>(pages_.size()); }
  HWND Page(int index) const { return pages_.at(static_cast<size_t>(index)).hwnd; }
  std::wstring TabCaption(int index) const;
  std::wstring TabToolTip(int index) const { return pages_.at(static_cast<size_t>(index)).toolTip; }

  // The chosen tab, counted from 1 as the form speaks of it; 0 before any tab exists.
  int SelectedItem() const;
  // Chooses the tab (from 1) and shows its page, as a click on it does.
  void Select(int tab);
  // The page that shows: its index, or -1.
  int ShownPage() const;

  // The strip's client area (where the pages lie) in twips of the form.
  RECT PageArea() const;

  // The form passes on every WM_NOTIFY: true when it was the strip's change of tab (the page of the
  // new tab is then shown; the form runs its click handler) and false for anything else. Tab tips
  // are answered here.
  bool HandleNotify(LPARAM lParam);

 private:
  struct PageWindow {
    HWND hwnd = nullptr;
    std::wstring toolTip;
  };
  void ShowPageOfSelection();
  static LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND form_ = nullptr;
  std::vector<PageWindow> pages_;
};

}  // namespace ui
