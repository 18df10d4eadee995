// The extraction settings: what is loaded from "Tallowick.ini", the rules of the controls, and the
// exact file that OK writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main_window/command_line.h"
#include "main_window/form1.h"
#include "main_window/single_instance.h"
#include "main_window/status_panels.h"
#include "common/program_context.h"
#include "common/special_folder.h"
#include "common/settings_file.h"
#include "settings/extract_options.h"
#include "settings/frm_option_ex.h"
#include "support/scripted_prompts.h"
#include "support/test_support.h"

namespace {

using ExtractOptions::ExtractSettings;
using ExtractOptions::LoadExtractSettings;
using ExtractOptions::SaveExtractSettings;

// Points the global programContext().MyPath at a temporary folder for the length of one test. The
// settings functions called below take no path, so this global is what sends their reads and
// writes to the folder; a test that replaced it midway would lose sight of its own file.
class ExtractOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The context outlives the test, so its path is kept before it is overwritten and put back in
    // TearDown. folder_ is a member and therefore already built when SetUp runs.
    previous_ = programContext().MyPath;
    programContext().MyPath = folder_.Path();
  }
  void TearDown() override { programContext().MyPath = previous_; }

  std::wstring IniPath() const { return folder_ / L"Tallowick.ini"; }
  void WriteIniFile(std::string_view bytes) { testing_support::WriteFileBytes(IniPath(), bytes); }
  std::string IniBytes() const { return testing_support::ReadFileBytes(IniPath()); }
  // Both library presence flags are passed as true, which is the one combination where the 7-zip
  // box simply follows the stored value. Tests of the other combinations call LoadExtractSettings
  // themselves.
  ExtractSettings Load(bool shortcutExists = false) { return LoadExtractSettings(true, true, shortcutExists); }
  void Save(const ExtractSettings& s) {
    // The shortcut callback does nothing here, so callers of this helper see the effect on the
    // file alone. The test of the write order passes a callback of its own.
    SaveExtractSettings(s, [](bool) {});
  }

  testing_support::TempDir folder_;
  std::wstring previous_;
};

TEST_F(ExtractOptionsTest, NoFileChoosesTheFirstButtonsAndLeavesEverythingElseEmpty) {
  const ExtractSettings s = Load();
  // UseSevenZip belongs in this list because Load reports both libraries as present; with 7-zip
  // alone it would start at 1 even without a file.
  for (const auto* box : {&s.ShowListViewer, &s.ErrorSkip, &s.PreScan, &s.UseSevenZip, &s.OpenFolder, &s.Directory,
                          &s.OverWriteNormal, &s.DeleteArchiveNormal, &s.UseDesktop, &s.OverWriteDDMODE,
                          &s.DeleteArchiveDDMODE, &s.OverWriteArcView, &s.MakeFolder4ListView}) {
    EXPECT_EQ(box->value, 0);
  }
  for (const auto* group :
       {&s.NormalFileNameFolder, &s.ExtractMode, &s.DDMODEFileNameFolder, &s.ArcViewAction, &s.ArcViewPlace}) {
    // Chosen() tells "button 0" apart from "no button": here it has to equal 0, while the tests
    // with odd numbers expect it to be empty.
    EXPECT_EQ(group->Chosen(), 0);
  }
  // The first action is chosen by default and its rule has already run, so the place states are
  // the ones ChooseAction(kActionOpen) gives: "open only" is enabled and the template place is
  // not.
  EXPECT_TRUE(s.PlaceOpenOnlyEnabled);
  EXPECT_FALSE(s.PlaceTemplateEnabled);
  // The four texts are joined so that one comparison covers them; the sum is empty only when each
  // of them is.
  EXPECT_EQ(s.AlwaysFolder + s.SelfDecide + s.ArcViewAlwaysFolder + s.Template, L"");
}

