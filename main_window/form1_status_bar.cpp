// The status bar's icon panels and the switch between the two program modes.
#include <windows.h>

#include "main_window/command_line.h"
#include "main_window/form1.h"
#include "main_window/status_panels.h"
#include "common/settings_file.h"
#include "res/resource.h"
#include "ui/resources.h"
#include "ui/twips.h"

// Both values are in twips, with x counted from the window's left edge. The zones are measured
// back from the right edge, so they follow a resize: with width 9000, x from 8100 to 8400 is the
// folder panel and 8401 to 8700 the directory panel. The shared edge 8400 goes to the folder panel
// because it is tested first.
int StatusBarClickZone(int width, int x) {
  if (width - 900 <= x && x <= width - 600) return StatusPanel::kFolder;
  if (width - 600 <= x && x <= width - 300) return StatusPanel::kDirectory;
  return 0;  // panels 1 to 3, or the border and size grip
}

// Shows the stored setting, not a value passed in, so a caller that changes the mode must write it
// first.
void Form1::StBarPicMkFldr() {
  switch (Module4::ReadSettingInt(Setting::ExtractNormal::FileNameFolder)) {
    case 0:
      StatusBar1.SetPanelIcon(StatusPanel::kFolder, nullptr);
      StatusBar1.SetPanelToolTip(StatusPanel::kFolder, L"自動モード");
      break;
    case 1:
      StatusBar1.SetPanelIcon(StatusPanel::kFolder, ImageList1.Picture(1));
      StatusBar1.SetPanelToolTip(StatusPanel::kFolder, L"ファイル名でフォルダを作成する");
      break;
    case 2:
      StatusBar1.SetPanelIcon(StatusPanel::kFolder, ImageList1.Picture(2));
      StatusBar1.SetPanelToolTip(StatusPanel::kFolder, L"ファイル名でフォルダを作成しない");
      break;
    default: break;  // a value no window writes: the panel stays as it is
  }
}

// Any value other than 1 is shown as directories being kept.
void Form1::StBarPicIgnrDir() {
  if (Module4::ReadSettingInt(Setting::General::Directory) == 1) {
    StatusBar1.SetPanelIcon(StatusPanel::kDirectory, ImageList1.Picture(4));
    StatusBar1.SetPanelToolTip(StatusPanel::kDirectory, L"書庫ファイル内のディレクトリを無視する");
  } else {
    StatusBar1.SetPanelIcon(StatusPanel::kDirectory, ImageList1.Picture(3));
    StatusBar1.SetPanelToolTip(StatusPanel::kDirectory, L"書庫ファイル内のディレクトリを有効にする");
  }
}

void Form1::StatusBar1_PanelClick() {
  // The zone comes from where the mouse is now, not from the panel the event names.
  POINT cursor{};
  GetCursorPos(&cursor);
  // The cursor comes in screen pixels, while Left() and Width() are in twips. At 15 twips per
  // pixel, pixel 600 with the window at 1500 gives 9000 - 1500 = 7500.
  const int x = static_cast<int>(cursor.x * ui::TwipsPerPixelX()) - Left();
  switch (StatusBarClickZone(Width(), x)) {
    case StatusPanel::kFolder: {
      int value = Module4::ReadSettingInt(Setting::ExtractNormal::FileNameFolder);
      // Steps 0, 1, 2 and back to 0; a value outside that range is written back unchanged.
      if (value >= 0 && value <= 2) value = (value + 1) % 3;
      Module4::WriteSetting(Setting::ExtractNormal::FileNameFolder, value);
      StBarPicMkFldr();
      break;
    }
    case StatusPanel::kDirectory: {
      int value = Module4::ReadSettingInt(Setting::General::Directory);
      // Swaps 0 and 1, and leaves other values alone.
      if (value == 0 || value == 1) value = 1 - value;
      Module4::WriteSetting(Setting::General::Directory, value);
      StBarPicIgnrDir();
      break;
    }
  }
}

// The mode text is stored before it is checked: one that is neither "Extract" nor "Archive" still
// changes Tlwk_MODE but leaves the controls as they were.
void Form1::ModeChange(const std::wstring& MODE) {
  Tlwk_MODE = MODE;
  const bool extract = MODE == L"Extract";
  if (!extract && MODE != L"Archive") return;

  SetCaption(StartUp::ProgramTitle());
  Btn_Start.SetCaption(ui::LoadResString(IDS_CAPTION_BASE + (extract ? 31 : 41)));
  for (ui::ComboBox* list : {&cmbArcType, &cmbArcMethod}) {
    list->SetEnabled(!extract);
    list->SetBackColor(extract ? COLOR_BTNFACE : COLOR_WINDOW);
    list->SetVisible(!extract);
  }
  MnuModeExtract.SetChecked(extract);
  MnuModeArchive.SetChecked(!extract);
  const int buttonHeight = extract ? 735 : 455;
  Btn_Start.SetHeight(buttonHeight);
  Btn_Close.SetHeight(buttonHeight);
}
