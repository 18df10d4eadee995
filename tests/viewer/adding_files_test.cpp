#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "archivers/inspection_fixture.h"
#include "main_window/command_line.h"
#include "main_window/single_instance.h"
#include "main_window/status_panels.h"
#include "common/execute.h"
#include "common/paths.h"
#include "common/file_system.h"
#include "common/text.h"
#include "support/scripted_prompts.h"
#include "viewer/adding_files.h"
#include "viewer/frm_list_viewer.h"
#include "viewer/frm_tree_view.h"

using AddingFiles::AddFilesToArchive;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

using inspection::Archiver;

std::string Ansi(const std::wstring& wide) { return text::ToAnsi(wide); }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class AddingFilesTest : public inspection::InspectionTest {
 protected:
  AddingFilesTest() {
    myPath_ = form1().MyPath;
    source_ = myPath_ + L"src";
    CreateDirectoryW(source_.c_str(), nullptr);
    WriteFileBytes(source_ + L"\\a.txt", "aaaa");
    WriteFileBytes(source_ + L"\\b.txt", "bb");
  }

  // The drop list as the viewer writes it.
  void Drop(const std::vector<std::wstring>& paths) const {
    std::string bytes;
    for (const std::wstring& path : paths) bytes += "\"" + Ansi(path) + "\"\r\n";
    WriteFileBytes(myPath_ + L"addlist.tmp", bytes);
  }
  void DropBoth() const { Drop({source_ + L"\\a.txt", source_ + L"\\b.txt"}); }

  std::wstring Archive(const std::wstring& name, std::optional<int> result = std::nullopt) const {
    standin::Archive archive = Entries({{"old.txt", 1}});
    archive.result = result;
    return Write(name, archive);
  }
  // The stored entries of a stand-in archive, sorted.
  static std::vector<std::string> Stored(const std::wstring& path) {
    std::vector<std::string> names;
    const auto archive = standin::Parse(ReadFileBytes(path));
    if (archive) {
      for (const auto& entry : archive->entries) names.push_back(entry.path);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // The add calls the stand-ins saw: "function<TAB>command line".
  std::vector<std::string> AddCalls() const {
    std::vector<std::string> calls;
    for (const standin::JournalLine& line : standins_.Journal()) {
      if (line.function == "add" || line.function == "Unlha" || line.function == "Zip" || line.function == "SevenZip" ||
          line.function == "Bga") {
        calls.push_back(line.function + "\t" + line.text);
      }
    }
    return calls;
  }
  std::string Fill(std::string text, const std::wstring& archive) const {
    text = Replaced(text, "{A}", Ansi(archive));
    text = Replaced(text, "{P}", Ansi(myPath_));
    text = Replaced(text, "{S}", Ansi(source_));
    return Replaced(text, "{R}", Ansi(form1().RKEXEPath));
  }

  std::wstring myPath_;
  std::wstring source_;
};

TEST_F(AddingFilesTest, EveryCommandLineWithItsListAndWhatTheArchiveReceived) {
  const std::vector<std::string> kFlat = {"a.txt", "b.txt", "old.txt"};
  const std::vector<std::string> kBelow = {"docs/img/a.txt", "docs/img/b.txt", "old.txt"};
  const std::string kNames = "\"a.txt\"\r\n\"b.txt\"\r\n";
  const struct {
    const wchar_t* name;
    std::vector<Archiver> present;
    bool use7Zip;
    const wchar_t* node;
    const char* call;
    const char* list;
    std::vector<std::string> stored;
  } cases[] = {
      {L"t.lzh",
       {Archiver::UnLha32},
       false,
       L"<ROOT>",
       "Unlha\ta -x \"{A}\" \"{S}\\\" \"@{P}addlist2.tmp\"",
       kNames.c_str(),
       kFlat},
      {L"t.lzh",
       {Archiver::UnLha32},
       false,
       L"<ROOT>\\docs\\img",
       "Unlha\ta -x \"{A}\"  -jb\"docs\\img\" \"{S}\\\" \"@{P}addlist2.tmp\"",
       kNames.c_str(),
       kBelow},
      {L"t.zip",
       {Archiver::Zip32J, Archiver::Zip32, Archiver::SevenZip32},
       false,
       L"<ROOT>",
       "Zip\t-u -S -D \"{A}\" \"{S}\\\" \"@{P}addlist2.tmp\"",
       kNames.c_str(),
       kFlat},
      {L"t.zip",
       {Archiver::Zip32J, Archiver::Zip32, Archiver::SevenZip32},
       false,
       L"<ROOT>\\docs\\img",
       "Zip\t-u -S -D -r \"{A}\" \"{P}ArcFiles\\\" *.*",
       kNames.c_str(),
       kBelow},
      {L"t.zip",
       {Archiver::Zip32, Archiver::SevenZip32},
       false,
       L"<ROOT>",
       "SevenZip\ta -tzip \"{A}\" \"{S}\\\" \"@{P}addlist2.tmp\"",
       kNames.c_str(),
       kFlat},
      {L"t.zip",
       {Archiver::Zip32J, Archiver::Zip32, Archiver::SevenZip32},
       true,
       L"<ROOT>\\docs\\img",
       "SevenZip\ta -tzip -r \"{A}\" \"{P}ArcFiles\\\" *.* -ms=off",
       kNames.c_str(),
       kBelow},
      {L"t.7z",
       {Archiver::SevenZip32},
       false,
       L"<ROOT>",
       "SevenZip\ta -t7z \"{A}\" \"{S}\\\" \"@{P}addlist2.tmp\" -ms=off",
       kNames.c_str(),
       kFlat},
      {L"t.7z",
       {Archiver::SevenZip32},
       false,
       L"<ROOT>\\docs\\img",
       "SevenZip\ta -t7z -r \"{A}\" \"{P}ArcFiles\\\" *.* -ms=off",
       kNames.c_str(),
       kBelow},
      {L"t.bza",
       {Archiver::Bga32},
       false,
       L"<ROOT>",
       "Bga\ta -a \"{A}\" \"{S}\\\" \"@{P}addlist2.tmp\"",
       kNames.c_str(),
       kFlat},
      {L"t.gza",
       {Archiver::Bga32},
       false,
       L"<ROOT>\\docs\\img",
       "Bga\ta -a -r \"{A}\" \"{P}ArcFiles\\\" *.*",
       kNames.c_str(),
       kBelow},
      // rk.exe takes full paths and no folder: the chosen one does not change its line. (The launcher
      // starts the program it found by its quoted path.)
      {L"t.rk",
       {Archiver::RkExe},
       false,
       L"<ROOT>\\docs",
       "add\t\"{R}rk.exe\" -a -p0 -mx3 \"{A}\" \"@{P}addlist2.tmp\"",
       "{S}\\a.txt\r\n{S}\\b.txt\r\n",
       kFlat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)) + " " + testing::PrintToString(std::wstring(c.node)));
    const std::wstring archive = Archive(c.name);
    Present(c.present);
    Use7Zip(c.use7Zip);
    DropBoth();
    ClearCalls();
    const AddingFiles::AddOutcome outcome = AddFilesToArchive(c.node, archive, myPath_, nullptr);
    EXPECT_EQ(outcome.added, 2);
    EXPECT_EQ(outcome.notice, L"");
    EXPECT_THAT(AddCalls(), ElementsAre(Fill(c.call, archive)));
    EXPECT_EQ(ReadFileBytes(myPath_ + L"addlist2.tmp"), Fill(c.list, archive));
    EXPECT_THAT(Stored(archive), ElementsAreArray(c.stored));
    EXPECT_FALSE(FolderExists(myPath_ + L"ArcFiles"));
  }
}