// A number no button stands for chooses none, and OK writes it back as it was, except in the
// viewer's action and place groups, which write 0; a check-box value no box can show is written
// back too, unless the box is clicked.
TEST_F(ExtractOptionsTest, ValuesTheControlsCannotShowAreWrittenBackUntouched) {
  // The group numbers lie just outside the buttons or further off. The template place is written
  // as 3, for example, so TargetPlace=4 stands for no button, and so does ExtractMode=-1.
  WriteIniFile(
      "[GENERAL]\r\nDirectory=5\r\nErrorSkip=2\r\nPreScan=-3\r\nOpenFolder=70000\r\n"
      "[EXTRACT_NORMAL]\r\nFileNameFolder=3\r\nDeleteArchive=9\r\n"
      "[DDMODE]\r\nExtractMode=-1\r\n"
      "[EXTRACT_DDMODE]\r\nFileNameFolder=7\r\n"
      "[EXTRACT_ARCVIEW]\r\nAction=2\r\nTargetPlace=4\r\n");
  ExtractSettings s = Load();
  EXPECT_EQ(s.Directory.value, 5);
  EXPECT_EQ(s.ErrorSkip.value, 2);
  EXPECT_EQ(s.OpenFolder.value, 0);  // beyond the integer read: 0
  for (const auto* group :
       {&s.NormalFileNameFolder, &s.ExtractMode, &s.DDMODEFileNameFolder, &s.ArcViewAction, &s.ArcViewPlace}) {
    EXPECT_FALSE(group->Chosen());
  }
  // No action chosen: no rule ran.
  EXPECT_TRUE(s.PlaceOpenOnlyEnabled);
  // This differs from the empty file, where action 0 runs its rule and disables the template
  // place. Action=2 selects nothing, so both places keep their enabled state.
  EXPECT_TRUE(s.PlaceTemplateEnabled);

  // Boxes the user clicked.
  s.DeleteArchiveNormal.value = 1;
  // Assigning the value has the effect of a click: the stored -3 is given up and 0 is written,
  // just as DeleteArchive goes from 9 to 1. Directory and ErrorSkip are not assigned and keep 5
  // and 2.
  s.PreScan.value = 0;
  Save(s);
  const struct {
    const wchar_t *section, *key, *value;
  } expected[] = {
      {L"GENERAL", L"Directory", L"5"},
      {L"GENERAL", L"ErrorSkip", L"2"},
      {L"GENERAL", L"PreScan", L"0"},
      {L"EXTRACT_NORMAL", L"FileNameFolder", L"3"},
      {L"EXTRACT_NORMAL", L"DeleteArchive", L"1"},
      {L"DDMODE", L"ExtractMode", L"-1"},
      {L"EXTRACT_DDMODE", L"FileNameFolder", L"7"},
      {L"EXTRACT_ARCVIEW", L"Action", L"0"},
      {L"EXTRACT_ARCVIEW", L"TargetPlace", L"0"},
  };
  for (const auto& e : expected) {
    // The values are compared as text, so a number that came back in another spelling would fail
    // too. Section and key are streamed because the loop otherwise hides which row failed.
    EXPECT_EQ(Module4::ReadSettingText(e.section, e.key), e.value) << e.section << L" " << e.key;
  }
}

