#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "archivers/archive_types.h"
#include "main_window/prescan.h"
#include "common/clock.h"
#include "common/execute.h"
#include "common/failure.h"
#include "common/handles.h"
#include "common/text.h"
#include "form1_fixture.h"
#include "recording_sink.h"
#include "support/standins.h"

using testing_support::ReadFileBytes;
using Events = std::vector<std::wstring>;

namespace {

constexpr char kStartLine[] = "...Extract Start on 2021/2/3 4:05:06\r\n";

// The queued names of the stand-ins' folder, with fixtures made for the names the cases use.
std::vector<std::wstring> WriteFixtures(const testing_support::StandinSession& standins,
                                        const std::vector<std::wstring>& names) {
  standin::Archive good;
  good.entries = {standin::File("a.txt", 1000), standin::File("b.txt", 234)};
  standin::Archive password = good;
  password.check = 2;
  standin::Archive sfxOfNobody = good;
  sfxOfNobody.sfx = std::vector<std::string>{};
  std::vector<std::wstring> paths;
  for (const std::wstring& name : names) {
    const std::wstring path = standins.Folder() / name;
    if (name.starts_with(L"missing")) {
      // not written
    } else if (name.starts_with(L"broken")) {
      testing_support::WriteFileBytes(path, "not an archive");
    } else if (name.ends_with(L".yz1")) {
      standins.WriteArchive(name, password);
    } else if (name.ends_with(L".exe")) {
      standins.WriteArchive(name, sfxOfNobody);
    } else {
      standins.WriteArchive(name, good);
    }
    paths.push_back(path);
  }
  return paths;
}

// The pre-scan over a list of paths, without a window.
class PreScanTest : public PlainBatchTest {
 protected:
  void SetUp() override {
    PlainBatchTest::SetUp();
    Clock::OverrideLocalNow(SYSTEMTIME{2021, 2, 3, 3, 4, 5, 6, 0});
    SetAllPresent(true);
    // Absent here: CAB32 (status 1), UNHKI32 (status 999), and the console archivers (no programs run).
    Form1& f = form1();
    f.IsCab32 = f.IsUnHki32 = f.IsRKEXE = f.IsYz2DEC = false;
  }
  void TearDown() override {
    Clock::OverrideLocalNow(std::nullopt);
    PreScan::OverrideFreeSpace({});
    PlainBatchTest::TearDown();
  }

  std::vector<std::wstring> Queue(const std::vector<std::wstring>& names) { return WriteFixtures(standins_, names); }
  PreScan::Result Run(const std::vector<std::wstring>& entries, bool fixedTarget, const std::wstring& target) {
    return PreScan::Run(entries, fixedTarget, target, LogPath(), sink_);
  }
  std::wstring Path(const std::wstring& name) const { return standins_.Folder() / name; }
  std::string Ansi(const std::wstring& name) const { return text::ToAnsi(Path(name)); }
  std::wstring LogPath() const { return folder_ / L"Log.txt"; }
  std::string Log() const { return ReadFileBytes(LogPath()); }

