/*
 * Wraps Win32 child controls, a window's timer and its menu items in objects whose calls become
 * window messages and API calls, with positions and sizes given in twips. Control makes the child
 * window and ties it to the object, and the button, combo box, list box and status bar build on
 * it, so creation has to come before calls that use the handle. Once a message handler is set,
 * messages go to it first, and a record of each delivery shows whether the control's own procedure
 * has already run. Menu items are looked up by id in the owner's menu bar whenever they change.
 */
#include "ui/controls.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <utility>

#include "ui/twips.h"

namespace ui {
namespace {

constexpr wchar_t kControlProperty[] = L"Tallowick.Control";

std::wstring WindowText(HWND hwnd) {
  // The reported length leaves out the closing null and may exceed the real text, so the buffer
  // gets one more character and is then cut to the count really copied.
  std::wstring result(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  result.resize(static_cast<size_t>(GetWindowTextW(hwnd, result.data(), static_cast<int>(result.size()))));
  return result;
}

}  // namespace

// --- Control --------------------------------------------------------------------------------

bool Control::CreateChild(HWND parent, int id, const wchar_t* className, const std::wstring& text, DWORD style,
                          DWORD exStyle, int left, int top, int width, int height) {
  id_ = id;
  // For a child window the menu argument carries the control's id.
  hwnd_ = CreateWindowExW(exStyle, className, text.c_str(), style | WS_CHILD, TwipsToPixelsX(left), TwipsToPixelsY(top),
                          TwipsToPixelsX(width), TwipsToPixelsY(height), parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) return false;
  // The window keeps a bare pointer to this object, so the object must stay at the same address
  // while the window can still be looked up.
  SetPropW(hwnd_, kControlProperty, this);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return true;
}

// Gives null for a window that CreateChild did not make, as that one lacks the property.
Control* Control::FromHandle(HWND hwnd) { return static_cast<Control*>(GetPropW(hwnd, kControlProperty)); }

void Control::SetMessageHandler(MessageHandler handler) {
  handler_ = std::move(handler);
  // The window's user data finds the control at once, unlike its property.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Installed last because messages can arrive from this moment on, and HandlerProc needs both the
  // user data and the handler by then.
  own_.Install(hwnd_, &Control::HandlerProc);
}

// Lets a handler run the control's own procedure in the middle of its work. The result is also
// noted for HandlerProc, in case the handler fails afterwards; the null check covers calls made
// with no delivery under way.
LRESULT Control::OwnProcedure(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = own_.PassOn(hwnd_, message, wParam, lParam);
  // Messages the control's own handling sends itself have their own deliveries, done by now.
  if (delivery_) *delivery_ = {true, result};
  return result;
}

LRESULT CALLBACK Control::HandlerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);  // the user data was taken
  if (message == WM_NCDESTROY) {
    // WM_NCDESTROY is the last message a window gets, so the ties are undone here and the handler
    // does not see it. The copy is taken before PutBack so that the message can still be passed
    // on.
    const ReplacedProcedure own = self->own_;
    self->own_.PutBack();
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return own.PassOn(hwnd, message, wParam, lParam);
  }
  Delivery delivery;
  // A handler may send its control another message before it returns. Each call therefore has its
  // own record on the stack: while message B runs inside message A, B's record is current, and A's
  // is put back when B is done.
  Delivery* const outer = std::exchange(self->delivery_, &delivery);
  LRESULT result = 0;
  bool handled = false;
  Guarded(GetParent(hwnd), [&] {
    result = self->handler_(message, wParam, lParam);
    // Reached only if the handler returns normally; an exception leaves it false, and the
    // fallbacks below decide the result.
    handled = true;
  });
  self->delivery_ = outer;
  if (handled) return result;
  // The control has already acted on the message. Passing it on again would, for instance, enter a
  // typed character twice.
  if (delivery.passedOn) return delivery.result;
  // The handler may have destroyed the window before it failed, and then there is nothing left to
  // pass the message to.
  return IsWindow(hwnd) ? self->own_.PassOn(hwnd, message, wParam, lParam) : 0;
}

RECT Control::WindowRectInParent() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  // Screen coordinates become the parent's client coordinates, the ones MoveWindow expects; the
  // rectangle is mapped as two points.
  MapWindowPoints(HWND_DESKTOP, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

int Control::Left() const { return PixelsToTwipsX(WindowRectInParent().left); }
int Control::Top() const { return PixelsToTwipsY(WindowRectInParent().top); }
int Control::Width() const {
  const RECT r = WindowRectInParent();
  return PixelsToTwipsX(r.right - r.left);
}
int Control::Height() const {
  const RECT r = WindowRectInParent();
  return PixelsToTwipsY(r.bottom - r.top);
}

void Control::Move(int left, int top, int width, int height) {
  MoveWindow(hwnd_, TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height), TRUE);
}