// Each action rules out one place: extract disables "open only", open disables the template.
// Choosing an action also clears a place it disables, but loading applies the stored place after
// the rule, so a place can then be both chosen and disabled.
TEST_F(ExtractOptionsTest, TheActionRuleDisablesAndClearsThePlaceItHasNot) {
  // Extract with the "open only" place: the rule runs first, so the place shows chosen and disabled
  // and is written again.
  WriteIniFile("[EXTRACT_ARCVIEW]\r\nAction=1\r\nTargetPlace=0\r\n");
  ExtractSettings s = Load();
  // Chosen() is the telling check here. Written() gives 0 for the chosen first place and for no
  // place at all, so it could not show whether the rule had cleared it.
  EXPECT_EQ(s.ArcViewPlace.Chosen(), ExtractOptions::kPlaceOpenOnly);
  EXPECT_FALSE(s.PlaceOpenOnlyEnabled);
  EXPECT_TRUE(s.PlaceTemplateEnabled);
  EXPECT_EQ(s.ArcViewPlace.Written(), 0);

  // Open clears the template place; with no place left, 0 is written.
  WriteIniFile("[EXTRACT_ARCVIEW]\r\nAction=1\r\nTargetPlace=3\r\n");
  // Action=1 leaves the template place enabled, so the stored 3 is really chosen before the next
  // step clears it.
  s = Load();
  s.ChooseAction(ExtractOptions::kActionOpen);
  EXPECT_FALSE(s.ArcViewPlace.Chosen());
  EXPECT_TRUE(s.PlaceOpenOnlyEnabled);
  EXPECT_FALSE(s.PlaceTemplateEnabled);
  // A cleared place and the first place share the number 0, so the next load of a file written now
  // would show "open only" as chosen.
  EXPECT_EQ(s.ArcViewPlace.Written(), 0);

  // A place the rule does not concern stays.
  s.ArcViewPlace.Choose(ExtractOptions::kPlaceAlways);
  s.ChooseAction(ExtractOptions::kActionExtract);
  EXPECT_EQ(s.ArcViewPlace.Chosen(), ExtractOptions::kPlaceAlways);

  // A stored place no button stands for, then chosen and cleared by the user: 0, not the old number.
  WriteIniFile("[EXTRACT_ARCVIEW]\r\nAction=5\r\nTargetPlace=9\r\n");
  // Action=5 matches no button, so no rule runs and "open only" can still be chosen. Extract then
  // clears it, and the stored 9 must not come back once a button has been chosen.
  s = Load();
  s.ArcViewPlace.Choose(ExtractOptions::kPlaceOpenOnly);
  s.ChooseAction(ExtractOptions::kActionExtract);
  EXPECT_EQ(s.ArcViewPlace.Written(), 0);
}

// The box is enabled exactly when 7-zip is present. Without it the value is 0 whatever is stored;
// with 7-zip alone the value is 1 whatever is stored; with both libraries the stored number
// decides.
TEST_F(ExtractOptionsTest, ZipLibraryBoxFollowsThePresenceFlags) {
  const struct {
    bool unzip, sevenZip;
    int stored;
    int value;
    bool enabled;
  } cases[] = {
      {false, false, 0, 0, false}, {false, false, 1, 0, false}, {true, false, 0, 0, false}, {true, false, 1, 0, false},
      {false, true, 0, 1, true},   {false, true, 1, 1, true},   {true, true, 0, 0, true},   {true, true, 1, 1, true},
  };
  for (const auto& c : cases) {
    WriteIniFile("[GENERAL]\r\nUse7ZIP=" + std::to_string(c.stored) + "\r\n");
    const ExtractSettings s = LoadExtractSettings(c.unzip, c.sevenZip, false);
    // The label joins the three inputs: "011" is no unzip library, 7-zip present, and a stored 1.
    const std::string row = std::to_string(c.unzip) + std::to_string(c.sevenZip) + std::to_string(c.stored);
    EXPECT_EQ(s.UseSevenZip.value, c.value) << row;
    EXPECT_EQ(s.UseSevenZipEnabled, c.enabled) << row;
    Save(s);
    // Saving writes the value the box ended with, not the number that was read. In the second row
    // a stored 1 loads as 0 without 7-zip, and the file then holds 0.
    EXPECT_EQ(Module4::ReadSettingInt(L"GENERAL", L"Use7ZIP"), c.value) << row;
  }
}

