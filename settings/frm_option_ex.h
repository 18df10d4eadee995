// The extraction settings window: four pages of the options every batch, the normal mode, the easy
// mode and the viewer's extraction read from "Tallowick.ini".
#pragma once

#include <string>

#include "settings/extract_options.h"
#include "ui/controls.h"
#include "ui/form_controls.h"
#include "ui/tab_dialog.h"
#include "ui/window.h"

class frmOptionEx : public ui::Window {
 public:
  ui::TabDialog TabStrip1;
  // Page 1.
  ui::CheckBox chkShowListViewer, chkErrorSkip, chkPreScan, chkUseSevenZip, chkOpenFolder;
  // Page 2.
  ui::CheckBox chkDirectory, chkOverWriteNormal, chkDeleteArchiveNormal;
  ui::Frame ExNormal_FileNameFolder;
  ui::OptionGroup ExNormal_FileNameFolder_Group;
  ui::OptionButton ExNormal_FileNameFolder_Auto, ExNormal_FileNameFolder_Use, ExNormal_FileNameFolder_NoUse;
  ui::Label Label1;
  ui::TextBox txtAlwaysFolder;
  ui::Button Btn_FolderDlg;
  // Page 3.
  ui::Frame ExtractType;
  ui::OptionGroup ExtractType_Group;
  ui::OptionButton optDDMODE_ExtDesktop, optDDMODE_ExtFileExist, optDDMODE_ExtSelfDecide;
  ui::TextBox txtDDMODE_SelfDecide;
  ui::Button Btn_DDMODE_SelfDecideOpen;
  ui::CheckBox chkUseDesktop, chkOverWriteDDMODE, chkDeleteArchiveDDMODE;
  ui::Frame ExDDMODE_FileNameFolder;
  ui::OptionGroup ExDDMODE_FileNameFolder_Group;
  ui::OptionButton ExDDMODE_FileNameFolder_Auto, ExDDMODE_FileNameFolder_Use, ExDDMODE_FileNameFolder_NoUse;
  // Page 4.
  ui::CheckBox chkOverWriteArcView, chkMakeFolder4ListView;
  ui::Frame Frame1, Frame2, Frame3;
  ui::OptionGroup ArcViewAction_Group, ArcViewPlace_Group;
  ui::OptionButton optArcViewAction_Open, optArcViewAction_Extract;
  ui::OptionButton optArcViewPlace_OpenOnly, optArcViewPlace_OnDemand, optArcViewPlace_Always, optArcViewPlace_Template;
  ui::EditableList cmbArcViewPlace_Template;
  ui::TextBox txtArcViewPlace_AlwaysFolder;
  ui::Button Btn_ARCVIEW_SelfDecideOpen;
  ui::Button Btn_OK, Btn_Cancel;
  ui::ToolTips ToolTips;

  // Loads the window over the main window, which takes no input until it closes.
  void ShowModal();
  // Creates the window and its controls (hidden) and runs Form_Load.
  void Load();
  void Unload();

  void Form_Load();
  void Btn_OK_Click();
  void Btn_Cancel_Click();
  void Btn_FolderDlg_Click();
  void Btn_DDMODE_SelfDecideOpen_Click();
  void Btn_ARCVIEW_SelfDecideOpen_Click();
  void chkDeleteArchiveNormal_Click();
  void chkDeleteArchiveDDMODE_Click();
  void optArcViewAction_Open_Click();
  void optArcViewAction_Extract_Click();
  void TabStrip1_Click();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowDeleteArchiveWarning();
  void BrowseInto(ui::TextBox& box);

  bool IsLoading = false;
  // What was loaded: the groups remember the numbers their buttons could not show.
  ExtractOptions::ExtractSettings loaded_;
};

frmOptionEx& frmoptionex();
