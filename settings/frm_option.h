// The general settings window.
#pragma once

#include <string>

#include "ui/window.h"

class frmOption : public ui::Window {
 public:
  // "DDMODE_SETTING" when the window is shown alone at start-up; its closing then ends the program.
  std::wstring MODETYPE;

  // Shows the window without an owner (modeless).
  void Show();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Form_Unload();
};

frmOption& frmoption();
