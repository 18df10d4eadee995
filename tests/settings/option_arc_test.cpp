/*
 * Checks the archive options from the settings file through to the tabbed window that edits them.
 * OptionArc::Settings is the table behind it all: Load returns one text per entry in the same
 * order, and Save takes a list of that shape. Load replaces numbers it cannot use with defaults,
 * while Save writes any text it is given. The window fills its controls when loaded and writes
 * them back on OK alone. The tests point MyPath at a temporary folder, which decides where the
 * file lies.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/program_context.h"
#include "common/settings_file.h"
#include "settings/frm_option_arc.h"
#include "settings/option_arc_settings.h"
#include "ui/twips.h"
#include "support/test_support.h"

using testing_support::TempDir;

namespace {

// Every key with its default, in the order of reading and writing.
constexpr char kDefaultFile[] =
    "[GENERAL_ARC]\r\nUse7Zip=0\r\n"
    "[ARCHIVE_LZH]\r\nArchiveLevel=lh5\r\nHuffmanBufferSize=16384\r\n"
    "[ARCHIVE_ZIP]\r\nArchiveLevel=6\r\nArchiveLevel_7z=5\r\nArchiveMethod_7z=Deflate\r\nDeflateMem_7z=32\r\n"
    "DeflatePass_7z=1\r\n"
    "[ARCHIVE_CAB]\r\nArchiveType=MSZIP\r\nLZXArchiveLevel=15\r\n"
    "[ARCHIVE_7Z]\r\nArchiveLevel=5\r\nSolidMode=1\r\nFilter=1\r\nHeaderComp=1\r\nCompleteHeaderComp=1\r\n"
    "[ARCHIVE_GZ]\r\nArchiveLevel=6\r\n"
    "[ARCHIVE_BZ2]\r\nArchiveLevel=9\r\n"
    "[ARCHIVE_BZA]\r\nArchiveLevel=9\r\n"
    "[ARCHIVE_GZA]\r\nArchiveLevel=9\r\n"
    "[ARCHIVE_RK]\r\nArchiveLevel=mn1\r\nWAVArchiveLevel=mwn\r\n"
    "[ARCHIVE_YZ2]\r\nBufferSize=8\r\nPPM=0\r\n"
    "[ARCHIVE_PAQAR]\r\nArchiveLevel=2\r\n";

class OptionArcSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = programContext().MyPath;
    programContext().MyPath = program_.Path();
  }
  void TearDown() override { programContext().MyPath = saved_; }

  std::wstring SettingsPath() const { return program_ / Module4::kSettingsFile; }
  // Finds a setting's index by its control name; the same index is valid in the list that Load
  // returns. An unknown name records a failure and yields 0, so the test carries on with the first
  // setting.
  static size_t IndexOf(const wchar_t* control) {
    const auto& settings = OptionArc::Settings();
    for (size_t i = 0; i < settings.size(); ++i) {
      if (std::wstring(settings[i].control) == control) return i;
    }
    ADD_FAILURE() << "no control";
    return 0;
  }

  TempDir program_;
  std::wstring saved_;
};

TEST_F(OptionArcSettingsTest, NoFileGivesTheDefaultsAndWritesThemInOrder) {
  const std::vector<std::wstring> values = OptionArc::Load();
  ASSERT_EQ(values.size(), OptionArc::Settings().size());
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], OptionArc::Settings()[i].key.defaultValue) << i;
  // Reading must not create the file; only Save does.
  EXPECT_FALSE(testing_support::FileExists(SettingsPath()));

  OptionArc::Save(values);
  // Comparing bytes also fixes the order of sections and keys and the line ends.
  EXPECT_EQ(testing_support::ReadFileBytes(SettingsPath()), kDefaultFile);
}

TEST_F(OptionArcSettingsTest, StoredValuesAndOnesTheControlsCannotHold) {
  // 99999, -40000 and 65535 lie outside a signed 16-bit integer and fall back to 6, 32 and 8. A
  // check box takes 0, 1 or 2, so 7 falls back while 2 stays. Filter=-1 is a valid integer but
  // still gives the default 1.
  testing_support::WriteFileBytes(
      SettingsPath(),
      "[GENERAL_ARC]\r\nUse7Zip=7\r\n"
      "[ARCHIVE_LZH]\r\nArchiveLevel=lh7\r\nHuffmanBufferSize=big\r\n"
      "[ARCHIVE_ZIP]\r\nArchiveLevel=99999\r\nArchiveLevel_7z=12\r\nDeflateMem_7z=-40000\r\n"
      "[ARCHIVE_7Z]\r\nSolidMode=0\r\nFilter=-1\r\nHeaderComp=2\r\n"
      "[ARCHIVE_YZ2]\r\nBufferSize=65535\r\nPPM=1\r\n");
  const std::vector<std::wstring> values = OptionArc::Load();
  const struct {
    const wchar_t* control;
    const wchar_t* shown;
  } cases[] = {
      // clang-format off
      {L"GENARC_chkUse7zip", L"0"},         // no check box value: the default
      {L"LZH_cmbArchiveLevel", L"lh7"},     // a text key as stored
      {L"LZH_txtHuffmanBufferSize", L"big"},
      {L"ZIP_cmbArchiveLevel", L"6"},       // beyond the integer reading: the default
      {L"ZIP_7z_cmbArchiveLevel", L"12"},   // a number that is no item is still shown
      {L"ZIP_7z_txtDeflateMem", L"32"},
      {L"SevenZIP_chkSolid", L"0"},
      {L"SevenZIP_cmbFilter", L"1"},
      {L"SevenZIP_HeaderComp", L"2"},       // greyed
      {L"YZ2_txtBufferSize", L"8"},
      {L"YZ2_chkPPM", L"1"},
      // clang-format on
  };
  for (const auto& c : cases) {
    // A narrow stream would print a wide string pointer as an address, so the name goes through
    // PrintToString.
    EXPECT_EQ(values[IndexOf(c.control)], c.shown) << testing::PrintToString(std::wstring(c.control));
  }
}

TEST_F(OptionArcSettingsTest, TypedTextIsStoredAsTyped) {
  std::vector<std::wstring> values = OptionArc::Load();
  // Numeric settings get words and an oversized number here, since Save does not check them. The
  // character 表 ends in the byte 5C in Shift-JIS, the same as a backslash, and must survive the
  // file too.
  const struct {
    const wchar_t* control;
    const wchar_t* typed;
  } cases[] = {
      {L"LZH_cmbArchiveLevel", L"lh9"},   {L"LZH_txtHuffmanBufferSize", L"abc"}, {L"ZIP_cmbArchiveLevel", L"high"},
      {L"ZIP_7z_txtDeflateMem", L"64MB"}, {L"YZ2_txtBufferSize", L"99999"},      {L"RK_cmbArchiveLevel", L"表"},
  };
  for (const auto& c : cases) values[IndexOf(c.control)] = c.typed;
  OptionArc::Save(values);
  for (const auto& c : cases) {
    const OptionArc::Setting& s = OptionArc::Settings()[IndexOf(c.control)];
    // Reads the raw text, because Load would turn the stored 99999 back into the default 8.
    EXPECT_EQ(Module4::ReadIniStringDef(Module4::kSettingsFile, s.key.section, s.key.name, L"<none>"), c.typed);
  }
}

class OptionArcWindowTest : public OptionArcSettingsTest {
 protected:
  void TearDown() override {
    // The window goes first, while MyPath still names the temporary folder; the base class then
    // restores it.
    frmoptionarc().Unload();
    OptionArcSettingsTest::TearDown();
  }
  // Sends what a control sends to its parent when used. The receiver must be that parent: a page
  // for controls on a tab, the form for OK and Cancel.
  static void Command(HWND to, const ui::Control& control, WORD code) {
    SendMessageW(to, WM_COMMAND, MAKEWPARAM(control.Id(), code), reinterpret_cast<LPARAM>(control.Handle()));
  }
};

TEST_F(OptionArcWindowTest, TabsSwitchPages) {
  frmOptionArc& form = frmoptionarc();
  form.Load();
  ASSERT_TRUE(form.IsLoaded());
  EXPECT_EQ(form.Caption(), L"Option-Archive-");
  RECT frame{};
  GetWindowRect(form.Handle(), &frame);
  EXPECT_NEAR(frame.right - frame.left, ui::TwipsToPixelsX(4400), 1);
  // The height follows the OK button: its lower edge plus 560 twips. One pixel of rounding is
  // allowed.
  EXPECT_NEAR(frame.bottom - frame.top, ui::TwipsToPixelsY(form.Btn_OK.Top() + form.Btn_OK.Height() + 560), 1);

  const wchar_t* const captions[] = {L"圧縮", L"LZH", L"ZIP", L"ZIP(7zip.dll)", L"CAB",  L"7ZIP", L"GZ", L"BZ2",
                                     L"BZA",  L"GZA", L"RK",  L"YZ2",           L"PAQAR"};
  ASSERT_EQ(form.TabStrip1.TabCount(), frmOptionArc::kPages);
  for (int i = 0; i < frmOptionArc::kPages; ++i) {
    EXPECT_EQ(form.TabStrip1.TabCaption(i), captions[i]);
    EXPECT_EQ(form.TabStrip1.TabToolTip(i), i == 0 ? L"圧縮の設定を行います。" : L"");
  }
  EXPECT_EQ(form.TabStrip1.ShownPage(), 0);

  // A control of each page lies on the page of its tab.
  const std::pair<int, const ui::Control*> pages[] = {{4, &form.ZIP_7z_txtDeflatePass},
                                                      {2, &form.LZH_txtHuffmanBufferSize},
                                                      {13, &form.PAQAR_cmbArchiveLevel},
                                                      {6, &form.SevenZIP_CompleteHeaderComp},
                                                      {12, &form.YZ2_chkPPM},
                                                      {1, &form.GENARC_chkUse7zip}};
  // Tabs count from 1 in this table and pages from 0, so tab 4 is page 3. The order jumps about
  // and ends on the first page, so returning to it is covered.
  for (const auto& [tab, control] : pages) {
    SendMessageW(form.TabStrip1.Handle(), TCM_SETCURSEL, static_cast<WPARAM>(tab - 1), 0);
    // TCM_SETCURSEL changes the tab without notifying the parent, so the notification that swaps
    // the pages is sent by hand.
    NMHDR change{form.TabStrip1.Handle(), static_cast<UINT_PTR>(form.TabStrip1.Id()), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(form.Handle(), WM_NOTIFY, change.idFrom, reinterpret_cast<LPARAM>(&change));
    for (int page = 0; page < frmOptionArc::kPages; ++page) {
      // Exactly one page may be enabled, otherwise the keyboard could reach controls on a hidden
      // page.
      EXPECT_EQ(IsWindowEnabled(form.Picture1(page)) != FALSE, page == tab - 1) << tab << " " << page;
    }
    EXPECT_EQ(form.TabStrip1.ShownPage(), tab - 1);
    EXPECT_EQ(GetParent(control->Handle()), form.Picture1(tab - 1)) << tab;
  }
}

TEST_F(OptionArcWindowTest, OKWritesWhatTheControlsShow) {
  // One integer beyond what the reading takes: shown and written as its default.
  std::string stored = kDefaultFile;
  // Replaces the first match, which is the ZIP level: the LZH level before it reads lh5, and the
  // GZ level comes later.
  stored.replace(stored.find("ArchiveLevel=6"), 14, "ArchiveLevel=99999");
  testing_support::WriteFileBytes(SettingsPath(), stored);
  frmOptionArc& form = frmoptionarc();
  form.Load();
  ASSERT_TRUE(form.IsLoaded());
  EXPECT_EQ(form.ZIP_cmbArchiveLevel.Caption(), L"6");
  EXPECT_EQ(form.LZH_cmbArchiveLevel.Caption(), L"lh5");
  EXPECT_EQ(form.YZ2_txtBufferSize.Caption(), L"8");
  EXPECT_EQ(form.SevenZIP_chkSolid.Value(), 1);

  form.LZH_cmbArchiveLevel.SetCaption(L"lh9x");
  form.YZ2_txtBufferSize.SetCaption(L"abc");
  // The box starts at 0, so one click makes it 1. It sits on the first page, which is why the
  // message goes there.
  Command(form.Picture1(0), form.GENARC_chkUse7zip, BN_CLICKED);  // the user ticks the box
  Command(form.Handle(), form.Btn_OK, BN_CLICKED);
  EXPECT_FALSE(form.IsLoaded());

  // Starting from the defaults means the ZIP level is expected as 6: OK overwrites the stored
  // 99999 with what the control showed.
  std::string expected = kDefaultFile;
  const std::pair<std::string, std::string> changes[] = {
      {"Use7Zip=0", "Use7Zip=1"}, {"ArchiveLevel=lh5", "ArchiveLevel=lh9x"}, {"BufferSize=8", "BufferSize=abc"}};
  // Each search text finds the intended key first. BufferSize=8 does not match
  // HuffmanBufferSize=16384, since a 1 follows the equals sign there.
  for (const auto& [from, to] : changes) expected.replace(expected.find(from), from.size(), to);
  EXPECT_EQ(testing_support::ReadFileBytes(SettingsPath()), expected);
}

TEST_F(OptionArcWindowTest, CancelAndTheCloseBoxWriteNothing) {
  frmOptionArc& form = frmoptionarc();
  // Both ways of closing run on the same form object, so the second pass also loads it again after
  // an unload.
  for (const auto& close :
       std::vector<std::function<void()>>{[&] { Command(form.Handle(), form.Btn_Cancel, BN_CLICKED); },
                                          [&] { SendMessageW(form.Handle(), WM_CLOSE, 0, 0); }}) {
    form.Load();
    ASSERT_TRUE(form.IsLoaded());
    // An unsaved edit, so there is a change that closing has to drop.
    form.RK_cmbArchiveLevel.SetCaption(L"mx3");
    close();
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_FALSE(testing_support::FileExists(SettingsPath()));
  }
}

}  // namespace
