#include "viewer/entry_deletion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archivers/inspection_fixture.h"
#include "support/scripted_prompts.h"
#include "viewer/frm_list_viewer.h"

using ArchiveTypes::Archiver;
using EntryDeletion::Step;
using testing::ElementsAre;
using testing_support::ScriptedPrompts;

namespace {

using Kind = Step::Kind;

TEST(DeleteLines, EveryTypeAndLibraryChoice) {
  // The quoted archive path with its trailing space, common to all command lines: the first case
  // reads d -jyd "C:\in\arc.x" "readme.txt".
  const std::wstring a = L"\"C:\\in\\arc.x\" ";
  const struct {
    const wchar_t* extension;
    const wchar_t* entry;
    bool use7Zip;
    // Pointers to the presence flags that are switched off for the case; all others stay on.
    std::vector<bool ProgramContext::*> absent;
    Kind kind;
    Archiver archiver;
    std::wstring line;
    // clang-format off
  } cases[] = {
      // An LZH entry without "/" is matched by name wherever it lies; backslashes do not count.
      {L"lzh", L"readme.txt", false, {}, Kind::Library, Archiver::UnLha32, L"d -jyd " + a + L"\"readme.txt\""},
      {L"lha", L"doc/readme.txt", false, {}, Kind::Library, Archiver::UnLha32, L"d " + a + L"\"doc/readme.txt\""},
      {L"lzh", L"doc\\read me.txt", false, {}, Kind::Library, Archiver::UnLha32, L"d -jyd " + a + L"\"doc\\read me.txt\""},
      {L"zip", L"a.txt", true, {}, Kind::Library, Archiver::SevenZip32, L"d " + a + L"\"a.txt\""},
      {L"zip", L"a.txt", false, {}, Kind::Library, Archiver::Zip32J, L"-d " + a + L"\"a.txt\""},
      {L"zip", L"a.txt", false, {&ProgramContext::IsZip32}, Kind::Library, Archiver::SevenZip32, L"d " + a + L"\"a.txt\""},
      {L"zip", L"a.txt", false, {&ProgramContext::IsZip32J}, Kind::Library, Archiver::SevenZip32, L"d " + a + L"\"a.txt\""},
      // With Use7Zip on, an absent 7-ZIP32 is not replaced by ZIP32J.
      {L"zip", L"a.txt", true, {&ProgramContext::Is7Zip32}, Kind::NotRun, Archiver::None, L""},
      {L"zip", L"a.txt", false, {&ProgramContext::IsZip32, &ProgramContext::Is7Zip32}, Kind::NotRun, Archiver::None, L""},
      {L"7z", L"a.txt", false, {}, Kind::Library, Archiver::SevenZip32, L"d " + a + L"\"a.txt\""},
      {L"bza", L"a.txt", false, {}, Kind::Library, Archiver::Bga32, L"d " + a + L"\"a.txt\""},
      {L"gza", L"a.txt", false, {}, Kind::Library, Archiver::Bga32, L"d " + a + L"\"a.txt\""},
      {L"hki", L"a.txt", false, {}, Kind::Library, Archiver::UnHki32, L"d " + a + L"\"a.txt\""},
      {L"lzh", L"a.txt", false, {&ProgramContext::IsUnLha32}, Kind::NotRun, Archiver::None, L""},
      {L"hki", L"a.txt", false, {&ProgramContext::IsUnHki32}, Kind::NotRun, Archiver::None, L""},
      {L"rar", L"a.txt", false, {}, Kind::Unsupported, Archiver::None, L""},
      {L"cab", L"a.txt", false, {}, Kind::Unsupported, Archiver::None, L""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.extension)) + " " +
                 testing::PrintToString(std::wstring(c.entry)));
    // Set anew for each case, because the case before may have switched some flags off.
    testing_support::SetEveryPresenceFlag(true);
    for (auto flag : c.absent) programContext().*flag = false;
    const Step step = EntryDeletion::ForExtension(c.extension, L"C:\\in\\arc.x", c.entry, c.use7Zip);
    EXPECT_EQ(step.kind, c.kind);
    // Compared through the prefix in the archiver table, so two archivers with the same prefix
    // would count as equal here.
    EXPECT_EQ(std::string(ArchiveTypes::Info(step.archiver).prefix), ArchiveTypes::Info(c.archiver).prefix);
    EXPECT_EQ(step.commandLine, c.line);
  }
  // The flags outlive this test, so they must not stay on for later ones.
  testing_support::SetEveryPresenceFlag(false);
}