TEST_F(ExtractOptionsTest, MissingDesktopKeyStartsFromTheShortcut) {
  // These two loads come before a file is written, because the shortcut flag counts only while the
  // key is missing.
  EXPECT_EQ(Load(true).UseDesktop.value, 1);
  EXPECT_EQ(Load(false).UseDesktop.value, 0);
  WriteIniFile("[DDMODE]\r\nUseDesktop=0\r\n");
  EXPECT_EQ(Load(true).UseDesktop.value, 0);
  // A key with an empty value is still a key: it reads as 0 and the existing shortcut is not
  // consulted.
  WriteIniFile("[DDMODE]\r\nUseDesktop=\r\n");
  EXPECT_EQ(Load(true).UseDesktop.value, 0);
}

TEST_F(ExtractOptionsTest, OkFromAnEmptyFileWritesEveryKeyInOrder) {
  ExtractSettings s = Load();
  s.ErrorSkip.value = 1;
  s.UseSevenZip.value = 1;
  s.Directory.value = 1;
  // The file is written in the code page, so the two characters of this folder name appear below
  // as the four bytes 8F 91 8C C9.
  s.AlwaysFolder = L"c:\\書庫";
  s.NormalFileNameFolder.Choose(2);
  s.DeleteArchiveNormal.value = 1;
  s.UseDesktop.value = 1;
  s.ExtractMode.Choose(1);
  s.SelfDecide = L"d:\\x";
  s.OverWriteDDMODE.value = 1;
  s.DDMODEFileNameFolder.Choose(1);
  s.MakeFolder4ListView.value = 1;
  // The empty file has left "open only" chosen and the template place disabled. Extract clears the
  // first and enables the second, so the choice on the next line is one the controls allow, and
  // TargetPlace=3 results.
  s.ChooseAction(ExtractOptions::kActionExtract);
  s.ArcViewPlace.Choose(ExtractOptions::kPlaceTemplate);
  s.Template = L"デスクトップ";

  std::vector<std::string> atShortcut;
  std::vector<bool> wanted;
  // The callback copies the file at the moment it is called, which is the only way to see the keys
  // that are already written when the shortcut is handled.
  SaveExtractSettings(s, [&](bool w) {
    wanted.push_back(w);
    atShortcut.push_back(IniBytes());
  });

  // MakeFolder4ListView is absent at the callback but ends the [GENERAL] section in the final
  // file: it is written later and added to the end of its existing section. OverWrite does the
  // same in [DDMODE].
  const std::string general =
      "[GENERAL]\r\nDirectory=1\r\nErrorSkip=1\r\nPreScan=0\r\nUse7ZIP=1\r\nOpenFolder=0\r\nShowListViewer=0\r\n"
      "AlwaysPath=c:\\\x8F\x91\x8C\xC9\r\n";
  const std::string normal = "[EXTRACT_NORMAL]\r\nOverWrite=0\r\nFileNameFolder=2\r\nDeleteArchive=1\r\n";
  const std::string ddmodeBefore = "[DDMODE]\r\nUseDesktop=1\r\nTargetPath=d:\\x\r\nExtractMode=1\r\n";
  // A fatal check, because the next line indexes atShortcut[0], which would not exist if the
  // callback had never run.
  ASSERT_EQ(wanted, std::vector<bool>{true});
  EXPECT_EQ(atShortcut[0], general + normal + ddmodeBefore);
  EXPECT_EQ(IniBytes(), general + "MakeFolder4ListView=1\r\n" + normal + ddmodeBefore +
                            "OverWrite=1\r\n"
                            "[EXTRACT_DDMODE]\r\nFileNameFolder=1\r\nDeleteArchive=0\r\n"
                            "[EXTRACT_ARCVIEW]\r\nOverWrite=0\r\nAction=1\r\nTargetPlace=3\r\nAlwaysFolder=\r\n"
                            "Template=\x83\x66\x83\x58\x83\x4E\x83\x67\x83\x62\x83\x76\r\n");
}

}  // namespace

