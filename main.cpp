// Tallowick's entry point: the main window is the start-up object.
#include <windows.h>
#include <commctrl.h>

#include "common/libraries.h"
#include "main_window/command_line.h"
#include "main_window/form1.h"
#include "main_window/single_instance.h"
#include "ui/window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  StartUp::AnotherInstanceRunning();  // the instance test is made at the very start
  // Nothing is loaded from the current folder, which may be the folder of a downloaded archive.
  Libraries::RestrictSearch();

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  OleInitialize(nullptr);

  Form1& main = form1();
  main.SetCommandText(StartUp::ProgramArguments());
  if (!main.Start()) {
    OleUninitialize();
    return 1;
  }

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (main.TranslateShortcut(msg)) continue;
    if (ui::Window::TranslateDialogKeys(msg)) continue;  // the settings window of the settings-only start
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  OleUninitialize();
  return static_cast<int>(msg.wParam);
}
