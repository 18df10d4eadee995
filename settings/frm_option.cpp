#include "settings/frm_option.h"

#include "batch/form1.h"

// Placeholder until the general settings window lands: an empty window with the right caption and
// the right way out of the settings-only start.

frmOption& frmoption() {
  static frmOption window;
  return window;
}

void frmOption::Show() {
  if (!IsLoaded()) {
    CreateFrame(L"Tallowick.frmOption", L"Option", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                WS_EX_DLGMODALFRAME, nullptr, nullptr, 0, 0, 4400, 3000);
  }
  SetVisible(true);
}

LRESULT frmOption::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    Form_Unload();
    DestroyFrame();
    return 0;
  }
  return DefaultProc(message, wParam, lParam);
}

void frmOption::Form_Unload() {
  if (MODETYPE == L"DDMODE_SETTING") form1().Unload();
}
