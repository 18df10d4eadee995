// The compression settings window "Option-Archive-": the options of thirteen formats on thirteen
// tab pages, read from the settings file at load and written back by OK.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/window.h"

// A control made here with its class and style: the ui layer has no tab strip, editable list,
// check box, text box or label of its own.
class OptionArcControl : public ui::Control {
 public:
  using Control::CreateChild;
};

class frmOptionArc : public ui::Window {
 public:
  static constexpr int kPages = 13;

  OptionArcControl TabStrip1;
  std::array<OptionArcControl, kPages> Picture1;
  OptionArcControl GENARC_chkUse7zip, LZH_cmbArchiveLevel, LZH_txtHuffmanBufferSize, ZIP_cmbArchiveLevel,
      ZIP_7z_cmbArchiveLevel, ZIP_7z_cmbArchiveMethod, ZIP_7z_txtDeflateMem, ZIP_7z_txtDeflatePass, CAB_cmbArchiveType,
      CAB_cmbLZXArchiveLevel, SevenZIP_cmbArchiveLevel, SevenZIP_chkSolid, SevenZIP_cmbFilter, SevenZIP_HeaderComp,
      SevenZIP_CompleteHeaderComp, GZ_cmbArchiveLevel, BZ2_cmbArchiveLevel, BZA_cmbArchiveLevel, GZA_cmbArchiveLevel,
      RK_cmbArchiveLevel, RK_cmbWAVArchiveLevel, YZ2_txtBufferSize, YZ2_chkPPM, PAQAR_cmbArchiveLevel;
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

  // The text a setting's control shows, in the settings' order ("0"/"1" for a check box).
  std::wstring ControlText(size_t setting) const;
  void SetControlText(size_t setting, const std::wstring& text);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The controls in the order of the settings they show.
  std::array<OptionArcControl*, 24> SettingControls();
  std::array<const OptionArcControl*, 24> SettingControls() const;
  void CreatePages();
  // The labels, made here and gone with the window.
  std::vector<std::unique_ptr<OptionArcControl>> labels_;
};

frmOptionArc& frmoptionarc();
