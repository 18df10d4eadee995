#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include <commctrl.h>

#include <functional>
#include <memory>

#include "main_window/form1.h"
#include "ui/online_manual.h"
#include "common/program_context.h"
#include "common/text.h"
#include "settings/frm_about.h"
#include "settings/library_versions.h"
#include "ui/twips.h"
#include "support/standins.h"

using LibraryVersions::Row;
using testing_support::StandinSession;
using testing_support::TempDir;

namespace {

// The rows in display order. A row's name need not be its file's name: the UNARJ32.DLL row is
// served by UNARJ32J.DLL in the list below.
const wchar_t* const kNames[] = {
    L"UNLHA32.DLL", L"UNZIP32.DLL", L"ZIP32J.DLL",  L"ZIP32.DLL",   L"CAB32.DLL",   L"UNGCA32.DLL", L"UNRAR32.DLL",
    L"7-ZIP32.DLL", L"YZ1.DLL",     L"UNARJ32.DLL", L"TAR32.DLL",   L"BGA32.DLL",   L"UNBEL32.DLL", L"UNIMP32.DLL",
    L"UNHKI32.DLL", L"KTY32.DLL",   L"PAQAR32.DLL", L"UNACE32.DLL", L"UNACEV2.DLL", L"YZ2DEC.EXE",  L"RK.EXE"};

// Every stand-in file the rows can load or run.
const wchar_t* const kStandinFiles[] = {
    L"UNLHA32.DLL", L"UNZIP32.DLL", L"ZIP32J.DLL",   L"ZIP32.DLL",   L"CAB32.DLL",   L"UNGCA32.DLL", L"UNRAR32.DLL",
    L"7-ZIP32.DLL", L"YZ1.DLL",     L"UNARJ32J.DLL", L"TAR32.DLL",   L"BGA32.DLL",   L"UNBEL32.DLL", L"UNIMP32.DLL",
    L"UNHKI32.DLL", L"KTY32.DLL",   L"PAQAR32.DLL",  L"UNACE32.DLL", L"UnACEv2.dll", L"yz2dec.exe",  L"rk.exe"};

// The number is hundredths, padded to two decimals, so 5 reads 0.05. It has to stay unsigned:
// 32768 gives 327.68, where a signed 16-bit value would turn negative.
TEST(AboutVersionText, LibraryNumbersReadAsTwoDecimals) {
  const std::pair<WORD, const wchar_t*> cases[] = {
      {255, L"2.55"}, {90, L"0.90"},      {0, L"0.00"},        {5, L"0.05"},
      {100, L"1.00"}, {32768, L"327.68"}, {0xFFFF, L"655.35"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(LibraryVersions::VersionText(value), expected) << value;

  // KTY numbers are also hundredths but are rounded to one decimal, halves upwards: 125 is 1.25
  // and reads 1.3, 124 reads 1.2, and 99 carries over to 1.0.
  const std::pair<WORD, const wchar_t*> kty[] = {
      {123, L"1.2"}, {125, L"1.3"}, {124, L"1.2"}, {0, L"0.0"}, {99, L"1.0"}, {0xFFFF, L"655.4"},
  };
  for (const auto& [value, expected] : kty) EXPECT_EQ(LibraryVersions::KtyVersionText(value), expected) << value;
}

class AboutRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = programContext();
    programContext().MyPath = program_.Path();
    // The folders of the two command line tools are set in the shared context, whereas the library
    // folder is handed to Rows as an argument.
    programContext().RKEXEPath = programContext().YZ2DECPath = program_.Path();
  }
  void TearDown() override { programContext() = saved_; }

  void Install(const wchar_t* file) const {
    // FALSE lets the copy replace an existing file. A failed assertion here leaves only this
    // helper; the calling test goes on.
    ASSERT_TRUE(CopyFileW((testing_support::ProgramFolder() + file).c_str(), (program_ / file).c_str(), FALSE)) << file;
  }
  void InstallAll() const {
    for (const wchar_t* file : kStandinFiles) Install(file);
  }
  std::vector<Row> Rows() const { return LibraryVersions::Rows(flags_, program_.Path()); }
  // The version column of the row named `name`.
  static std::wstring VersionOf(const std::vector<Row>& rows, const std::wstring& name) {
    for (const Row& row : rows) {
      if (row.name == name) return row.version;
    }
    // No version reads like this, so a missing row fails the comparison and names the cause.
    return L"<no row>";
  }

  // Members are destroyed after TearDown, so the context no longer points at the temporary folder
  // when that goes.
  StandinSession standins_;
  TempDir program_;
  ProgramContext flags_;
  ProgramContext saved_;
};

TEST_F(AboutRowsTest, NothingPresentShowsNotInstalledAndLoadsNothing) {
  // Even with every file in the folder: the flags alone decide whether a library is touched.
  InstallAll();
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), std::size(kNames));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, kNames[i]);
    EXPECT_EQ(rows[i].version, L"Not Installed") << kNames[i];
  }
  EXPECT_TRUE(standins_.Journal().empty());
  // A bare file name matches a loaded module of that name from any folder, and the lookup itself
  // loads nothing.
  for (const wchar_t* file : kStandinFiles) EXPECT_EQ(GetModuleHandleW(file), nullptr) << file;
}

