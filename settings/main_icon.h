// The main window's icon, which the settings windows take as their own.
#pragma once

#include <windows.h>

namespace SettingsWindows {

// The main window's icon, or the program's own when the main window has none; not to be destroyed.
HICON MainWindowIcon();

// Gives `window` the main window's icon, big and small.
void TakeMainWindowIcon(HWND window);

}  // namespace SettingsWindows
