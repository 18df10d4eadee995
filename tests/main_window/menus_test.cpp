/*
 * Drives the main window's menu commands, its file list, the filtering window and the online
 * manual through the real form objects. The shared fixture installs a launch hook that records
 * each request in launches_, so a command that would start a program leaves an entry the test can
 * check. Tests that use the form load it first, then send menu commands or call click handlers,
 * and compare the list, the status panel, files in the test folder and the prompts seen. Expected
 * prompts and timers are set up before the command that needs them, because a command returns only
 * after its handler has finished. TearDown puts back the hook, the browser factory and the
 * filtering check mark before the base fixture cleans up.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "main_window/frm_filtering.h"
#include "ui/online_manual.h"
#include "main_window/queued_list.h"
#include "main_window/status_panels.h"
#include "common/execute.h"
#include "form1_fixture.h"
#include "res/resource.h"
#include "support/standins.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;
using Items = std::vector<std::wstring>;

Items ListItems() {
  Items items;
  for (int i = 0; i < form1().List1.ListCount(); ++i) items.push_back(form1().List1.List(i));
  return items;
}

void SetList(const Items& items) {
  form1().List1.Clear();
  for (const auto& item : items) form1().List1.AddItem(item);
}

// Closes the filtering window from inside its modal loop.
void CALLBACK CloseFilteringWindow(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer without a window repeats until killed, so it is stopped first and the window is closed
  // by a single tick.
  KillTimer(nullptr, id);
  if (frmfiltering().IsLoaded()) {
    // The main window must stay disabled for as long as the filtering window runs modally.
    EXPECT_FALSE(IsWindowEnabled(form1().Handle()));
    frmfiltering().Btn_Close_Click();
  }
}

class MenusTest : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    // Both vectors grow together, so index n in enabledDuringLaunch_ tells the window state at the
    // moment of launches_[n].
    previousHook_ = cExecute::SetHook([this](const cExecute::Launch& launch) -> std::optional<bool> {
      launches_.push_back(launch);
      enabledDuringLaunch_.push_back(IsWindowEnabled(form1().Handle()) != FALSE);
      return true;
    });
  }
  void TearDown() override {
    // The hook captures this fixture, so it must be gone before the fixture is destroyed.
    cExecute::SetHook(previousHook_);
    OnlineManual::SetFactory({});
    form1().MnuFiltering.SetChecked(false);
    Form1Test::TearDown();
  }
  // The ini file is written before the form loads, so the settings a test passes are in place when
  // loading starts.
  void LoadShown(std::string_view ini = "") {
    WriteIniFile(ini);
    Load();
    form1().Show();
  }
  // Sends what a menu choice sends: the id in the low word and 0 in the high word. SendMessageW
  // returns once the handler is done, and the pump then deals with messages the handler left
  // posted.
  void Command(UINT id) {
    SendMessageW(form1().Handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    testing_support::PumpMessages();
  }
  std::wstring Panel1() const { return form1().StatusBar1.PanelText(StatusPanel::kMessage); }

  cExecute::Hook previousHook_;
  std::vector<cExecute::Launch> launches_;
  std::vector<bool> enabledDuringLaunch_;
};

// A timer callback gets no context pointer, so the samples go into a variable at namespace level,
// which the test clears before use.
std::vector<bool> enabledWhileRunning;

void CALLBACK NoteWhetherEnabled(HWND, UINT, UINT_PTR, DWORD) {
  enabledWhileRunning.push_back(IsWindowEnabled(form1().Handle()) != FALSE);
}

// The library installer itself (our stand-in, waiting 600 ms): the window takes no command while it
// runs and is enabled again afterwards.
TEST_F(MenusTest, TheInstallerRunsWithTheWindowDisabled) {
  LoadShown();
  Form1& f = form1();
  // Takes out the recording hook so that this test starts a real process.
  cExecute::SetHook({});
  testing_support::StandinSession standins;
  standins.SetControl("CALDIX", "wait", "600");
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring installer = self;
  // Keeps the folder with its trailing backslash: "C:\t\x.exe" gives "C:\t\" and then
  // "C:\t\caldix.exe". The copy goes to the program folder, where the command looks for it.
  installer = installer.substr(0, installer.rfind(L'\\') + 1) + L"caldix.exe";
  ASSERT_TRUE(CopyFileW(installer.c_str(), (f.MyPath + L"caldix.exe").c_str(), FALSE));

  enabledWhileRunning.clear();
  // Ticks every 100 ms against a 600 ms wait leave room for several samples. They arrive only if
  // messages are dispatched during the wait, so the samples also show that the window keeps
  // processing messages.
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, &NoteWhetherEnabled);
  Command(ID_MnuDLLDown);
  KillTimer(nullptr, timer);

  ASSERT_EQ(standins.Journal().size(), 1u);
  EXPECT_EQ(standins.Journal()[0].library, "caldix.exe");
  // Without a single sample the zero count below would hold for nothing.
  ASSERT_FALSE(enabledWhileRunning.empty());
  EXPECT_EQ(std::count(enabledWhileRunning.begin(), enabledWhileRunning.end(), true), 0);
  EXPECT_TRUE(IsWindowEnabled(f.Handle()));
}

TEST_F(MenusTest, ShortcutsOfTheShownEntriesOnly) {
  LoadShown();
  const Form1& f = form1();
  // The shift value is a bit mask in which 2 is Ctrl, so 3 adds Shift and 0 is the bare key. An id
  // of 0 means that no command takes the key; Ctrl+G matches, but Ctrl+Shift+G does not.
  const struct {
    int key;
    int shift;
    UINT id;
  } cases[] = {
      {'G', 2, ID_MnuStart}, {'F', 2, ID_MnuFiltering},
      {'S', 2, ID_MnuSort},  {'Q', 2, ID_MnuQuit},
      {'E', 2, 0},  // the hidden mode entry leaves Ctrl+E to the list
      {'R', 2, 0},           {'G', 3, 0},
      {'G', 0, 0},           {'A', 2, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(f.ShortcutCommand(c.key, c.shift), c.id) << char(c.key) << " " << c.shift;
}

TEST_F(MenusTest, EachCommandReachesItsHandler) {
  LoadShown("[GENERAL]\r\nSORT=2\r\n");
  Form1& f = form1();

  // The list is still empty, so starting ends in a message, which has to be announced before the
  // command is sent.
  prompts_.ExpectMessage();
  Command(ID_MnuStart);
  EXPECT_EQ(Panel1(), L"ファイルがありません。");

  // Under this sort setting the file name decides, not the path: a.lzh comes before b.lzh although
  // C:\a would come before C:\b. The first list is already in order and must stay so; the second
  // holds the same items reversed and must end up the same.
  SetList({L"C:\\b\\a.lzh", L"C:\\a\\b.lzh"});
  Command(ID_MnuSort);
  EXPECT_EQ(ListItems(), (Items{L"C:\\b\\a.lzh", L"C:\\a\\b.lzh"}));
  SetList({L"C:\\a\\b.lzh", L"C:\\b\\a.lzh"});
  Command(ID_MnuSort);
  EXPECT_EQ(ListItems(), (Items{L"C:\\b\\a.lzh", L"C:\\a\\b.lzh"}));
  EXPECT_TRUE(f.List1.Visible());

  Command(ID_MnuDLLDown);
  Command(ID_MnuErrorLog);  // no application for text files: not opened
  ASSERT_EQ(launches_.size(), 1u);
  {
    testing_support::RegisteredOpenCommand registered(L".txt");
    Command(ID_MnuErrorLog);
  }
  ASSERT_EQ(launches_.size(), 2u);
  EXPECT_EQ(launches_[0].commandLine, f.MyPath + L"caldix.exe");
  EXPECT_TRUE(launches_[0].wait);
  EXPECT_EQ(launches_[0].owner, f.Handle());
  EXPECT_FALSE(enabledDuringLaunch_[0]);  // disabled while the installer runs
  EXPECT_TRUE(IsWindowEnabled(f.Handle()));
  EXPECT_EQ(launches_[1].commandLine, f.MyPath + L"Log.txt");
  EXPECT_FALSE(launches_[1].wait);
  EXPECT_EQ(launches_[1].owner, nullptr);
  EXPECT_FALSE(launches_[0].document);  // the installer is started as a program
  EXPECT_TRUE(launches_[1].document);   // the log is opened, never started

  prompts_.ExpectMessage();
  Command(ID_MnuHelp);  // no help file in the program folder
  ASSERT_FALSE(prompts_.Seen().empty());
  EXPECT_NE(prompts_.Seen().back().text.find(f.MyPath + L"Manual.chm"), std::wstring::npos);

  int made = 0;
  // Returning null counts the request without producing a browser.
  OnlineManual::SetFactory([&](std::function<void()>) -> std::unique_ptr<BrowserWindow> {
    ++made;
    return nullptr;
  });
  Command(ID_MnuOnlineHelp);
  EXPECT_EQ(made, 1);

  // The filtering window runs modally: closed from inside its own loop.
  SetTimer(nullptr, 0, 50, &CloseFilteringWindow);
  // This call returns only when the modal loop ends, so the timer that closes the window has to be
  // running already.
  Command(ID_MnuFiltering);
  EXPECT_FALSE(frmfiltering().IsLoaded());
  EXPECT_TRUE(IsWindowEnabled(f.Handle()));

  prompts_.Expect(ui::PromptKind::OpenFile, {IDCANCEL, L""});
  Command(ID_MnuFileLoadFileList);
  EXPECT_EQ(Panel1(), L"キャンセルしました。");

  // Quitting comes last because it unloads the form the other steps rely on.
  Command(ID_MnuQuit);
  EXPECT_FALSE(f.IsLoaded());
}

TEST_F(MenusTest, SavingAnEmptyListWritesNothing) {
  LoadShown();
  prompts_.ExpectMessage();  // and no save dialog after it
  Command(ID_MnuFileSaveFileList);
  // Exactly one prompt proves that the save dialog was not opened after the message.
  ASSERT_EQ(prompts_.Seen().size(), 1u);
  EXPECT_EQ(prompts_.Seen()[0].text, L"登録されているファイルがありません。\r\n中止します。");
  EXPECT_EQ(prompts_.Seen()[0].style, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(Panel1(), L"中止しました。");
}

TEST_F(MenusTest, SaveAndLoadThroughTheDialogs) {
  LoadShown();
  Form1& f = form1();
  // In the Japanese code page the character 表 is the bytes 95 5C, and the second equals a
  // backslash. Code that handled the path byte by byte could take it for a separator.
  SetList({L"C:\\表\\a.lzh", L"C:\\b.zip"});
  prompts_.Expect(ui::PromptKind::SaveFile, {IDOK, folder_ / L"list"});
  f.MnuFileSaveFileList_Click();
  ASSERT_FALSE(prompts_.Seen().empty());
  EXPECT_EQ(prompts_.Seen().back().initialDir, f.MyPath);
  // The length of 24 is given because the filter holds embedded nulls: 23 characters of
  // description plus the null that ends it.
  EXPECT_EQ(prompts_.Seen().back().filter.substr(0, 24), std::wstring(L"List Files(*.txt,*.csv)\0", 24));
  // The dialog returned "list" without an extension, and the file is written as list.txt.
  EXPECT_EQ(ReadFileBytes(folder_ / L"list.txt"), "C:\\\x95\x5C\\a.lzh\r\nC:\\b.zip\r\n");
  EXPECT_EQ(Panel1(), L"ファイルリストを保存しました。");

  // A user list replaces the filtered state: "original.lst" goes and so does the check mark.
  WriteFileBytes(folder_ / L"original.lst", "C:\\old.lzh\r\n");
  f.MnuFiltering.SetChecked(true);
  SetList({L"C:\\x.lzh"});
  prompts_.Expect(ui::PromptKind::OpenFile, {IDOK, folder_ / L"list.txt"});
  f.MnuFileLoadFileList_Click();
  EXPECT_EQ(ListItems(), (Items{L"C:\\表\\a.lzh", L"C:\\b.zip"}));
  EXPECT_EQ(Panel1(), L"ファイルリストを読み込みました。");
  EXPECT_FALSE(FileExists(folder_ / L"original.lst"));
  EXPECT_FALSE(f.MnuFiltering.Checked());
}

TEST_F(MenusTest, LoadFileListReplacesAppendsOrKeeps) {
  LoadShown();
  Form1& f = form1();
  // Each line tests one rule: "C:\a\..\b.lzh" is resolved to "C:\b.lzh", an empty line stays as an
  // empty item, forward slashes become backslashes, and a wildcard is kept as text.
  WriteFileBytes(folder_ / L"l.txt", "C:\\a\\..\\b.lzh\r\n\r\nC:/c/d.zip\r\nC:\\e\\*.lzh\r\n");
  const Items loaded = {L"C:\\b.lzh", L"", L"C:\\c\\d.zip", L"C:\\e\\*.lzh"};  // full form, never expanded
  SetList({L"C:\\x.lzh"});
  EXPECT_TRUE(f.LoadFileList(folder_ / L"l.txt", L"New"));
  EXPECT_EQ(ListItems(), loaded);

  SetList({L"C:\\x.lzh"});
  EXPECT_TRUE(f.LoadFileList(folder_ / L"l.txt", L"new"));  // not "New": appends
  Items appended = {L"C:\\x.lzh"};
  appended.insert(appended.end(), loaded.begin(), loaded.end());
  EXPECT_EQ(ListItems(), appended);

  SetList({L"C:\\x.lzh"});
  // A file that can't be read leaves the list alone even in "New" mode, so the old items must not
  // be cleared before the file is known to be readable.
  EXPECT_FALSE(f.LoadFileList(folder_ / L"missing.txt", L"New"));
  EXPECT_EQ(ListItems(), (Items{L"C:\\x.lzh"}));
  EXPECT_NE(Panel1().find(L"missing.txt"), std::wstring::npos);

  // The list's limit holds for a loaded list too: the rest is refused with one message.
  SetList({L"C:\\x.lzh"});
  std::string many;
  for (int i = 0; i < QueuedList::kMaxItems; ++i) many += "C:\\a\\" + std::to_string(i) + ".lzh\r\n";
  WriteFileBytes(folder_ / L"many.txt", many);
  prompts_.ExpectMessage();
  EXPECT_TRUE(f.LoadFileList(folder_ / L"many.txt", L"Add"));
  EXPECT_EQ(f.List1.ListCount(), QueuedList::kMaxItems);
  // x.lzh takes the first place, so the last place, index kMaxItems - 1, goes to the entry
  // numbered kMaxItems - 2, which is 32765. The final entry is the one refused, and the load still
  // returns true.
  EXPECT_EQ(f.List1.List(QueuedList::kMaxItems - 1), L"C:\\a\\32765.lzh");
}

class FilteringTest : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    LoadShown();
  }
  void TearDown() override {
    // Some tests end with the window still loaded, so it is unloaded before the main form is torn
    // down.
    frmfiltering().Unload();
    MenusTest::TearDown();
  }
  // Opens the window (without its modal loop), types the terms and applies them.
  void Apply(const std::wstring& name, const std::wstring& extension, bool include = true) {
    frmFiltering& w = frmfiltering();
    w.Load();
    w.cmbFilterFileName.SetCaption(name);
    w.cmbFilterExtension.SetCaption(extension);
    // Both options are set, so exactly one of them is checked whatever the window started with.
    w.optInclude.SetChecked(include);
    w.optNotInclude.SetChecked(!include);
    w.Btn_Execute_Click();
    EXPECT_FALSE(w.IsLoaded());
  }
  void Undo() {
    frmfiltering().Load();
    frmfiltering().Btn_NonExecute_Click();
  }
};

TEST_F(FilteringTest, UndoFollowsTheCheckMark) {
  frmFiltering& w = frmfiltering();
  w.Load();
  EXPECT_EQ(w.Caption(), L"Filtering");
  EXPECT_FALSE(w.Btn_NonExecute.Enabled());
  EXPECT_TRUE(w.optInclude.Checked());
  // The undo button takes its state from the check mark when the window loads, so the window is
  // closed and loaded again after the mark changes.
  w.Btn_Close_Click();
  form1().MnuFiltering.SetChecked(true);
  w.Load();
  EXPECT_TRUE(w.Btn_NonExecute.Enabled());
}

TEST_F(FilteringTest, ApplyTwiceThenUndoRestoresTheFirstList) {
  // The extension term matches anywhere in the extension: "z" keeps lzh, zip and gz and drops
  // README, which has none. The name term also looks at folders, so excluding "2004" removes
  // C:\2004\a.lzh. The second filter works on what the first one left, yet undo goes back to the
  // list from before both.
  const Items first = {L"C:\\2004\\a.lzh", L"C:\\x\\b.zip", L"C:\\x\\c.gz", L"C:\\x\\README"};
  SetList(first);
  Apply(L"", L"z");
  EXPECT_EQ(ListItems(), (Items{L"C:\\2004\\a.lzh", L"C:\\x\\b.zip", L"C:\\x\\c.gz"}));
  EXPECT_TRUE(form1().MnuFiltering.Checked());
  Apply(L"2004", L"", false);
  EXPECT_EQ(ListItems(), (Items{L"C:\\x\\b.zip", L"C:\\x\\c.gz"}));
  Undo();
  EXPECT_EQ(ListItems(), first);
  EXPECT_FALSE(form1().MnuFiltering.Checked());
  EXPECT_TRUE(FileExists(folder_ / L"original.lst"));  // kept
}

// The check mark claims a filtered state, but original.lst does not exist. Undo then changes
// neither the list nor the mark, and still closes the window.
TEST_F(FilteringTest, UndoWithoutTheSavedListKeepsTheList) {
  SetList({L"C:\\a.lzh"});
  form1().MnuFiltering.SetChecked(true);
  Undo();
  EXPECT_EQ(ListItems(), (Items{L"C:\\a.lzh"}));
  EXPECT_TRUE(form1().MnuFiltering.Checked());
  EXPECT_FALSE(frmfiltering().IsLoaded());
}

TEST_F(FilteringTest, HistoryKeepsEachTextOnce) {
  SetList({L"C:\\a.lzh"});
  Apply(L"a", L"lzh");
  // An empty term adds no history line, and a repeated one is not stored again. The comparison is
  // case-sensitive, so "A" gets its own line after "a".
  Apply(L"a", L"");
  Apply(L"A", L"lzh");
  EXPECT_EQ(ReadFileBytes(folder_ / L"FilterName.hst"), "a\r\nA\r\n");
  EXPECT_EQ(ReadFileBytes(folder_ / L"FilterExt.hst"), "lzh\r\n");
  frmfiltering().Load();
  EXPECT_EQ(frmfiltering().cmbFilterFileName.ListCount(), 2);
  EXPECT_EQ(frmfiltering().cmbFilterFileName.List(1), L"A");
  EXPECT_EQ(frmfiltering().cmbFilterFileName.Caption(), L"");
}

// A history whose last line has no line end (written by hand, or cut short): the new text still
// goes on a line of its own.
TEST_F(FilteringTest, HistoryAppendsOnALineOfItsOwn) {
  SetList({L"C:\\a.lzh"});
  // Only a missing carriage return at the end calls for a line break first. "abc\r" already counts
  // as ended, while "abc\n" does not and gets a full "\r\n" before the new text.
  const struct {
    const char* stored;
    const char* after;
  } cases[] = {
      {"abc", "abc\r\ndef\r\n"},
      {"abc\r\n", "abc\r\ndef\r\n"},
      {"abc\r", "abc\rdef\r\n"},
      {"abc\n", "abc\n\r\ndef\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.stored)));
    WriteFileBytes(folder_ / L"FilterName.hst", c.stored);
    WriteFileBytes(folder_ / L"FilterExt.hst", c.stored);
    Apply(L"def", L"def");
    EXPECT_EQ(ReadFileBytes(folder_ / L"FilterName.hst"), c.after);
    EXPECT_EQ(ReadFileBytes(folder_ / L"FilterExt.hst"), c.after);
    // Loading again checks that the reader too sees the new text as a separate last entry,
    // whatever line end came before it.
    frmfiltering().Load();
    EXPECT_EQ(frmfiltering().cmbFilterFileName.List(frmfiltering().cmbFilterFileName.ListCount() - 1), L"def");
    frmfiltering().Unload();
  }
}

// A browser that counts what is asked of it.
struct FakeBrowsers {
  int made = 0;
  std::vector<std::wstring> shown;
  // The notice given to the latest browser; a test calls it to act as if that browser had quit.
  std::function<void()> quit;
  // The factory and its browsers keep a plain pointer to this object, so it must outlive their
  // use.
  OnlineManual::Factory Factory() {
    return [this](std::function<void()> notice) -> std::unique_ptr<BrowserWindow> {
      ++made;
      quit = std::move(notice);
      struct Browser : BrowserWindow {
        FakeBrowsers* owner;
        explicit Browser(FakeBrowsers* o) : owner(o) {}
        bool Navigate(const std::wstring& address) override {
          owner->shown.push_back(address);
          return true;
        }
      };
      return std::make_unique<Browser>(this);
    };
  }
};

TEST_F(MenusTest, OnlineManualKeepsOneBrowserUntilItQuits) {
  FakeBrowsers browsers;
  OnlineManual::SetFactory(browsers.Factory());
  // Declared after browsers, so it is destroyed first, while the pointer held by its browser is
  // still valid.
  OnlineManual manual;
  manual.Show();
  manual.Show();
  EXPECT_EQ(browsers.made, 1);
  EXPECT_EQ(browsers.shown, (Items{kOnlineManualAddress, kOnlineManualAddress}));
  // The quit notice makes the manual let go of its browser, so the next Show has to ask the
  // factory for a second one.
  browsers.quit();
  EXPECT_FALSE(manual.HoldsBrowser());
  manual.Show();
  EXPECT_EQ(browsers.made, 2);
  EXPECT_TRUE(manual.HoldsBrowser());
  EXPECT_TRUE(launches_.empty());
}

TEST_F(MenusTest, OnlineManualWithoutBrowserGoesToTheShell) {
  testing_support::RegisteredOpenCommand registered(L"https");  // what opens the address
  // With no browser to be had, Show falls back to launching the address, and the fixture's hook
  // records that instead of opening anything.
  OnlineManual::SetFactory([](std::function<void()>) -> std::unique_ptr<BrowserWindow> { return nullptr; });
  OnlineManual manual;
  manual.Show();
  ASSERT_EQ(launches_.size(), 1u);
  EXPECT_EQ(launches_[0].commandLine, kOnlineManualAddress);
  EXPECT_EQ(launches_[0].file, kOnlineManualAddress);
  EXPECT_TRUE(launches_[0].document);  // an address is opened, never started as a program
  EXPECT_FALSE(manual.HoldsBrowser());
}

}  // namespace