// MoveWindow sets position and size together, so the three values that stay are read back from the
// window first.
void Control::SetWidth(int width) { Move(Left(), Top(), width, Height()); }
void Control::SetHeight(int height) { Move(Left(), Top(), Width(), height); }

bool Control::Enabled() const { return IsWindowEnabled(hwnd_); }
void Control::SetEnabled(bool enabled) { EnableWindow(hwnd_, enabled); }
// Reads the control's own style bit; IsWindowVisible would also say no while the parent is hidden,
// as it is during start-up.
bool Control::Visible() const { return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }
// SW_SHOWNA shows the control without activating it.
void Control::SetVisible(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }

std::wstring Control::Caption() const { return WindowText(hwnd_); }
void Control::SetCaption(const std::wstring& caption) { SetWindowTextW(hwnd_, caption.c_str()); }

void Control::SetBackColor(int systemColor) {
  backColor_ = systemColor;
  InvalidateRect(hwnd_, nullptr, TRUE);
}

HBRUSH Control::OnCtlColor(HDC dc) const {
  // A negative value means no colour was chosen, and the null brush tells the caller so.
  if (backColor_ < 0) return nullptr;
  // The text background gets the same colour as the brush, or the text would stand in boxes of
  // another shade. The brush belongs to the system and must not be deleted.
  SetBkColor(dc, GetSysColor(backColor_));
  return GetSysColorBrush(backColor_);
}

// --- Button ---------------------------------------------------------------------------------

bool Button::Create(HWND parent, int id, int left, int top, int width, int height) {
  return CreateChild(parent, id, WC_BUTTONW, L"", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, left, top, width, height);
}

// --- ComboBox -------------------------------------------------------------------------------

bool ComboBox::Create(HWND parent, int id, int left, int top, int width, int height) {
  // The drop-down part gets room for the items; the height asked for is that of the closed box.
  if (!CreateChild(parent, id, WC_COMBOBOXW, L"", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, left, top,
                   width, height + 3000)) {
    return false;
  }
  // Item -1 is the closed box's own field, not a list row. A height of 315 twips is 21 pixels at
  // 96 dpi, which makes the field 15 high.
  SendMessageW(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), TwipsToPixelsY(height) - 6);
  return true;
}

void ComboBox::AddItem(const std::wstring& item) {
  SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}
int ComboBox::ListCount() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCOUNT, 0, 0)); }
std::wstring ComboBox::List(int index) const {
  const LRESULT length = SendMessageW(Handle(), CB_GETLBTEXTLEN, index, 0);
  // An index outside the list gives an empty string. Otherwise the length lacks the closing null,
  // hence the extra character that is cut off again below.
  if (length == CB_ERR) return {};
  std::wstring item(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(Handle(), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(item.data()));
  item.resize(static_cast<size_t>(length));
  return item;
}
int ComboBox::ListIndex() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)); }
// An index of -1 clears the selection. CB_SETCURSEL sends the parent no CBN_SELCHANGE, so code
// that reacts to the user's choice does not run for this call.
void ComboBox::SetListIndex(int index) { SendMessageW(Handle(), CB_SETCURSEL, index, 0); }
std::wstring ComboBox::Text() const {
  const int index = ListIndex();
  return index < 0 ? std::wstring() : List(index);
}

// --- ListBox --------------------------------------------------------------------------------

bool ListBox::Create(HWND parent, int id, int left, int top, int width, int height, DWORD extraStyle) {
  // LBS_NOINTEGRALHEIGHT keeps the exact height asked for, where the list would otherwise shrink
  // to whole rows.
  return CreateChild(parent, id, WC_LISTBOXW, L"",
                     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL |
                         LBS_NOINTEGRALHEIGHT | extraStyle,
                     WS_EX_CLIENTEDGE, left, top, width, height);
}

void ListBox::AddItem(const std::wstring& item) {
  SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}
