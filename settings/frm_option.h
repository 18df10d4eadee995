// The general settings window: associations, sorting, notices, shortcuts and the completion mail.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "settings/general_options.h"
#include "ui/controls.h"
#include "ui/form_controls.h"
#include "ui/tab_dialog.h"
#include "ui/window.h"

class frmOption : public ui::Window {
 public:
  // "DDMODE_SETTING" when the window is shown alone at start-up; its closing then ends the program.
  std::wstring MODETYPE;

  ui::TabDialog TabStrip1;
  // Page 1.
  ui::CheckBox Link_LZH, Link_ZIP, Link_CAB, Link_GCA, Link_RAR, Link_7ZIP, Link_YZ1, Link_ARJ, Link_TAR, Link_GZ,
      Link_Z, Link_BZ2, Link_BZA, Link_GZA, Link_BEL, Link_IMP, Link_KTY, Link_ACE, Link_YZ2, Link_YZ2A6, Link_RK,
      Link_HKI, Link_PQA;
  ui::Button Btn_Ext_All_Add, Btn_Ext_All_Delete;
  ui::Frame fraExtMode;
  ui::OptionGroup ExtMode;
  ui::OptionButton optExtMODE_Normal, optExtMODE_Easy;
  // Page 2.
  ui::Frame fraSort, fraFontSize, fraRightClick;
  ui::OptionGroup Sort, FontSize;
  ui::OptionButton optSort_FullPath, optSort_Path, optSort_FileName, optFontSize_Normal, optFontSize_Large;
  ui::CheckBox chkEndNotice, chkUseSound, chkUseRCFolderTlwkAdd, chkUseDeskTopNormal, chkUseSendTo;
  ui::TextBox txtSoundFilePath;
  ui::Button BtnOpenSoundFile;
  // Page 3.
  ui::CheckBox chkUseEMail, chkSMTPAUTHUse, chkPOPBSMTPUse;
  ui::TextBox txtMailFrom, txtMailTo, txtSubject, txtSMTPServer, txtPort, txtTimeOut, txtSMTPUserName, txtSMTPPassword,
      txtPOPServer, txtPOPUserName, txtPOPPassword;
  ui::Label lblMailFrom, lblMailTo, lblSubject, lblSMTPServer, lblPort, lblTimeOut, lblSMTPUserName, lblSMTPPassword,
      lblPOPServer, lblPOPUserName, lblPOPPassword;
  ui::Frame fraMailServer;
  ui::OptionGroup SMTPAuth;
  ui::OptionButton optSMTPA_LOGIN, optSMTPA_PLAIN, optSMTPA_CRAM;

  ui::Button Btn_OK, Btn_Cancel;
  ui::ToolTips ToolTips;

  // The registry, shortcuts and right-click entry the window works on; null: the system's.
  GeneralOptions::ShellIntegration* shellIntegration = nullptr;

  // Shows the window without an owner (modeless), for the settings-only start.
  void Show();
  // Shows the window over the main window, which takes no input until it closes.
  void ShowModal();
  // Creates the window and its controls (hidden) and runs Form_Load.
  void Load();
  // Runs Form_Unload and destroys the window.
  void Unload();

  // The numeric check of a text box: a message when its text is not empty and not a number.
  void TextBoxChangeEvent(ui::TextBox& iObj);

  void Form_Load();
  void Btn_OK_Click();
  void Btn_Cancel_Click();
  void Btn_Ext_All_Add_Click();
  void Btn_Ext_All_Delete_Click();
  void BtnOpenSoundFile_Click();
  void TabStrip1_Click();
  void txtPort_Change();
  void txtTimeOut_Change();

  // The 23 type boxes in Registry_Link::kTypeCodes order.
  std::array<ui::CheckBox*, Registry_Link::kTypeCount> TypeBoxes();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateControls();
  void Form_Unload();
  GeneralOptions::ShellIntegration& Shell();

  GeneralOptions::Values loaded_;  // as read at load: groups without a choice write these back
  bool loading_ = false;           // the load's own texts raise no numeric message
  std::unique_ptr<GeneralOptions::ShellIntegration> systemShell_;
};

frmOption& frmoption();
