// The information window: the program's title and version, the version of every archiver library
// and console archiver, and a link to the support page.
#pragma once

#include <string>

#include "ui/online_manual.h"
#include "ui/controls.h"
#include "ui/window.h"

// The support page the link opens.
inline constexpr wchar_t kSupportAddress[] = L"https://tallowick.example.org/support/";

// A control made here with its class and style: the ui layer has no label, picture, frame or list
// view of its own.
class AboutControl : public ui::Control {
 public:
  using Control::CreateChild;
};

class frmAbout : public ui::Window {
 public:
  AboutControl picIcon, lblTitle, lblVersion, Frame1, LVDllList, Label4, lblURL, Label21, lblDisclaimer;
  ui::Button cmdOK;

  // Shows the window over the main window, which takes no input until it closes.
  void ShowModal();
  // Creates the window and its controls (hidden) and runs Form_Load.
  void Load();
  void Unload();

  void Form_Load();
  void cmdOK_Click();
  void lblURL_Click();

  // The browser the link drives: made at the first click, let go when the user closes its window.
  OnlineManual ie;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void TakeMainIcon();
  void FillList();
};

frmAbout& frmabout();