void ListBox::RemoveItem(int index) { SendMessageW(Handle(), LB_DELETESTRING, index, 0); }
void ListBox::Clear() { SendMessageW(Handle(), LB_RESETCONTENT, 0, 0); }
int ListBox::ListCount() const { return static_cast<int>(SendMessageW(Handle(), LB_GETCOUNT, 0, 0)); }
std::wstring ListBox::List(int index) const {
  const LRESULT length = SendMessageW(Handle(), LB_GETTEXTLEN, index, 0);
  if (length == LB_ERR) return {};
  std::wstring item(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(Handle(), LB_GETTEXT, index, reinterpret_cast<LPARAM>(item.data()));
  item.resize(static_cast<size_t>(length));
  return item;
}
// Several rows can be selected at once, so the current one is the row with the caret, which need
// not be selected itself.
int ListBox::ListIndex() const { return static_cast<int>(SendMessageW(Handle(), LB_GETCARETINDEX, 0, 0)); }
void ListBox::SetListIndex(int index) { SendMessageW(Handle(), LB_SETCARETINDEX, index, FALSE); }
// LB_ERR is negative, so a row that does not exist counts as not selected.
bool ListBox::Selected(int index) const { return SendMessageW(Handle(), LB_GETSEL, index, 0) > 0; }
void ListBox::SetSelected(int index, bool selected) {
  // Unlike the other messages here, LB_SETSEL takes the index second; an index of -1 changes every
  // row.
  SendMessageW(Handle(), LB_SETSEL, selected ? TRUE : FALSE, index);
}

// --- StatusBar ------------------------------------------------------------------------------

bool StatusBar::Create(HWND parent, int id, int height) {
  // The CCS styles stop the bar from sizing and placing itself. It starts with no width, so the
  // owner has to move it and then call Layout.
  return CreateChild(parent, id, STATUSCLASSNAMEW, L"",
                     WS_VISIBLE | SBARS_SIZEGRIP | SBARS_TOOLTIPS | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0,
                     0, 0, 0, height);
}

void StatusBar::SetPanelWidths(const std::vector<int>& widths, int rightReserve) {
  widths_ = widths;
  rightReserve_ = rightReserve;
  Layout();
}

// A width of zero or less marks the panel that takes the spare room; use one, as each would get
// all of it. With 400 pixels, widths of 1500, 0 and 750 twips and a reserve of 300, at 15 twips a
// pixel, the spare is 400 - 150 - 20 = 230 and the edges are 100, 330 and 380.
void StatusBar::Layout() {
  if (widths_.empty()) return;
  RECT client{};
  GetClientRect(Handle(), &client);
  const int fixed = std::accumulate(widths_.begin(), widths_.end(), 0,
                                    [](int sum, int w) { return w > 0 ? sum + TwipsToPixelsX(w) : sum; });
  // In a window too narrow for the fixed panels the spare stays at zero; a negative one would make
  // the edges run backwards.
  const int spare = std::max<int>(0, client.right - fixed - TwipsToPixelsX(rightReserve_));
  std::vector<int> edges;
  int edge = 0;
  for (int w : widths_) {
    edge += w > 0 ? TwipsToPixelsX(w) : spare;
    edges.push_back(edge);
  }
  SendMessageW(Handle(), SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

// Panels count from 1 here and from 0 in the control, hence the panel - 1 in these methods. The
// low word of the reply is the text's length; the high word is its drawing style.
std::wstring StatusBar::PanelText(int panel) const {
  const LRESULT info = SendMessageW(Handle(), SB_GETTEXTLENGTHW, panel - 1, 0);
  std::wstring text(static_cast<size_t>(LOWORD(info)) + 1, L'\0');
  SendMessageW(Handle(), SB_GETTEXTW, panel - 1, reinterpret_cast<LPARAM>(text.data()));
  text.resize(LOWORD(info));
  return text;
}

void StatusBar::SetPanelText(int panel, const std::wstring& text) {
  SendMessageW(Handle(), SB_SETTEXTW, panel - 1, reinterpret_cast<LPARAM>(text.c_str()));
}

HICON StatusBar::PanelIcon(int panel) const {
  return reinterpret_cast<HICON>(SendMessageW(Handle(), SB_GETICON, panel - 1, 0));
}

void StatusBar::SetPanelIcon(int panel, HICON icon) {
  // The bar does not take over the icon: the caller has to keep it alive while it is shown and
  // free it afterwards.
  SendMessageW(Handle(), SB_SETICON, panel - 1, reinterpret_cast<LPARAM>(icon));
}

std::wstring StatusBar::PanelToolTip(int panel) const {
  if (panel < 1 || panel > PanelCount()) return L"";
  // The control keeps no length of a tip: a buffer far longer than any of ours.
  wchar_t tip[512] = {};
  // The high word tells the control how much room the buffer has; a panel without a tip leaves the
  // zeroed buffer as an empty string.
  SendMessageW(Handle(), SB_GETTIPTEXTW, MAKEWPARAM(panel - 1, std::size(tip)), reinterpret_cast<LPARAM>(tip));
  return tip;
}

void StatusBar::SetPanelToolTip(int panel, const std::wstring& tip) {
  if (panel < 1 || panel > PanelCount()) return;
  SendMessageW(Handle(), SB_SETTIPTEXTW, panel - 1, reinterpret_cast<LPARAM>(tip.c_str()));
}

// --- Timer ------------------------------------------------------------------------------------

void Timer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Apply();
}

void Timer::SetInterval(UINT milliseconds) {
  interval_ = milliseconds;
  Apply();
}

// Without an owner the settings are only stored, to be used by a later call. SetTimer with the
// same window and id replaces the running timer, so a new interval also starts the wait afresh;
// ticks reach the owner as WM_TIMER.
void Timer::Apply() {
  if (!owner_) return;
  if (enabled_ && interval_ > 0) {
    SetTimer(owner_, id_, interval_, nullptr);
  } else {
    KillTimer(owner_, id_);
  }
}

// --- MenuItem -------------------------------------------------------------------------------

namespace {

// Searches depth first and returns the menu that directly holds the item, with its position there:
// the second line of the first popup gives that popup and 1. Both outputs stay untouched when the
// id is not found.
bool FindMenuItem(HMENU menu, UINT id, HMENU* holder, int* position) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_SUBMENU;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    if (info.wID == id) {
      *holder = menu;
      *position = i;
      return true;
    }
    if (info.hSubMenu && FindMenuItem(info.hSubMenu, id, holder, position)) return true;
  }
  return false;
}

// Set on a hidden window whose menu bar changed since it was last laid out.
constexpr wchar_t kMenuBarStale[] = L"Tallowick.MenuBarStale";

// Each new layout of a frame is a trip through the window manager, slow under Wine, and start-up
// changes many items of a window not shown yet: a hidden window's bar is laid out once, as it shows.
void MenuBarChanged(HWND owner) {
  if (IsWindowVisible(owner)) {
    DrawMenuBar(owner);
  } else {
    SetPropW(owner, kMenuBarStale, reinterpret_cast<HANDLE>(1));
  }
}

}  // namespace