TEST_F(AddingFilesTest, UnsupportedTypesAndAbsentArchiversAddNothing) {
  const struct {
    const wchar_t* name;
    std::vector<Archiver> present;
    const wchar_t* notice;
  } cases[] = {
      {L"t.bh", {}, L"対応していない形式のファイルです"},
      {L"t.cab", {Archiver::Cab32}, L"対応していない形式のファイルです"},
      {L"t.lzh", {Archiver::SevenZip32}, L""},
      {L"t.zip", {Archiver::Zip32J, Archiver::Zip32}, L""},  // Use7Zip set: 7-ZIP32 is needed
      {L"t.rk", {Archiver::UnLha32}, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    Present(c.present);
    Use7Zip(true);
    DropBoth();
    ClearCalls();
    const AddingFiles::AddOutcome outcome = AddFilesToArchive(L"<ROOT>", Archive(c.name), myPath_, nullptr);
    EXPECT_EQ(outcome.added, 0);
    EXPECT_EQ(outcome.notice, c.notice);
    EXPECT_THAT(AddCalls(), IsEmpty());
  }
}

TEST_F(AddingFilesTest, TheArchiversResultDecidesTheCount) {
  Present({Archiver::UnLha32, Archiver::RkExe});
  DropBoth();
  // The library refuses.
  EXPECT_EQ(AddFilesToArchive(L"<ROOT>", Archive(L"bad.lzh", 0x8104), myPath_, nullptr).added, 0);
  // rk.exe ends with an error.
  standin::Archive rk = Entries({{"old.txt", 1}});
  rk.exitCode = 1;
  EXPECT_EQ(AddFilesToArchive(L"<ROOT>", Write(L"bad.rk", rk), myPath_, nullptr).added, 0);
  // A dropped file that is not there is not counted as added.
  Drop({source_ + L"\\a.txt", source_ + L"\\gone.txt"});
  EXPECT_EQ(AddFilesToArchive(L"<ROOT>", Archive(L"gone.lzh"), myPath_, nullptr).added, 0);
  // Three files, three counted; blank lines are no files.
  WriteFileBytes(source_ + L"\\c.txt", "c");
  WriteFileBytes(myPath_ + L"addlist.tmp", "\"" + Ansi(source_) + "\\a.txt\"\r\n\r\n\"" + Ansi(source_) +
                                               "\\b.txt\"\r\n\"" + Ansi(source_) + "\\c.txt\"\r\n");
  EXPECT_EQ(AddFilesToArchive(L"<ROOT>", Archive(L"good.lzh"), myPath_, nullptr).added, 3);
  // No files, no success.
  Drop({});
  EXPECT_EQ(AddFilesToArchive(L"<ROOT>", Archive(L"none.lzh"), myPath_, nullptr).added, 0);
}

TEST_F(AddingFilesTest, FilesFromSeveralFoldersComeFromTheirOwnFolders) {
  const std::wstring other = myPath_ + L"other";
  CreateDirectoryW(other.c_str(), nullptr);
  WriteFileBytes(other + L"\\c.txt", "c");
  Present({Archiver::SevenZip32});
  Drop({source_ + L"\\a.txt", other + L"\\c.txt", source_ + L"\\b.txt"});
  const std::wstring archive = Archive(L"two.7z");
  ClearCalls();
  EXPECT_EQ(AddFilesToArchive(L"<ROOT>", archive, myPath_, nullptr).added, 3);
  EXPECT_EQ(AddCalls().size(), 2u);
  EXPECT_THAT(Stored(archive), ElementsAre("a.txt", "b.txt", "c.txt", "old.txt"));
}

// One call per source folder: when a later call fails, the files of the calls before it are in the
// archive, and the outcome says so rather than reporting nothing added.
TEST_F(AddingFilesTest, ALaterFolderThatFailsLeavesTheEarlierPartReported) {
  const std::wstring other = myPath_ + L"other";
  CreateDirectoryW(other.c_str(), nullptr);
  Present({Archiver::UnLha32});
  // The second folder's file is gone by the time its call runs.
  Drop({source_ + L"\\a.txt", source_ + L"\\b.txt", other + L"\\gone.txt"});
  const std::wstring archive = Archive(L"part.lzh");
  ClearCalls();
  const AddingFiles::AddOutcome outcome = AddFilesToArchive(L"<ROOT>", archive, myPath_, nullptr);
  EXPECT_EQ(AddCalls().size(), 2u);
  EXPECT_EQ(outcome.added, 2);
  EXPECT_EQ(outcome.notAdded, 1);
  EXPECT_THAT(Stored(archive), ElementsAre("a.txt", "b.txt", "old.txt"));

  // The first folder fails: nothing went in, and that is a plain failure.
  Drop({other + L"\\gone.txt", source_ + L"\\a.txt"});
  const AddingFiles::AddOutcome none = AddFilesToArchive(L"<ROOT>", Archive(L"none.lzh"), myPath_, nullptr);
  EXPECT_EQ(none.added, 0);
  EXPECT_EQ(none.notAdded, 0);

  const struct {
    AddingFiles::AddOutcome outcome;
    const wchar_t* text;
  } texts[] = {
      {{3, 0, L""}, L"3ファイル追加"},
      {{2, 1, L""}, L"2ファイル追加、1ファイル追加失敗"},
      {{0, 0, L""}, L"ファイル追加失敗"},
  };
  for (const auto& t : texts) EXPECT_EQ(AddingFiles::OutcomeText(t.outcome), t.text);
}

// Two files of one name from different folders would replace each other in the archive, whether
// added one folder after the other or staged side by side: refused before any archiver call.
TEST_F(AddingFilesTest, TwoFilesOfOneNameAreRefused) {
  const std::wstring other = myPath_ + L"other";
  CreateDirectoryW(other.c_str(), nullptr);
  WriteFileBytes(other + L"\\A.TXT", "other a");
  Present({Archiver::UnLha32, Archiver::SevenZip32});
  for (const auto& [name, node] : {std::pair{L"one.lzh", L"<ROOT>"}, std::pair{L"one.7z", L"<ROOT>\\d"}}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    Drop({source_ + L"\\a.txt", source_ + L"\\b.txt", other + L"\\A.TXT"});
    const std::wstring archive = Archive(name);
    ClearCalls();
    const AddingFiles::AddOutcome outcome = AddFilesToArchive(node, archive, myPath_, nullptr);
    EXPECT_EQ(outcome.added, 0);
    EXPECT_EQ(outcome.notice, L"同じ名前のファイルが複数あるため、追加できません。\r\nA.TXT");
    EXPECT_THAT(AddCalls(), IsEmpty());
    EXPECT_THAT(Stored(archive), ElementsAre("old.txt"));
  }
}

// The libraries copy the archive's path and the folder the files come from into buffers of their
// own: each goes out whole, or in its short form, or the add is refused with its message and nothing
// runs. rk.exe has no such limit and is given the path whole.
TEST_F(AddingFilesTest, PathsTooLongForTheLibrariesGoShortOrNowhere) {
  Present({Archiver::UnLha32, Archiver::RkExe});
  // Short names of nine bytes and a separator a level: thirty levels leave even the short form too long.
  std::wstring deep = L"in";
  for (int level = 10; level < 40; ++level) deep += L"\\level " + std::to_wstring(level);
  std::wstring longFolder = L"in";
  while (longFolder.size() < 300) longFolder += L"\\a long folder name of thirty c";
  for (const std::wstring& folder : {deep, longFolder}) Module5::MakeFolderTree(standins_.Folder() / folder);

  DropBoth();
  const std::wstring refused = Archive(deep + L"\\a.lzh");
  ClearCalls();
  AddingFiles::AddOutcome outcome = AddFilesToArchive(L"<ROOT>", refused, myPath_, nullptr);
  EXPECT_EQ(outcome.added, 0);
  EXPECT_EQ(outcome.notice, L"パスが長すぎてアーカイバに渡せないため、追加を中止しました。\r\n" + refused);
  EXPECT_THAT(AddCalls(), IsEmpty());

  // The files' own folder, too long for the libraries.
  const std::wstring deepSource = standins_.Folder() / deep;
  WriteFileBytes(deepSource + L"\\c.txt", "c");
  Drop({deepSource + L"\\c.txt"});
  const std::wstring fits = Archive(L"fits.lzh");
  outcome = AddFilesToArchive(L"<ROOT>", fits, myPath_, nullptr);
  EXPECT_EQ(outcome.added, 0);
  EXPECT_TRUE(outcome.notice.starts_with(L"パスが長すぎてアーカイバに渡せないため、追加を中止しました。\r\n"))
      << testing::PrintToString(outcome.notice);
  EXPECT_THAT(AddCalls(), IsEmpty());

  DropBoth();
  const std::wstring shortened = Archive(longFolder + L"\\b.lzh");
  outcome = AddFilesToArchive(L"<ROOT>", shortened, myPath_, nullptr);
  EXPECT_EQ(outcome.added, 2);
  std::vector<std::string> calls = AddCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].find(Ansi(shortened)), std::string::npos) << calls[0];
  EXPECT_THAT(Stored(shortened), ElementsAre("a.txt", "b.txt", "old.txt"));

  const std::wstring rk = Archive(deep + L"\\c.rk");
  ClearCalls();
  outcome = AddFilesToArchive(L"<ROOT>", rk, myPath_, nullptr);
  EXPECT_EQ(outcome.added, 2);
  calls = AddCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find("\"" + Ansi(rk) + "\""), std::string::npos) << calls[0];
}