namespace {

// Runs the extraction settings window itself over the temporary folder, clicking its controls
// through window messages and then reading the file that OK leaves behind.
class OptionExWindow : public ExtractOptionsTest {
 protected:
  void TearDown() override {
    // frmoptionex() hands out a shared window, so one left open by a failed ASSERT would reach the
    // next test. It is unloaded while MyPath still names this test's folder.
    frmoptionex().Unload();
    ExtractOptionsTest::TearDown();
  }
  static void Click(const ui::Control& control) {
    // BM_CLICK toggles the control and notifies its parent as a mouse click does, and SendMessageW
    // returns when that is handled. The pump then deals with messages that were only posted.
    SendMessageW(control.Handle(), BM_CLICK, 0, 0);
    testing_support::PumpMessages();
  }
};

TEST_F(OptionExWindow, DeleteWarningOnlyWhenTheUserTicksTheBox) {
  WriteIniFile(
      "[GENERAL]\r\nErrorSkip=7\r\n[EXTRACT_NORMAL]\r\nDeleteArchive=1\r\nFileNameFolder=8\r\n[EXTRACT_DDMODE]"
      "\r\nDeleteArchive=0\r\n");
  // The prompts are scripted before the window loads, so a warning raised during loading would be
  // counted in Seen() as well.
  testing_support::ScriptedPrompts prompts;
  frmOptionEx& w = frmoptionex();
  w.Load();  // a stored 1 shows nothing
  ASSERT_TRUE(w.IsLoaded());
  EXPECT_EQ(w.chkDeleteArchiveNormal.Value(), 1);
  Click(w.chkDeleteArchiveNormal);  // clearing shows nothing
  EXPECT_EQ(prompts.Seen().size(), 0u);
  // Two messages are queued for two ticks: the first box was just cleared and is ticked again, the
  // second goes from its stored 0 to 1.
  prompts.ExpectMessage().ExpectMessage();
  Click(w.chkDeleteArchiveNormal);
  Click(w.chkDeleteArchiveDDMODE);
  ASSERT_EQ(prompts.Seen().size(), 2u);
  EXPECT_EQ(prompts.Seen()[0].title, L"Tallowick");
  EXPECT_EQ(prompts.Seen()[0].style, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  EXPECT_TRUE(prompts.Seen()[1].text.starts_with(L"このオプション有効時、"));
  EXPECT_EQ(w.chkDeleteArchiveDDMODE.Value(), 1);  // the box stays on

  Click(w.optArcViewAction_Extract);  // clears the chosen "open only" place
  EXPECT_FALSE(w.optArcViewPlace_OpenOnly.Enabled());
  // The file has no [EXTRACT_ARCVIEW] section, so the window opened with the first action and the
  // first place; -1 means that no button of the group is left chosen.
  EXPECT_EQ(w.ArcViewPlace_Group.Index(), -1);
  Click(w.Btn_OK);
  EXPECT_FALSE(w.IsLoaded());
  // Neither ErrorSkip=7 nor FileNameFolder=8 can be shown by the controls, and neither was
  // clicked, so OK returns both numbers as they were read.
  EXPECT_EQ(Module4::ReadSettingText(L"GENERAL", L"ErrorSkip"), L"7");
  EXPECT_EQ(Module4::ReadSettingText(L"EXTRACT_NORMAL", L"FileNameFolder"), L"8");
  EXPECT_EQ(Module4::ReadSettingText(L"EXTRACT_DDMODE", L"DeleteArchive"), L"1");
  EXPECT_EQ(Module4::ReadSettingText(L"EXTRACT_ARCVIEW", L"Action"), L"1");
  EXPECT_EQ(Module4::ReadSettingText(L"EXTRACT_ARCVIEW", L"TargetPlace"), L"0");
}

// A folder or template text the code page cannot hold: one message names the field, the window
// stays open and the file keeps its bytes; once corrected, OK writes everything. A folder that
// exists goes in by its short name.
TEST_F(OptionExWindow, TextsTheCodePageCannotHoldAreRefusedBeforeAnythingIsWritten) {
  // AlwaysPath gives each case an old value that must survive a refusal. UseDesktop is stored so
  // that the box does not depend on a shortcut existing on the desktop.
  const std::string before = "[GENERAL]\r\nAlwaysPath=c:\\old\r\n[DDMODE]\r\nUseDesktop=0\r\n";
  // The parent folder does not exist, so there is no short name that could replace the text, and
  // the accented letter leaves it unstorable.
  const std::wstring missing = folder_ / L"まだない\\café";
  struct Case {
    // The four controls are not of one type, so each case reaches its own through a function
    // returning the common base. Captureless lambdas convert to this pointer type.
    ui::Control& (*box)(frmOptionEx&);
    const wchar_t* name;
    const wchar_t *section, *key;
    std::wstring unstorable, corrected;
  } cases[] = {
      {[](frmOptionEx& w) -> ui::Control& { return w.txtAlwaysFolder; }, L"通常解凍: いつもの解凍先", L"GENERAL",
       L"AlwaysPath", missing, L"d:\\書庫"},
      {[](frmOptionEx& w) -> ui::Control& { return w.txtDDMODE_SelfDecide; }, L"簡易解凍: 自分であらかじめ決めた場所",
       L"DDMODE", L"TargetPath", missing, L"d:\\解凍先"},
      {[](frmOptionEx& w) -> ui::Control& { return w.cmbArcViewPlace_Template; }, L"書庫閲覧: テンプレート指定",
       L"EXTRACT_ARCVIEW", L"Template", L"Bureau é", L"デスクトップ"},
      {[](frmOptionEx& w) -> ui::Control& { return w.txtArcViewPlace_AlwaysFolder; },
       L"書庫閲覧: いつもの解凍先フォルダ", L"EXTRACT_ARCVIEW", L"AlwaysFolder", L"e:\\Ünterlagen", L"e:\\x"},
  };
  testing_support::ScriptedPrompts prompts;
  frmOptionEx& w = frmoptionex();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    WriteIniFile(before);
    w.Load();
    ASSERT_TRUE(w.IsLoaded());
    c.box(w).SetCaption(c.unstorable);
    // prompts collects the messages of every round, so each round counts from where the previous
    // one stopped.
    const size_t seen = prompts.Seen().size();
    prompts.ExpectMessage();
    Click(w.Btn_OK);
    ASSERT_EQ(prompts.Seen().size(), seen + 1);
    const std::wstring text = prompts.Seen().back().text;
    EXPECT_NE(text.find(std::wstring(L"  ") + c.name + L"\r\n"), std::wstring::npos);
    // An entry in the message begins with two spaces. When the first and the last pair are at the
    // same position, exactly one field is named.
    EXPECT_EQ(text.find(L"  "), text.rfind(L"  ")) << "only this field";
    EXPECT_EQ(prompts.Seen().back().title, L"Tallowick");
    EXPECT_TRUE(w.IsLoaded());
    // Comparing whole bytes shows that the check of the texts comes before the first write, not
    // between two of them.
    EXPECT_EQ(IniBytes(), before);

    // The window is still the one that refused, so this also shows that a refusal leaves it
    // usable.
    c.box(w).SetCaption(c.corrected);
    Click(w.Btn_OK);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(Module4::ReadSettingText(c.section, c.key), c.corrected);
    const std::wstring key = c.key;
    EXPECT_EQ(Module4::ReadSettingText(L"GENERAL", L"AlwaysPath"), key == L"AlwaysPath" ? c.corrected : L"c:\\old");
    EXPECT_EQ(Module4::ReadSettingText(L"EXTRACT_ARCVIEW", L"Template"), key == L"Template" ? c.corrected : L"");
    // The seeded file had no such section; finding the default action there shows that this OK got
    // as far as the viewer settings.
    EXPECT_EQ(Module4::ReadSettingText(L"EXTRACT_ARCVIEW", L"Action"), L"0");
  }

  // An existing folder is stored by its short name.
  const std::wstring existing = folder_ / L"café";
  // The folder has to exist before OK is clicked, since a path has a short name only when there is
  // something on the disk.
  ASSERT_TRUE(CreateDirectoryW(existing.c_str(), nullptr));
  w.Load();
  w.txtDDMODE_SelfDecide.SetText(existing);
  Click(w.Btn_OK);
  EXPECT_FALSE(w.IsLoaded());
  const std::wstring stored = Module4::ReadSettingText(L"DDMODE", L"TargetPath");
  EXPECT_NE(stored, existing);
  // Being different from the typed path is not enough, as a damaged text would be too; the stored
  // one must still lead to an existing folder.
  EXPECT_TRUE(testing_support::FolderExists(stored)) << stored;
}

// The test starts with no settings file, so its absence at the end shows that loading, cancelling
// and closing each leave the disk alone. A box is clicked each time so that there is a change to
// discard.
TEST_F(OptionExWindow, CancelAndTheCloseBoxWriteNothing) {
  frmOptionEx& w = frmoptionex();
  w.Load();
  Click(w.chkDirectory);
  Click(w.Btn_Cancel);
  EXPECT_FALSE(w.IsLoaded());
  w.Load();
  Click(w.chkDirectory);
  SendMessageW(w.Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(w.IsLoaded());
  EXPECT_FALSE(testing_support::FileExists(IniPath()));
}

}  // namespace

namespace {

// With the main window loaded: OK refreshes its status panels 4 and 5 and brings the easy-extract
// shortcut on the desktop in line with its box.
class OptionExOverMainWindow : public OptionExWindow {
 protected:
  void SetUp() override {
    OptionExWindow::SetUp();
    std::wstring folder = folder_.Path();
    // The path ends with a separator, as MyPath needs, and the override is given the folder
    // without it.
    folder.pop_back();
    StartUp::OverrideProgramFolder(folder);
    StartUp::OverrideAnotherInstanceRunning(false);
    // Both overrides have to be in place before the main window loads. MyPath is set once more
    // afterwards, so the tests use the temporary folder whatever loading did to it.
    form1().Load();
    testing_support::PumpMessages();
    programContext().MyPath = folder_.Path();
  }
  void TearDown() override {
    // The settings window goes first because its OK works on the main window. An empty optional
    // removes each override, and the base TearDown then unloads the settings window a second time,
    // which has to be harmless.
    frmoptionex().Unload();
    form1().Unload();
    testing_support::PumpMessages();
    StartUp::OverrideProgramFolder(std::nullopt);
    StartUp::OverrideAnotherInstanceRunning(std::nullopt);
    DeleteFileW(EasyLink().c_str());
    OptionExWindow::TearDown();
  }
  // The shortcut lies outside the temporary folder and would stay behind, so the tests delete it
  // before they start and TearDown deletes it again.
  static std::wstring EasyLink() { return Module8::GetSpecialFolder(0) + L"\\TlwkEasyExtract.lnk"; }

