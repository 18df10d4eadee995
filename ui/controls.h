// Child controls created in code at twips positions, with the few properties the windows use.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "common/handles.h"
#include "ui/window.h"

namespace ui {

class Control {
 public:
  Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  HWND Handle() const { return hwnd_; }
  int Id() const { return id_; }

  // Position and size in twips, relative to the parent's client area.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void Move(int left, int top, int width, int height);
  void SetWidth(int width);
  void SetHeight(int height);

  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const;
  void SetVisible(bool visible);

  std::wstring Caption() const;
  void SetCaption(const std::wstring& caption);

  // Background as a system colour index (COLOR_BTNFACE, COLOR_WINDOW), -1 for the control's own.
  int BackColor() const { return backColor_; }
  void SetBackColor(int systemColor);

  // The brush for WM_CTLCOLOR*, or null to let the control paint as usual.
  HBRUSH OnCtlColor(HDC dc) const;
  // The control object of a child window created by this layer, or null.
  static Control* FromHandle(HWND hwnd);

  // Every message of the control, before the control's own procedure; returns the message's result.
  using MessageHandler = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;
  // Puts `handler` in front of the control's own procedure (a replaced procedure), with the same
  // boundary as a window's: no exception passes it. The handler calls OwnProcedure where the
  // control's own handling is to run, or never, to keep the message from the control. A message
  // whose handler failed before passing it on still reaches the control, unless the control is gone.
  // The control's last message (WM_NCDESTROY) goes to the control alone.
  void SetMessageHandler(MessageHandler handler);
  // The control's own handling of a message, for the handler.
  LRESULT OwnProcedure(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  bool CreateChild(HWND parent, int id, const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
                   int left, int top, int width, int height);

 private:
  RECT WindowRectInParent() const;
  static LRESULT CALLBACK HandlerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // What became of the message being handled: whether it reached the control, and its result there.
  struct Delivery {
    bool passedOn = false;
    LRESULT result = 0;
  };

  HWND hwnd_ = nullptr;
  int id_ = 0;
  int backColor_ = -1;
  MessageHandler handler_;
  ReplacedProcedure own_;
  Delivery* delivery_ = nullptr;  // the innermost message being handled
};

class Button : public Control {
 public:
  bool Create(HWND parent, int id, int left, int top, int width, int height);
};

// A drop-down list (CBS_DROPDOWNLIST); ListIndex -1 means no choice.
class ComboBox : public Control {
 public:
  bool Create(HWND parent, int id, int left, int top, int width, int height);
  void AddItem(const std::wstring& item);
  int ListCount() const;
  std::wstring List(int index) const;
  int ListIndex() const;
  void SetListIndex(int index);
  std::wstring Text() const;  // the chosen item's text, "" when none
};

// A list box with extended multiple selection.
class ListBox : public Control {
 public:
  bool Create(HWND parent, int id, int left, int top, int width, int height, DWORD extraStyle = 0);
  void AddItem(const std::wstring& item);
  void RemoveItem(int index);
  void Clear();
  int ListCount() const;
  std::wstring List(int index) const;
  int ListIndex() const;  // the item with the focus rectangle
  void SetListIndex(int index);
  bool Selected(int index) const;
  void SetSelected(int index, bool selected);
};

// A status bar that the form places itself (so its height is exactly the one asked for).
// Panels are numbered from 1 as the program speaks of them.
class StatusBar : public Control {
 public:
  bool Create(HWND parent, int id, int height);
  // Widths in twips; -1 for a panel that takes the room left over. `rightReserve` twips stay free
  // after the last panel (the size grip).
  void SetPanelWidths(const std::vector<int>& widths, int rightReserve = 0);
  int PanelCount() const { return static_cast<int>(widths_.size()); }
  // Lays the panels out for the current width.
  void Layout();

  std::wstring PanelText(int panel) const;
  void SetPanelText(int panel, const std::wstring& text);
  HICON PanelIcon(int panel) const;
  void SetPanelIcon(int panel, HICON icon);  // the icon is not owned; null clears
  // The tip as the control holds it.
  std::wstring PanelToolTip(int panel) const;
  void SetPanelToolTip(int panel, const std::wstring& tip);

 private:
  std::vector<int> widths_;
  int rightReserve_ = 0;
};

// A window timer; WM_TIMER arrives at the owner with the timer's id.
class Timer {
 public:
  void Attach(HWND owner, UINT_PTR id) {
    owner_ = owner;
    id_ = id;
  }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  UINT Interval() const { return interval_; }
  void SetInterval(UINT milliseconds);
  UINT_PTR Id() const { return id_; }

 private:
  void Apply();

  HWND owner_ = nullptr;
  UINT_PTR id_ = 0;
  bool enabled_ = false;
  UINT interval_ = 0;
};

// Lays out the menu bar of a window about to show when its items changed while it was hidden.
void LayOutChangedMenuBar(HWND window);

// One item of a window's menu bar, found by its command id (popups and separators included).
// The platform has no hidden menu items: hiding removes the item, which keeps its caption and check
// mark here. Nothing in the program shows a hidden item again.
class MenuItem {
 public:
  void Attach(HWND owner, UINT id);
  UINT Id() const { return id_; }
  std::wstring Caption() const { return caption_; }
  void SetCaption(const std::wstring& caption);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  bool Visible() const { return visible_; }
  void Hide();

 private:
  // The menu that holds the item and its position there; false when it is not in the menu bar.
  bool Locate(HMENU* menu, int* position) const;

  HWND owner_ = nullptr;
  UINT id_ = 0;
  bool visible_ = true;
  bool checked_ = false;
  std::wstring caption_;
};

}  // namespace ui