  testing_support::StandinSession standins_;
};

TEST_F(PreScanTest, EdgeCases) {
  const struct Case {
    const char* name;
    std::vector<std::wstring> queued;
    bool fixedTarget;
    std::optional<double> freeSpace;     // nothing: the drive cannot be asked
    std::optional<int> answer;           // the answer to the question; nothing: no question
    std::vector<std::wstring> logLines;  // after the start line; "@" stands for the stand-ins' folder
    std::vector<std::wstring> remaining;
    int errors;
    bool goOn;
    std::wstring sizePanel;
    // clang-format off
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
  // clang-format on

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileW(LogPath().c_str());
    sink_.events.clear();
    standins_.SetControl("UNZIP32", "version", "89");
    const std::vector<std::wstring> queued = Queue(c.queued);
    PreScan::OverrideFreeSpace([&](const std::wstring& folder) -> double {
      EXPECT_EQ(folder, L"C:\\target");
      if (!c.freeSpace) throw tallowick::Failure(tallowick::FailureKind::FileSystem, "not ready");
      return *c.freeSpace;
    });
    if (c.answer) prompts_.ExpectMessage(*c.answer);
    const size_t promptsBefore = prompts_.Seen().size();

    const PreScan::Result result = Run(queued, c.fixedTarget, L"C:\\target");
    EXPECT_EQ(result.goOn, c.goOn);
    EXPECT_EQ(result.errorCount, c.errors);

    std::string expectedLog = kStartLine;
    std::vector<std::wstring> logLines = {L"...Extract Start on 2021/2/3 4:05:06"};
    for (std::wstring line : c.logLines) {
      if (line[0] == L'@') line = standins_.Folder().Path() + line.substr(1);
      expectedLog += text::ToAnsi(line) + "\r\n";
      logLines.push_back(line);
    }
    EXPECT_EQ(Log(), expectedLog);
    EXPECT_EQ(result.logLines, logLines);
    std::vector<std::wstring> remaining;
    for (const std::wstring& name : c.remaining) remaining.push_back(Path(name));
    EXPECT_EQ(result.remaining, remaining);
    // Every entry is kept or removed, and each removal was told where it stood in the list then.
    EXPECT_EQ(result.removed.size() + remaining.size(), queued.size());
    std::vector<std::wstring> list = queued;
    for (const std::wstring& position : sink_.Of(L"removed")) list.erase(list.begin() + std::stoi(position));
    EXPECT_EQ(list, remaining);
    EXPECT_EQ(sink_.Of(L"status").back(), L"書庫のチェック中...");
    EXPECT_EQ(sink_.Of(L"size").back(), c.sizePanel);
    EXPECT_EQ(result.sizeText, c.sizePanel);
    if (c.answer) {
      ASSERT_EQ(prompts_.Seen().size(), promptsBefore + 1);
      const ui::PromptRequest& asked = prompts_.Seen().back();
      EXPECT_EQ(asked.text, L"エラーが" + std::to_wstring(c.errors) + L"あります。\r\n解凍を続行しますか？");
      EXPECT_EQ(asked.title, L"Tallowick");
      EXPECT_EQ(asked.style, static_cast<UINT>(MB_YESNO));
      EXPECT_EQ(sink_.events.back(), L"box " + asked.text);  // asked last
    } else {
      EXPECT_EQ(prompts_.Seen().size(), promptsBefore);
    }
  }
}

// The user closes the window while a console archiver checks an archive: the close gives the check
// up, and a check given up is no verdict. Nothing is logged for it or for the archives after it, and
// nothing is removed; the batch does not follow, so their sizes are not asked either (a drive with
// no room would log "Disk Size Error").
RecordingSink* closingSink = nullptr;
void CALLBACK CloseDuringTheCheck(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  // What the window's close does while a batch runs.
  cExecute::AbandonWaits(true);
  closingSink->stopNow = true;
}

TEST_F(PreScanTest, ACheckGivenUpByACloseLogsAndRemovesNothing) {
  Form1& f = form1();
  f.IsYz2DEC = true;
  f.YZ2DECPath = testing_support::ProgramFolder();
  standin::Archive slow;
  slow.entries = {standin::File("a.txt", 10)};
  slow.checkSleepMs = 4000;
  std::vector<std::wstring> queued = {standins_.WriteArchive(L"slow.yz2", slow)};
  for (const std::wstring& path : Queue({L"broken.lzh", L"good.lzh", L"nolib.cab"})) queued.push_back(path);
  PreScan::OverrideFreeSpace([](const std::wstring&) { return 0.0; });
  closingSink = &sink_;
  SetTimer(nullptr, 0, 500, &CloseDuringTheCheck);
  const DWORD start = GetTickCount();
  const PreScan::Result result = Run(queued, true, standins_.Folder().Path());
  cExecute::AbandonWaits(false);

  EXPECT_LT(GetTickCount() - start, 3000u) << "the check was waited for to its end";
  EXPECT_FALSE(result.goOn);
  EXPECT_EQ(result.errorCount, 0);
  EXPECT_TRUE(result.removed.empty());
  EXPECT_EQ(result.remaining, queued);
  EXPECT_EQ(Log(), kStartLine);
  EXPECT_TRUE(sink_.Of(L"removed").empty());
  EXPECT_TRUE(sink_.Of(L"box").empty());
  for (const standin::JournalLine& line : standins_.Journal()) {
    EXPECT_EQ(line.function.find("Unlha"), std::string::npos) << line.function;
  }
  // The check, left to run, ends before its folder goes.
  while (GetTickCount() - start < 5000) Sleep(100);
  f.YZ2DECPath.clear();
}

// What is shown comes in the order of the two passes: each removal as it happens, then the size,
// then the question.
TEST_F(PreScanTest, RemovalsAndProgressInTheOrderOfThePasses) {
  const std::vector<std::wstring> queued = Queue({L"broken.lzh", L"missing.txt", L"good.lzh"});
  prompts_.ExpectMessage(IDYES);
  const PreScan::Result result = Run(queued, false, L"");
  EXPECT_EQ(result.removed, (std::vector<std::wstring>{Path(L"missing.txt"), Path(L"broken.lzh")}));
  EXPECT_EQ(sink_.events,
            (Events{L"status 書庫のチェック中.", L"removed 1", L"status 書庫のチェック中..", L"removed 0",
                    L"status 書庫のチェック中...", L"size ", L"box エラーが2あります。\r\n解凍を続行しますか？"}));
  EXPECT_EQ(sink_.repaints, 3);  // each progress text is drawn at once
}

TEST_F(PreScanTest, TheLogGrowsByOneBlockPerPreScanInTheSystemCodePage) {
  const std::vector<std::wstring> queued = Queue({L"書庫.lzh"});
  DeleteFileW(Path(L"書庫.lzh").c_str());
  prompts_.ExpectMessage(IDYES).ExpectMessage(IDYES);
  EXPECT_TRUE(Run(queued, false, L"").goOn);

  Clock::OverrideLocalNow(SYSTEMTIME{2021, 12, 5, 31, 23, 59, 58, 0});
  EXPECT_TRUE(Run(queued, false, L"").goOn);

  // 書庫 is 8F 91 8C C9 in code page 932.
  const std::string missing = text::ToAnsi(standins_.Folder().Path()) + "\x8f\x91\x8c\xc9.lzh is not Exist!!\r\n";
  EXPECT_EQ(Log(), std::string(kStartLine) + missing + "...Extract Start on 2021/12/31 23:59:58\r\n" + missing);
}

TEST_F(PreScanTest, ALogThatCannotBeWrittenIsToldOnceAndTheChecksStillRun) {
  testing_support::WriteFileBytes(LogPath(), "old\r\n");
  {
    // Locked by another program.
    win::FileHandle lock(CreateFileW(LogPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    const std::vector<std::wstring> queued = Queue({L"missing.lzh", L"good.lzh"});
    prompts_.ExpectMessage().ExpectMessage(IDYES);
    const PreScan::Result result = Run(queued, false, L"");
    EXPECT_TRUE(result.goOn);
    EXPECT_EQ(result.errorCount, 1);
    EXPECT_EQ(result.remaining, std::vector<std::wstring>{Path(L"good.lzh")});
    ASSERT_EQ(prompts_.Seen().size(), 2u);
    EXPECT_EQ(prompts_.Seen()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  }
  EXPECT_EQ(Log(), "old\r\n");
}

TEST_F(PreScanTest, ZipArchivesAreCheckedWithTheLibraryTheBatchWillUse) {
  // [GENERAL] Use7Zip asks for 7-ZIP32, which is absent: the batch extracts with UNZIP32, so the
  // pre-scan must not drop the archive as having no library.
  WriteIniFile("[GENERAL]\r\nUse7Zip=1\r\n");
  form1().Is7Zip32 = false;
  PreScan::Result result = Run(Queue({L"good.zip"}), false, L"");
  EXPECT_TRUE(result.goOn);
  EXPECT_EQ(result.errorCount, 0);
  EXPECT_EQ(result.remaining, std::vector<std::wstring>{Path(L"good.zip")});

  // And the other way round: Use7Zip 0 with only 7-ZIP32, which then rejects a broken archive.
  WriteIniFile("");
  form1().Is7Zip32 = true;
  form1().IsUnZip32 = false;
  prompts_.ExpectMessage(IDYES);
  result = Run(Queue({L"good.zip", L"broken.zip"}), false, L"");
  EXPECT_TRUE(result.goOn);
  EXPECT_EQ(result.errorCount, 1);
  EXPECT_EQ(result.remaining, std::vector<std::wstring>{Path(L"good.zip")});
  EXPECT_NE(Log().find(Ansi(L"broken.zip") + " is Abnormal Archive or Broken!\r\n"), std::string::npos);
}

// --- The main window's pre-scan: List1 feeds it and loses what it removes, the status bar shows it ---

class PreScanWindowTest : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    LoadWithOnlyUnLha32();
  }
  void TearDown() override {
    PreScan::OverrideFreeSpace({});
    Form1Test::TearDown();
  }

  testing_support::StandinSession standins_;
};

TEST_F(PreScanWindowTest, TheListLosesWhatWasRemovedBeforeTheQuestion) {
  const std::vector<std::wstring> queued =
      WriteFixtures(standins_, {L"missing.lzh", L"broken.lzh", L"good.lzh", L"two.lzh"});
  for (const std::wstring& path : queued) form1().List1.AddItem(path);
  PreScan::OverrideFreeSpace([](const std::wstring&) { return 1e12; });
  // Notes what the list holds when the question comes.
  struct Answerer : testing_support::ScriptedPrompts {
    ui::PromptAnswer Answer(const ui::PromptRequest& request) override {
      for (int i = 0; i < form1().List1.ListCount(); ++i) listed.push_back(form1().List1.List(i));
      owner = request.owner;
      return ScriptedPrompts::Answer(request);
    }
    std::vector<std::wstring> listed;
    HWND owner = nullptr;
  } answerer;
  answerer.ExpectMessage(IDNO);

  int32_t errors = -1;
  EXPECT_FALSE(form1().PreScanArchives(true, L"C:\\target", errors));

  EXPECT_EQ(errors, 2);
  const std::vector<std::wstring> kept = {queued[2], queued[3]};
  EXPECT_EQ(answerer.listed, kept);
  EXPECT_EQ(answerer.owner, form1().Handle());
  ASSERT_EQ(form1().List1.ListCount(), 2);
  EXPECT_EQ(form1().List1.List(0), kept[0]);
  EXPECT_EQ(form1().List1.List(1), kept[1]);
  EXPECT_EQ(form1().StatusBar1.PanelText(1), L"書庫のチェック中...");
  EXPECT_EQ(form1().StatusBar1.PanelText(3), L"2,468 Bytes");
  EXPECT_NE(ReadFileBytes(folder_ / L"Log.txt").find("is not Exist!!"), std::string::npos);
}

}  // namespace