TEST_F(AboutRowsTest, EveryRowShowsItsVersionText) {
  InstallAll();
  testing_support::SetEveryPresenceFlag(true);
  // The helper sets the flags in the shared context, so they are copied into the set that Rows
  // receives.
  flags_ = programContext();
  // The ZIP32.DLL row must still read Installed with its own flag off, because it follows ZIP32J.
  flags_.IsZip32 = false;
  standins_.SetControl("UNLHA32", "version", "255");
  standins_.SetControl("UNLHA32", "subversion", "12");
  standins_.SetControl("UNZIP32", "version", "90");
  // A version of zero is still a version: the row reads 0.00, not Not Installed.
  standins_.SetControl("ZIP32J", "version", "0");
  standins_.SetControl("UNRAR32", "version", "65535");
  standins_.SetControl("7-ZIP32", "subversion", "465");
  standins_.SetControl("UNARJ32J", "version", "7");
  standins_.SetControl("UNARJ32J", "subversion", "40000");
  // KTY32 shows its subversion alone: 123 reads 1.2, and the 999 must not appear.
  standins_.SetControl("KTY32", "version", "999");
  standins_.SetControl("KTY32", "subversion", "123");
  standins_.SetControl("RK", "version", "1.03");
  standins_.SetControl("YZ2DEC", "version", "0.50");

  std::vector<std::wstring> versions;
  for (const Row& row : Rows()) versions.push_back(row.version);
  const std::vector<std::wstring> expected = {
      L"2.55.0.12", L"0.90", L"0.00",        L"Installed", L"1.00",      L"1.00", L"655.35",
      L"1.00.4.65", L"1.00", L"0.07.400.00", L"1.00",      L"1.00",      L"1.00", L"1.00.0.00",
      L"1.00.0.00", L"1.2",  L"1.00.0.00",   L"1.00.0.00", L"Installed", L"0.50", L"1.03"};
  EXPECT_EQ(versions, expected);
  // Every library freed again once read.
  for (const wchar_t* file : kStandinFiles) EXPECT_EQ(GetModuleHandleW((program_ / file).c_str()), nullptr) << file;
}

