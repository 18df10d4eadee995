/*
 * Drives the main form's status bar and its mode switch, and reads the results back from the
 * controls and the settings file. Clicks are real cursor positions: a helper moves the mouse over
 * the bar and calls the click handler, which turns the place into a panel. Both icon panels keep
 * their state in Tallowick.ini, so each click is checked in the stored value as well as in the
 * picture or tooltip. Loading must come before any click, since the window's own rectangle gives
 * the coordinates.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "common/settings_file.h"
#include "form1_fixture.h"
#include "ui/twips.h"

namespace {

// Both panel ranges include their ends: with w = 6000, x from 5100 to 5400 is panel 4 and 5401 to
// 5700 is panel 5. Anything else gives 0, even x = 6050 beyond the window.
TEST(StatusBarClickZone, BoundariesOfTheTwoIconPanels) {
  const int w = 6000;
  const struct {
    int x;
    int zone;
    // clang-format off
  } cases[] = {
      {0, 0},        {w - 901, 0}, {w - 900, 4}, {w - 750, 4}, {w - 600, 4},  // W - 600 belongs to panel 4
      {w - 599, 5},  {w - 300, 5}, {w - 299, 0}, {w, 0},       {w + 50, 0},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(StatusBarClickZone(w, c.x), c.zone) << "x = W - " << (w - c.x);
}

class StatusBarTest : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    Load();
    form1().Show();
  }

  // Clicks with the mouse `fromRight` twips left of the window's outer right edge.
  void ClickAt(int fromRight) {
    Form1& f = form1();
    // Twips are turned into pixels only at the end. At 96 DPI a pixel is 15 twips, so 750 twips
    // from the edge is 50 pixels.
    const int xTwips = f.Left() + f.Width() - fromRight;
    RECT bar{};
    GetWindowRect(f.StatusBar1.Handle(), &bar);
    ASSERT_TRUE(SetCursorPos(static_cast<int>(xTwips / ui::TwipsPerPixelX()), (bar.top + bar.bottom) / 2));
    // The handler takes no arguments, so the cursor position set above is all that tells it where
    // the click fell.
    f.StatusBar1_PanelClick();
  }

  int Stored(const wchar_t* section, const wchar_t* key) { return Module4::ReadIniInt(L"Tallowick.ini", section, key); }
};

TEST_F(StatusBarTest, FolderPanelCyclesThroughItsThreeValues) {
  Form1& f = form1();
  EXPECT_EQ(f.StatusBar1.PanelIcon(4), nullptr);
  EXPECT_EQ(f.StatusBar1.PanelToolTip(4), L"自動モード");
  const struct {
    int value;
    HICON picture;
    const wchar_t* tip;
  } cycle[] = {
      {1, f.ImageList1.Picture(1), L"ファイル名でフォルダを作成する"},
      {2, f.ImageList1.Picture(2), L"ファイル名でフォルダを作成しない"},
      {0, nullptr, L"自動モード"},
  };
  for (const auto& step : cycle) {
    ClickAt(750);
    EXPECT_EQ(Stored(L"EXTRACT_NORMAL", L"FileNameFolder"), step.value);
    EXPECT_EQ(f.StatusBar1.PanelIcon(4), step.picture);
    EXPECT_EQ(f.StatusBar1.PanelToolTip(4), step.tip);
  }
  // Without this, a null picture 1 would look the same as the empty icon of value 0 and the loop
  // would still pass.
  EXPECT_NE(f.ImageList1.Picture(1), nullptr);
}

TEST_F(StatusBarTest, DirectoryPanelToggles) {
  Form1& f = form1();
  EXPECT_EQ(f.StatusBar1.PanelIcon(5), f.ImageList1.Picture(3));
  ClickAt(450);
  EXPECT_EQ(Stored(L"GENERAL", L"Directory"), 1);
  EXPECT_EQ(f.StatusBar1.PanelIcon(5), f.ImageList1.Picture(4));
  EXPECT_EQ(f.StatusBar1.PanelToolTip(5), L"書庫ファイル内のディレクトリを無視する");
  ClickAt(450);
  EXPECT_EQ(Stored(L"GENERAL", L"Directory"), 0);
  EXPECT_EQ(f.StatusBar1.PanelIcon(5), f.ImageList1.Picture(3));
  EXPECT_EQ(f.StatusBar1.PanelToolTip(5), L"書庫ファイル内のディレクトリを有効にする");
}

TEST_F(StatusBarTest, ValuesNoWindowWritesAreLeftAlone) {
  Form1& f = form1();
  Module4::WriteIni(L"Tallowick.ini", L"EXTRACT_NORMAL", L"FileNameFolder", L"1");
  // Puts picture 1 on the panel before the 7 is stored, so that an unchanged icon can be told from
  // the empty one at start.
  f.StBarPicMkFldr();
  Module4::WriteIni(L"Tallowick.ini", L"EXTRACT_NORMAL", L"FileNameFolder", L"7");
  Module4::WriteIni(L"Tallowick.ini", L"GENERAL", L"Directory", L"2");
  f.StBarPicIgnrDir();
  EXPECT_EQ(f.StatusBar1.PanelIcon(5), f.ImageList1.Picture(3));

  ClickAt(750);
  EXPECT_EQ(Stored(L"EXTRACT_NORMAL", L"FileNameFolder"), 7);
  EXPECT_EQ(f.StatusBar1.PanelIcon(4), f.ImageList1.Picture(1));  // the picture stays
  ClickAt(450);
  EXPECT_EQ(Stored(L"GENERAL", L"Directory"), 2);
  EXPECT_EQ(f.StatusBar1.PanelToolTip(5), L"書庫ファイル内のディレクトリを有効にする");
}

TEST_F(StatusBarTest, ClicksOutsideTheIconPanelsChangeNothing) {
  // 915 and 285 lie 15 twips outside the two panels, one pixel at 96 DPI.
  for (int fromRight : {form1().Width() / 2, 915, 285}) {
    ClickAt(fromRight);
  }
  EXPECT_FALSE(testing_support::FileExists(IniPath()));
}

TEST_F(StatusBarTest, ModeChange) {
  Form1& f = form1();
  const struct {
    const wchar_t* mode;
    const wchar_t* startCaption;
    bool listsShown;
    int listColour;
    int buttonHeight;
  } modes[] = {
      {L"Archive", L"圧縮(&S)", true, COLOR_WINDOW, 455},
      {L"Extract", L"解凍(&S)", false, COLOR_BTNFACE, 735},
  };
  for (const auto& m : modes) {
    // A different caption first, so that the reset by ModeChange shows.
    f.SetCaption(L"changed");
    f.ModeChange(m.mode);
    EXPECT_EQ(f.Tlwk_MODE, m.mode);
    EXPECT_EQ(f.Caption(), L"Tallowick v1.4.9");
    EXPECT_EQ(f.Btn_Start.Caption(), m.startCaption);
    for (const ui::ComboBox* list : {&f.cmbArcType, &f.cmbArcMethod}) {
      EXPECT_EQ(list->Visible(), m.listsShown);
      EXPECT_EQ(list->Enabled(), m.listsShown);
      EXPECT_EQ(list->BackColor(), m.listColour);
    }
    EXPECT_EQ(f.MnuModeArchive.Checked(), m.listsShown);
    EXPECT_EQ(f.MnuModeExtract.Checked(), !m.listsShown);
    // Heights settle on whole pixels: at 96 DPI 455 twips become 30 pixels, or 450 twips, which is
    // within the tolerance.
    EXPECT_NEAR(f.Btn_Start.Height(), m.buttonHeight, 7);
    EXPECT_NEAR(f.Btn_Close.Height(), m.buttonHeight, 7);
  }
  // Any other text only changes the mode variable.
  f.ModeChange(L"extract");
  EXPECT_EQ(f.Tlwk_MODE, L"extract");
  EXPECT_EQ(f.Btn_Start.Caption(), L"解凍(&S)");
  // Starts from the other layout, so the unknown mode is seen to keep either one.
  f.ModeChange(L"Archive");
  f.ModeChange(L"Unknown");
  EXPECT_EQ(f.Btn_Start.Caption(), L"圧縮(&S)");
  EXPECT_TRUE(f.cmbArcType.Visible());
}

}  // namespace
