/*
 * Builds standard Windows controls on the shared child-window base and keeps beside them the
 * little state Windows does not hold. A click comes from the parent's WM_COMMAND through
 * NotifyCommandControl to the control's own handler, which changes the tick by message, because
 * neither the check boxes nor the option buttons are automatic. Option buttons reach each other
 * through their group, whose vector order gives the index. Tooltips live in a separate popup
 * window, which must be created before tips are added.
 */
#include "ui/form_controls.h"

#include <commctrl.h>

#include <algorithm>

namespace ui {

void NotifyCommandControl(WPARAM wParam, LPARAM lParam) {
  // The cast goes sideways from Control to SelfNotified, so a control that does not implement it
  // gives null and is passed over.
  auto* self = dynamic_cast<SelfNotified*>(Control::FromHandle(reinterpret_cast<HWND>(lParam)));
  if (self) self->OnOwnNotification(HIWORD(wParam));
}

// --- CheckBox -------------------------------------------------------------------------------

bool CheckBox::Create(HWND parent, int id, const std::wstring& caption, int left, int top, int width, int height) {
  // Not an automatic box: the greyed state is only ever set by the program, never by a click.
  return CreateChild(parent, id, WC_BUTTONW, caption, WS_VISIBLE | WS_TABSTOP | BS_3STATE, 0, left, top, width, height);
}

int CheckBox::Value() const {
  if (untouched_) return *untouched_;
  return static_cast<int>(SendMessageW(Handle(), BM_GETCHECK, 0, 0));
}

// A value of 5 clears the box and is held in untouched_, so Value still answers 5; a value from 0
// to 2 empties untouched_ and the control itself holds the state.
void CheckBox::SetValue(int value) {
  const bool showable = value >= 0 && value <= 2;
  untouched_ = showable ? std::nullopt : std::optional<int>(value);
  SendMessageW(Handle(), BM_SETCHECK, showable ? static_cast<WPARAM>(value) : BST_UNCHECKED, 0);
}

void CheckBox::OnOwnNotification(WORD code) {
  if (code != BN_CLICKED) return;
  const bool wasTicked = !untouched_ && SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
  // Going through SetValue also drops a held value. Ticked becomes 0; clear, greyed or a held 5
  // becomes 1.
  SetValue(wasTicked ? 0 : 1);
}

// --- OptionButton and OptionGroup -----------------------------------------------------------

bool OptionButton::Create(OptionGroup& group, HWND parent, int id, const std::wstring& caption, int left, int top,
                          int width, int height) {
  // Not an automatic button: the group chooses, so groups side by side on one page stay apart.
  if (!CreateChild(parent, id, WC_BUTTONW, caption, WS_VISIBLE | WS_TABSTOP | BS_RADIOBUTTON, 0, left, top, width,
                   height)) {
    return false;
  }
  // Button and group hold plain pointers to each other and neither owns the other, so both must
  // stay at their addresses while in use.
  group_ = &group;
  // A window loaded again creates the same buttons again.
  if (std::find(group.buttons_.begin(), group.buttons_.end(), this) == group.buttons_.end()) {
    group.buttons_.push_back(this);
  }
  return true;
}

bool OptionButton::Value() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void OptionButton::OnOwnNotification(WORD code) {
  if (code != BN_CLICKED || !group_) return;
  // The button's position in the vector is its index; SetIndex then ticks it and clears the
  // others, which Windows does not do for a non-automatic button.
  const auto it = std::find(group_->buttons_.begin(), group_->buttons_.end(), this);
  if (it != group_->buttons_.end()) group_->SetIndex(static_cast<int>(it - group_->buttons_.begin()));
}

int OptionGroup::Index() const {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->Value()) return static_cast<int>(i);
  }
  return -1;
}

// Every button is written, so the old choice is cleared in the same pass. An index such as -1
// matches no button and clears them all.
void OptionGroup::SetIndex(int index) {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    SendMessageW(buttons_[i]->Handle(), BM_SETCHECK, static_cast<int>(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

// --- TextBox, Label, Frame ------------------------------------------------------------------

bool TextBox::Create(HWND parent, int id, int left, int top, int width, int height, bool masked) {
  return CreateChild(parent, id, WC_EDITW, L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | (masked ? ES_PASSWORD : 0),
                     WS_EX_CLIENTEDGE, left, top, width, height);
}

void TextBox::SetText(const std::wstring& text) {
  SetCaption(text);
  // Cleared after the text is written, so that the write itself cannot leave the box counted as
  // modified.
  ClearModified();
}

bool TextBox::Modified() const { return SendMessageW(Handle(), EM_GETMODIFY, 0, 0) != 0; }
void TextBox::ClearModified() { SendMessageW(Handle(), EM_SETMODIFY, FALSE, 0); }

bool EditableList::Create(HWND parent, int id, int left, int top, int width, int height) {
  return CreateChild(parent, id, WC_COMBOBOXW, L"",
                     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, left, top, width,
                     height);
}

// The list is created without CBS_SORT, so items keep the order in which they are added.
void EditableList::AddItem(const std::wstring& item) {
  SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

int EditableList::ListCount() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCOUNT, 0, 0)); }

std::wstring EditableList::List(int index) const {
  const LRESULT length = SendMessageW(Handle(), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == CB_ERR) return L"";
  // The reported length leaves out the closing NUL that CB_GETLBTEXT writes: "abc" gives 3, needs
  // 4 characters, and is cut back to 3.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(Handle(), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

bool Label::Create(HWND parent, int id, const std::wstring& caption, int left, int top, int width, int height) {
  // SS_NOPREFIX shows an ampersand in the caption as it is instead of underlining the next letter.
  return CreateChild(parent, id, WC_STATICW, caption, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, left, top, width, height);
}

bool Frame::Create(HWND parent, int id, const std::wstring& caption, int left, int top, int width, int height) {
  return CreateChild(parent, id, WC_BUTTONW, caption, WS_VISIBLE | BS_GROUPBOX, 0, left, top, width, height);
}

// --- ToolTips -------------------------------------------------------------------------------

ToolTips::~ToolTips() {
  // Windows destroys an owned popup together with its owner, so the window may already be gone
  // here.
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

bool ToolTips::Create(HWND owner) {
  owner_ = owner;
  hwnd_ =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  // A maximum width, in pixels, lets long tips wrap; without one a tip stays on a single line.
  if (hwnd_) SendMessageW(hwnd_, TTM_SETMAXTIPWIDTH, 0, 400);
  return hwnd_ != nullptr;
}

void ToolTips::Add(const Control& control, const std::wstring& text) {
  if (!hwnd_) return;
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  // The tool is named by the control's window handle, so the control must exist already.
  // TTF_SUBCLASS lets the tooltip window watch the control's mouse messages itself, with no
  // relaying by the form.
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = owner_;
  info.uId = reinterpret_cast<UINT_PTR>(control.Handle());
  info.lpszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(hwnd_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

std::wstring ToolTips::Text(const Control& control) const {
  if (!hwnd_) return L"";
  wchar_t buffer[512] = {};
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  // Owner and control handle together identify the tool and must match those given in Add. The
  // buffer starts zeroed, so a control without a tip reads as "".
  info.hwnd = owner_;
  info.uId = reinterpret_cast<UINT_PTR>(control.Handle());
  info.lpszText = buffer;
  SendMessageW(hwnd_, TTM_GETTEXTW, std::size(buffer), reinterpret_cast<LPARAM>(&info));
  return buffer;
}

}  // namespace ui