void LayOutChangedMenuBar(HWND window) {
  // RemovePropW returns the stored mark and clears it in one step, so a second call, or one for an
  // unchanged bar, does nothing.
  if (RemovePropW(window, kMenuBarStale)) DrawMenuBar(window);
}

void MenuItem::Attach(HWND owner, UINT id) {
  owner_ = owner;
  id_ = id;
  visible_ = true;  // a new menu bar holds every item
  HMENU menu = nullptr;
  int position = 0;
  // If the bar lacks the item, the owner and id stay set, but the caption and check mark are not
  // read.
  if (!Locate(&menu, &position)) return;
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STRING | MIIM_STATE;
  wchar_t buffer[256] = {};
  info.dwTypeData = buffer;
  info.cch = static_cast<UINT>(std::size(buffer));
  if (GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) {
    caption_ = buffer;
    checked_ = (info.fState & MFS_CHECKED) != 0;
  }
}

// Searched afresh each time because hiding an item moves up the ones after it, which would make a
// stored position point at the wrong item.
bool MenuItem::Locate(HMENU* menu, int* position) const {
  HMENU bar = owner_ ? GetMenu(owner_) : nullptr;
  return bar && FindMenuItem(bar, id_, menu, position);
}

void MenuItem::SetCaption(const std::wstring& caption) {
  // Stored before the search, so the object has the new caption even when the item is no longer in
  // the menu.
  caption_ = caption;
  HMENU menu = nullptr;
  int position = 0;
  if (!Locate(&menu, &position)) return;
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STRING;
  info.dwTypeData = caption_.data();
  SetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
  MenuBarChanged(owner_);
}

void MenuItem::SetChecked(bool checked) {
  checked_ = checked;
  HMENU menu = nullptr;
  int position = 0;
  if (!Locate(&menu, &position)) return;
  // A check mark leaves the bar's layout as it was, so MenuBarChanged is not needed here.
  CheckMenuItem(menu, static_cast<UINT>(position), MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void MenuItem::Hide() {
  HMENU menu = nullptr;
  int position = 0;
  // Once removed, the item can't be found by its id, so later changes reach only the stored
  // fields; visible_ turns true again when Attach ties it to a new menu bar.
  if (visible_ && Locate(&menu, &position)) {
    // DeleteMenu would destroy a popup's submenu; none of the hidden items has one.
    RemoveMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
    MenuBarChanged(owner_);
  }
  visible_ = false;
}

}  // namespace ui