// Each guard before staging decides alone somewhere: names that stage inside "ArcFiles" are still
// refused for what they name, and the staged folder's full path is checked whatever the names.
TEST_F(AddingFilesTest, EachStagingGuardHoldsAlone) {
  Present({Archiver::SevenZip32});
  DropBoth();
  const std::wstring archive = Archive(L"g.7z");
  for (const wchar_t* node : {L"<ROOT>\\a\\..\\b", L"<ROOT>\\a\\.. \\b", L"<ROOT>\\b\\."}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(node)));
    ClearCalls();
    EXPECT_EQ(AddFilesToArchive(node, archive, myPath_, nullptr).added, 0);
    EXPECT_THAT(AddCalls(), IsEmpty());
  }
  EXPECT_THAT(Stored(archive), ElementsAre("old.txt"));

  const std::wstring staging = FileSystem::FullPath(myPath_ + L"ArcFiles");
  EXPECT_EQ(AddingFiles::StagedFolder(staging, L"d\\e"), staging + L"\\d\\e");
  EXPECT_EQ(AddingFiles::StagedFolder(staging, L"a\\..\\b"), staging + L"\\b");
  for (const wchar_t* chosen : {L"..", L"..\\x", L"a\\..\\..", L"a\\..", L"."}) {
    EXPECT_EQ(AddingFiles::StagedFolder(staging, chosen), std::nullopt) << testing::PrintToString(std::wstring(chosen));
  }
}

