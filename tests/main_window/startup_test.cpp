/*
 * Exercises the program's start and shut-down from outside: a table test parses command lines, and
 * the other tests load the main window through the Form1Test fixture. A typical test puts an ini
 * file, registry value or scratch file in place, calls Load, inspects the live controls, then
 * calls Unload and reads back what was stored. Preparation has to come before Load, since that is
 * when settings are read, and saved values are checked after Unload. Some tests also replace
 * process-wide behaviour, such as the library search, the prompt responder or the instance check.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "main_window/command_line.h"
#include "main_window/presence_probe.h"
#include "main_window/hand_over.h"
#include "main_window/single_instance.h"
#include "common/handles.h"
#include "common/registry.h"
#include "common/settings_file.h"
#include "form1_fixture.h"
#include "settings/frm_option.h"

using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

constexpr wchar_t kUnzip32Key[] = L"Software\\ArchiverDll\\UNZIP32\\Settings";

// The fallback text lets a test tell a key that was not written from one stored as empty.
std::wstring Ini(const wchar_t* section, const wchar_t* key) {
  return Module4::ReadIniStringDef(L"Tallowick.ini", section, key, L"<missing>");
}

// A bare switch wins over a running instance and stays in the passed-on text. Otherwise the seven
// characters of the switch and the one after them are cut off, whatever that one is:
// "/DDMODE_a.lzh" passes on "a.lzh", and "/DDMODEx" leaves nothing.
TEST(CommandLine, ChoosesTheStartModeAndThePathsPassedOn) {
  const struct {
    const wchar_t* text;
    bool anotherInstance;
    const wchar_t* mode;
    const wchar_t* passedOn;
  } cases[] = {
      {L"", false, L"NORMAL", L""},
      {L"   ", false, L"NORMAL", L""},
      {L" a.lzh \"C:\\x y\\b.zip\" ", false, L"NORMAL", L"a.lzh \"C:\\x y\\b.zip\""},
      {L"/ddmode a.lzh", false, L"NORMAL", L"/ddmode a.lzh"},  // the switch is case-sensitive
      {L"/DDMODE a.lzh b.lzh", false, L"DDMODE", L"a.lzh b.lzh"},
      {L"/DDMODE a.lzh", true, L"NORMAL", L"a.lzh"},  // the running instance only queues
      {L"/DDMODE", false, L"DDMODE_SETTING", L"/DDMODE"},
      {L"  /DDMODE  ", true, L"DDMODE_SETTING", L"/DDMODE"},
      {L"/DDMODEx", false, L"DDMODE", L""},  // eight characters: a batch over nothing
      {L"/DDMODE_a.lzh", false, L"DDMODE", L"a.lzh"},
  };
  for (const auto& c : cases) {
    const StartUp::StartMode mode = StartUp::ReadCommandLine(c.text, c.anotherInstance);
    // The brackets make an empty or blank input visible in the failure message.
    EXPECT_EQ(mode.modeType, c.mode) << "for [" << testing::PrintToString(std::wstring(c.text)) << "]";
    EXPECT_EQ(mode.passedOn, c.passedOn) << "for [" << testing::PrintToString(std::wstring(c.text)) << "]";
  }
}

TEST_F(Form1Test, FirstStartWithoutSettingsFile) {
  Load();
  Form1& f = form1();
  EXPECT_EQ(f.MyPath, folder_.Path());
  EXPECT_EQ(f.Caption(), L"Tallowick v1.4.9");
  EXPECT_EQ(f.MODETYPE, L"NORMAL");
  EXPECT_EQ(f.Tlwk_MODE, L"Extract");
  EXPECT_TRUE(f.IsAdhesionMode);
  EXPECT_FALSE(f.IsListViewer);
  EXPECT_EQ(f.List1.ListCount(), 0);
  EXPECT_EQ(f.Left(), 0);
  EXPECT_EQ(f.Top(), 0);
  EXPECT_EQ(f.cmbTargetPlace.ListIndex(), 0);
  EXPECT_EQ(f.cmbArcMethod.ListIndex(), 0);
  EXPECT_EQ(f.cmbArcType.ListIndex(), 0);
  EXPECT_EQ(f.StatusBar1.Height(), 300);
  EXPECT_EQ(f.Timer1.Interval(), 1000u);
  // The interval is already set here, but the timer must not be running after a plain start.
  EXPECT_FALSE(f.Timer1.Enabled());
  EXPECT_TRUE(FolderExists(folder_ / L"tmp"));
  EXPECT_FALSE(FileExists(IniPath()));  // start-up writes nothing
  EXPECT_EQ(ends_.Count(), 0);
}

TEST_F(Form1Test, ControlsAndCaptions) {
  Load();
  Form1& f = form1();
  const struct {
    const ui::Control* control;
    int left, top, width, height;
    // clang-format off
  } places[] = {
      {&f.Btn_Start, 40, 40, 1590, 735},     {&f.Btn_Option, 1680, 40, 1575, 455},
      {&f.Btn_Close, 3300, 40, 1590, 735},   {&f.List1, 0, 840, f.ScaleWidth(), f.ScaleHeight() - 1140},
  };
  // clang-format on
  // Twips become whole pixels of 15 twips each.
  for (const auto& p : places) {
    // Rounding to whole pixels moves a value by at most 7 twips. A designed 40 is 2.67 pixels,
    // becomes 3 and reads back as 45, and 455 reads back as 450.
    EXPECT_NEAR(p.control->Left(), p.left, 7);
    EXPECT_NEAR(p.control->Top(), p.top, 7);
    EXPECT_NEAR(p.control->Width(), p.width, 7);
    EXPECT_NEAR(p.control->Height(), p.height, 7);
  }
  EXPECT_EQ(f.ScaleWidth(), 4920);
  EXPECT_NEAR(f.cmbTargetPlace.Left(), 1680, 7);
  EXPECT_NEAR(f.cmbTargetPlace.Top(), 520, 7);
  EXPECT_EQ(f.cmbTargetPlace.List(4), L"Program　Files");
  EXPECT_EQ(f.cmbArcType.ListCount(), 13);

  EXPECT_EQ(f.Btn_Start.Caption(), L"解凍(&S)");
  EXPECT_EQ(f.Btn_Option.Caption(), L"設定(&O)");
  EXPECT_EQ(f.Btn_Close.Caption(), L"終了(&X)");
  EXPECT_EQ(f.FileMenu.Caption(), L"ファイル(&F)");
  EXPECT_EQ(f.MnuAbout.Caption(), L"ﾊﾞｰｼﾞｮﾝ情報(&A)");

  // The compression mode cannot be chosen from the menus.
  for (const ui::MenuItem* hidden : {&f.MnuModeArchive, &f.MnuModeExtract, &f.MnuFileMinusF1, &f.MnuOptArchive}) {
    EXPECT_FALSE(hidden->Visible());
    // GetMenuState returns -1 for an id that is not in the menu, so a hidden item has to be
    // removed from it, not just greyed.
    EXPECT_EQ(GetMenuState(GetMenu(f.Handle()), hidden->Id(), MF_BYCOMMAND), static_cast<UINT>(-1));
  }
  // The check mark is kept on the item object although its entry is gone from the menu.
  EXPECT_TRUE(f.MnuModeExtract.Checked());
  HMENU fileMenu = GetSubMenu(GetMenu(f.Handle()), 0);
  EXPECT_EQ(GetMenuItemCount(fileMenu), 9);  // 12 designed, 3 hidden
  EXPECT_EQ(GetMenuItemID(fileMenu, 0), f.MnuStart.Id());
}

TEST_F(Form1Test, StatusBarIs240HighWithTheSmallFont) {
  WriteIniFile("[GENERAL]\r\nFONTSIZE=1\r\n");
  Load();
  EXPECT_EQ(form1().StatusBar1.Height(), 240);
}

TEST_F(Form1Test, WindowPositionIsRestoredAndSavedWithinSixteenBits) {
  WriteIniFile("[GENERAL]\r\nLeft=1500\r\nTop=3000\r\n");
  Load();
  EXPECT_EQ(form1().Left(), 1500);
  EXPECT_EQ(form1().Top(), 3000);

  // -40005 is exactly 2667 pixels of 15 twips, so rounding plays no part. The two coordinates are
  // saved independently: the left one does not fit and keeps the stored 1500, while the top one is
  // replaced by 600.
  form1().Move(-40005, 600);  // left beyond -32768 twips
  Unload();
  EXPECT_EQ(Ini(L"GENERAL", L"Left"), L"1500");
  EXPECT_EQ(Ini(L"GENERAL", L"Top"), L"600");
}

TEST_F(Form1Test, ListChoicesAreRestoredByTextAndSaved) {
  WriteIniFile(
      "[EXTRACT_NORMAL]\r\nTargetPlace=\x83\x66\x83\x58\x83\x4e\x83\x67\x83\x62\x83\x76\r\n"  // デスクトップ
      "[ARCHIVE_NORMAL]\r\nArchiveMethod=unknown\r\nArchiveType=7Z\r\n");
  Load();
  EXPECT_EQ(form1().cmbTargetPlace.ListIndex(), 3);
  // A stored text that matches no entry falls back to the first one.
  EXPECT_EQ(form1().cmbArcMethod.ListIndex(), 0);
  EXPECT_EQ(form1().cmbArcType.ListIndex(), 11);

  form1().cmbArcMethod.SetListIndex(1);
  Unload();
  EXPECT_EQ(Ini(L"EXTRACT_NORMAL", L"TargetPlace"), L"デスクトップ");
  EXPECT_EQ(Ini(L"ARCHIVE_NORMAL", L"ArchiveMethod"), L"一括");
  EXPECT_EQ(Ini(L"ARCHIVE_NORMAL", L"ArchiveType"), L"7Z");

  // The comparison is case-sensitive.
  WriteIniFile("[ARCHIVE_NORMAL]\r\nArchiveType=zip\r\n");
  Load();
  EXPECT_EQ(form1().cmbArcType.ListIndex(), 0);
}

TEST_F(Form1Test, StartUpModeIsRestoredAndSavedInNormalStarts) {
  WriteIniFile("[GENERAL]\r\nTlwkStartUpMode=Archive\r\n");
  Load();
  EXPECT_EQ(form1().Tlwk_MODE, L"Archive");
  EXPECT_EQ(form1().Btn_Start.Caption(), L"圧縮(&S)");
  // Unload has to store the mode in force at the end, not the one that was loaded.
  form1().ModeChange(L"Extract");
  Unload();
  EXPECT_EQ(Ini(L"GENERAL", L"TlwkStartUpMode"), L"Extract");

  // A stored empty text with queued files that are no usable archive stays empty.
  WriteIniFile("[GENERAL]\r\nTlwkStartUpMode=\r\n");
  WriteFileBytes(folder_ / L"notes.txt", "x");
  Load(folder_ / L"notes.txt");
  // A missing key gives "Extract", as on a first start, but a key stored as empty is taken
  // literally.
  EXPECT_EQ(form1().Tlwk_MODE, L"");
}

TEST_F(Form1Test, UnzipResultDialogIsSwitchedOffWhileTheProgramRuns) {
  const struct {
    std::optional<int32_t> before;
    bool unzip32Present;
    int32_t whileRunning;
    int32_t after;
  } cases[] = {
      {std::nullopt, true, 0, 0},  // created as 0, and stays 0
      {0, true, 0, 0},             // never touched
      {1, true, 0, 1},             // put back at shut-down
      {7, false, 7, 7},            // without the library nothing is touched
  };
  for (const auto& c : cases) {
    // Clears what the previous case left, so that the nullopt case really begins without a value.
    // A failure because the key does not exist is harmless.
    RegDeleteKeyW(HKEY_CURRENT_USER, kUnzip32Key);
    if (c.before) Module10::RegWriteValue(HKEY_CURRENT_USER, kUnzip32Key, L"ShowResult", 4, *c.before);
    // The probe at start-up decides whether the library is present.
    DeleteFileW((folder_ / L"DllStatus.ini").c_str());
    // The search is answered from the case table, so the outcome does not depend on what is
    // installed on the machine. The override is taken out again right after Load.
    PresenceProbe::OverrideFileSearch([&c](const std::wstring& name, std::wstring& folder) {
      const bool found = c.unzip32Present && _wcsicmp(name.c_str(), L"UnZip32.DLL") == 0;
      folder = found ? L"C:\\windows\\system32\\" : L"";
      return found;
    });
    // Drops any status kept from the previous case, which could otherwise be written back at this
    // case's shut-down.
    form1().UNZIP32_Status.reset();
    Load();
    PresenceProbe::OverrideFileSearch(nullptr);
    EXPECT_EQ(form1().IsUnZip32, c.unzip32Present);
    // The fallback -99 differs from the expected 0, 1 and 7, so a missing value cannot pass as a
    // match.
    EXPECT_EQ(Module10::RegReadValue(HKEY_CURRENT_USER, kUnzip32Key, L"ShowResult", 4, -99),
              Module10::RegValue(c.whileRunning));
    Unload();
    EXPECT_EQ(Module10::RegReadValue(HKEY_CURRENT_USER, kUnzip32Key, L"ShowResult", 4, -99),
              Module10::RegValue(c.after));
  }
  RegDeleteKeyW(HKEY_CURRENT_USER, kUnzip32Key);
}

TEST_F(Form1Test, AFileNamedLikeTheScratchFolderIsLeftAsItIs) {
  // Must exist before Load, because a file of this name prevents a folder from being created
  // there.
  WriteFileBytes(folder_ / L"tmp", "in the way");
  Load();
  EXPECT_EQ(ReadFileBytes(folder_ / L"tmp"), "in the way");
  Unload();  // shut-down finds no folder to empty
  EXPECT_EQ(ReadFileBytes(folder_ / L"tmp"), "in the way");
}

TEST_F(Form1Test, ScratchFolderIsEmptiedAtShutDownAndStays) {
  Load();
  const std::wstring tmp = folder_ / L"tmp\\";
  WriteFileBytes(tmp + L"plain.txt", "1");
  WriteFileBytes(tmp + L"readonly.txt", "2");
  // DeleteFileW refuses read-only files, so the clean-up has to clear the attribute first. The
  // nested file below checks the same at depth.
  SetFileAttributesW((tmp + L"readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  WriteFileBytes(tmp + L"hidden.txt", "3");
  SetFileAttributesW((tmp + L"hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  CreateDirectoryW((tmp + L"nested").c_str(), nullptr);
  CreateDirectoryW((tmp + L"nested\\deeper").c_str(), nullptr);
  WriteFileBytes(tmp + L"nested\\deeper\\x.txt", "4");
  SetFileAttributesW((tmp + L"nested\\deeper\\x.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  CreateDirectoryW((tmp + L"hiddenfolder").c_str(), nullptr);
  WriteFileBytes(tmp + L"hiddenfolder\\y.txt", "5");
  SetFileAttributesW((tmp + L"hiddenfolder").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);

  Unload();
  // Also guards the count below, which would stay 0 if the folder itself were gone.
  EXPECT_TRUE(FolderExists(tmp));
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((tmp + L"*").c_str(), &entry);
  int left = 0;
  if (find != INVALID_HANDLE_VALUE) {
    do {
      // The search lists hidden entries too, so leftovers of that kind are counted. The two dot
      // entries are part of the listing and are skipped.
      if (std::wstring(entry.cFileName) != L"." && std::wstring(entry.cFileName) != L"..") ++left;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  EXPECT_EQ(left, 0);
}

TEST_F(Form1Test, ResizeLaysOutTheList) {
  Load();
  Form1& f = form1();
  // SetWindowPos takes pixels and delivers the size message before it returns, so the layout can
  // be checked at once.
  SetWindowPos(f.Handle(), nullptr, 0, 0, 600, 500, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(f.List1.Width(), f.ScaleWidth());
  // 1140 is the list's top of 840 plus the status bar's 300, so the list ends where the bar
  // begins.
  EXPECT_EQ(f.List1.Height(), f.ScaleHeight() - 1140);
  EXPECT_EQ(f.StatusBar1.Top() + f.StatusBar1.Height(), f.ScaleHeight());

  const int height = f.List1.Height();
  // 80 pixels are 1200 twips for the whole window. Less caption and menu, under 1140 remain, the
  // list's height would be negative, and the previous height is kept.
  SetWindowPos(f.Handle(), nullptr, 0, 0, 600, 80, SWP_NOMOVE | SWP_NOZORDER);  // too low for the list
  EXPECT_EQ(f.List1.Height(), height);
}

TEST_F(Form1Test, SettingsOnlyStartShowsTheGeneralSettingsWindowAlone) {
  Load(L"/DDMODE");
  EXPECT_EQ(form1().MODETYPE, L"DDMODE_SETTING");
  EXPECT_FALSE(form1().Visible());
  ASSERT_TRUE(frmoption().IsLoaded());
  EXPECT_TRUE(frmoption().Visible());
  EXPECT_EQ(frmoption().Caption(), L"Option");

  // SendMessageW returns after the close has been handled, so the main form must already be
  // unloaded on the next line.
  SendMessageW(frmoption().Handle(), WM_CLOSE, 0, 0);  // closing it ends the program
  EXPECT_FALSE(form1().IsLoaded());
  // A settings-only start must not store a start-up mode.
  EXPECT_EQ(Ini(L"GENERAL", L"TlwkStartUpMode"), L"<missing>");
  frmoption().MODETYPE.clear();
}

// Records whether another start could take the instance claim while the prompt is up.
class ClaimWatcher : public ui::PromptResponder {
 public:
  // Installs itself for its own lifetime. The destructor puts the previous responder back even
  // when a failed ASSERT leaves the test early.
  ClaimWatcher() : previous_(ui::Prompt::SetResponder(this)) {}
  ~ClaimWatcher() override { ui::Prompt::SetResponder(previous_); }
  // Runs while the prompt is being asked, which is the one moment to sample the claim, and answers
  // OK so that the test does not wait for a user.
  ui::PromptAnswer Answer(const ui::PromptRequest& request) override {
    seen.push_back(request);
    claimFreeWhileShown = ClaimIsFree();
    return {IDOK, L""};
  }
  // CreateMutexW also succeeds when the name exists, so the last error decides. The handle is
  // closed on return, and the check itself does not keep the claim.
  static bool ClaimIsFree() {
    win::KernelHandle other(CreateMutexW(nullptr, FALSE, L"Tallowick.SingleInstance"));
    return other && GetLastError() != ERROR_ALREADY_EXISTS;
  }
  std::vector<ui::PromptRequest> seen;
  bool claimFreeWhileShown = false;

 private:
  ui::PromptResponder* previous_;
};

LRESULT CALLBACK RefuseEveryWindow(int code, WPARAM wParam, LPARAM lParam) {
  // A nonzero result for this code makes CreateWindowExW fail with a null handle.
  if (code == HCBT_CREATEWND) return 1;  // the creation fails
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Form1Test, AStartThatCannotMakeItsWindowSaysSoAndGivesUpTheInstance) {
  // Removes the override so that the real check runs. The call on the next line also takes the
  // claim, which the rest of the test relies on.
  StartUp::OverrideAnotherInstanceRunning(std::nullopt);
  ASSERT_FALSE(StartUp::AnotherInstanceRunning());  // this process holds the claim now
  ASSERT_FALSE(ClaimWatcher::ClaimIsFree());

  ClaimWatcher watcher;
  // Limited to this thread, so windows of other threads and programs are unaffected. It is removed
  // before the checks, so that a failing one cannot leave it installed.
  HHOOK hook = SetWindowsHookExW(WH_CBT, &RefuseEveryWindow, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  const bool started = form1().Start();
  UnhookWindowsHookEx(hook);

  EXPECT_FALSE(started);
  EXPECT_FALSE(form1().IsLoaded());
  ASSERT_EQ(watcher.seen.size(), 1u);
  EXPECT_EQ(watcher.seen[0].title, L"Tallowick");
  EXPECT_EQ(watcher.seen[0].text, L"Tallowick を起動できませんでした。");
  EXPECT_EQ(watcher.seen[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  // The claim has to be released before the message appears, or a new start would be turned away
  // until the user dismissed it.
  EXPECT_TRUE(watcher.claimFreeWhileShown);
  EXPECT_TRUE(ClaimWatcher::ClaimIsFree());
}

TEST_F(Form1Test, SecondStartRaisesTheFirstWindowAndEnds) {
  HWND first = CreateWindowExW(0, L"STATIC", L"Tallowick v1.4.9", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
  // Minimised first, so that the IsIconic check below can show that it was restored.
  ShowWindow(first, SW_MINIMIZE);
  StartUp::OverrideAnotherInstanceRunning(true);
  HookMsg::OverrideAnswerWait(300);  // this stand-in for the first window never answers

  Load(L"a.lzh");
  HookMsg::OverrideAnswerWait(std::nullopt);
  EXPECT_EQ(ends_.Count(), 1);
  // The trailing underscore keeps the second window's title different from the first one's.
  EXPECT_EQ(form1().Caption(), L"Tallowick v1.4.9_");
  EXPECT_FALSE(IsIconic(first));
  // The path belongs to the first instance, so it must not be queued here even though no answer
  // came.
  EXPECT_EQ(form1().List1.ListCount(), 0);
  EXPECT_FALSE(FolderExists(folder_ / L"tmp"));  // nothing after the hand-over ran
  DestroyWindow(first);
}

}  // namespace
