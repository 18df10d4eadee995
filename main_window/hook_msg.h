// The two replaced window procedures and the first instance's side of the hand-over (HookMsg): the
// main window's procedure receives a second start's path list and drags a docked viewer along; the
// viewer's docks and undocks it.
#pragma once

#include <windows.h>

#include <string>

#include "main_window/hand_over.h"
#include "ui/window.h"

namespace HookMsg {

// The main window's procedure replaced by MainWndProc, which keeps the one before.
extern ui::ReplacedProcedure MainWindowProcedure;
// The viewer's procedure replaced by ViewerWndProc while the viewer is loaded (the main window's
// HookViewer and UnhookViewer, which the viewer calls).
extern ui::ReplacedProcedure ViewerProcedure;
// The path list being received; it lives between messages and between hand-overs.
extern std::wstring ReceivedCommand;

// A begin has come whose end has not.
bool HandOverInProgress();

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ViewerWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace HookMsg
