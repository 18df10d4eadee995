/*
 * Keeps a tab control and one child window per tab in step. AddTab, Select and the strip's change
 * notice all end in ShowPageOfSelection, which reads the selection from the control and shows and
 * enables that page alone. Pages are children of the form and siblings of the strip, so messages
 * from their controls reach PageProc, which sends them up to the form. An entry's place in pages_
 * must equal its tab's index in the strip. SelectedItem and Select count from 1, the page indexes
 * from 0.
 */
#include "ui/tab_dialog.h"

#include <commctrl.h>

#include "ui/form_controls.h"
#include "ui/twips.h"

namespace ui {
namespace {

constexpr wchar_t kPageClass[] = L"Tallowick.TabPage";

// A class name can be registered only once per module, so a second strip uses the class already
// there.
bool RegisterPageClass() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  if (GetClassInfoExW(instance, kPageClass, &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;  // replaced below: the class needs a procedure before it exists
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // System colours passed as a class brush need the + 1, so that colour 0 differs from a null
  // brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kPageClass;
  return RegisterClassExW(&wc) != 0;
}

}  // namespace

TabDialog::~TabDialog() = default;

bool TabDialog::Create(HWND parent, int id, int left, int top, int width, int height) {
  form_ = parent;
  pages_.clear();  // a window loaded again makes its pages again
  if (!RegisterPageClass()) return false;
  // The pages lie over the strip: it must not paint over them.
  return CreateChild(parent, id, WC_TABCONTROLW, L"", WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_TOOLTIPS, 0, left,
                     top, width, height);
}

int TabDialog::AddTab(const std::wstring& caption, const std::wstring& toolTip) {
  const int index = TabCount();
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<wchar_t*>(caption.c_str());
  SendMessageW(Handle(), TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));

  const RECT area = PageArea();
  HWND page =
      CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | WS_CLIPSIBLINGS, TwipsToPixelsX(area.left),
                      TwipsToPixelsY(area.top), TwipsToPixelsX(area.right - area.left),
                      TwipsToPixelsY(area.bottom - area.top), form_, nullptr, GetModuleHandleW(nullptr), nullptr);
  // PageProc is a private member that the free function registering the class cannot name, so it
  // is set on each page here.
  if (page) SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TabDialog::PageProc));
  // Added even when the window could not be made, to keep page and tab indexes equal.
  pages_.push_back({page, toolTip});
  ShowPageOfSelection();
  return index;
}

std::wstring TabDialog::TabCaption(int index) const {
  wchar_t buffer[256] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  // The size includes the terminator, so a caption comes back with at most 255 characters.
  item.cchTextMax = static_cast<int>(std::size(buffer));
  SendMessageW(Handle(), TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

// The control answers -1 when no tab is chosen, which gives 0; its index 2 gives 3.
int TabDialog::SelectedItem() const { return static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0)) + 1; }

void TabDialog::Select(int tab) {
  SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(tab - 1), 0);
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so the pages must be switched here.
  ShowPageOfSelection();
}

int TabDialog::ShownPage() const {
  for (size_t i = 0; i < pages_.size(); ++i) {
    // Reads the page's own style bit: IsWindowVisible would say no for every page while the form
    // is hidden.
    if (GetWindowLongW(pages_[i].hwnd, GWL_STYLE) & WS_VISIBLE) return static_cast<int>(i);
  }
  return -1;
}

RECT TabDialog::PageArea() const {
  RECT r{};
  GetClientRect(Handle(), &r);
  SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  // Maps both corners from the strip's coordinates to the form's, since the form is the pages'
  // parent.
  MapWindowPoints(Handle(), form_, reinterpret_cast<POINT*>(&r), 2);
  return {PixelsToTwipsX(r.left), PixelsToTwipsY(r.top), PixelsToTwipsX(r.right), PixelsToTwipsY(r.bottom)};
}

bool TabDialog::HandleNotify(LPARAM lParam) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header) return false;
  if (header->hwndFrom == Handle() && header->code == TCN_SELCHANGE) {
    ShowPageOfSelection();
    return true;
  }
  if (header->code == TTN_GETDISPINFOW &&
      header->hwndFrom == reinterpret_cast<HWND>(SendMessageW(Handle(), TCM_GETTOOLTIPS, 0, 0))) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    // For a tab control's tips idFrom is the index of the tab.
    const size_t index = header->idFrom;
    if (index < pages_.size()) info->lpszText = const_cast<wchar_t*>(pages_[index].toolTip.c_str());
  }
  return false;
}

void TabDialog::ShowPageOfSelection() {
  // Becomes -1 when no tab is chosen, and every page is then hidden.
  const int chosen = SelectedItem() - 1;
  for (size_t i = 0; i < pages_.size(); ++i) {
    const bool shown = static_cast<int>(i) == chosen;
    EnableWindow(pages_[i].hwnd, shown);
    // The strip is a sibling covering the same area, so the page is raised above it before it
    // shows.
    if (shown) SetWindowPos(pages_[i].hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(pages_[i].hwnd, shown ? SW_SHOWNA : SW_HIDE);
  }
}

// A page passes its controls' notifications to the form, after the control's own reaction.
LRESULT CALLBACK TabDialog::PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      NotifyCommandControl(wParam, lParam);
      return SendMessageW(GetParent(hwnd), message, wParam, lParam);
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    // The form's result is returned unchanged: for the colour messages it is the brush the control
    // paints with.
    case WM_CTLCOLORBTN: return SendMessageW(GetParent(hwnd), message, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace ui