TEST_F(AboutRowsTest, RowsFollowTheirOwnFlagAndFile) {
  // Each case lists the files to copy, the flags to set and the rows to check. With its flag set
  // but its file gone, a library reads Not Installed and a tool reads Failed.
  const struct {
    const char* name;
    std::vector<const wchar_t*> files;
    std::vector<bool ProgramContext::*> flags;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> expected;  // row, version
  } cases[] = {
      {"only ZIP32J",
       {L"ZIP32J.DLL"},
       {&ProgramContext::IsZip32J},
       {{L"ZIP32J.DLL", L"1.00"}, {L"ZIP32.DLL", L"Installed"}}},
      {"only ZIP32",
       {L"ZIP32.DLL"},
       {&ProgramContext::IsZip32},
       {{L"ZIP32J.DLL", L"Not Installed"}, {L"ZIP32.DLL", L"Not Installed"}}},
      {"UNGCA32 without UNRAR32",
       {L"UNGCA32.DLL"},
       {&ProgramContext::IsUnGCA32},
       {{L"UNGCA32.DLL", L"1.00"}, {L"UNRAR32.DLL", L"Not Installed"}}},
      {"flags left set with the files gone",
       {},
       {&ProgramContext::IsUnLha32, &ProgramContext::IsZip32J, &ProgramContext::IsKTY32, &ProgramContext::IsUnACEV2},
       {{L"UNLHA32.DLL", L"Not Installed"},
        {L"ZIP32J.DLL", L"Not Installed"},
        {L"ZIP32.DLL", L"Not Installed"},
        {L"KTY32.DLL", L"Not Installed"},
        {L"UNACEV2.DLL", L"Not Installed"}}},
      {"tools that print nothing fail",
       {},
       {&ProgramContext::IsRKEXE, &ProgramContext::IsYz2DEC},
       {{L"RK.EXE", L"Failed"}, {L"YZ2DEC.EXE", L"Failed"}}},
      {"tools present",
       {L"rk.exe", L"yz2dec.exe"},
       {&ProgramContext::IsRKEXE, &ProgramContext::IsYz2DEC},
       {{L"RK.EXE", L"1.00"}, {L"YZ2DEC.EXE", L"1.00"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so no file from an earlier case can satisfy a later one.
    TempDir folder;
    programContext().RKEXEPath = programContext().YZ2DECPath = folder.Path();
    for (const wchar_t* file : c.files) {
      ASSERT_TRUE(CopyFileW((testing_support::ProgramFolder() + file).c_str(), (folder / file).c_str(), FALSE));
    }
    ProgramContext flags;
    // The table holds pointers to members, which lets one loop set any flag by name.
    for (auto flag : c.flags) flags.*flag = true;
    const std::vector<Row> rows = LibraryVersions::Rows(flags, folder.Path());
    for (const auto& [name, version] : c.expected) EXPECT_EQ(VersionOf(rows, name), version) << text::ToAnsi(name);
  }
}

// The flag is set and the file exists, but it cannot be loaded. That must read like a missing
// library instead of ending in an error.
TEST_F(AboutRowsTest, AFileThatIsNoLibraryReadsNotInstalled) {
  testing_support::WriteFileBytes(program_ / L"CAB32.DLL", "not a library");
  flags_.IsCab32 = true;
  EXPECT_EQ(VersionOf(Rows(), L"CAB32.DLL"), L"Not Installed");
}

// The information window, fed by the libraries beside the test program.
class AboutWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = programContext();
    // Starts with all libraries absent; each test turns on just the flags it needs.
    testing_support::SetEveryPresenceFlag(false);
    programContext().MyPath = scratch_.Path();
    programContext().RKEXEPath = programContext().YZ2DECPath = scratch_.Path();  // no tools there
  }
  void TearDown() override {
    // Unloads the shared form even when a test stopped early, so the next test does not meet a
    // loaded window.
    frmabout().Unload();
    programContext() = saved_;
  }

  static std::wstring CellText(HWND list, int row, int column) {
    wchar_t buffer[256] = {};
    LVITEMW item{};
    // The message takes the row as its parameter and the column from iSubItem, where 0 is the
    // item's own text. The zeroed buffer makes an empty cell come back as an empty string.
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
  }

  StandinSession standins_;
  TempDir scratch_;
  ProgramContext saved_;
};

TEST_F(AboutWindowTest, ShowsTitleVersionAndTheRowsInItsList) {
  programContext().IsUnZip32 = true;
  programContext().IsRKEXE = true;
  standins_.SetControl("UNZIP32", "version", "90");
  // A known cursor first, so that a wait cursor found after loading can only come from the loading
  // itself.
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));

  frmAbout& about = frmabout();
  about.Load();
  ASSERT_TRUE(about.IsLoaded());
  EXPECT_EQ(about.Caption(), L"Tallowickのﾊﾞｰｼﾞｮﾝ情報");
  EXPECT_EQ(about.lblTitle.Caption(), L"Tallowick");
  EXPECT_EQ(about.lblVersion.Caption(), L"Version 1.4.9");
  EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));

  HWND list = about.LVDllList.Handle();
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  ASSERT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);
  // The second column takes what the list's width leaves after the first column's 1800 twips and a
  // further 100 and 240.
  const struct {
    const wchar_t* caption;
    int width;
    int format;
  } columns[] = {{L"DLL File", ui::TwipsToPixelsX(1800), LVCFMT_LEFT},
                 {L"Version", ui::TwipsToPixelsX(about.LVDllList.Width() - 1800 - 100 - 240), LVCFMT_RIGHT}};
  for (int i = 0; i < 2; ++i) {
    wchar_t caption[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = caption;
    column.cchTextMax = 64;
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(caption, columns[i].caption);
    EXPECT_EQ(column.cx, columns[i].width);
    // The format field can carry other bits, so only the alignment is compared.
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, columns[i].format);
  }

  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(std::size(kNames)));
  for (int row = 0; row < static_cast<int>(std::size(kNames)); ++row) {
    const std::wstring name = kNames[row];
    EXPECT_EQ(CellText(list, row, 0), name);
    // UNZIP32 has its flag and a version of 90. RK has its flag but no program in the scratch
    // folder, so it fails; the other rows have no flag.
    const wchar_t* version = name == L"UNZIP32.DLL" ? L"0.90" : name == L"RK.EXE" ? L"Failed" : L"Not Installed";
    EXPECT_EQ(CellText(list, row, 1), version) << text::ToAnsi(name);
  }

  // The message a real button sends to its parent. SendMessageW returns only after it is handled,
  // so the form can be checked at once.
  SendMessageW(about.Handle(), WM_COMMAND, MAKEWPARAM(about.cmdOK.Id(), BN_CLICKED),
               reinterpret_cast<LPARAM>(about.cmdOK.Handle()));
  EXPECT_FALSE(about.IsLoaded());
}