// With no message seen this answers an empty text, so a missing prompt shows up as a failed
// comparison instead of a read past an empty list.
std::wstring LastText(const ScriptedPrompts& prompts) {
  return prompts.Seen().empty() ? L"" : prompts.Seen().back().text;
}

class DeleteCommandTest : public inspection::InspectionTest {
 protected:
  // Rows and current archive live in the one shared form; without this reset they would carry over
  // into the next test.
  ~DeleteCommandTest() override {
    frmlistviewer().ShowEntries({});
    frmlistviewer().CurrentFile.clear();
  }
  static std::vector<std::wstring> Shown() {
    std::vector<std::wstring> names;
    for (const auto& row : frmlistviewer().Entries()) names.push_back(row.fileName);
    return names;
  }
  // Sets up the form as if the user had opened the archive and clicked a row. The listing has to
  // come before the selection, since it supplies the rows; row counts from 0 in listing order.
  static void ShowAndSelect(const std::wstring& archive, int row) {
    frmlistviewer().CurrentFile = archive;
    ArchiverDLL_ListViewer::ListArchiveEntries(archive);
    frmlistviewer().SelectRow(row);
  }
};

// Three runs of the same command: a deletion that works, one the library refuses, and one for a
// type that cannot be deleted from. The list is read again from the archive in all three.
TEST_F(DeleteCommandTest, DeletesTheEntryAndListsTheViewersArchiveAgain) {
  Present({Archiver::UnLha32, Archiver::UnRAR32});
  Use7Zip(false);
  const std::wstring archive = Write(L"a.lzh", Entries({{"doc/a.txt", 1}, {"b.txt", 2}}));
  ScriptedPrompts prompts;
  ShowAndSelect(archive, 0);
  // The command takes the archive from CurrentFile and the entry from the selected row, here
  // "doc/a.txt". No message is expected.
  frmlistviewer().mnuDelete_Click();
  EXPECT_THAT(Shown(), ElementsAre(L"b.txt"));

  // A library that refuses: the user is told, the listing still refreshed.
  standin::Archive refusing = Entries({{"a.txt", 1}});
  refusing.result = 11;
  const std::wstring kept = Write(L"k.lzh", refusing);
  frmlistviewer().CurrentFile = kept;
  // A row typed in with an empty date, so that a real listing, which fills in the date, can be
  // told from this one.
  frmlistviewer().ShowEntries({{L"a.txt", L"", L"", L"", L""}});
  frmlistviewer().SelectRow(0);
  // Has to be announced before the click, because the message comes up while the command runs.
  prompts.ExpectMessage();
  frmlistviewer().mnuDelete_Click();
  // Ends the test on a mismatch, since the next line reads the last prompt and needs one to exist.
  ASSERT_EQ(LastText(prompts), L"項目の削除に失敗しました。");
  EXPECT_EQ(prompts.Seen().back().style, UINT{MB_OK | MB_ICONSTOP});
  EXPECT_THAT(Shown(), ElementsAre(L"a.txt"));
  EXPECT_NE(frmlistviewer().Entries()[0].date, L"");  // listed again, not the row put in by hand

  // A type without a delete command: told, then listed again.
  const std::wstring rar = Write(L"a.rar", Entries({{"a.txt", 1}}));
  frmlistviewer().CurrentFile = rar;
  frmlistviewer().ShowEntries({{L"a.txt", L"", L"", L"", L""}});
  frmlistviewer().SelectRow(0);
  prompts.ExpectMessage();
  ClearCalls();
  frmlistviewer().mnuDelete_Click();
  EXPECT_EQ(LastText(prompts), L"対応していない形式のファイルです");
  // The open call shows that the archive was listed again after the message.
  EXPECT_THAT(Calls(), testing::Contains("UnrarOpenArchive 4194304"));
  // A bare prefix is how a command call would be recorded, while the listing calls carry a
  // function name after it. None may appear, as there is no command for this type.
  for (const std::string& call : Calls()) EXPECT_NE(call, "Unrar");
}

}  // namespace