TEST_F(AddingFilesTest, StagingStartsEmptyAndIsEmptiedAfterwards) {
  Present({Archiver::SevenZip32});
  // Left by an earlier add that failed.
  CreateDirectoryW((myPath_ + L"ArcFiles").c_str(), nullptr);
  WriteFileBytes(myPath_ + L"ArcFiles\\left.txt", "x");
  DropBoth();
  const std::wstring archive = Archive(L"s.7z");
  EXPECT_EQ(AddFilesToArchive(L"<ROOT>\\d", archive, myPath_, nullptr).added, 2);
  EXPECT_THAT(Stored(archive), ElementsAre("d/a.txt", "d/b.txt", "old.txt"));
  EXPECT_FALSE(FolderExists(myPath_ + L"ArcFiles"));

  // A dropped item that cannot be copied (a folder): reported, nothing added, nothing left.
  Drop({source_ + L"\\a.txt", source_});
  ClearCalls();
  AddingFiles::AddOutcome outcome = AddFilesToArchive(L"<ROOT>\\d", archive, myPath_, nullptr);
  EXPECT_EQ(outcome.added, 0);
  EXPECT_NE(outcome.notice, L"");
  EXPECT_THAT(AddCalls(), IsEmpty());
  EXPECT_FALSE(FolderExists(myPath_ + L"ArcFiles"));

  // The staging folder cannot be made: a file holds its name.
  WriteFileBytes(myPath_ + L"ArcFiles", "in the way");
  DropBoth();
  outcome = AddFilesToArchive(L"<ROOT>\\d", archive, myPath_, nullptr);
  EXPECT_EQ(outcome.added, 0);
  EXPECT_NE(outcome.notice, L"");
  EXPECT_THAT(AddCalls(), IsEmpty());
  DeleteFileW((myPath_ + L"ArcFiles").c_str());
}

