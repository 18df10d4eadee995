#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "archivers/archive_types.h"
#include "batch/prescan.h"
#include "common/clock.h"
#include "common/failure.h"
#include "common/handles.h"
#include "common/text.h"
#include "form1_fixture.h"
#include "support/standins.h"

using testing_support::ReadFileBytes;

namespace {

// Matches the time pinned in SetUp: month, day and hour carry no leading zero, while minutes and
// seconds have two digits.
constexpr char kStartLine[] = "...Extract Start on 2021/2/3 4:05:06\r\n";

class PreScanTest : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    Load();
    // SYSTEMTIME puts the day of the week third and the day fourth, so this is Wednesday the 3rd
    // at 4:05:06.
    Clock::OverrideLocalNow(SYSTEMTIME{2021, 2, 3, 3, 4, 5, 6, 0});
    Form1& f = form1();
    // Sets every flag in the enumerator range first; the exceptions below must come after it, or
    // the loop would switch them on again.
    for (int a = static_cast<int>(ArchiveTypes::Archiver::UnLha32); a <= static_cast<int>(ArchiveTypes::Archiver::RkExe);
         ++a) {
      f.context.*ArchiveTypes::Info(static_cast<ArchiveTypes::Archiver>(a)).presenceFlag = true;
    }
    // Absent here: CAB32 (status 1), UNHKI32 (status 999), and the console archivers (no programs run).
    f.IsCab32 = f.IsUnHki32 = f.IsRKEXE = f.IsYz2DEC = false;
    f.List1.Clear();
    // A leftover text, so that the first row of EdgeCases, which expects an empty panel, proves
    // that the scan clears it.
    f.StatusBar1.SetPanelText(3, L"before");
  }
  void TearDown() override {
    // Both overrides outlive the fixture object unless they are taken back here. The free-space
    // one also holds references to locals of EdgeCases.
    Clock::OverrideLocalNow(std::nullopt);
    PreScan::OverrideFreeSpace({});
    Form1Test::TearDown();
  }

  // Queues names of the stand-ins' folder; fixtures are made for the names the cases use.
  void Queue(const std::vector<std::wstring>& names) {
    standin::Archive good;
    // 1000 + 234 gives the 1,234 bytes the size panel shows for one archive, and 2,468 for two.
    good.entries = {standin::File("a.txt", 1000), standin::File("b.txt", 234)};
    standin::Archive password = good;
    password.check = 2;
    standin::Archive sfxOfNobody = good;
    sfxOfNobody.sfx = std::vector<std::string>{};
    // The prefixes are tested before the endings, so broken.lzh becomes plain text and missing.txt
    // is never written. nolib.cab and notes.txt get a good archive: their errors come from the
    // type or the library, not from the content.
    for (const std::wstring& name : names) {
      if (name.starts_with(L"missing")) {
        // not written
      } else if (name.starts_with(L"broken")) {
        testing_support::WriteFileBytes(Path(name), "not an archive");
      } else if (name.ends_with(L".yz1")) {
        standins_.WriteArchive(name, password);
      } else if (name.ends_with(L".exe")) {
        standins_.WriteArchive(name, sfxOfNobody);
      } else {
        standins_.WriteArchive(name, good);
      }
      // Queued even when no file was written, which is how a missing entry arises.
      form1().List1.AddItem(Path(name));
    }
  }
  std::wstring Path(const std::wstring& name) const { return standins_.Folder() / name; }
  std::string Ansi(const std::wstring& name) const { return text::ToAnsi(Path(name)); }
  std::vector<std::wstring> Queued() const {
    std::vector<std::wstring> items;
    for (int i = 0; i < form1().List1.ListCount(); ++i) items.push_back(form1().List1.List(i));
    return items;
  }
  // Raw bytes, so line ends and the code page are compared too.
  std::string Log() const { return ReadFileBytes(folder_ / L"Log.txt"); }

  testing_support::StandinSession standins_;
};

