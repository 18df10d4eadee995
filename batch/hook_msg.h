// The registered message that hands a second start's command line to the first, and the main
// window's replaced window procedure (HookMsg).
#pragma once

#include <windows.h>

#include <string>

// The platform defines PostAppMessage as a macro for PostThreadMessage; the name is ours here.
#undef PostAppMessage

namespace HookMsg {

// The id of the registered message, set at start-up.
extern UINT AppMessageId;
// The main window's procedure before MainWndProc replaced it.
extern WNDPROC OldMainWndProc;

// Registers the message name and returns its id.
UINT RegisterAppMessage(const std::wstring& name);

bool PostAppMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The main window's procedure while the program runs.
LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Hands a second start's path list to the first instance's window.
void HandOverCommandLine(HWND firstWindow, const std::wstring& text);

}  // namespace HookMsg
