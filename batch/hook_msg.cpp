#include "batch/hook_msg.h"

namespace HookMsg {

UINT AppMessageId = 0;
WNDPROC OldMainWndProc = nullptr;

UINT RegisterAppMessage(const std::wstring& name) { return RegisterWindowMessageW(name.c_str()); }

bool PostAppMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageW(window, message, wParam, lParam) != FALSE;
}

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Placeholder until the hand-over lands: everything goes to the window's own procedure.
  return CallWindowProcW(OldMainWndProc, hwnd, message, wParam, lParam);
}

void HandOverCommandLine(HWND, const std::wstring&) {
  // Placeholder until the hand-over lands: the first window is only raised.
}

}  // namespace HookMsg