TEST_F(PreScanTest, EdgeCases) {
  const std::wstring question2 = L"エラーが2あります。\r\n解凍を続行しますか？";
  // All rows share one fixture, so the loop resets the log, the control value and the list for
  // each. The rows show that free space must exceed the total: 1234 free for 1234 bytes is an
  // error, 2469 for 2468 is not. That error ends the scan without a question while archives
  // remain, but is merely counted when none do.
  const struct Case {
    const char* name;
    std::vector<std::wstring> queued;
    bool fixedTarget;
    std::optional<double> freeSpace;  // nothing: the drive cannot be asked
    std::optional<int> answer;        // the answer to the question; nothing: no question
    std::vector<std::wstring> logLines;  // after the start line; "@" stands for the stand-ins' folder
    std::vector<std::wstring> remaining;
    // Includes the disk size error: one missing entry plus no space makes 2.
    int errors;
    bool goOn;
    std::wstring sizePanel;
  } cases[] = {
      {"two missing entries before a good one", {L"missing1.lzh", L"missing2.lzh", L"good.lzh"}, false, 0, IDYES,
       {L"@missing1.lzh is not Exist!!", L"@missing2.lzh is not Exist!!"}, {L"good.lzh"}, 2, true, L""},
      {"every check status, in list order", {L"nolib.cab", L"broken.lzh", L"old.zip", L"secret.yz1", L"notes.txt",
                                             L"setup.exe", L"x.hki", L"good.lzh"},
       false, 0, IDNO,
       {L"@nolib.cab : Archiver DLL is not Exist!", L"@broken.lzh is Abnormal Archive or Broken!",
        L"UnZip32.DLL Version is low!", L"@secret.yz1 is protected by Password!(Yz1)", L"@notes.txt is not Archive!",
        L"@setup.exe is not Self-Extracter EXE File Or don't have DLL!", L"@x.hki : Internal Error."},
       {L"good.lzh"}, 7, false, L""},
      {"missing entries before the check pass, whatever their type",
       {L"broken.lzh", L"missing.txt"}, false, 0, IDYES,
       {L"@missing.txt is not Exist!!", L"@broken.lzh is Abnormal Archive or Broken!"}, {}, 2, true, L""},
      {"free space exactly the total", {L"good.lzh"}, true, 1234, std::nullopt, {L"Disk Size Error"}, {L"good.lzh"}, 1,
       false, L"1,234 Bytes"},
      {"free space one byte more", {L"good.lzh", L"two.lzh"}, true, 2469, std::nullopt, {}, {L"good.lzh", L"two.lzh"},
       0, true, L"2,468 Bytes"},
      {"a drive that cannot be asked", {L"good.lzh"}, true, std::nullopt, std::nullopt, {}, {L"good.lzh"}, 0, true,
       L"1,234 Bytes"},
      {"no free space and nothing left to extract", {L"missing.lzh"}, true, 0, IDYES,
       {L"@missing.lzh is not Exist!!", L"Disk Size Error"}, {}, 2, true, L""},
      {"no fixed target: no size", {L"good.lzh"}, false, 0, std::nullopt, {}, {L"good.lzh"}, 0, true, L""},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scan appends to an existing log, so the previous row's block has to go.
    DeleteFileW((folder_ / L"Log.txt").c_str());
    // This version is what gets old.zip logged as too low.
    standins_.SetControl("UNZIP32", "version", "89");
    Queue(c.queued);
    PreScan::OverrideFreeSpace([&](const std::wstring& folder) -> double {
      EXPECT_EQ(folder, L"C:\\target");
      // A drive that cannot be asked is no error: that row expects the size in the panel and the
      // scan to go on.
      if (!c.freeSpace) throw tallowick::Failure(tallowick::FailureKind::FileSystem, "not ready");
      return *c.freeSpace;
    });
    if (c.answer) prompts_.ExpectMessage(*c.answer);
    // Seen() keeps the prompts of earlier rows, so only the growth during this call counts.
    const size_t promptsBefore = prompts_.Seen().size();

    // Starts at -1 so that an expected 0 proves the scan wrote the count.
    int32_t errors = -1;
    EXPECT_EQ(form1().PreScanArchives(c.fixedTarget, L"C:\\target", errors), c.goOn);
    EXPECT_EQ(errors, c.errors);

    std::string expectedLog = kStartLine;
    for (std::wstring line : c.logLines) {
      // Nothing is put between folder and name, so this relies on the folder's path ending in a
      // backslash.
      if (line[0] == L'@') line = standins_.Folder().Path() + line.substr(1);
      expectedLog += text::ToAnsi(line) + "\r\n";
    }
    EXPECT_EQ(Log(), expectedLog);
    std::vector<std::wstring> remaining;
    for (const std::wstring& name : c.remaining) remaining.push_back(Path(name));
    EXPECT_EQ(Queued(), remaining);
    EXPECT_EQ(form1().StatusBar1.PanelText(1), L"書庫のチェック中...");
    EXPECT_EQ(form1().StatusBar1.PanelText(3), c.sizePanel);
    if (c.answer) {
      // Stops here on a mismatch, because back() would otherwise read an earlier row's prompt or
      // an empty list.
      ASSERT_EQ(prompts_.Seen().size(), promptsBefore + 1);
      const ui::PromptRequest& asked = prompts_.Seen().back();
      EXPECT_EQ(asked.text, L"エラーが" + std::to_wstring(c.errors) + L"あります。\r\n解凍を続行しますか？");
      EXPECT_EQ(asked.title, L"Tallowick");
      EXPECT_EQ(asked.style, static_cast<UINT>(MB_YESNO));
    } else {
      EXPECT_EQ(prompts_.Seen().size(), promptsBefore);
    }
    // Entries that survived the scan would otherwise be scanned again with the next row.
    form1().List1.Clear();
  }
}