// The program folder one level down, with a file of its own and one beside it above.
TEST_F(AddingFilesTest, NoChosenFolderLeavesTheStagingFolder) {
  const std::wstring program = myPath_ + L"prog\\";
  CreateDirectoryW(program.c_str(), nullptr);
  WriteFileBytes(program + L"Corvane.dll", "keep");
  WriteFileBytes(myPath_ + L"above.txt", "keep");
  form1().MyPath = program;
  Present({Archiver::UnLha32, Archiver::SevenZip32, Archiver::Zip32J, Archiver::Zip32});
  Use7Zip(false);
  Drop({source_ + L"\\a.txt"});
  std::rename(Ansi(myPath_ + L"addlist.tmp").c_str(), Ansi(program + L"addlist.tmp").c_str());
  for (const wchar_t* name : {L"d.lzh", L"d.zip", L"d.7z"}) {
    for (const wchar_t* node : {L"<ROOT>\\..", L"<ROOT>\\.\\..", L"<ROOT>\\a\\..\\..", L"<ROOT>\\..\\..",
                                L"<ROOT>\\ .. ", L"<ROOT>\\C:", L"<ROOT>\\a\\\\b", L"ROOT\\a"}) {
      SCOPED_TRACE(testing::PrintToString(std::wstring(name)) + " " + testing::PrintToString(std::wstring(node)));
      ClearCalls();
      const std::wstring archive = Archive(name);
      EXPECT_EQ(AddFilesToArchive(node, archive, program, nullptr).added, 0);
      EXPECT_THAT(AddCalls(), IsEmpty());
      EXPECT_EQ(ReadFileBytes(program + L"Corvane.dll"), "keep");
      EXPECT_EQ(ReadFileBytes(myPath_ + L"above.txt"), "keep");
      EXPECT_FALSE(FileExists(program + L"a.txt"));
      EXPECT_FALSE(FileExists(myPath_ + L"a.txt"));
    }
  }
  form1().MyPath = myPath_;
}

TEST_F(AddingFilesTest, TheDropListCount) {
  const struct {
    const char* bytes;
    int count;
  } cases[] = {{"", 0}, {"\"a\"\r\n", 1}, {"\"a\"\r\n\"b\"", 2}, {"\"a\"\n\"b\"\n\"c\"\n", 3}, {"\"a\"\r\n\r\n", 1}};
  for (const auto& c : cases) {
    WriteFileBytes(myPath_ + L"addlist.tmp", c.bytes);
    EXPECT_EQ(AddingFiles::GetFileNumFromListAddList(myPath_), c.count) << c.bytes;
  }
  DeleteFileW((myPath_ + L"addlist.tmp").c_str());
  EXPECT_EQ(AddingFiles::GetFileNumFromListAddList(myPath_), 0);
}