// Once the window runs its own loop, OK is pressed from inside it.
int shownModally = 0;
// The menu command does not return while the window is open, so OK has to come from a timer that
// the window's own message loop dispatches. Ticks that come before the window is loaded and
// visible do nothing.
void CALLBACK PressOKOnceShown(HWND, UINT, UINT_PTR, DWORD) {
  if (!frmabout().IsLoaded() || !IsWindowVisible(frmabout().Handle())) return;
  ++shownModally;
  SendMessageW(frmabout().Handle(), WM_COMMAND, MAKEWPARAM(frmabout().cmdOK.Id(), BN_CLICKED),
               reinterpret_cast<LPARAM>(frmabout().cmdOK.Handle()));
}

TEST_F(AboutWindowTest, MenuCommandShowsItModallyUntilOK) {
  shownModally = 0;
  // With no window given, the system picks the timer's id, and KillTimer needs that returned
  // value.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, PressOKOnceShown);
  form1().MnuAbout_Click();
  // The second call shows that the window opens again after being unloaded. Two presses in total
  // mean one for each showing.
  form1().MnuAbout_Click();
  KillTimer(nullptr, timer);
  EXPECT_EQ(shownModally, 2);
  EXPECT_FALSE(frmabout().IsLoaded());
}

// Records addresses instead of opening pages. The list belongs to the test and is shared by all
// the fakes, so it also counts pages across browsers.
class FakeBrowser : public BrowserWindow {
 public:
  explicit FakeBrowser(std::vector<std::wstring>* pages) : pages_(pages) {}
  bool Navigate(const std::wstring& address) override {
    pages_->push_back(address);
    return true;
  }

 private:
  std::vector<std::wstring>* pages_;
};

TEST_F(AboutWindowTest, LinkReusesItsBrowserUntilTheUserClosesIt) {
  int made = 0;
  std::vector<std::wstring> pages;
  std::function<void()> quit;
  // The factory receives the notice to call when the user closes the browser, and the test keeps
  // it to play that part later. The lambda captures locals by reference, so the previous factory
  // must be back before the test returns.
  const OnlineManual::Factory previous = OnlineManual::SetFactory([&](std::function<void()> notice) {
    ++made;
    quit = std::move(notice);
    return std::make_unique<FakeBrowser>(&pages);
  });
  frmAbout& about = frmabout();
  about.Load();
  ASSERT_TRUE(about.IsLoaded());
  const auto click = [&] {
    SendMessageW(about.Handle(), WM_COMMAND, MAKEWPARAM(about.lblURL.Id(), STN_CLICKED),
                 reinterpret_cast<LPARAM>(about.lblURL.Handle()));
  };
  click();
  click();
  EXPECT_EQ(made, 1);
  quit();  // the user closed the browser's window
  click();
  EXPECT_EQ(made, 2);
  // Three clicks give three pages though only two browsers were made: the second click reused the
  // first browser.
  EXPECT_EQ(pages, std::vector<std::wstring>(3, kSupportAddress));
  OnlineManual::SetFactory(previous);
}

}  // namespace
