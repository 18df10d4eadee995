/*
 * Ties each window handle to its Window object and routes its messages there. CreateFrame passes
 * the object along with the creation call, WindowProc stores it in the window's user data at
 * WM_NCCREATE, and later messages find it there and go to HandleMessage. WM_NCDESTROY cuts the tie
 * and sets hwnd_ to null, which is also what ends RunModal's loop. ReplacedProcedure separately
 * swaps the procedure of an existing window and can put it back.
 */
#include "ui/window.h"

#include "common/text.h"
#include "ui/controls.h"
#include "ui/prompt.h"
#include "ui/twips.h"

namespace ui {

Window::~Window() {
  if (hwnd_) {
    // Cut first, so that the messages DestroyWindow sends go to the default procedure and not to
    // the handlers of a half-destroyed object.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

bool Window::CreateFrame(const wchar_t* className, const std::wstring& caption, DWORD style, DWORD exStyle, HWND owner,
                         HMENU menu, int left, int top, int width, int height) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  if (!GetClassInfoExW(instance, className, &existing)) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &Window::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.lpszClassName = className;
    if (!RegisterClassExW(&wc)) return false;
  }
  CreateWindowExW(exStyle, className, caption.c_str(), style, TwipsToPixelsX(left), TwipsToPixelsY(top),
                  TwipsToPixelsX(width), TwipsToPixelsY(height), owner, menu, instance, this);
  // WindowProc has set hwnd_ during the call, and clears it again if the window is destroyed
  // before creation ends.
  return hwnd_ != nullptr;
}

void Window::DestroyFrame() {
  if (hwnd_) DestroyWindow(hwnd_);
}

void Window::RunModal(HWND owner, HWND focus) {
  if (!hwnd_) return;
  if (owner) EnableWindow(owner, FALSE);
  ShowWindow(hwnd_, SW_SHOW);
  if (focus) SetFocus(focus);
  MSG msg{};
  // hwnd_ is tested before each wait: once a handler has destroyed the window, GetMessageW could
  // block with nothing left to arrive.
  while (hwnd_ && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // A message taken here has already been translated and dispatched; doing it again would
    // deliver it twice.
    if (IsDialogMessageW(hwnd_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
}

void Window::DestroyModalFrame(HWND owner) {
  if (owner) EnableWindow(owner, TRUE);
  DestroyFrame();
  if (owner) SetForegroundWindow(owner);
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultProc(message, wParam, lParam);
}

LRESULT Window::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
      // For these messages lParam is the child control and wParam its device context. A control
      // that supplies no brush gets the default colours.
      if (const Control* control = Control::FromHandle(reinterpret_cast<HWND>(lParam))) {
        if (HBRUSH brush = control->OnCtlColor(reinterpret_cast<HDC>(wParam))) {
          return reinterpret_cast<LRESULT>(brush);
        }
      }
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<Window*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when no object is
  // stored yet.
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);

  if (message == WM_SHOWWINDOW && wParam) LayOutChangedMenuBar(hwnd);
  // Stays 0 when the handler throws, since Guarded swallows the exception.
  LRESULT result = 0;
  Guarded(hwnd, [&] { result = self->HandleMessage(message, wParam, lParam); });
  // The last message of a window. The handler has seen it by now; hwnd_ is cleared before
  // OnDestroyed so that the object already counts as unloaded there, and self is not used
  // afterwards.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    self->OnDestroyed();
  }
  return result;
}

bool Window::TranslateDialogKeys(MSG& msg) {
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  // Only windows whose class uses our procedure keep a Window pointer in their user data; in
  // another window the value could be anything, so this test must come before the cast.
  if (!root || reinterpret_cast<WNDPROC>(GetClassLongPtrW(root, GCLP_WNDPROC)) != &WindowProc) return false;
  const auto* window = reinterpret_cast<const Window*>(GetWindowLongPtrW(root, GWLP_USERDATA));
  return window && window->WantsDialogKeys() && IsDialogMessageW(root, &msg);
}

int Window::Left() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return PixelsToTwipsX(r.left);
}
int Window::Top() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return PixelsToTwipsY(r.top);
}
int Window::Width() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return PixelsToTwipsX(r.right - r.left);
}
int Window::Height() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return PixelsToTwipsY(r.bottom - r.top);
}
void Window::Move(int left, int top) {
  SetWindowPos(hwnd_, nullptr, TwipsToPixelsX(left), TwipsToPixelsY(top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void Window::SetBounds(int left, int top, int width, int height) {
  SetWindowPos(hwnd_, nullptr, TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height),
               SWP_NOZORDER | SWP_NOACTIVATE);
}
int Window::ScaleWidth() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  // A client rectangle starts at 0,0, so its right edge is the width.
  return PixelsToTwipsX(r.right);
}
int Window::ScaleHeight() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return PixelsToTwipsY(r.bottom);
}

std::wstring Window::Caption() const {
  // One more character for the terminating null; the resize then cuts to what was really copied.
  // "abc" takes a buffer of 4 and ends with 3.
  std::wstring caption(static_cast<size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
  caption.resize(static_cast<size_t>(GetWindowTextW(hwnd_, caption.data(), static_cast<int>(caption.size()))));
  return caption;
}
void Window::SetCaption(const std::wstring& caption) { SetWindowTextW(hwnd_, caption.c_str()); }
bool Window::Visible() const { return hwnd_ && IsWindowVisible(hwnd_); }
void Window::SetVisible(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE); }
void Window::SetEnabled(bool enabled) { EnableWindow(hwnd_, enabled); }

void ReplacedProcedure::Install(HWND hwnd, WNDPROC ours) {
  // Installing twice would record ours as the previous procedure, and PassOn would then call
  // itself without end.
  if (GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(ours)) return;
  hwnd_ = hwnd;
  ours_ = ours;
  previous_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ours)));
}

void ReplacedProcedure::PutBack() {
  // If something else has replaced the procedure since, writing the old one back would cut that
  // replacement out of the chain.
  if (hwnd_ && GetWindowLongPtrW(hwnd_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(ours_)) {
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
  }
  hwnd_ = nullptr;
}

LRESULT ReplacedProcedure::PassOn(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) const {
  // CallWindowProcW is needed because the kept value may be a special handle, not a plain function
  // address, when the window's character set differs.
  return previous_ ? CallWindowProcW(previous_, hwnd, message, wParam, lParam)
                   : DefWindowProcW(hwnd, message, wParam, lParam);
}

void ReportUnexpectedFailure(HWND owner, const char* what) {
  // The text of a std::exception is ours and plain ASCII or ANSI.
  Prompt::Message(owner, L"予期しないエラーが発生しました。\r\n" + text::FromAnsi(what), kProgramName,
                  MB_OK | MB_ICONERROR);
}

}  // namespace ui
