// The compression settings window "Option-Archive-": the options of thirteen formats on thirteen
// tab pages, read from the settings file at load and written back by OK.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/form_controls.h"
#include "ui/tab_dialog.h"
#include "ui/window.h"

class frmOptionArc : public ui::Window {
 public:
  static constexpr int kPages = 13;

  ui::TabDialog TabStrip1;
  // The page of tab n + 1.
  HWND Picture1(int index) const { return TabStrip1.Page(index); }

  ui::CheckBox GENARC_chkUse7zip;
  ui::EditableList LZH_cmbArchiveLevel;
  ui::TextBox LZH_txtHuffmanBufferSize;
  ui::EditableList ZIP_cmbArchiveLevel, ZIP_7z_cmbArchiveLevel, ZIP_7z_cmbArchiveMethod;
  ui::TextBox ZIP_7z_txtDeflateMem, ZIP_7z_txtDeflatePass;
  ui::EditableList CAB_cmbArchiveType, CAB_cmbLZXArchiveLevel, SevenZIP_cmbArchiveLevel;
  ui::CheckBox SevenZIP_chkSolid, SevenZIP_cmbFilter, SevenZIP_HeaderComp, SevenZIP_CompleteHeaderComp;
  ui::EditableList GZ_cmbArchiveLevel, BZ2_cmbArchiveLevel, BZA_cmbArchiveLevel, GZA_cmbArchiveLevel,
      RK_cmbArchiveLevel, RK_cmbWAVArchiveLevel;
  ui::TextBox YZ2_txtBufferSize;
  ui::CheckBox YZ2_chkPPM;
  ui::EditableList PAQAR_cmbArchiveLevel;
  ui::Button Btn_OK, Btn_Cancel;

  // Shows the window over the main window (modeless).
  void Show();
  // Creates the window and its controls (hidden) and runs Form_Load.
  void Load();
  void Unload();

  void Form_Load();
  void Btn_OK_Click();
  void Btn_Cancel_Click();
  void TabStrip1_Click();

  // The text a setting's control shows, in the settings' order (a check box its value).
  std::wstring ControlText(size_t setting) const;
  void SetControlText(size_t setting, const std::wstring& text);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The controls in the order of the settings they show.
  std::array<ui::Control*, 24> SettingControls() const;
  void CreatePages();
  // The labels, made here and gone with the window.
  std::vector<std::unique_ptr<ui::Label>> labels_;
};

frmOptionArc& frmoptionarc();
