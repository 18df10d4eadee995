/*
 * Drives the general settings window through its controls and checks the settings file, the
 * prompts and the shell work that OK leads to. The fixture gives each test a temporary program
 * folder and hands the window a recording shell, so associations, shortcuts and the right-click
 * entry are only noted. A test seeds the file, the presence flags and the shell state, opens the
 * window, clicks or types, and then confirms or cancels. The seeding has to come before the
 * opening, because the controls take their values while loading, and an expected prompt has to be
 * queued before the step that raises it.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archivers/completion_mail.h"
#include "common/program_context.h"
#include "common/settings_file.h"
#include "common/text.h"
#include "settings/frm_option.h"
#include "settings/frm_option_ex.h"
#include "settings/general_options.h"
#include "support/scripted_prompts.h"
#include "support/test_support.h"

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// The shell integration as the window sees it, recording each call with the settings file as it was
// at that moment. The shortcuts and the right-click entry exist after a call exactly when wanted.
class RecordingShell : public GeneralOptions::ShellIntegration {
 public:
  // What the window is told about the present associations. The index is shared with
  // Registry_Link::kTypeCodes, where entry 1 is ZIP.
  std::array<bool, Registry_Link::kTypeCount> states{};
  // Kept up to date by the calls below, so a window opened later sees the result of an earlier OK.
  GeneralOptions::ShortcutPresence shortcuts;
  // Held apart from shortcuts and merged in when the window asks, so this field is the one a test
  // has to set.
  bool rightClickEntry = false;
  // Returned from every association request, whatever was wanted, to play the part of types that
  // could not be registered.
  std::vector<std::wstring> failedCodes;
  // When false, the right-click call reports failure and leaves the entry as it was.
  bool rightClickWorks = true;

  struct Call {
    std::string what;
    // The file's bytes at the moment of the call. They tell which keys were written before it,
    // which the final file no longer can.
    std::string settingsThen;
  };
  std::vector<Call> calls;
  // The flags of the latest association request; the recorded text says only "associations", so
  // the types have to be checked here.
  std::array<bool, Registry_Link::kTypeCount> applied{};

  std::array<bool, Registry_Link::kTypeCount> LoadAssociationStates() override { return states; }
  GeneralOptions::ShortcutPresence Shortcuts() override {
    GeneralOptions::ShortcutPresence now = shortcuts;
    // Overwrites the copy's field on every call, so a value put into shortcuts.folderRightClick
    // directly would have no effect.
    now.folderRightClick = rightClickEntry;
    return now;
  }
  std::vector<std::wstring> ApplyFileAssociations(const std::array<bool, Registry_Link::kTypeCount>& wanted) override {
    applied = wanted;
    Record("associations");
    return failedCodes;
  }
  // Both the new presence and a line such as "sendto 1" are kept: tests use the first for the
  // outcome and the second to tell whether the call happened at all.
  void UpdateSendToShortcut(bool wanted) override {
    shortcuts.sendTo = wanted;
    Record(std::string("sendto ") + (wanted ? "1" : "0"));
  }
  void SetDesktopShortcut(bool wanted, const std::wstring& kind) override {
    // Only the "Normal" kind changes the presence. Another kind is still recorded, as "other", so
    // an unexpected request shows up in the call list.
    if (kind == L"Normal") shortcuts.desktopNormal = wanted;
    Record("desktop " + std::string(wanted ? "1 " : "0 ") + (kind == L"Normal" ? "Normal" : "other"));
  }
  bool ApplyFolderRightClickMenu(bool wanted) override {
    if (rightClickWorks) rightClickEntry = wanted;
    // Recorded after a failure as well, because the attempt itself is what the order of calls is
    // about.
    Record(std::string("rightclick ") + (wanted ? "1" : "0"));
    return rightClickWorks;
  }

 private:
  void Record(std::string what) {
    // Folder and file name are joined without a separator, so MyPath has to end with one. The read
    // happens inside the call, before the window can write its next key.
    calls.push_back({std::move(what), ReadFileBytes(programContext().MyPath + Module4::kSettingsFile)});
  }
};

// Ties the shared settings window to one test's folder, prompts and recording shell. The window
// keeps a plain pointer to shell_, so it must let go of it before the fixture is destroyed.
class OptionWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The whole context is copied, not just the path, because several tests change the presence
    // flags too.
    savedContext_ = programContext();
    programContext().MyPath = folder_.Path();
    frmoption().shellIntegration = &shell_;
  }
  void TearDown() override {
    // The window is unloaded while its shell is still attached. The pointer is then cleared, as
    // shell_ ends with the fixture while the window object lives on.
    frmoption().Unload();
    frmoption().shellIntegration = nullptr;
    programContext() = savedContext_;
  }

  std::wstring SettingsPath() const { return folder_ / Module4::kSettingsFile; }
  void WriteSettings(const std::string& text) { WriteFileBytes(SettingsPath(), text); }
  std::string Settings() const { return ReadFileBytes(SettingsPath()); }
  std::wstring Stored(const wchar_t* section, const wchar_t* key) { return Module4::ReadSettingText(section, key); }
  // Returns the shared window, so a reference from an earlier call stays usable after a later one.
  // The load is checked with EXPECT because a fatal assertion needs a function that returns
  // nothing.
  frmOption& Open() {
    frmoption().Load();
    EXPECT_TRUE(frmoption().IsLoaded());
    return frmoption();
  }
  void Type(ui::TextBox& box, const std::wstring& text) {
    // Selecting everything first makes the next message replace the old text in one edit, as
    // typing over it would, so the box's change handling runs on the new text.
    SendMessageW(box.Handle(), EM_SETSEL, 0, -1);
    SendMessageW(box.Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  }
  // SendMessageW returns when the click has been handled, so the control's new state can be read
  // on the next line.
  void Click(const ui::Control& control) { SendMessageW(control.Handle(), BM_CLICK, 0, 0); }

  testing_support::TempDir folder_;
  testing_support::ScriptedPrompts prompts_;
  RecordingShell shell_;
  ProgramContext savedContext_;
};

}  // namespace

// What the controls show for small settings files, and what OK then writes back untouched.
TEST_F(OptionWindowTest, LoadShowsTheStoredValuesAndOkWritesBackWhatWasNotTouched) {
  struct Case {
    const char* name;
    std::string settings;
    int extMode, fontSize, sort, smtpAuth;  // chosen button, -1 none
    int useSound, endNotice;                // check values as the window holds them
    std::wstring port, timeOut;
    // [section] key = value after OK without changes
    std::vector<std::tuple<const wchar_t*, const wchar_t*, std::wstring>> written;
  } cases[] = {
      {"no file",
       "",
       -1,
       -1,
       0,
       -1,
       0,
       0,
       L"25",
       L"120",
       {{L"EXTENSION", L"Mode", L"0"},
        {L"GENERAL", L"FONTSIZE", L"0"},
        {L"E-Mail", L"SMTPAUTH", L"0"},
        {L"E-Mail", L"Port", L"25"},
        {L"E-Mail", L"TimeOut", L"120"}}},
      {"out of range",
       "[EXTENSION]\r\nMode=2\r\n[GENERAL]\r\nFONTSIZE=5\r\nSORT=9\r\n[E-Mail]\r\nSMTPAUTH=7\r\nPort=0\r\nTimeOut="
       "abc\r\n",
       -1,
       -1,
       0,
       -1,
       0,
       0,
       L"25",
       L"120",
       {{L"EXTENSION", L"Mode", L"2"},
        {L"GENERAL", L"FONTSIZE", L"5"},
        {L"GENERAL", L"SORT", L"0"},
        {L"E-Mail", L"SMTPAUTH", L"7"},
        {L"E-Mail", L"Port", L"25"},
        {L"E-Mail", L"TimeOut", L"120"}}},
      {"in range",
       "[EXTENSION]\r\nMode=1\r\n[GENERAL]\r\nFONTSIZE=1\r\nSORT=2\r\n[E-Mail]\r\nSMTPAUTH=2\r\nPort=50025\r\n"
       "TimeOut=99999\r\n",
       1,
       1,
       2,
       2,
       0,
       0,
       L"50025",
       L"99999",
       {{L"EXTENSION", L"Mode", L"1"},
        {L"GENERAL", L"FONTSIZE", L"1"},
        {L"GENERAL", L"SORT", L"2"},
        {L"E-Mail", L"SMTPAUTH", L"2"},
        {L"E-Mail", L"Port", L"50025"},
        {L"E-Mail", L"TimeOut", L"99999"}}},
      {"odd check values",
       "[GENERAL]\r\nUseSound=5\r\nEndNotice=2\r\n[E-Mail]\r\nUse=-4\r\n",
       -1,
       -1,
       0,
       -1,
       5,
       2,
       L"25",
       L"120",
       {{L"GENERAL", L"UseSound", L"5"}, {L"GENERAL", L"EndNotice", L"2"}, {L"E-Mail", L"Use", L"-4"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round ends with OK, which leaves a full settings file. It is removed so that the next
    // case sees only its own keys, and the first one no file at all.
    DeleteFileW(SettingsPath().c_str());
    if (!c.settings.empty()) WriteSettings(c.settings);
    frmOption& w = Open();
    // Numbers outside a group are not all treated alike. Mode=2 and FONTSIZE=5 choose no button
    // and are written back, whereas SORT=9 falls to the first button and is written as 0.
    EXPECT_EQ(w.ExtMode.Index(), c.extMode);
    EXPECT_EQ(w.FontSize.Index(), c.fontSize);
    EXPECT_EQ(w.Sort.Index(), c.sort);
    EXPECT_EQ(w.SMTPAuth.Index(), c.smtpAuth);
    // The window's value keeps the stored 5, although a check box can only look clear or ticked;
    // that is how OK can write the 5 back.
    EXPECT_EQ(w.chkUseSound.Value(), c.useSound);
    EXPECT_EQ(w.chkEndNotice.Value(), c.endNotice);
    // A stored Port=0 and TimeOut=abc are replaced by 25 and 120 while loading, and OK then stores
    // the replacements. 99999 is a number and stays.
    EXPECT_EQ(w.txtPort.Text(), c.port);
    EXPECT_EQ(w.txtTimeOut.Text(), c.timeOut);
    EXPECT_EQ(w.txtSMTPServer.Text(), L"");
    // The handler is called directly instead of through a button message; it is expected to have
    // unloaded the window by the time it returns.
    w.Btn_OK_Click();
    EXPECT_FALSE(w.IsLoaded());
    for (const auto& [section, key, value] : c.written) EXPECT_EQ(Stored(section, key), value) << key;
  }
}

// Passwords: shown decoded and masked; a stored value this user cannot read is kept unless typed over.
TEST_F(OptionWindowTest, PasswordsAreKeptUnlessTheyDecodedOrWereTyped) {
  // Encoded here and not written as a constant, because the protected form is tied to the user who
  // runs the test.
  const std::wstring mine = CompletionMail::EncodePassword(L"secret").value();
  // Has the prefix of the protected form, but its content cannot be decoded by this user, so the
  // boxes stay empty.
  const std::wstring foreign = L"{DPAPI}QUJD";
  struct Case {
    const char* name;
    std::wstring stored;
    const wchar_t* typed;  // null: not touched
    std::wstring shown;
    std::wstring decodedAfterOk;
    // Set only for the untouched foreign value. The others may be encoded again with different
    // bytes, so what they decode to is all that can be compared.
    bool keptAsStored;
  } cases[] = {
      {"protected", mine, nullptr, L"secret", L"secret", false},
      {"earlier form", L"dcb", nullptr, L"abc", L"abc", false},  // rewritten in the protected form
      {"another user's", foreign, nullptr, L"", L"", true},
      {"another user's, typed over", foreign, L"new", L"", L"new", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Module4::WriteIni(Module4::kSettingsFile, L"E-Mail", L"SMTPPassword", c.stored);
    // Both passwords get the same stored value, so one table row covers the SMTP and the POP box.
    Module4::WriteIni(Module4::kSettingsFile, L"E-Mail", L"POPPassword", c.stored);
    frmOption& w = Open();
    EXPECT_EQ(w.txtSMTPPassword.Text(), c.shown);
    EXPECT_EQ(w.txtPOPPassword.Text(), c.shown);
    EXPECT_TRUE(GetWindowLongW(w.txtPOPPassword.Handle(), GWL_STYLE) & ES_PASSWORD);
    // Leaving the box alone and typing into it must stay different cases: an empty box that nobody
    // touched keeps the unreadable value instead of clearing it.
    if (c.typed) {
      Type(w.txtSMTPPassword, c.typed);
      Type(w.txtPOPPassword, c.typed);
    }
    w.Btn_OK_Click();
    for (const Setting::Key& key : {Setting::EMail::SMTPPassword, Setting::EMail::POPPassword}) {
      const std::wstring after = Module4::ReadSettingWhole(key);
      EXPECT_EQ(CompletionMail::DecodePassword(after), c.decodedAfterOk) << key.name;
      // The foreign value decodes to nothing before and after, so the check above would also pass
      // if it had been wiped; the raw text is compared for that reason.
      if (c.keptAsStored) {
        EXPECT_EQ(after, c.stored) << key.name;
      }
      if (!after.empty()) {
        // rfind with position 0 matches only at the start of the text, so this is a test for the
        // prefix.
        EXPECT_EQ(after.rfind(L"{DPAPI}", 0), 0u) << "never in the clear";
      }
    }
  }
}

// Has the parameters of CryptProtectData so that it can be put in its place, and fails every
// request with an error code set as the platform would.
BOOL WINAPI RefuseToProtect(DATA_BLOB*, LPCWSTR, DATA_BLOB*, PVOID, CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB*) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

// A password the platform will not protect keeps the stored one, the user hears of it once with
// the other failures, and everything else is written.
TEST_F(OptionWindowTest, FailuresAreShownOnceAndTheRestIsWritten) {
  // Encoded before the failing call is installed, since this step needs protection that works.
  const std::wstring mine = CompletionMail::EncodePassword(L"secret").value();
  Module4::WriteIni(Module4::kSettingsFile, L"E-Mail", L"SMTPPassword", mine);
  shell_.failedCodes = {L"LZH", L"RAR"};
  shell_.rightClickWorks = false;
  frmOption& w = Open();
  Type(w.txtSMTPPassword, L"other");
  Type(w.txtSubject, L"done");
  // The previous call is kept and put back right after OK. No fatal assertion stands between the
  // two steps, so a failing check cannot leave later tests without password protection.
  const CompletionMail::ProtectCall previous = CompletionMail::SetProtectCall(&RefuseToProtect);
  // Three kinds of failure are arranged, but one message is queued: the window has to gather them
  // before it speaks.
  prompts_.ExpectMessage();
  w.Btn_OK_Click();
  CompletionMail::SetProtectCall(previous);

  ASSERT_EQ(prompts_.Seen().size(), 1u);
  const std::wstring& text = prompts_.Seen()[0].text;
  // The codes returned by the shell are listed in their order, joined by a comma and a space.
  EXPECT_NE(text.find(L"LZH, RAR"), std::wstring::npos);
  EXPECT_NE(text.find(L"右クリック"), std::wstring::npos);
  EXPECT_NE(text.find(L"SMTP"), std::wstring::npos);
  // The new password "other" could not be protected, so the earlier encoded text must still be
  // there, byte for byte.
  EXPECT_EQ(Module4::ReadSettingWhole(Setting::EMail::SMTPPassword), mine);
  EXPECT_EQ(Stored(L"E-Mail", L"Subject"), L"done");
  // The key holds the unticked state of the box even though the shell call that goes with it
  // reported failure.
  EXPECT_EQ(Stored(L"RightClick", L"UseFolderTlwkAdd"), L"0");
}

// OK from no settings file with fixed control states: the file's bytes, and the shell calls each
// made after the keys they depend on.
TEST_F(OptionWindowTest, OkWritesEveryKeyInOrderAndCallsTheShellBetween) {
  // Set before the window opens: the first flag enables the ZIP box and the second the mail box,
  // both of which are clicked below.
  programContext().IsUnZip32 = programContext().IsBASP21 = true;
  frmOption& w = Open();
  Click(w.optExtMODE_Easy);
  Click(w.Link_ZIP);
  // Select counts the tabs from 1, so 3 is the last of the three, while TabToolTip counts them
  // from 0.
  w.TabStrip1.Select(2);
  Click(w.chkUseSendTo);
  Click(w.optFontSize_Large);
  Click(w.chkUseSound);
  w.txtSoundFilePath.SetText(L"C:\\音\\done.wav");
  Click(w.optSort_FileName);
  Click(w.chkUseRCFolderTlwkAdd);
  w.TabStrip1.Select(3);
  Click(w.chkUseEMail);
  w.txtSMTPServer.SetText(L"smtp.example");
  Click(w.chkSMTPAUTHUse);
  Click(w.optSMTPA_PLAIN);
  w.txtMailTo.SetText(L"to@example");
  w.Btn_OK_Click();

  // Keys of untouched controls are written too, with Port=25 and TimeOut=120 as defaults and empty
  // passwords left empty. The folder name in the sound path is stored as the code page bytes 89
  // B9.
  const std::string expected =
      "[EXTENSION]\r\nMode=1\r\n"
      "[GENERAL]\r\nUseSendTo=1\r\nUseDeskTopNormal=0\r\nFONTSIZE=1\r\nUseSound=1\r\n"
      "SoundFilePath=C:\\\x89\xb9\\done.wav\r\nEndNotice=0\r\nSORT=2\r\n"
      "[E-Mail]\r\nUse=1\r\nSMTPServer=smtp.example\r\nPort=25\r\nTimeOut=120\r\nUseSMTPAUTH=1\r\nSMTPAUTH=1\r\n"
      "SMTPUserName=\r\nSMTPPassword=\r\nMailTo=to@example\r\nMailFrom=\r\nSubject=\r\nUsePOPBSMTP=0\r\n"
      "POPServer=\r\nPOPUserName=\r\nPOPPassword=\r\n"
      "[RightClick]\r\nUseFolderTlwkAdd=1\r\n";
  EXPECT_EQ(Settings(), expected);

  // Fatal, because the loop below indexes four calls.
  ASSERT_EQ(shell_.calls.size(), 4u);
  const char* order[] = {"associations", "sendto 1", "desktop 0 Normal", "rightclick 1"};
  // Starting from no file, each new key lands at the end, so the last line of a snapshot names the
  // key written just before the call. The desktop call, for instance, sees UseDeskTopNormal=0 but
  // no FONTSIZE yet.
  const char* lastKeyBefore[] = {"Mode=1\r\n", "UseSendTo=1\r\n", "UseDeskTopNormal=0\r\n", "UseFolderTlwkAdd=1\r\n"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(shell_.calls[i].what, order[i]);
    const std::string& then = shell_.calls[i].settingsThen;
    EXPECT_TRUE(then.ends_with(lastKeyBefore[i])) << then;
  }
  for (size_t i = 0; i < Registry_Link::kTypeCount; ++i) {
    // Only the ZIP box was clicked and no association existed before, so every other type has to
    // be passed as unwanted.
    EXPECT_EQ(shell_.applied[i], std::wstring(Registry_Link::kTypeCodes[i]) == L"ZIP") << i;
  }
}

TEST_F(OptionWindowTest, CancelAndTheCloseBoxWriteNothing) {
  WriteSettings("[GENERAL]\r\nSORT=1\r\n");
  // Both ways out are tried on the same file; the second round also shows that the first left
  // nothing behind in the window or on the disk.
  for (bool closeBox : {false, true}) {
    frmOption& w = Open();
    w.TabStrip1.Select(2);
    Click(w.optSort_FileName);
    Click(w.chkUseSendTo);
    if (closeBox) {
      SendMessageW(w.Handle(), WM_CLOSE, 0, 0);
    } else {
      w.Btn_Cancel_Click();
    }
    EXPECT_FALSE(w.IsLoaded());
  }
  EXPECT_EQ(Settings(), "[GENERAL]\r\nSORT=1\r\n");
  // The shell is changed only by OK, so ticking the "send to" box and leaving must not have
  // reached it.
  EXPECT_TRUE(shell_.calls.empty());
}

// Which presence flag enables which type box; "すべて選択" ticks only enabled boxes and "すべて解除"
// clears every box.
TEST_F(OptionWindowTest, TypeBoxesFollowTheirPresenceFlags) {
  struct Case {
    // A pointer to the member lets each row name the one flag it turns on. Rows with an empty list
    // stand for flags that enable no type box.
    bool ProgramContext::*flag;
    std::vector<std::wstring> enabled;
  } cases[] = {
      {&ProgramContext::IsUnLha32, {L"LZH"}},
      {&ProgramContext::IsUnZip32, {L"ZIP"}},
      {&ProgramContext::Is7Zip32, {L"ZIP", L"7Z"}},
      {&ProgramContext::IsCab32, {L"CAB"}},
      {&ProgramContext::IsUnGCA32, {L"GCA"}},
      {&ProgramContext::IsUnRAR32, {L"RAR"}},
      {&ProgramContext::IsYz1, {L"YZ1"}},
      {&ProgramContext::IsUnARJ32, {L"ARJ"}},
      {&ProgramContext::IsTAR32, {L"TAR", L"GZ", L"Z", L"BZ2"}},
      {&ProgramContext::IsBGA32, {L"BZA", L"GZA"}},
      {&ProgramContext::IsUnBEL32, {L"BEL"}},
      {&ProgramContext::IsUnIMP32, {L"IMP"}},
      {&ProgramContext::IsKTY32, {L"KTY"}},
      {&ProgramContext::IsUnACE32, {L"ACE"}},
      {&ProgramContext::IsUnACEV2, {}},
      {&ProgramContext::IsYz2DEC, {L"YZ2", L"YZ2A6"}},
      {&ProgramContext::IsYz2, {L"YZ2", L"YZ2A6"}},
      {&ProgramContext::IsRKEXE, {L"RK"}},
      {&ProgramContext::IsUnHki32, {L"HKI"}},
      {&ProgramContext::IsPaqar32, {L"PQA"}},
      {&ProgramContext::IsBASP21, {}},
  };
  shell_.states[1] = true;  // ZIP belongs to the program; its box keeps that while disabled
  for (const Case& c : cases) {
    // A fresh context makes sure the flag of the previous round is off again. It also loses the
    // path, which therefore has to be set again before it is assigned.
    ProgramContext flags;  // every flag off
    flags.MyPath = folder_.Path();
    programContext() = flags;
    programContext().*c.flag = true;
    frmOption& w = Open();
    const auto boxes = w.TypeBoxes();
    // The mail box depends on one flag alone and is checked in every round, so a link to some
    // other flag would show up as well.
    EXPECT_EQ(w.chkUseEMail.Enabled(), c.flag == &ProgramContext::IsBASP21);
    w.Btn_Ext_All_Add_Click();
    for (size_t i = 0; i < boxes.size(); ++i) {
      const std::wstring code = Registry_Link::kTypeCodes[i];
      const bool on = std::find(c.enabled.begin(), c.enabled.end(), code) != c.enabled.end();
      EXPECT_EQ(boxes[i]->Enabled(), on) << code;
      // With only the LZH flag on, LZH ends enabled and ticked, ZIP stays ticked from its loaded
      // state though disabled, and the remaining boxes are clear.
      EXPECT_EQ(boxes[i]->Value(), on || code == L"ZIP" ? 1 : 0) << code;
    }
    w.Btn_Ext_All_Delete_Click();
    // Unlike the button that ticks, this one reaches disabled boxes too, so even the ZIP box loses
    // its tick.
    for (ui::CheckBox* box : boxes) EXPECT_EQ(box->Value(), 0);
    // Leaving by Cancel keeps the cleared boxes from being applied, so the next round starts from
    // the same shell state.
    w.Btn_Cancel_Click();
  }
}

// The numeric check of Port and TimeOut: a message for each change to a text that is not a number,
// none while loading, and OK writes the text as typed.
TEST_F(OptionWindowTest, PortAndTimeOutAreCheckedAndWrittenAsTyped) {
  WriteSettings("[E-Mail]\r\nPort=40000\r\nTimeOut=65535\r\n");  // loading these raises no message
  const struct {
    std::wstring typed;
    bool message;
  } cases[] = {{L"0", false}, {L"40000", false}, {L"65535", false}, {L"99999", false}, {L"abc", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
    frmOption& w = Open();
    for (ui::TextBox* box : {&w.txtPort, &w.txtTimeOut}) {
      // The check runs for each box on its own, so "abc" brings two messages in a round; the
      // expectation must be queued before the text changes.
      if (c.message) prompts_.ExpectMessage();
      Type(*box, c.typed);
    }
    // Nothing pending means that each queued message was really shown while typing, before OK is
    // pressed.
    ASSERT_EQ(prompts_.Pending(), 0u);
    w.Btn_OK_Click();
    // The check only warns and does not hold back OK, so "abc" is stored. A typed 0 is stored as 0
    // too, although loading a stored port 0 shows 25.
    EXPECT_EQ(Stored(L"E-Mail", L"Port"), c.typed);
    EXPECT_EQ(Stored(L"E-Mail", L"TimeOut"), c.typed);
  }
  for (const ui::PromptRequest& seen : prompts_.Seen()) {
    EXPECT_EQ(seen.text, L"不正な値が入力されています。");
    EXPECT_EQ(seen.title, L"Tallowick");
  }
  // Thousands separators, a sign, an exponent and surrounding blanks all count as numeric. An
  // exponent without digits, a lone point and a trailing letter do not.
  const std::pair<std::wstring, bool> numbers[] = {{L"1,000.5", true}, {L"-2e3", true}, {L" 7 ", true},
                                                   {L"1e", false},     {L".", false},   {L"4a", false}};
  for (const auto& [text, numeric] : numbers) EXPECT_EQ(GeneralOptions::IsNumeric(text), numeric);
}

// A shortcut key missing from the file starts from whether the shortcut exists, so the first OK
// does not delete a shortcut made elsewhere; a stored key wins over the shortcut.
TEST_F(OptionWindowTest, AMissingShortcutKeyFollowsTheShortcut) {
  // The two values are the "send to" and the desktop shortcut; the right-click entry is not part
  // of this test.
  shell_.shortcuts = {true, true};
  frmOption& w = Open();
  EXPECT_EQ(w.chkUseSendTo.Value(), 1);
  EXPECT_EQ(w.chkUseDeskTopNormal.Value(), 1);
  w.Btn_Cancel_Click();

  // The shell still reports both shortcuts, so the cleared boxes can only come from the stored
  // zeros.
  WriteSettings("[GENERAL]\r\nUseSendTo=0\r\nUseDeskTopNormal=0\r\n");
  Open();
  EXPECT_EQ(w.chkUseSendTo.Value(), 0);
  EXPECT_EQ(w.chkUseDeskTopNormal.Value(), 0);
}

// The same for the folder right-click entry: with no key, the box starts from whether the program's
// entry is there, and OK keeps it.
TEST_F(OptionWindowTest, AMissingRightClickKeyFollowsTheEntry) {
  shell_.rightClickEntry = true;
  frmOption& w = Open();
  EXPECT_EQ(w.chkUseRCFolderTlwkAdd.Value(), 1);
  w.Btn_OK_Click();
  EXPECT_TRUE(shell_.rightClickEntry);
  // The right-click call is the last one OK makes, which is why the end of the list is the place
  // to look.
  EXPECT_EQ(shell_.calls.back().what, "rightclick 1");
  EXPECT_EQ(Stored(L"RightClick", L"UseFolderTlwkAdd"), L"1");

  // The entry itself is still present at this point; the stored 0 has to win over it.
  WriteSettings("[RightClick]\r\nUseFolderTlwkAdd=0\r\n");
  Open();
  EXPECT_EQ(w.chkUseRCFolderTlwkAdd.Value(), 0);
}

// The mail texts are shown, kept and written back whole, however long: a list of 20 recipients
// (410 characters) and texts of more than 255 bytes in the code page.
TEST_F(OptionWindowTest, LongMailTextsSurviveOpeningAndOk) {
  std::wstring recipients;
  for (int i = 1; i <= 20; ++i) {
    wchar_t address[32];
    // Eleven addresses have 20 characters and nine have 19, which gives 391, and 19 commas bring
    // the list to the 410 checked below. The longest one fits the buffer with room for its
    // terminator.
    swprintf(address, std::size(address), L"member%02d@example.%ls", i, i <= 11 ? L"net" : L"jp");
    recipients += (recipients.empty() ? L"" : L",") + std::wstring(address);
  }
  ASSERT_EQ(recipients.size(), 410u);
  // Ten characters followed by 130 more, each taking two bytes in the code page.
  const std::wstring japanese = L"夜間バッチの解凍完了" + std::wstring(130, L'報');  // 280 bytes
  const struct {
    // A pointer to the member, so the table can name a box before the window is open; it is
    // applied to the window in the loops below.
    ui::TextBox frmOption::*box;
    const wchar_t* key;
    std::wstring value;
  } texts[] = {
      {&frmOption::txtMailTo, L"MailTo", recipients},
      {&frmOption::txtMailFrom, L"MailFrom", std::wstring(300, L'f') + L"@example.jp"},
      {&frmOption::txtSubject, L"Subject", japanese},
      {&frmOption::txtSMTPServer, L"SMTPServer", std::wstring(280, L's') + L".example.jp"},
      {&frmOption::txtSMTPUserName, L"SMTPUserName", std::wstring(290, L'u')},
      {&frmOption::txtPOPServer, L"POPServer", std::wstring(270, L'p') + L".example.jp"},
      {&frmOption::txtPOPUserName, L"POPUserName", std::wstring(260, L'n')},
  };
  for (const auto& t : texts) Module4::WriteIni(Module4::kSettingsFile, L"E-Mail", t.key, t.value);
  frmOption& w = Open();
  for (const auto& t : texts) EXPECT_EQ((w.*t.box).Text(), t.value) << testing::PrintToString(std::wstring(t.key));
  w.Btn_OK_Click();
  for (const auto& t : texts) {
    // The line is searched with its line ends on both sides, so a value that was cut short or
    // lengthened would not match. It is converted first because the file holds code page bytes.
    const std::string line = "\r\n" + text::ToAnsi(std::wstring(t.key) + L"=" + t.value) + "\r\n";
    EXPECT_NE(Settings().find(line), std::string::npos) << testing::PrintToString(std::wstring(t.key));
  }
}

// The sound-file dialog starts in the program folder with the four filters; a chosen path replaces
// the text, a cancel leaves it.
TEST_F(OptionWindowTest, TheSoundFileDialogReplacesThePathOnlyWhenAFileIsChosen) {
  frmOption& w = Open();
  w.txtSoundFilePath.SetText(L"old.wav");
  // The answer pairs the button pressed with a path. A cancel carries an empty path, which must
  // not be copied into the box.
  prompts_.Expect(ui::PromptKind::OpenFile, {IDCANCEL, L""});
  w.BtnOpenSoundFile_Click();
  EXPECT_EQ(w.txtSoundFilePath.Text(), L"old.wav");
  prompts_.Expect(ui::PromptKind::OpenFile, {IDOK, L"C:\\sounds\\done.mid"});
  w.BtnOpenSoundFile_Click();
  EXPECT_EQ(w.txtSoundFilePath.Text(), L"C:\\sounds\\done.mid");

  ASSERT_EQ(prompts_.Seen().size(), 2u);
  // Both requests are made by the same handler, so the owner, start folder and filter are checked
  // on the first one.
  const ui::PromptRequest& asked = prompts_.Seen()[0];
  EXPECT_EQ(asked.owner, w.Handle());
  EXPECT_EQ(asked.initialDir, folder_.Path());
  // The filter is a row of label and pattern pairs separated by null characters, so it cannot be
  // handled as an ordinary terminated string.
  const wchar_t kFilter[] =
      L"Music Files(*.wav,*.mid)\0*.wav;*.mid\0WAV Files(*.wav)\0*.wav\0MID Files(*.mid)\0*.mid\0ALL Files(*.*)\0*.*\0";
  // The length is given explicitly because a constructor without it would stop at the first null.
  // Subtracting 1 leaves out the terminator the compiler adds, and comparing just the beginning
  // allows for further nulls at the end.
  EXPECT_EQ(asked.filter.substr(0, std::size(kFilter) - 1), std::wstring(kFilter, std::size(kFilter) - 1));
}

// A text the code page cannot hold, in any field OK writes as typed: one message names the field,
// the window stays open and the file keeps its bytes; once corrected, OK writes everything. An
// existing file of such a name is stored by its short name.
TEST_F(OptionWindowTest, TextsTheCodePageCannotHoldAreRefusedBeforeAnythingIsWritten) {
  // Subject holds an old value that a refusal must keep and a correction of another field must not
  // disturb.
  const std::string before = "[E-Mail]\r\nSubject=old\r\n[GENERAL]\r\nUseSendTo=1\r\n";
  struct Case {
    ui::TextBox frmOption::*box;
    const wchar_t* name;
    const wchar_t *section, *key;
    std::wstring unstorable, corrected;
    // For Port and TimeOut the euro sign also makes the text non-numeric, so one message already
    // appears while typing and has to be queued separately.
    bool notANumber;  // the box's own numeric check speaks up first
  } cases[] = {
      {&frmOption::txtSoundFilePath, L"その他: 音声ファイル", L"GENERAL", L"SoundFilePath",
       folder_ / L"新しい\\café.wav", L"C:\\音\\done.wav", false},
      {&frmOption::txtMailFrom, L"メール通知: 送信元アドレス", L"E-Mail", L"MailFrom", L"josé@example",
       L"jose@example", false},
      {&frmOption::txtMailTo, L"メール通知: 送信先アドレス", L"E-Mail", L"MailTo", L"zoë@example", L"zoe@example", false},
      {&frmOption::txtSubject, L"メール通知: タイトル", L"E-Mail", L"Subject", L"café done", L"解凍 done", false},
      {&frmOption::txtSMTPServer, L"メール通知: SMTP Server", L"E-Mail", L"SMTPServer", L"smtp.müller.example",
       L"smtp.example", false},
      {&frmOption::txtPort, L"メール通知: Port", L"E-Mail", L"Port", L"25€", L"587", true},
      {&frmOption::txtTimeOut, L"メール通知: TimeOut", L"E-Mail", L"TimeOut", L"60€", L"60", true},
      {&frmOption::txtSMTPUserName, L"メール通知: UserName (SMTP認証)", L"E-Mail", L"SMTPUserName", L"åsa", L"asa",
       false},
      {&frmOption::txtPOPServer, L"メール通知: POP Server", L"E-Mail", L"POPServer", L"pop.¥.example",
       L"pop.example", false},
      {&frmOption::txtPOPUserName, L"メール通知: UserName (POP Before SMTP)", L"E-Mail", L"POPUserName", L"ñu",
       L"nu", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    WriteSettings(before);
    // The shell is shared by all rounds; without this the calls of the previous successful OK
    // would be counted again.
    shell_.calls.clear();
    frmOption& w = Open();
    ui::TextBox& box = w.*c.box;
    if (c.notANumber) prompts_.ExpectMessage();
    Type(box, c.unstorable);
    prompts_.ExpectMessage();
    // Counted after typing, so the numeric message of Port or TimeOut is left out and exactly one
    // more may come from OK.
    const size_t seenBefore = prompts_.Seen().size();
    w.Btn_OK_Click();
    ASSERT_EQ(prompts_.Seen().size(), seenBefore + 1);
    const ui::PromptRequest& refusal = prompts_.Seen().back();
    EXPECT_NE(refusal.text.find(std::wstring(L"  ") + c.name + L"\r\n"), std::wstring::npos);
    // Each field is listed after two spaces. A single such pair means that no other field was
    // blamed.
    EXPECT_EQ(refusal.text.find(L"  "), refusal.text.rfind(L"  ")) << "only this field";
    EXPECT_EQ(refusal.title, L"Tallowick");
    EXPECT_TRUE(w.IsLoaded());
    EXPECT_EQ(Settings(), before);
    // The refusal comes ahead of the shell work as well, so associations and shortcuts are not
    // changed for settings that were not accepted.
    EXPECT_TRUE(shell_.calls.empty());

    Type(box, c.corrected);
    w.Btn_OK_Click();
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(Stored(c.section, c.key), c.corrected);
    EXPECT_EQ(Stored(L"E-Mail", L"Subject"), c.key == std::wstring(L"Subject") ? c.corrected : L"old");
    EXPECT_EQ(Stored(L"RightClick", L"UseFolderTlwkAdd"), L"0");  // the last key
    // The complete sequence has run once: associations, "send to", desktop and right-click.
    EXPECT_EQ(shell_.calls.size(), 4u);
  }

  // Several at once: one message names them all.
  frmOption& w = Open();
  Type(w.txtSubject, L"café");
  Type(w.txtPOPServer, L"ü");
  prompts_.ExpectMessage();
  w.Btn_OK_Click();
  const std::wstring& text = prompts_.Seen().back().text;
  // The order within the message is part of the check: the subject is named before the POP server.
  EXPECT_LT(text.find(L"タイトル"), text.find(L"POP Server"));
  EXPECT_TRUE(w.IsLoaded());
  // Drops the two unstorable texts, so the next opening starts from the stored values again.
  w.Btn_Cancel_Click();

  // A sound file that exists goes in by its short name.
  const std::wstring existing = folder_ / L"café.wav";
  // The file has to be on the disk before OK, because only an existing file has a short name to
  // store instead.
  WriteFileBytes(existing, "RIFF");
  Open();
  Type(w.txtSoundFilePath, existing);
  w.Btn_OK_Click();
  EXPECT_FALSE(w.IsLoaded());
  const std::wstring stored = Stored(L"GENERAL", L"SoundFilePath");
  EXPECT_NE(stored, existing);
  // Reading through the stored path and finding the same bytes shows that the short name leads to
  // the same file.
  EXPECT_EQ(ReadFileBytes(stored), "RIFF");
}

// A shortcut or right-click box stored as a number no box shows: it shows clear, OK writes the
// number back and neither creates nor deletes what it drives; once clicked it is an ordinary box.
TEST_F(OptionWindowTest, AnOddShellBoxValueDrivesNothingUntilTheBoxIsClicked) {
  struct Box {
    ui::CheckBox frmOption::*box;
    std::string section, key;
    // Returns a reference, so one function serves both to arrange whether the thing exists and to
    // look at it afterwards.
    bool& (*exists)(RecordingShell&);
    // The beginning of the recorded text, without the wanted state that follows it.
    const char* call;
  } boxes[] = {
      {&frmOption::chkUseSendTo, "GENERAL", "UseSendTo", [](RecordingShell& s) -> bool& { return s.shortcuts.sendTo; },
       "sendto"},
      {&frmOption::chkUseDeskTopNormal, "GENERAL", "UseDeskTopNormal",
       [](RecordingShell& s) -> bool& { return s.shortcuts.desktopNormal; }, "desktop"},
      {&frmOption::chkUseRCFolderTlwkAdd, "RightClick", "UseFolderTlwkAdd",
       [](RecordingShell& s) -> bool& { return s.rightClickEntry; }, "rightclick"},
  };
  for (const Box& b : boxes) {
    // Widening character by character is enough here because the names are plain ASCII.
    const std::wstring section(b.section.begin(), b.section.end()), key(b.key.begin(), b.key.end());
    for (int odd : {-1, 5, 70000}) {
      for (bool existed : {false, true}) {
        for (int clicks : {0, 1, 2}) {
          SCOPED_TRACE(testing::Message() << b.key << "=" << odd << (existed ? ", existing" : ", absent") << ", "
                                          << clicks << " clicks");
          WriteSettings("[" + b.section + "]\r\n" + b.key + "=" + std::to_string(odd) + "\r\n");
          // Arranged before the window opens. Since a key is stored, its presence must not
          // influence the box.
          b.exists(shell_) = existed;
          shell_.calls.clear();
          frmOption& w = Open();
          ui::CheckBox& box = w.*b.box;
          // Asks the native control, because the window's own value can hold the odd number behind
          // a clear box.
          EXPECT_EQ(SendMessageW(box.Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
          for (int i = 0; i < clicks; ++i) Click(box);
          w.Btn_OK_Click();
          // OK also makes the calls for the other boxes, so the list is searched for the one that
          // belongs to this box instead of being expected empty.
          const bool driven = std::any_of(shell_.calls.begin(), shell_.calls.end(), [&](const auto& call) {
            return call.what.starts_with(b.call);
          });
          if (clicks == 0) {
            EXPECT_EQ(Stored(section.c_str(), key.c_str()), std::to_wstring(odd));
            EXPECT_EQ(b.exists(shell_), existed);
            // Checking the presence alone would miss a call that happened to ask for the present
            // state, so the call itself must be absent.
            EXPECT_FALSE(driven);
          } else {  // clear, then ticked, then clear again
            EXPECT_EQ(Stored(section.c_str(), key.c_str()), clicks == 1 ? L"1" : L"0");
            // From a stored 5, one click ticks the box and creates what is missing; a second click
            // clears it and removes what was there.
            EXPECT_EQ(b.exists(shell_), clicks == 1);
            EXPECT_TRUE(driven);
          }
        }
      }
    }
  }
}

// Every tip of both settings windows against the texts the windows are meant to show; "" where a
// control has none.
TEST_F(OptionWindowTest, TheTipsOfBothWindowsAreTheTextsTheyAreMeantToShow) {
  frmOption& g = Open();
  frmOptionEx& e = frmoptionex();
  // Both windows are open together here, and both read the temporary folder through the same
  // MyPath.
  e.Load();
  ASSERT_TRUE(e.IsLoaded());
  // Each control's tip as the window holds it, and the text it is meant to show.
  auto of = [](const ui::ToolTips& tips, const ui::Control& control) { return tips.Text(control); };
  // The tips are read while the table is built, so both windows must be loaded by then. The row
  // number reported on failure counts from 0 through both halves of the table.
  const struct {
    std::wstring shown;
    const wchar_t* expected;
  } tips[] = {
      {g.TabStrip1.TabToolTip(0), L"関連づけの設定を行います。"},
      {g.TabStrip1.TabToolTip(1), L"その他の設定を行います。"},
      {g.TabStrip1.TabToolTip(2), L"メール通知の設定を行います。"},
      {of(g.ToolTips, g.Btn_Ext_All_Add), L""},
      {of(g.ToolTips, g.Btn_Ext_All_Delete), L""},
      {of(g.ToolTips, g.fraExtMode), L"関連づけを利用して起動する場合の起動方法を指定します。"},
      {of(g.ToolTips, g.optExtMODE_Normal), L"通常モードで起動します。"},
      {of(g.ToolTips, g.optExtMODE_Easy), L"簡易解凍モードで起動します。"},
      {of(g.ToolTips, g.fraSort), L""},
      {of(g.ToolTips, g.optSort_FullPath), L""},
      {of(g.ToolTips, g.optSort_Path), L""},
      {of(g.ToolTips, g.optSort_FileName), L""},
      {of(g.ToolTips, g.chkEndNotice), L"チェックを付けると、完了報告を行いません。"},
      {of(g.ToolTips, g.chkUseSound), L"解凍終了後、音声ファイルを再生します。"},
      {of(g.ToolTips, g.txtSoundFilePath), L"再生する音声ファイルを指定します。"},
      {of(g.ToolTips, g.BtnOpenSoundFile), L""},
      {of(g.ToolTips, g.fraFontSize),
       L"Windowsの画面のプロパティで設定したフォントサイズを指定して下さい。ステータスバーのサイズが調整されます。"},
      {of(g.ToolTips, g.optFontSize_Normal), L"通常のサイズ、96DPI"},
      {of(g.ToolTips, g.optFontSize_Large), L"大きなサイズ、120DPI"},
      {of(g.ToolTips, g.fraRightClick), L""},
      {of(g.ToolTips, g.chkUseRCFolderTlwkAdd), L"フォルダをクリックした時の右クリックメニューに「Tallowickに追加」を追加します。"},
      {of(g.ToolTips, g.chkUseDeskTopNormal), L"デスクトップにTallowickのショートカットを作成します。"},
      {of(g.ToolTips, g.chkUseSendTo), L"「送る」にTallowickを登録します。"},
      {of(g.ToolTips, g.chkUseEMail), L""},
      {of(g.ToolTips, g.txtMailFrom), L""},
      {of(g.ToolTips, g.txtMailTo), L""},
      {of(g.ToolTips, g.txtSubject), L""},
      {of(g.ToolTips, g.fraMailServer), L""},
      {of(g.ToolTips, g.txtSMTPServer), L""},
      {of(g.ToolTips, g.txtPort), L""},
      {of(g.ToolTips, g.txtTimeOut), L""},
      {of(g.ToolTips, g.chkSMTPAUTHUse), L""},
      {of(g.ToolTips, g.optSMTPA_LOGIN), L""},
      {of(g.ToolTips, g.optSMTPA_PLAIN), L""},
      {of(g.ToolTips, g.optSMTPA_CRAM), L""},
      {of(g.ToolTips, g.txtSMTPUserName), L""},
      {of(g.ToolTips, g.txtSMTPPassword), L""},
      {of(g.ToolTips, g.chkPOPBSMTPUse), L""},
      {of(g.ToolTips, g.txtPOPServer), L""},
      {of(g.ToolTips, g.txtPOPUserName), L""},
      {of(g.ToolTips, g.txtPOPPassword), L""},
      {of(g.ToolTips, g.Btn_OK), L""},
      {of(g.ToolTips, g.Btn_Cancel), L""},

      {e.TabStrip1.TabToolTip(0), L"通常解凍・簡易解凍共通の設定を行います。"},
      {e.TabStrip1.TabToolTip(1), L"通常解凍の設定を行います。"},
      {e.TabStrip1.TabToolTip(2), L"簡易解凍モードの設定を行います。"},
      {e.TabStrip1.TabToolTip(3), L"書庫閲覧ウィンドウ上での解凍設定を行います。"},
      {of(e.ToolTips, e.chkShowListViewer), L""},
      {of(e.ToolTips, e.chkErrorSkip), L"書庫ファイルが見つからない場合に、処理をスキップします。"},
      {of(e.ToolTips, e.chkPreScan), L"書庫の事前チェック機能をオフにします。"},
      {of(e.ToolTips, e.chkUseSevenZip), L"ZIP書庫の解凍、閲覧に7-zip32.dllを使用します。"},
      {of(e.ToolTips, e.chkOpenFolder), L"解凍先が１つのフォルダの場合、解凍先フォルダを開きます。"},
      {of(e.ToolTips, e.chkDirectory), L"書庫内のディレクトリを無視して解凍します。"},
      {of(e.ToolTips, e.chkOverWriteNormal), L""},
      {of(e.ToolTips, e.ExNormal_FileNameFolder), L""},
      {of(e.ToolTips, e.ExNormal_FileNameFolder_Auto), L""},
      {of(e.ToolTips, e.ExNormal_FileNameFolder_Use), L""},
      {of(e.ToolTips, e.ExNormal_FileNameFolder_NoUse), L""},
      {of(e.ToolTips, e.chkDeleteArchiveNormal), L""},
      {of(e.ToolTips, e.Label1), L""},
      {of(e.ToolTips, e.txtAlwaysFolder), L"「いつもの解凍先」オプションで解凍時にここに指定したフォルダに解凍します。"},
      {of(e.ToolTips, e.Btn_FolderDlg), L"いつもの解凍先フォルダを指定します。"},
      {of(e.ToolTips, e.ExtractType), L""},
      {of(e.ToolTips, e.optDDMODE_ExtDesktop), L"デスクトップに解凍します。"},
      {of(e.ToolTips, e.optDDMODE_ExtFileExist), L"書庫ファイルのある場所に解凍します。"},
      {of(e.ToolTips, e.optDDMODE_ExtSelfDecide), L"自分であらかじめ決めたところに解凍します。"},
      {of(e.ToolTips, e.txtDDMODE_SelfDecide),
       L"「自分であらかじめ決めた場所」に解凍するときに、ここに指定したフォルダに解凍します。"},
      {of(e.ToolTips, e.Btn_DDMODE_SelfDecideOpen), L"いつもの解凍先フォルダを指定します。"},
      {of(e.ToolTips, e.chkUseDesktop), L"デスクトップにTallowickのショートカットを作成し、簡易解凍モードを有効にします。"},
      {of(e.ToolTips, e.chkOverWriteDDMODE), L""},
      {of(e.ToolTips, e.ExDDMODE_FileNameFolder), L""},
      {of(e.ToolTips, e.ExDDMODE_FileNameFolder_Auto), L""},
      {of(e.ToolTips, e.ExDDMODE_FileNameFolder_Use), L""},
      {of(e.ToolTips, e.ExDDMODE_FileNameFolder_NoUse), L""},
      {of(e.ToolTips, e.chkDeleteArchiveDDMODE), L""},
      {of(e.ToolTips, e.chkOverWriteArcView), L""},
      {of(e.ToolTips, e.Frame1), L""},
      {of(e.ToolTips, e.Frame2), L""},
      {of(e.ToolTips, e.optArcViewAction_Open), L""},
      {of(e.ToolTips, e.optArcViewAction_Extract), L""},
      {of(e.ToolTips, e.Frame3), L""},
      {of(e.ToolTips, e.optArcViewPlace_OpenOnly), L""},
      {of(e.ToolTips, e.optArcViewPlace_OnDemand), L""},
      {of(e.ToolTips, e.optArcViewPlace_Always), L""},
      {of(e.ToolTips, e.optArcViewPlace_Template), L""},
      {of(e.ToolTips, e.cmbArcViewPlace_Template), L""},
      {of(e.ToolTips, e.txtArcViewPlace_AlwaysFolder),
       L"「自分であらかじめ決めた場所」に解凍するときに、ここに指定したフォルダに解凍します。"},
      {of(e.ToolTips, e.Btn_ARCVIEW_SelfDecideOpen), L"いつもの解凍先フォルダを指定します。"},
      {of(e.ToolTips, e.chkMakeFolder4ListView), L""},
      {of(e.ToolTips, e.Btn_OK), L""},
      {of(e.ToolTips, e.Btn_Cancel), L""},
  };
  for (size_t i = 0; i < std::size(tips); ++i) EXPECT_EQ(tips[i].shown, tips[i].expected) << "row " << i;
  // The type boxes come from the window as a list and have no tips, so they are checked in a loop
  // instead of one row each.
  for (ui::CheckBox* box : g.TypeBoxes()) EXPECT_EQ(of(g.ToolTips, *box), L"") << box->Caption();
  // The tab counts close a gap: an additional tab with a tip of its own would not appear in the
  // table.
  EXPECT_EQ(g.TabStrip1.TabCount(), 3);
  EXPECT_EQ(e.TabStrip1.TabCount(), 4);
  // The fixture unloads only the general window, so the second one has to be closed here.
  e.Unload();
}
