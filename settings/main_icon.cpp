/*
 * Finds an icon by asking the main window, then its window class, then the program's resources,
 * and sets it on another window.
 */
#include "settings/main_icon.h"

#include "ui/main_window_link.h"
#include "res/resource.h"

namespace SettingsWindows {

HICON MainWindowIcon() {
  HICON icon = nullptr;
  if (HWND main = ui::mainWindow().Frame().Handle()) {
    icon = reinterpret_cast<HICON>(SendMessageW(main, WM_GETICON, ICON_BIG, 0));
    // A window given no icon by message can still have one from its class.
    if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrW(main, GCLP_HICON));
  }
  // A shared resource icon: the system keeps it, nobody frees it.
  if (!icon) icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_TALLOWICK));
  return icon;
}

void TakeMainWindowIcon(HWND window) {
  HICON icon = MainWindowIcon();
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

}  // namespace SettingsWindows