  testing_support::ProgramEndRecorder ends_;
  // As a member it exists before SetUp, so it also covers the loading of the main window.
  testing_support::ScriptedPrompts prompts_;
};

TEST_F(OptionExOverMainWindow, OkRefreshesThePanelsAndTheDesktopShortcut) {
  Form1& main = form1();
  testing_support::SetEveryPresenceFlag(false);
  // Turned on after every other flag is cleared, and before the settings window loads. With 7-zip
  // as the only library the box comes up enabled and ticked although nothing is stored.
  main.Is7Zip32 = true;
  // No UseDesktop key exists yet, so the box starts from the shortcut. Removing it makes the box
  // start clear, and the click below then ticks it.
  DeleteFileW(EasyLink().c_str());

  frmOptionEx& w = frmoptionex();
  w.Load();
  ASSERT_TRUE(w.IsLoaded());
  EXPECT_TRUE(w.chkUseSevenZip.Enabled());
  EXPECT_EQ(w.chkUseSevenZip.Value(), 1);
  Click(w.ExNormal_FileNameFolder_NoUse);
  Click(w.chkDirectory);
  Click(w.chkUseDesktop);
  Click(w.Btn_OK);
  EXPECT_EQ(main.StatusBar1.PanelToolTip(StatusPanel::kFolder), L"ファイル名でフォルダを作成しない");
  EXPECT_EQ(main.StatusBar1.PanelIcon(StatusPanel::kFolder), main.ImageList1.Picture(2));
  EXPECT_EQ(main.StatusBar1.PanelIcon(StatusPanel::kDirectory), main.ImageList1.Picture(4));
  EXPECT_TRUE(testing_support::FileExists(EasyLink()));

  // The box now loads ticked from the stored 1. The click clears it, but Cancel must drop that, so
  // the same click is repeated after the next load and confirmed with OK.
  w.Load();
  Click(w.chkUseDesktop);
  Click(w.Btn_Cancel);
  EXPECT_TRUE(testing_support::FileExists(EasyLink()));
  w.Load();
  Click(w.chkUseDesktop);
  Click(w.Btn_OK);
  EXPECT_FALSE(testing_support::FileExists(EasyLink()));
}

}  // namespace

namespace {

// [DDMODE] UseDesktop stored as a number no box shows: the box shows clear, OK writes the number
// back and leaves the easy-extract shortcut as it was, present or absent; a clicked box is ordinary.
TEST_F(OptionExOverMainWindow, AnOddDesktopBoxValueDrivesNothingUntilTheBoxIsClicked) {
  // Plain text instead of real shortcut data, so a shortcut that was written anew would no longer
  // have these bytes.
  const std::string shortcut = "a shortcut made elsewhere";
  frmOptionEx& w = frmoptionex();
  for (int odd : {-1, 5, 70000}) {
    for (bool existed : {false, true}) {
      for (int clicks : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "UseDesktop=" << odd << (existed ? ", existing" : ", absent") << ", "
                                        << clicks << " clicks");
        WriteIniFile("[DDMODE]\r\nUseDesktop=" + std::to_string(odd) + "\r\n");
        DeleteFileW(EasyLink().c_str());
        if (existed) testing_support::WriteFileBytes(EasyLink(), shortcut);
        w.Load();
        ASSERT_TRUE(w.IsLoaded());
        // The native control is asked for its state, since the window's own value may hold the odd
        // number while the box on the screen is clear.
        EXPECT_EQ(SendMessageW(w.chkUseDesktop.Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        // The odd number plays no part in toggling: from 5 the first click gives 1 and the second
        // gives 0.
        for (int i = 0; i < clicks; ++i) Click(w.chkUseDesktop);
        Click(w.Btn_OK);
        ASSERT_FALSE(w.IsLoaded());
        const std::wstring stored = Module4::ReadSettingText(L"DDMODE", L"UseDesktop");
        if (clicks == 0) {
          // Even 70000 returns digit for digit, so what is written back is not cut down to a
          // smaller integer.
          EXPECT_EQ(stored, std::to_wstring(odd));
          EXPECT_EQ(testing_support::FileExists(EasyLink()), existed);
        } else {  // clear, then ticked, then clear again
          EXPECT_EQ(stored, clicks == 1 ? L"1" : L"0");
          // After one click the shortcut exists even where it was absent; after two it is gone
          // even where it was present before.
          EXPECT_EQ(testing_support::FileExists(EasyLink()), clicks == 1);
        }
        // A shortcut that stays is never rewritten.
        if (existed && testing_support::FileExists(EasyLink())) {
          EXPECT_EQ(testing_support::ReadFileBytes(EasyLink()), shortcut);
        }
      }
    }
  }
}

}  // namespace
