// The SendTo and desktop shortcuts written by the real Corvane.dll and the shell-link object, and
// the texts of Corvane's status codes.
#include <gtest/gtest.h>

#include "support/scripted_prompts.h"
#include "settings/shortcuts.h"
#include "support/test_support.h"

namespace {

using Module18::ShortcutResult;
using testing_support::FileExists;
using testing_support::TempDir;

// Codes 1 to 5 are single values that name the step that failed, while from 8 up the code is a set
// of bits with one line of text per bit. Lines come in rising bit order and the closing sentence
// follows once: 24 is 8 + 16, so it gives the target line, the arguments line and the ending.
TEST(ShellLinkErrorText, Table) {
  // Shared ending of the non-zero codes. Codes with no text of their own, such as 6, 7 and 1024,
  // give just this.
  const std::wstring end = L"失敗しました。";
  const struct {
    // 1016 is 8 + 16 + 32 + 64 + 128 + 256 + 512, the seven property bits together. -1 has these
    // bits set as well, and its other bits add nothing, so both rows expect the same text.
    std::int32_t code;
    std::wstring text;
  } cases[] = {
      {0, L"ショートカット情報の登録または取得に成功しました。"},
      {1, L"CoInitialize の実行に\r\n" + end},
      {2, L"CoCreateInstance の実行に\r\n" + end},
      {3, L"QueryInterface の実行に\r\n" + end},
      {4, L"ショートカットファイルの Save または Load に\r\n" + end},
      {5, L"Unicode への変換に\r\n" + end},
      {6, end},
      {7, end},
      {8, L"リンク先の設定または取得に\r\n" + end},
      {24, L"リンク先の設定または取得に\r\nコマンドライン引数の設定または取得に\r\n" + end},
      {64, L"Description の設定または取得に\r\n" + end},
      {1024, end},
      {1016,
       L"リンク先の設定または取得に\r\nコマンドライン引数の設定または取得に\r\n作業フォルダの設定または取得に\r\n"
       L"Description の設定または取得に\r\nアイコンのパスおよびインデックスの設定または取得に\r\n"
       L"ショートカットキーの設定または取得に\r\n実行時の大きさの設定または取得に\r\n" +
           end},
      {-1,
       L"リンク先の設定または取得に\r\nコマンドライン引数の設定または取得に\r\n作業フォルダの設定または取得に\r\n"
       L"Description の設定または取得に\r\nアイコンのパスおよびインデックスの設定または取得に\r\n"
       L"ショートカットキーの設定または取得に\r\n実行時の大きさの設定または取得に\r\n" +
           end},
  };
  for (const auto& c : cases) EXPECT_EQ(modShellLink::GetShellLinkErrorText(c.code), c.text) << c.code;
}

// SendTo and desktop each get a folder of their own because the SendTo link and the normal desktop
// link have the same file name and would otherwise hide one another.
class Shortcuts : public ::testing::Test {
 protected:
  // ProgramFolder() ends in a separator, so the file name is appended directly. The members not
  // given here keep their defaults; the fault cases below fill in the fourth to swap the library.
  Module18::ShortcutProgram Program() const {
    return {testing_support::ProgramFolder() + L"Tallowick.exe", testing_support::ProgramFolder()};
  }
  TempDir sendTo, desktop;
  std::wstring SendToLink() const { return sendTo / L"Tallowick.lnk"; }
  std::wstring NormalLink() const { return desktop / L"Tallowick.lnk"; }
  std::wstring EasyLink() const { return desktop / L"TlwkEasyExtract.lnk"; }
};

// The steps build on each other: the three links made first are the ones later kept, told apart by
// kind and deleted, so their order matters.
TEST_F(Shortcuts, CreatedWhenWantedAndMissingDeletedWhenPresentAndNotWanted) {
  testing_support::ScriptedPrompts prompts;  // no message expected
  const auto program = Program();
  // SendTo path keeps the folder as given: a trailing separator is not doubled by the caller.
  const std::wstring sendToFolder = sendTo.Path().substr(0, sendTo.Path().size() - 1);
  // TempDir's path ends in a separator; cutting the last character hands over the folder without
  // one, and the links must still land inside it.
  const std::wstring desktopFolder = desktop.Path().substr(0, desktop.Path().size() - 1);

  EXPECT_EQ(Module18::UpdateSendToShortcut(true, sendToFolder, program), ShortcutResult::Created);
  EXPECT_EQ(Module18::SetDesktopShortcut(true, L"Normal", desktopFolder, program), ShortcutResult::Created);
  EXPECT_EQ(Module18::SetDesktopShortcut(true, L"DDMode", desktopFolder, program), ShortcutResult::Created);
  EXPECT_TRUE(FileExists(SendToLink()));
  EXPECT_TRUE(FileExists(NormalLink()));
  EXPECT_TRUE(FileExists(EasyLink()));

  // Wanted and present: never rewritten, whatever it holds.
  testing_support::WriteFileBytes(NormalLink(), "kept");
  EXPECT_EQ(Module18::SetDesktopShortcut(true, L"Normal", desktopFolder, program), ShortcutResult::Unchanged);
  // The text is not a valid shortcut, so any rewrite would change it. The result alone would not
  // show that the file was left as it was.
  EXPECT_EQ(testing_support::ReadFileBytes(NormalLink()), "kept");

  // "normal" in other letter case is the easy-extract kind.
  EXPECT_EQ(Module18::SetDesktopShortcut(false, L"normal", desktopFolder, program), ShortcutResult::Deleted);
  // The kind is compared with regard to letter case: just the exact word "Normal" picks
  // Tallowick.lnk, and the other spelling removed TlwkEasyExtract.lnk instead.
  EXPECT_FALSE(FileExists(EasyLink()));
  EXPECT_TRUE(FileExists(NormalLink()));
  // The file still holds "kept" and is deleted all the same, so deletion goes by name and does not
  // look at the content.
  EXPECT_EQ(Module18::SetDesktopShortcut(false, L"Normal", desktopFolder, program), ShortcutResult::Deleted);
  EXPECT_EQ(Module18::UpdateSendToShortcut(false, sendToFolder, program), ShortcutResult::Deleted);
  EXPECT_FALSE(FileExists(NormalLink()));
  EXPECT_FALSE(FileExists(SendToLink()));
  // Not wanted and absent: nothing.
  EXPECT_EQ(Module18::UpdateSendToShortcut(false, sendToFolder, program), ShortcutResult::Unchanged);
  EXPECT_TRUE(prompts.Seen().empty());
}

// An empty folder stands for a special folder that could not be found. Joined to a file name it
// would give a path at the root, so the calls must return Unchanged before touching any file.
TEST_F(Shortcuts, AnUnknownSpecialFolderTouchesNothingAtTheDriveRoot) {
  testing_support::ScriptedPrompts prompts;
  // "\Tallowick.lnk" would name the root of the current drive.
  wchar_t previous[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, previous);
  // A path that starts with a single backslash is resolved against the current drive, so the drive
  // is fixed to C: to know where a stray file would appear.
  ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\"));
  const std::wstring sentinel = L"C:\\Tallowick.lnk";
  const std::wstring easy = L"C:\\TlwkEasyExtract.lnk";
  // Stops before anything is written if such a file already exists, because the test overwrites
  // and deletes these two names.
  ASSERT_FALSE(FileExists(sentinel));
  ASSERT_FALSE(FileExists(easy));
  testing_support::WriteFileBytes(sentinel, "sentinel");
  // The first two calls would delete the sentinel if they went on with the empty folder, and the
  // third would create the easy-extract link.
  const ShortcutResult results[] = {Module18::UpdateSendToShortcut(false, L"", Program()),
                                    Module18::SetDesktopShortcut(false, L"Normal", L"", Program()),
                                    Module18::SetDesktopShortcut(true, L"DDMode", L"", Program())};
  // The outcome is stored before the clean-up removes the evidence. The checks come last, when the
  // files are gone and the current folder is restored.
  const bool sentinelKept = FileExists(sentinel) && testing_support::ReadFileBytes(sentinel) == "sentinel";
  const bool easyCreated = FileExists(easy);
  DeleteFileW(sentinel.c_str());
  DeleteFileW(easy.c_str());
  SetCurrentDirectoryW(previous);
  for (const ShortcutResult result : results) EXPECT_EQ(result, ShortcutResult::Unchanged);
  EXPECT_TRUE(sentinelKept);
  EXPECT_FALSE(easyCreated);
}

// Each fault gives one message box with the exclamation icon and the program's title, creates or
// deletes nothing, and the next shortcut is still handled.
TEST_F(Shortcuts, FaultsGiveAMessageAndTheRestGoesOn) {
  TempDir programs;
  testing_support::WriteFileBytes(programs / L"Broken.dll", "not a library");
  // The three libraries fail at different stages: the first is not found, the second is found but
  // is no loadable image, and the third loads but lacks the needed exports.
  modShellLink::ShellLinkLibrary missing(L"NoSuchCorvane.dll");
  modShellLink::ShellLinkLibrary broken(programs / L"Broken.dll");
  modShellLink::ShellLinkLibrary noExport(L"kernel32.dll");
  // The folder has 3 + 250 + 1 = 254 characters, and with the 13 of Tallowick.exe the program path
  // reaches 267, beyond the 260 of MAX_PATH.
  const std::wstring deep = L"C:\\" + std::wstring(250, L'd') + L"\\";
  const std::wstring foreign = L"C:\\No such caf\u00e9\\";  // no short form: the folder is not there
  const std::wstring desktopFolder = desktop.Path().substr(0, desktop.Path().size() - 1);

  const struct {
    const char* name;
    Module18::ShortcutProgram program;
    const wchar_t* text;  // a part of the message
  } cases[] = {
      {"Corvane missing", {Program().programFile, Program().programFolder, nullptr, &missing}, L"NoSuchCorvane.dll"},
      {"Corvane broken", {Program().programFile, Program().programFolder, nullptr, &broken}, L"Broken.dll"},
      {"no export", {Program().programFile, Program().programFolder, nullptr, &noExport}, L"kernel32.dll"},
      {"a program folder too deep", {deep + L"Tallowick.exe", deep}, L"長すぎる"},
      {"a name the code page cannot hold", {foreign + L"Tallowick.exe", foreign}, L"使えない文字"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ScriptedPrompts prompts;
    prompts.ExpectMessage();
    EXPECT_EQ(Module18::SetDesktopShortcut(true, L"DDMode", desktopFolder, c.program), ShortcutResult::Failed);
    // Has to hold before Seen()[0] is read below; an ASSERT leaves the test here instead of
    // indexing an empty list.
    ASSERT_EQ(prompts.Seen().size(), 1u);
    EXPECT_NE(prompts.Seen()[0].text.find(c.text), std::wstring::npos);
    EXPECT_EQ(prompts.Seen()[0].title, L"Tallowick");
    EXPECT_EQ(prompts.Seen()[0].style, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    // The link's absence also matters to the next case: a wanted link that already exists gives
    // Unchanged, and the fault would not be reached.
    EXPECT_FALSE(FileExists(EasyLink()));
  }

  // A read-only shortcut that is no longer wanted: a message, the file stays, the next goes on.
  testing_support::WriteFileBytes(NormalLink(), "read-only");
  // DeleteFileW refuses a file with this attribute, which makes the deletion fail without any need
  // for a lock or special rights.
  SetFileAttributesW(NormalLink().c_str(), FILE_ATTRIBUTE_READONLY);
  testing_support::ScriptedPrompts prompts;
  prompts.ExpectMessage();
  EXPECT_EQ(Module18::SetDesktopShortcut(false, L"Normal", desktopFolder, Program()), ShortcutResult::Failed);
  EXPECT_TRUE(FileExists(NormalLink()));
  EXPECT_NE(prompts.Seen().at(0).text.find(NormalLink()), std::wstring::npos);
  // Uses the same prompts object, which was told to expect one message, so this creation has to
  // succeed silently after the failed deletion.
  EXPECT_EQ(Module18::SetDesktopShortcut(true, L"DDMode", desktopFolder, Program()), ShortcutResult::Created);
  EXPECT_TRUE(FileExists(EasyLink()));
}

}  // namespace