TEST_F(PreScanTest, TheLogGrowsByOneBlockPerPreScanInTheSystemCodePage) {
  Queue({L"書庫.lzh"});
  // Queue leaves out only names starting with "missing", so this one is written and then deleted
  // to become a missing entry.
  DeleteFileW(Path(L"書庫.lzh").c_str());
  int32_t errors = 0;
  prompts_.ExpectMessage(IDYES).ExpectMessage(IDYES);
  EXPECT_TRUE(form1().PreScanArchives(false, L"", errors));

  Clock::OverrideLocalNow(SYSTEMTIME{2021, 12, 5, 31, 23, 59, 58, 0});
  // The first scan dropped the missing entry from the list, so it is queued again.
  form1().List1.AddItem(Path(L"書庫.lzh"));
  EXPECT_TRUE(form1().PreScanArchives(false, L"", errors));

  // 書庫 is 8F 91 8C C9 in code page 932.
  const std::string missing = text::ToAnsi(standins_.Folder().Path()) + "\x8f\x91\x8c\xc9.lzh is not Exist!!\r\n";
  EXPECT_EQ(Log(), std::string(kStartLine) + missing + "...Extract Start on 2021/12/31 23:59:58\r\n" + missing);
}

TEST_F(PreScanTest, ALogThatCannotBeWrittenIsToldOnceAndTheChecksStillRun) {
  testing_support::WriteFileBytes(folder_ / L"Log.txt", "old\r\n");
  {
    // Locked by another program.
    const std::wstring log = folder_ / L"Log.txt";
    // Share mode 0 makes every other open of the log fail. The handle closes at the end of the
    // block, before Log() reads the file.
    win::FileHandle lock(CreateFileW(log.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    Queue({L"missing.lzh", L"good.lzh"});
    // The first prompt is the warning about the log, the second the question about the one error.
    // The start line and the error line both go unwritten, yet there is a single warning.
    prompts_.ExpectMessage().ExpectMessage(IDYES);
    int32_t errors = 0;
    EXPECT_TRUE(form1().PreScanArchives(false, L"", errors));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(Queued(), std::vector<std::wstring>{Path(L"good.lzh")});
    EXPECT_EQ(prompts_.Seen()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  }
  EXPECT_EQ(Log(), "old\r\n");
}

TEST_F(PreScanTest, ZipArchivesAreCheckedWithTheLibraryTheBatchWillUse) {
  // [GENERAL] Use7Zip asks for 7-ZIP32, which is absent: the batch extracts with UNZIP32, so the
  // pre-scan must not drop the archive as having no library.
  testing_support::WriteFileBytes(IniPath(), "[GENERAL]\r\nUse7Zip=1\r\n");
  form1().Is7Zip32 = false;
  Queue({L"good.zip"});
  int32_t errors = -1;
  EXPECT_TRUE(form1().PreScanArchives(false, L"", errors));
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(Queued(), std::vector<std::wstring>{Path(L"good.zip")});

  // And the other way round: Use7Zip 0 with only 7-ZIP32, which then rejects a broken archive.
  testing_support::WriteFileBytes(IniPath(), "");
  form1().Is7Zip32 = true;
  form1().IsUnZip32 = false;
  // good.zip is still listed from the first half and would be scanned twice.
  form1().List1.Clear();
  Queue({L"good.zip", L"broken.zip"});
  prompts_.ExpectMessage(IDYES);
  EXPECT_TRUE(form1().PreScanArchives(false, L"", errors));
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(Queued(), std::vector<std::wstring>{Path(L"good.zip")});
  // Searches instead of comparing the whole log, which also holds the first scan's block.
  EXPECT_NE(Log().find(Ansi(L"broken.zip") + " is Abnormal Archive or Broken!\r\n"), std::string::npos);
}

}  // namespace