// The window over a running main window and viewer.
class TreeWindowTest : public AddingFilesTest {
 protected:
  void SetUp() override {
    std::wstring folder = myPath_;
    folder.pop_back();
    StartUp::OverrideProgramFolder(folder);
    StartUp::OverrideAnotherInstanceRunning(false);
    form1().Load();
    form1().MyPath = myPath_;
    testing_support::PumpMessages();
    frmlistviewer().Show();
    Present({Archiver::UnLha32});
    archive_ = Write(L"v.lzh", Entries({{"docs/a.txt", 1}, {"c.txt", 1}}));
    frmlistviewer().CurrentFile = archive_;
    frmtreeview().Show();
    ArchiverDLL_TreeViewer::LoadArchiveTree(archive_);
    testing_support::PumpMessages();
  }
  void TearDown() override {
    frmtreeview().Unload();
    frmlistviewer().Unload();
    form1().Unload();
    testing_support::PumpMessages();
    StartUp::OverrideProgramFolder(std::nullopt);
    StartUp::OverrideAnotherInstanceRunning(std::nullopt);
  }
  static bool OthersEnabled() { return IsWindowEnabled(form1().Handle()) && IsWindowEnabled(frmlistviewer().Handle()); }
  static bool OthersDisabled() {
    return !IsWindowEnabled(form1().Handle()) && !IsWindowEnabled(frmlistviewer().Handle());
  }
  // A key pressed in the focused control, through the main loop's dialog keys.
  static void Key(WPARAM key) {
    MSG msg{GetFocus(), WM_KEYDOWN, key, 1, 0, {}};
    if (!ui::Window::TranslateDialogKeys(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    testing_support::PumpMessages();
  }
  static bool ShownAsDefault(const ui::Button& button) {
    return (SendMessageW(button.Handle(), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
  }
  // The window as the viewer's drop opens it, with the root chosen and the focus in the tree.
  void Reopen() {
    frmtreeview().Show();
    ArchiverDLL_TreeViewer::LoadArchiveTree(archive_);
    frmtreeview().TreeView1_NodeClick(frmtreeview().TreeView1.Root());
    testing_support::PumpMessages();
  }

  testing_support::ScriptedPrompts prompts_;
  std::wstring archive_;
};

TEST_F(TreeWindowTest, OpensOverDisabledWindowsAndClosesByItsFrame) {
  frmTreeView& w = frmtreeview();
  ASSERT_TRUE(w.IsLoaded());
  EXPECT_EQ(w.Caption(), L"ファイルの追加");
  EXPECT_EQ(w.TreeView1.Count(), 2);  // <ROOT> and docs
  EXPECT_EQ(w.TreeView1.Text(w.TreeView1.Root()), L"<ROOT>");
  EXPECT_TRUE(OthersDisabled());
  EXPECT_EQ(w.SelectedNodePath, L"");

  PostMessageW(w.Handle(), WM_SYSKEYDOWN, VK_F4, 1 << 29);  // Alt+F4
  testing_support::PumpMessages();
  testing_support::PumpMessages();
  EXPECT_FALSE(w.IsLoaded());
  EXPECT_TRUE(OthersEnabled());

  // Opened again: no folder chosen, whatever was chosen before.
  w.Show();
  ArchiverDLL_TreeViewer::LoadArchiveTree(archive_);
  w.TreeView1_NodeClick(w.TreeView1.Root());
  EXPECT_EQ(w.SelectedNodePath, L"<ROOT>");
  Key(VK_ESCAPE);
  EXPECT_FALSE(w.IsLoaded());
  EXPECT_TRUE(OthersEnabled());
  w.Show();
  EXPECT_EQ(w.SelectedNodePath, L"");
  EXPECT_THAT(prompts_.Seen(), IsEmpty());
}

TEST_F(TreeWindowTest, OkAndAddWithoutANodeAsk) {
  frmTreeView& w = frmtreeview();
  prompts_.ExpectMessage();
  Key(VK_RETURN);  // Enter in the tree is OK
  prompts_.ExpectMessage();
  w.Btn_Add_Click();
  ASSERT_EQ(prompts_.Seen().size(), 2u);
  EXPECT_EQ(prompts_.Seen()[0].text, L"追加先パスが選択されていません。");
  EXPECT_EQ(prompts_.Seen()[0].style, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_EQ(prompts_.Seen()[1].text, L"親フォルダを選択して下さい。");
  EXPECT_EQ(prompts_.Seen()[1].style, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  EXPECT_TRUE(w.IsLoaded());
  EXPECT_TRUE(OthersDisabled());
}

TEST_F(TreeWindowTest, AddMakesAChildOfTheChosenNodeFromAUsableName) {
  frmTreeView& w = frmtreeview();
  HTREEITEM docs = w.TreeView1.FirstChild(w.TreeView1.Root());
  w.TreeView1_NodeClick(docs);
  EXPECT_EQ(w.SelectedNodePath, L"<ROOT>\\docs");
  const std::wstring forbidden = L"ファイル名に次の文字は使えません。\r\n\\ / : , * ? \" < > |";
  const struct {
    const wchar_t* name;
    std::wstring message;
  } refusals[] = {
      // Only the file-name check refuses these: "\\" would make two folders, "," is a character file
      // names may not hold.
      {L"a\\b", forbidden},
      {L"a,b", forbidden},
      {L"a:b", forbidden},
      {L"..", L"このフォルダ名は使えません。"},
      {L".", L"このフォルダ名は使えません。"},
      {L" . ", L"このフォルダ名は使えません。"},
      {L"... ", L"このフォルダ名は使えません。"},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(refusal.name)));
    prompts_.Expect(ui::PromptKind::Input, {IDOK, refusal.name}).ExpectMessage();
    w.Btn_Add_Click();
    EXPECT_EQ(prompts_.Seen().back().text, refusal.message);
    EXPECT_EQ(w.TreeView1.Count(), 2);
  }
  prompts_.Expect(ui::PromptKind::Input, {IDCANCEL, L""});
  w.Btn_Add_Click();
  EXPECT_EQ(w.TreeView1.Count(), 2);
  EXPECT_EQ(prompts_.Seen()[0].text, L"フォルダ名を入力して下さい。");

  prompts_.Expect(ui::PromptKind::Input, {IDOK, L"new"});
  w.Btn_Add_Click();
  ASSERT_EQ(w.TreeView1.Count(), 3);
  HTREEITEM added = w.TreeView1.FirstChild(docs);
  EXPECT_EQ(w.TreeView1.Text(added), L"new");
  EXPECT_NE(w.TreeView1.Selected(), added);
}

TEST_F(TreeWindowTest, OkAddsReportsRefreshesAndCloses) {
  frmTreeView& w = frmtreeview();
  DropBoth();
  form1().StatusBar1.SetPanelText(StatusPanel::kCount, L"2個");
  form1().StatusBar1.SetPanelText(StatusPanel::kSize, L"2Bytes");
  w.TreeView1_NodeClick(w.TreeView1.FirstChild(w.TreeView1.Root()));
  w.Btn_OK_Click();
  EXPECT_FALSE(w.IsLoaded());
  EXPECT_TRUE(OthersEnabled());
  EXPECT_EQ(form1().StatusBar1.PanelText(1), L"2ファイル追加");
  // The count and size of the archive as it is now: docs/a.txt replaced, docs/b.txt added.
  EXPECT_EQ(form1().StatusBar1.PanelText(StatusPanel::kCount), L"3個");
  EXPECT_EQ(form1().StatusBar1.PanelText(StatusPanel::kSize), L"7Bytes");
  std::vector<std::wstring> names;
  for (const auto& row : frmlistviewer().Entries()) names.push_back(row.fileName);
  EXPECT_THAT(names, testing::UnorderedElementsAre(L"docs/a.txt", L"c.txt", L"docs/b.txt"));
}

// The dialog keys: Enter presses the push button that has the focus, and OK only from the tree;
// the default moves with the focus.
TEST_F(TreeWindowTest, EnterPressesTheFocusedButton) {
  frmTreeView& w = frmtreeview();
  DropBoth();
  const std::vector<std::string> before = Stored(archive_);
  Reopen();
  ASSERT_EQ(GetFocus(), w.TreeView1.Handle());
  EXPECT_TRUE(ShownAsDefault(w.Btn_OK));
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), w.Btn_OK.Handle());
  Key(VK_TAB);
  ASSERT_EQ(GetFocus(), w.Btn_Cancel.Handle());
  EXPECT_TRUE(ShownAsDefault(w.Btn_Cancel));
  EXPECT_FALSE(ShownAsDefault(w.Btn_OK));
  ClearCalls();
  Key(VK_RETURN);
  EXPECT_FALSE(w.IsLoaded());
  EXPECT_THAT(AddCalls(), IsEmpty());

  // The focus put on Cancel without the keys, as a mouse press does: Enter is still Cancel.
  Reopen();
  SetFocus(w.Btn_Cancel.Handle());
  Key(VK_RETURN);
  EXPECT_FALSE(w.IsLoaded());
  EXPECT_THAT(AddCalls(), IsEmpty());

  // Tab to ADD: Enter asks for a folder name and the window stays.
  Reopen();
  for (int i = 0; i < 3; ++i) Key(VK_TAB);
  ASSERT_EQ(GetFocus(), w.Btn_Add.Handle());
  prompts_.Expect(ui::PromptKind::Input, {IDCANCEL, L""});
  Key(VK_RETURN);
  ASSERT_EQ(prompts_.Seen().size(), 1u);
  EXPECT_EQ(prompts_.Seen()[0].text, L"フォルダ名を入力して下さい。");
  EXPECT_TRUE(w.IsLoaded());
  EXPECT_THAT(AddCalls(), IsEmpty());
  EXPECT_EQ(Stored(archive_), before);

  // Round to the tree again: OK is the default once more, and Enter adds.
  Key(VK_TAB);
  ASSERT_EQ(GetFocus(), w.TreeView1.Handle());
  EXPECT_TRUE(ShownAsDefault(w.Btn_OK));
  EXPECT_FALSE(ShownAsDefault(w.Btn_Add));
  Key(VK_RETURN);
  EXPECT_FALSE(w.IsLoaded());
  EXPECT_EQ(AddCalls().size(), 1u);
  EXPECT_THAT(Stored(archive_), ElementsAre("a.txt", "b.txt", "c.txt", "docs/a.txt"));
}

// A partly done add: panel 1 and the box tell what went in, and the listing shows it.
TEST_F(TreeWindowTest, APartlyDoneAddReportsThePartAdded) {
  frmTreeView& w = frmtreeview();
  const std::wstring other = myPath_ + L"other";
  CreateDirectoryW(other.c_str(), nullptr);
  Drop({source_ + L"\\a.txt", source_ + L"\\b.txt", other + L"\\gone.txt"});
  w.TreeView1_NodeClick(w.TreeView1.Root());
  prompts_.ExpectMessage();
  w.Btn_OK_Click();
  ASSERT_EQ(prompts_.Seen().size(), 1u);
  EXPECT_EQ(prompts_.Seen()[0].text, L"2ファイル追加、1ファイル追加失敗");
  EXPECT_EQ(prompts_.Seen()[0].style, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_EQ(form1().StatusBar1.PanelText(1), L"2ファイル追加、1ファイル追加失敗");
  std::vector<std::wstring> names;
  for (const auto& row : frmlistviewer().Entries()) names.push_back(row.fileName);
  EXPECT_THAT(names, testing::UnorderedElementsAre(L"docs/a.txt", L"c.txt", L"a.txt", L"b.txt"));
  EXPECT_FALSE(w.IsLoaded());
}

// rk.exe is waited for with messages flowing. What the user presses meanwhile (OK again, ADD,
// Cancel, Enter, Esc, the close box) changes nothing: one rk.exe runs, and the window closes
// only after the add's outcome.
namespace during_add {
bool seen = false;
bool loaded = false;
bool enabled = true;
void CALLBACK Look(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  seen = true;
  loaded = frmtreeview().IsLoaded();
  enabled = IsWindowEnabled(frmtreeview().Handle()) != FALSE;
}
}  // namespace during_add

TEST_F(TreeWindowTest, DuringAnRkAddTheWindowTakesNoCommand) {
  frmTreeView& w = frmtreeview();
  Present({Archiver::RkExe});
  standin::Archive slow = Entries({{"old.txt", 1}});
  slow.sleepMs = 1500;
  const std::wstring archive = Write(L"slow.rk", slow);
  frmlistviewer().CurrentFile = archive;
  DropBoth();
  w.TreeView1_NodeClick(w.TreeView1.Root());
  ClearCalls();
  during_add::seen = false;
  during_add::enabled = true;
  int adds = 0;
  const cExecute::Hook previous = cExecute::SetHook([&](const cExecute::Launch& launch) -> std::optional<bool> {
    if (launch.commandLine.find(L" -a ") == std::wstring::npos) return std::nullopt;
    if (++adds == 1) {
      const HWND form = w.Handle();
      for (const ui::Button* button : {&w.Btn_OK, &w.Btn_Add, &w.Btn_Cancel}) {
        PostMessageW(button->Handle(), BM_CLICK, 0, 0);
      }
      PostMessageW(form, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);      // Enter
      PostMessageW(form, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);  // Esc
      PostMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0);                       // the close box
      PostMessageW(form, WM_CLOSE, 0, 0);
      SetTimer(nullptr, 0, 300, during_add::Look);  // after those, while rk.exe still runs
    }
    return std::nullopt;
  });
  w.Btn_OK_Click();
  cExecute::SetHook(previous);

  EXPECT_EQ(adds, 1);
  EXPECT_EQ(AddCalls().size(), 1u);
  EXPECT_TRUE(during_add::seen);
  EXPECT_TRUE(during_add::loaded);
  EXPECT_FALSE(during_add::enabled);  // not only busy: the window itself takes no input
  EXPECT_FALSE(w.IsLoaded());
  EXPECT_TRUE(OthersEnabled());
  EXPECT_EQ(form1().StatusBar1.PanelText(1), L"2ファイル追加");
  EXPECT_THAT(Stored(archive), ElementsAre("a.txt", "b.txt", "old.txt"));
  EXPECT_THAT(prompts_.Seen(), IsEmpty());
}

TEST_F(TreeWindowTest, AnUnsupportedTypeTellsAndFails) {
  frmTreeView& w = frmtreeview();
  DropBoth();
  frmlistviewer().CurrentFile = Archive(L"v.bh");
  w.TreeView1_NodeClick(w.TreeView1.Root());
  prompts_.ExpectMessage().ExpectMessage();
  w.Btn_OK_Click();
  ASSERT_EQ(prompts_.Seen().size(), 2u);
  EXPECT_EQ(prompts_.Seen()[0].text, L"対応していない形式のファイルです");
  EXPECT_EQ(prompts_.Seen()[1].text, L"ファイル追加失敗");
  EXPECT_EQ(form1().StatusBar1.PanelText(1), L"ファイル追加失敗");
  EXPECT_FALSE(w.IsLoaded());
}

}  // namespace
