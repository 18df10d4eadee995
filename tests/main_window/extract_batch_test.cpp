#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "archivers/archive_types.h"
#include "main_window/extract_batch.h"
#include "common/clock.h"
#include "common/handles.h"
#include "common/paths.h"
#include "common/program_context.h"
#include "common/text.h"
#include "form1_fixture.h"
#include "recording_sink.h"
#include "support/standins.h"

using testing_support::FileExists;
using testing_support::FolderExists;
using Events = std::vector<std::wstring>;

namespace {

standin::Archive OneFile(const std::string& path = "a.txt") {
  standin::Archive archive;
  archive.entries = {standin::File(path, 10)};
  return archive;
}

// The batch over a list of paths, without a window; UNLHA32 is the one archiver present.
class ExtractBatchTest : public PlainBatchTest {
 protected:
  void SetUp() override {
    PlainBatchTest::SetUp();
    form1().IsUnLha32 = true;
    in_ = standins_.Folder() / L"in";
    out_ = standins_.Folder() / L"out";
    CreateDirectoryW(in_.c_str(), nullptr);
    CreateDirectoryW(out_.c_str(), nullptr);
  }

  // An archive in the "in" folder, queued.
  std::wstring Queue(const std::wstring& name, const standin::Archive& archive) {
    const std::wstring path = standins_.WriteArchive(L"in\\" + name, archive);
    queued_.push_back(path);
    return path;
  }
  // An archive that rk.exe takes 1.5 s over, the window's messages flowing while it is waited for.
  std::wstring QueueSlow(const std::wstring& name, const std::string& entry) {
    form1().IsRKEXE = true;
    form1().RKEXEPath = testing_support::ProgramFolder();
    standin::Archive slow = OneFile(entry);
    slow.sleepMs = 1500;
    return Queue(name, slow);
  }
  std::wstring QueueMissing(const std::wstring& name) {
    const std::wstring path = in_ + L"\\" + name;
    queued_.push_back(path);
    return path;
  }
  // The batch over what was queued since the last one, with the settings of the settings file; a run
  // of its own unless the run's folders are given.
  ExtractBatch::Result Run(bool fixedTarget, const std::wstring& targetFolder,
                           const std::wstring& modeType = L"NORMAL", ExtractBatch::RunFolders* folders = nullptr) {
    ExtractBatch::RunFolders ownRun;
    return ExtractBatch::Run(std::exchange(queued_, {}), ExtractBatch::ReadSettings(modeType), fixedTarget,
                             targetFolder, sink_, nullptr, folders ? *folders : ownRun);
  }
  // The command lines the archivers received, in order.
  std::vector<std::string> Commands(const std::string& function = "Unlha") const {
    std::vector<std::string> lines;
    for (const standin::JournalLine& line : standins_.Journal()) {
      if (line.function == function) lines.push_back(line.text);
    }
    return lines;
  }
  std::string A(const std::wstring& text) const { return text::ToAnsi(text); }
  // Queues `archives` in "in" and runs the batch into "out" with the settings file as it is: each
  // archive is deleted ("" in `told`), or kept and told with its text and path, and `written` is in
  // "out" afterwards. Nothing of it is left in "in" or "out".
  void ExpectDeletedOrTold(const std::vector<std::pair<std::wstring, standin::Archive>>& queue,
                           const std::vector<std::wstring>& told, const std::vector<std::wstring>& written = {}) {
    std::vector<std::wstring> archives, undeleted, texts;
    for (const auto& [name, archive] : queue) archives.push_back(Queue(name, archive));
    for (size_t i = 0; i < archives.size(); ++i) {
      if (told[i].empty()) continue;
      undeleted.push_back(archives[i]);
      texts.push_back(told[i] + archives[i]);
      prompts_.ExpectMessage();
    }
    const size_t seenBefore = prompts_.Seen().size();

    const ExtractBatch::Result result = Run(true, out_);

    EXPECT_EQ(result.successes, static_cast<int>(archives.size()));
    EXPECT_EQ(result.undeleted, undeleted);
    for (size_t i = 0; i < archives.size(); ++i) EXPECT_EQ(FileExists(archives[i]), !told[i].empty());
    std::vector<std::wstring> seen;
    for (size_t i = seenBefore; i < prompts_.Seen().size(); ++i) seen.push_back(prompts_.Seen()[i].text);
    EXPECT_EQ(seen, texts);
    for (const std::wstring& file : written) EXPECT_TRUE(FileExists(out_ + L"\\" + file)) << A(file);
    for (const std::wstring& archive : archives) DeleteFileW(archive.c_str());
    testing_support::RemoveTree(out_);
    CreateDirectoryW(out_.c_str(), nullptr);
  }

  testing_support::StandinSession standins_;
  std::vector<std::wstring> queued_;
  std::wstring in_, out_;
};

TEST_F(ExtractBatchTest, AnEmptyListIsToldAndNothingStarts) {
  prompts_.ExpectMessage();
  const ExtractBatch::Result result = Run(false, L"");
  EXPECT_TRUE(result.emptyList);
  EXPECT_EQ(result.successes, 0);
  EXPECT_EQ(result.taken, 0u);
  EXPECT_EQ(result.endText, L"");
  // No clock, no progress.
  EXPECT_EQ(sink_.events, (Events{L"status ファイルがありません。", L"box ファイルがありません。"}));
  ASSERT_EQ(prompts_.Seen().size(), 1u);
  EXPECT_EQ(prompts_.Seen()[0].title, L"Tallowick");
  EXPECT_EQ(prompts_.Seen()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST_F(ExtractBatchTest, AMissingArchiveIsSkippedWithOrWithoutItsMessage) {
  for (const bool errorSkip : {false, true}) {
    SCOPED_TRACE(errorSkip ? "error skip on" : "error skip off");
    WriteIniFile(errorSkip ? "[GENERAL]\r\nErrorSkip=1\r\n[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n"
                           : "[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n");
    standins_.ClearJournal();
    sink_.events.clear();
    const std::wstring first = Queue(L"first.lzh", OneFile("1.txt"));
    const std::wstring second = QueueMissing(L"second.lzh");
    const std::wstring third = Queue(L"third.lzh", OneFile("3.txt"));
    if (!errorSkip) prompts_.ExpectMessage();
    const size_t seenBefore = prompts_.Seen().size();

    const ExtractBatch::Result result = Run(false, L"");

    EXPECT_EQ(result.successes, 2);
    EXPECT_EQ(result.taken, 3u);
    EXPECT_EQ(result.failed, std::vector<std::wstring>{second});
    Events expected = {L"clock", L"status 1個目(全体:3個)のファイルを解凍中",
                       L"status 2個目(全体:3個)のファイルを解凍中"};
    if (!errorSkip) expected.push_back(L"box 存在しないファイルです。場所を確認してください。");
    expected.push_back(L"status 3個目(全体:3個)のファイルを解凍中");
    EXPECT_EQ(sink_.events, expected);
    EXPECT_GE(sink_.repaints, 1);  // the first progress at least is drawn at once
    ASSERT_EQ(prompts_.Seen().size(), seenBefore + (errorSkip ? 0 : 1));
    if (!errorSkip) {
      EXPECT_EQ(prompts_.Seen().back().style & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    }
    // The missing one is never handed to the library, whatever error skip says.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"x -c1 -m1 -y1 -jf0 \"" + A(first) + "\" \"" + A(in_) + "\\\"",
                                                    "x -c1 -m1 -y1 -jf0 \"" + A(third) + "\" \"" + A(in_) + "\\\""}));
    EXPECT_TRUE(FileExists(in_ + L"\\1.txt"));
    EXPECT_TRUE(FileExists(in_ + L"\\3.txt"));
    EXPECT_EQ(result.endText, L"2個のファイルを解凍完了！（1個のファイルを解凍できませんでした）");
    EXPECT_EQ(result.logLines, std::vector<std::wstring>{second + L" is not Exist!!"});
  }
}

TEST_F(ExtractBatchTest, BatchSettingsByStartModeAndFolderMode) {
  standin::Archive spread;  // two top-level items: an own folder in automatic mode
  spread.entries = {standin::File("x.txt", 5), standin::File("y.txt", 5)};
  standin::Archive single;  // one top-level folder: straight into the target
  single.entries = {standin::File("dir/x.txt", 5), standin::File("dir/y.txt", 5)};
  const struct {
    const char* name;
    const wchar_t* modeType;
    std::string settings;
    const char* verb;  // "e " flat, "x " keeping folders
    bool ownFolderForSpread, ownFolderForSingle;
    const char* overwrite;
  } cases[] = {
      {"normal, automatic folders: never flat", L"NORMAL", "[GENERAL]\r\nDirectory=1\r\n", "x ", true, false,
       "-c1 -m1 -y1 "},
      {"normal, own folders, flat", L"NORMAL",
       "[GENERAL]\r\nDirectory=1\r\n[EXTRACT_NORMAL]\r\nFileNameFolder=1\r\nOverWrite=1\r\n", "e ", true, true,
       "-c0 -m0 "},
      {"normal, no folders, flat", L"NORMAL", "[GENERAL]\r\nDirectory=1\r\n[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n",
       "e ", false, false, "-c1 -m1 -y1 "},
      {"normal, an unknown folder mode is no folder", L"NORMAL", "[EXTRACT_NORMAL]\r\nFileNameFolder=7\r\n", "x ",
       false, false, "-c1 -m1 -y1 "},
      {"easy extraction never flat", L"DDMODE",
       "[GENERAL]\r\nDirectory=1\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=1\r\n[DDMODE]\r\nOverWrite=1\r\n", "x ", true,
       true, "-c0 -m0 "},
      {"easy extraction reads its own keys", L"DDMODE",
       "[EXTRACT_NORMAL]\r\nFileNameFolder=1\r\nOverWrite=1\r\n[EXTRACT_DDMODE]\r\nFileNameFolder=2\r\n", "x ", false,
       false, "-c1 -m1 -y1 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIniFile(c.settings);
    standins_.ClearJournal();
    const std::wstring target = out_ + L"\\case" + std::to_wstring(&c - cases);
    CreateDirectoryW(target.c_str(), nullptr);
    const std::wstring spreadPath = Queue(L"spread.b.lzh", spread);
    const std::wstring singlePath = Queue(L"single.lzh", single);

    EXPECT_EQ(Run(true, target, c.modeType).successes, 2);

    const std::wstring spreadTarget = c.ownFolderForSpread ? target + L"\\spread.b" : target;
    const std::wstring singleTarget = c.ownFolderForSingle ? target + L"\\single" : target;
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{
                  c.verb + std::string(c.overwrite) + "-jf0 \"" + A(spreadPath) + "\" \"" + A(spreadTarget) + "\\\"",
                  c.verb + std::string(c.overwrite) + "-jf0 \"" + A(singlePath) + "\" \"" + A(singleTarget) + "\\\""}));
    EXPECT_EQ(FolderExists(target + L"\\spread.b"), c.ownFolderForSpread);
    EXPECT_EQ(FolderExists(target + L"\\single"), c.ownFolderForSingle);
  }
}

TEST_F(ExtractBatchTest, TheOwnFolderOfAnArchiveInItsOwnFolderAndAnExistingOne) {
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=1\r\n");
  const std::wstring dotted = Queue(L"a.b.lzh", OneFile());
  CreateDirectoryW((in_ + L"\\kept").c_str(), nullptr);
  testing_support::WriteFileBytes(in_ + L"\\kept\\old.txt", "old");
  Queue(L"kept.lzh", OneFile());
  EXPECT_EQ(Run(false, L"").successes, 2);
  EXPECT_TRUE(FileExists(in_ + L"\\a.b\\a.txt"));
  EXPECT_TRUE(FileExists(in_ + L"\\kept\\a.txt"));
  EXPECT_TRUE(FileExists(in_ + L"\\kept\\old.txt"));
  EXPECT_EQ(Commands().front(), "x -c1 -m1 -y1 -jf0 \"" + A(dotted) + "\" \"" + A(in_) + "\\a.b\\\"");
}

TEST_F(ExtractBatchTest, DeletionOnlyAfterSuccessAndAFailedDeletionIsToldApart) {
  form1().IsRKEXE = true;
  form1().RKEXEPath = testing_support::ProgramFolder();
  for (const bool errorSkip : {false, true}) {
    SCOPED_TRACE(errorSkip ? "error skip on" : "error skip off");
    WriteIniFile(std::string(errorSkip ? "[GENERAL]\r\nErrorSkip=1\r\n" : "") +
                 "[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\nDeleteArchive=1\r\n");
    standins_.ClearJournal();
    const std::wstring good = Queue(L"good.lzh", OneFile());
    const std::wstring broken = in_ + L"\\broken.lzh";
    testing_support::WriteFileBytes(broken, "not an archive");
    queued_.push_back(broken);
    standin::Archive failingTool = OneFile("r.txt");
    failingTool.exitCode = 3;  // rk.exe ran but failed
    const std::wstring tool = Queue(L"failing.rk", failingTool);
    const std::wstring readOnly = Queue(L"readonly.lzh", OneFile("ro.txt"));
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    if (!errorSkip) prompts_.ExpectMessage();
    const size_t seenBefore = prompts_.Seen().size();

    const ExtractBatch::Result result = Run(false, L"");

    // The read-only archive was extracted: a success, though it stays.
    EXPECT_EQ(result.successes, 2);
    EXPECT_EQ(result.failed, (std::vector<std::wstring>{broken, tool}));
    EXPECT_EQ(result.undeleted, std::vector<std::wstring>{readOnly});
    EXPECT_FALSE(FileExists(good));
    EXPECT_TRUE(FileExists(broken));
    EXPECT_TRUE(FileExists(tool));
    EXPECT_EQ(Commands("extract").size(), 1u);  // rk.exe did run
    EXPECT_TRUE(FileExists(readOnly));
    EXPECT_TRUE(FileExists(in_ + L"\\ro.txt"));
    ASSERT_EQ(prompts_.Seen().size(), seenBefore + (errorSkip ? 0 : 1));
    if (!errorSkip) {
      EXPECT_EQ(prompts_.Seen().back().text, L"書庫を削除できませんでした。\r\n" + readOnly);
    }
    EXPECT_EQ(result.endText, L"2個のファイルを解凍完了！（2個のファイルを解凍できず、1個の書庫を削除できませんでした）");
    // The library's code and the console archiver's exit code, and why the extracted one stayed.
    EXPECT_EQ(result.logLines, (std::vector<std::wstring>{
                                   broken + L" : Extract Error! Archiver DLL returned 33025 (0x8101)",
                                   tool + L" : Extract Error! Archiver EXE returned 3 (0x3)",
                                   readOnly + L" : Extracted, not deleted! It could not be deleted.",
                               }));
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(readOnly.c_str());
    DeleteFileW(broken.c_str());
    DeleteFileW(tool.c_str());
  }
}

// An archive holding an entry of its own name, extracted where it lies, is overwritten by that entry:
// the file at its path is no longer the archive, and deleting it would lose the entry too. The file
// keeps its identity there; its size, or only its last write, tells it apart.
TEST_F(ExtractBatchTest, AnArchiveOverwrittenByItsOwnEntryIsKeptAndTold) {
  for (const bool errorSkip : {false, true}) {
    for (const bool sameSize : {false, true}) {
      SCOPED_TRACE(std::string(sameSize ? "same size" : "other size") + (errorSkip ? ", error skip on" : ""));
      WriteIniFile(std::string(errorSkip ? "[GENERAL]\r\nErrorSkip=1\r\n" : "") +
                   "[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\nDeleteArchive=1\r\n");
      standin::Archive self = OneFile("self.lzh");
      std::wstring archive = standins_.WriteArchive(L"in\\self.lzh", self);
      // An entry as long as the archive that holds it (the size is written in the archive).
      for (int round = 0; sameSize && round < 3; ++round) {
        self.entries[0].size = static_cast<uint32_t>(testing_support::ReadFileBytes(archive).size());
        archive = standins_.WriteArchive(L"in\\self.lzh", self);
      }
      FILETIME old{};
      const SYSTEMTIME longAgo{2001, 2, 0, 3, 4, 5, 6, 0};
      SystemTimeToFileTime(&longAgo, &old);
      {
        win::FileHandle file(
            CreateFileW(archive.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &old));
      }
      const size_t archiveSize = testing_support::ReadFileBytes(archive).size();
      ASSERT_EQ(archiveSize == self.entries[0].size, sameSize);
      const std::wstring other = Queue(L"other.lzh", OneFile("other.txt"));
      queued_.insert(queued_.begin(), archive);
      if (!errorSkip) prompts_.ExpectMessage();
      const size_t seenBefore = prompts_.Seen().size();

      const ExtractBatch::Result result = Run(false, L"");

      EXPECT_EQ(result.successes, 2);
      EXPECT_EQ(result.undeleted, std::vector<std::wstring>{archive});
      EXPECT_FALSE(FileExists(other));  // an archive left as it was is still deleted
      std::string entry;
      while (entry.size() < self.entries[0].size) entry += "self.lzh\n";
      entry.resize(self.entries[0].size);
      EXPECT_EQ(testing_support::ReadFileBytes(archive), entry);
      ASSERT_EQ(prompts_.Seen().size(), seenBefore + (errorSkip ? 0 : 1));
      if (!errorSkip) {
        EXPECT_EQ(prompts_.Seen().back().text,
                  L"書庫が解凍の間に書き換えられたため、削除しませんでした。\r\n" + archive);
      }
      EXPECT_EQ(result.endText, L"2個のファイルを解凍完了！（1個の書庫を削除できませんでした）");
      EXPECT_EQ(result.logLines,
                std::vector<std::wstring>{archive +
                                          L" : Extracted, not deleted! It was rewritten after the batch first saw it."});
      DeleteFileW(archive.c_str());
      DeleteFileW((in_ + L"\\other.txt").c_str());
    }
  }
}

// A folder this batch made or used for one archive is not used for another of the same name; a
// folder that was there before the batch is used as it is, and never counts as free.
TEST_F(ExtractBatchTest, ArchivesOfOneNameGetAFolderEach) {
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=1\r\nDeleteArchive=1\r\n");
  CreateDirectoryW((out_ + L"\\same").c_str(), nullptr);
  testing_support::WriteFileBytes(out_ + L"\\same\\old.txt", "old");
  CreateDirectoryW((out_ + L"\\same (3)").c_str(), nullptr);
  testing_support::WriteFileBytes(out_ + L"\\same (3)\\old.txt", "old");
  std::vector<std::wstring> archives;
  for (int i = 1; i <= 3; ++i) {
    const std::wstring folder = L"d" + std::to_wstring(i);
    CreateDirectoryW((in_ + L"\\" + folder).c_str(), nullptr);
    standin::Archive archive;
    archive.entries = {standin::File("shared.txt", 10 * i), standin::File("only" + std::to_string(i) + ".txt", 1)};
    archives.push_back(Queue(folder + L"\\same.lzh", archive));
  }

  EXPECT_EQ(Run(true, out_).successes, 3);

  auto sharedOf = [](int size) {
    std::string bytes;
    while (bytes.size() < static_cast<size_t>(size)) bytes += "shared.txt\n";
    return bytes.substr(0, size);
  };
  EXPECT_EQ(testing_support::TreeContents(out_),
            (std::map<std::wstring, std::string>{{L"same\\", ""},
                                                 {L"same\\old.txt", "old"},
                                                 {L"same\\shared.txt", sharedOf(10)},
                                                 {L"same\\only1.txt", "o"},
                                                 {L"same (2)\\", ""},
                                                 {L"same (2)\\shared.txt", sharedOf(20)},
                                                 {L"same (2)\\only2.txt", "o"},
                                                 {L"same (3)\\", ""},
                                                 {L"same (3)\\old.txt", "old"},
                                                 {L"same (4)\\", ""},
                                                 {L"same (4)\\shared.txt", sharedOf(30)},
                                                 {L"same (4)\\only3.txt", "o"}}));
  for (const std::wstring& archive : archives) EXPECT_FALSE(FileExists(archive));
}

// A file put in the archive's place while it is extracted, with the archive's size and last write,
// is another file: the batch keeps it and says so.
struct Replacement {
  std::wstring archive;
  std::string bytes;  // a valid archive of the same size
  bool done = false;
} replacement;

void CALLBACK ReplaceTheArchive(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (std::exchange(replacement.done, true)) return;
  FILETIME lastWrite{};
  {
    win::FileHandle file(CreateFileW(replacement.archive.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     0, nullptr));
    GetFileTime(file.Get(), nullptr, nullptr, &lastWrite);
  }
  const std::wstring fresh = replacement.archive + L".new";
  testing_support::WriteFileBytes(fresh, replacement.bytes);
  {
    win::FileHandle file(CreateFileW(fresh.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    SetFileTime(file.Get(), nullptr, nullptr, &lastWrite);
  }
  MoveFileExW(fresh.c_str(), replacement.archive.c_str(), MOVEFILE_REPLACE_EXISTING);
}

TEST_F(ExtractBatchTest, AnArchiveReplacedDuringItsExtractionIsKeptAndTold) {
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\nDeleteArchive=1\r\n");
  // The same entry with another date: the listing cannot tell the two apart, the deletion check can.
  standin::Archive other = OneFile("a.txt");
  other.entries[0].time = standin::DosTime(4, 5, 8);
  other.sleepMs = 1500;
  replacement = {QueueSlow(L"slow.rk", "a.txt"), standin::Serialize(other), false};
  ASSERT_EQ(testing_support::ReadFileBytes(replacement.archive).size(), replacement.bytes.size());
  SetTimer(nullptr, 0, 100, &ReplaceTheArchive);
  prompts_.ExpectMessage();

  const ExtractBatch::Result result = Run(true, out_);

  ASSERT_TRUE(replacement.done);
  EXPECT_EQ(result.successes, 1);
  EXPECT_EQ(result.undeleted, std::vector<std::wstring>{replacement.archive});
  EXPECT_EQ(testing_support::ReadFileBytes(replacement.archive), replacement.bytes);
  ASSERT_EQ(prompts_.Seen().size(), 1u);
  EXPECT_EQ(prompts_.Seen()[0].text,
            L"書庫が解凍の間に書き換えられたため、削除しませんでした。\r\n" + replacement.archive);
}

// Automatic folders: an archive whose entries all sit in one top folder goes straight into the
// target, and that folder is this run's from then on. Another archive's own folder of that name is
// numbered; an archive whose top folder this run used gets an own folder. A folder there before the
// run is used as it is, once.
TEST_F(ExtractBatchTest, FoldersThisRunExtractedIntoAreNotSharedWithAnotherArchive) {
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=0\r\nDeleteArchive=1\r\n");
  const auto entry = [](const std::string& path) { return standin::File(path, static_cast<uint32_t>(path.size() + 1)); };
  standin::Archive topFolder;  // "b.lzh": straight into the target, writing into "same"
  topFolder.entries = {entry("same/x.txt")};
  standin::Archive spread;  // "same.lzh": its own folder "same"
  spread.entries = {entry("x.txt"), entry("y.txt")};
  using Tree = std::map<std::wstring, std::string>;
  const struct {
    const char* name;
    bool topFolderFirst;
    bool sameThereBefore;
    Tree expected;
  } cases[] = {
      {"the top folder first", true, false,
       {{L"same\\", ""}, {L"same\\x.txt", "same/x.txt\n"},
        {L"same (2)\\", ""}, {L"same (2)\\x.txt", "x.txt\n"}, {L"same (2)\\y.txt", "y.txt\n"}}},
      {"the own folder first", false, false,
       {{L"same\\", ""}, {L"same\\x.txt", "x.txt\n"}, {L"same\\y.txt", "y.txt\n"},
        {L"b\\", ""}, {L"b\\same\\", ""}, {L"b\\same\\x.txt", "same/x.txt\n"}}},
      {"a folder there before, taken by the top folder", true, true,
       {{L"same\\", ""}, {L"same\\old.txt", "old"}, {L"same\\x.txt", "same/x.txt\n"},
        {L"same (2)\\", ""}, {L"same (2)\\x.txt", "x.txt\n"}, {L"same (2)\\y.txt", "y.txt\n"}}},
      {"a folder there before, taken as the own folder", false, true,
       {{L"same\\", ""}, {L"same\\old.txt", "old"}, {L"same\\x.txt", "x.txt\n"}, {L"same\\y.txt", "y.txt\n"},
        {L"b\\", ""}, {L"b\\same\\", ""}, {L"b\\same\\x.txt", "same/x.txt\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring target = out_ + L"\\case" + std::to_wstring(&c - cases);
    CreateDirectoryW(target.c_str(), nullptr);
    if (c.sameThereBefore) {
      CreateDirectoryW((target + L"\\same").c_str(), nullptr);
      testing_support::WriteFileBytes(target + L"\\same\\old.txt", "old");
    }
    const std::wstring first = Queue(c.topFolderFirst ? L"b.lzh" : L"same.lzh", c.topFolderFirst ? topFolder : spread);
    const std::wstring second = Queue(c.topFolderFirst ? L"same.lzh" : L"b.lzh", c.topFolderFirst ? spread : topFolder);

    EXPECT_EQ(Run(true, target).successes, 2);

    EXPECT_EQ(testing_support::TreeContents(target), c.expected);
    EXPECT_FALSE(FileExists(first));
    EXPECT_FALSE(FileExists(second));
  }
}

// One archive file queued twice goes into the same folder both times: its own folder from earlier
// in the run, or its top folder straight in the target. Another file of the same name does not.
TEST_F(ExtractBatchTest, AnArchiveQueuedTwiceUsesItsFolderAgain) {
  standin::Archive spread;
  spread.entries = {standin::File("x.txt", 5), standin::File("y.txt", 5)};
  standin::Archive topFolder;
  topFolder.entries = {standin::File("same/x.txt", 5)};
  const struct {
    const char* name;
    const char* folderMode;
    const standin::Archive* archive;
    const wchar_t* folder;  // where both extractions go, inside the target
  } cases[] = {
      {"own folders", "1", &spread, L"\\same"},
      {"automatic, own folder", "0", &spread, L"\\same"},
      {"automatic, straight in", "0", &topFolder, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIniFile(std::string("[EXTRACT_NORMAL]\r\nFileNameFolder=") + c.folderMode + "\r\n");
    standins_.ClearJournal();
    const std::wstring target = out_ + L"\\case" + std::to_wstring(&c - cases);
    CreateDirectoryW(target.c_str(), nullptr);
    const std::wstring archive = Queue(L"same.lzh", *c.archive);
    queued_.push_back(archive);

    EXPECT_EQ(Run(true, target).successes, 2);

    const std::string command = "x -c1 -m1 -y1 -jf0 \"" + A(archive) + "\" \"" + A(target + c.folder) + "\\\"";
    EXPECT_EQ(Commands(), (std::vector<std::string>{command, command}));
    EXPECT_FALSE(FolderExists(target + L"\\same (2)"));
    DeleteFileW(archive.c_str());
  }
}

// Automatic folders: a top file an archive of the run wrote, and an archive still queued in the run,
// are the run's. A later archive whose top item is one of them gets an own folder instead of writing
// over it, so every entry's bytes are on disk when the archives are deleted.
TEST_F(ExtractBatchTest, TopFilesAndQueuedArchivesOfTheRunAreNotWrittenOver) {
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=0\r\nDeleteArchive=1\r\n");
  const auto entry = [](const std::string& path, uint32_t size) { return standin::File(path, size); };
  const auto bytesOf = [](const std::string& path, size_t size) {
    std::string bytes;
    while (bytes.size() < size) bytes += path + "\n";
    return bytes.substr(0, size);
  };
  using Tree = std::map<std::wstring, std::string>;
  standin::Archive readme10, readme20, holdsInner, twoFiles, holdsItself;
  readme10.entries = {entry("readme.txt", 10)};
  readme20.entries = {entry("readme.txt", 20)};
  holdsInner.entries = {entry("inner.lzh", 30)};
  twoFiles.entries = {entry("x.txt", 6), entry("y.txt", 6)};
  holdsItself.entries = {entry("self.lzh", 30)};
  const struct {
    const char* name;
    std::vector<std::pair<const wchar_t*, const standin::Archive*>> archives;  // inside "in", queued in order
    bool fixedTarget;
    Tree expected;  // the target's tree ("in" itself when the target is the archive's folder)
  } cases[] = {
      {"two archives of one name in two folders, each a top file of one name, one target",
       {{L"d1\\pack.lzh", &readme10}, {L"d2\\pack.lzh", &readme20}},
       true,
       {{L"readme.txt", bytesOf("readme.txt", 10)}, {L"pack\\", ""}, {L"pack\\readme.txt", bytesOf("readme.txt", 20)}}},
      {"two archives beside each other, each a top file of one name",
       {{L"d1\\one.lzh", &readme10}, {L"d1\\two.lzh", &readme20}},
       false,
       {{L"d1\\", ""}, {L"d1\\readme.txt", bytesOf("readme.txt", 10)}, {L"d1\\two\\", ""},
        {L"d1\\two\\readme.txt", bytesOf("readme.txt", 20)}}},
      {"an entry of the name of an archive queued after it",
       {{L"dd\\outer.lzh", &holdsInner}, {L"dd\\inner.lzh", &twoFiles}},
       false,
       {{L"dd\\", ""}, {L"dd\\outer\\", ""}, {L"dd\\outer\\inner.lzh", bytesOf("inner.lzh", 30)},
        {L"dd\\inner\\", ""}, {L"dd\\inner\\x.txt", bytesOf("x.txt", 6)}, {L"dd\\inner\\y.txt", bytesOf("y.txt", 6)}}},
      {"an entry of the archive's own name",
       {{L"ds\\self.lzh", &holdsItself}},
       false,
       {{L"ds\\", ""}, {L"ds\\self\\", ""}, {L"ds\\self\\self.lzh", bytesOf("self.lzh", 30)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring target = out_ + L"\\case" + std::to_wstring(&c - cases);
    CreateDirectoryW(target.c_str(), nullptr);
    std::vector<std::wstring> archives;
    for (const auto& [name, archive] : c.archives) {
      Module5::MakeFolderTree(Module5::GetParentFolder(in_ + L"\\" + name));
      archives.push_back(Queue(name, *archive));
    }

    const ExtractBatch::Result result = Run(c.fixedTarget, target);

    EXPECT_EQ(result.successes, static_cast<int>(archives.size()));
    EXPECT_TRUE(result.undeleted.empty());
    for (const std::wstring& archive : archives) EXPECT_FALSE(FileExists(archive));
    EXPECT_EQ(testing_support::TreeContents(c.fixedTarget ? target : in_), c.expected);
    testing_support::RemoveTree(in_);
    CreateDirectoryW(in_.c_str(), nullptr);
  }
}

// The state a deletion compares with is the archive's when the run first saw it: an archive changed
// after the batch began, before its turn, is extracted as it is then, and kept.
std::wstring secondArchive;
void CALLBACK RewriteTheSecondArchive(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  standin::Archive other = OneFile("changed.txt");
  testing_support::WriteFileBytes(secondArchive, standin::Serialize(other));
}

TEST_F(ExtractBatchTest, AnArchiveChangedBeforeItsTurnIsExtractedAndKept) {
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\nDeleteArchive=1\r\n");
  const std::wstring first = QueueSlow(L"slow.rk", "slow.txt");
  secondArchive = Queue(L"second.lzh", OneFile("second.txt"));
  SetTimer(nullptr, 0, 100, &RewriteTheSecondArchive);
  prompts_.ExpectMessage();

  const ExtractBatch::Result result = Run(true, out_);

  EXPECT_EQ(result.successes, 2);
  EXPECT_FALSE(FileExists(first));
  EXPECT_TRUE(FileExists(out_ + L"\\changed.txt"));
  EXPECT_EQ(result.undeleted, std::vector<std::wstring>{secondArchive});
  EXPECT_TRUE(FileExists(secondArchive));
  ASSERT_EQ(prompts_.Seen().size(), 1u);
  EXPECT_EQ(prompts_.Seen()[0].text, L"書庫が解凍の間に書き換えられたため、削除しませんでした。\r\n" + secondArchive);
}

// An entry the platform opens as a device ("nul.txt", "aux.c", "lib/aux.h") was written nowhere: the
// archive is kept and the user told, in every folder mode. The names come from the own-folder scan
// where it runs, otherwise from one listing; either way each archive is opened once.
TEST_F(ExtractBatchTest, AnArchiveWithEntriesNamedAsDevicesIsKeptAndTold) {
  const auto archiveOf = [](std::vector<std::string> names) {
    standin::Archive archive;
    for (std::string& name : names) archive.entries.push_back(standin::File(std::move(name), 5));
    return archive;
  };
  for (const char* folderMode : {"0", "1", "2"}) {
    for (const bool errorSkip : {false, true}) {
      SCOPED_TRACE(std::string("folder mode ") + folderMode + (errorSkip ? ", error skip on" : ""));
      WriteIniFile(std::string(errorSkip ? "[GENERAL]\r\nErrorSkip=1\r\n" : "") +
                   "[EXTRACT_NORMAL]\r\nDeleteArchive=1\r\nFileNameFolder=" + folderMode + "\r\n");
      standins_.ClearJournal();
      const std::vector<std::wstring> kept = {Queue(L"devices.lzh", archiveOf({"nul.txt", "aux.txt"})),
                                              Queue(L"source.lzh", archiveOf({"main.c", "aux.c"})),
                                              Queue(L"header.lzh", archiveOf({"lib/x.c", "lib/aux.h"}))};
      const std::wstring plain = Queue(L"plain.lzh", archiveOf({"readme.txt", "lib/conn.h"}));
      if (!errorSkip) prompts_.ExpectMessage().ExpectMessage().ExpectMessage();
      const size_t seenBefore = prompts_.Seen().size();

      const ExtractBatch::Result result = Run(true, out_);

      EXPECT_EQ(result.successes, 4);
      EXPECT_EQ(result.undeleted, kept);
      for (const std::wstring& archive : kept) EXPECT_TRUE(FileExists(archive));
      EXPECT_FALSE(FileExists(plain));
      ASSERT_EQ(prompts_.Seen().size(), seenBefore + (errorSkip ? 0 : 3));
      for (size_t i = 0; !errorSkip && i < kept.size(); ++i) {
        EXPECT_EQ(prompts_.Seen()[seenBefore + i].text,
                  L"書庫に、デバイス名（AUX、CON、NULなど）と同じ名前のファイルが含まれていたため、削除しませんでした。\r\n" +
                      kept[i]);
      }
      EXPECT_EQ(Commands("UnlhaOpenArchive").size(), 4u);
      EXPECT_EQ(result.endText, L"4個のファイルを解凍完了！（3個の書庫を削除できませんでした）");
      std::vector<std::wstring> lines;
      for (const std::wstring& archive : kept) {
        lines.push_back(archive + L" : Extracted, not deleted! An entry is named as a device.");
      }
      EXPECT_EQ(result.logLines, lines);
      for (const std::wstring& archive : kept) DeleteFileW(archive.c_str());
      testing_support::RemoveTree(out_);
      CreateDirectoryW(out_.c_str(), nullptr);
    }
  }
}

standin::Archive Holding(std::vector<std::pair<std::string, uint32_t>> entries) {
  standin::Archive archive;
  for (auto& [path, size] : entries) archive.entries.push_back(standin::File(std::move(path), size));
  return archive;
}

// Deletion asks for every entry on disk as itself: an entry missing, of another size, or lost to a
// name that lands on another's place keeps the archive, told with the first such entry.
TEST_F(ExtractBatchTest, AnArchiveIsDeletedOnlyOnEvidenceThatEveryEntryIsOnDisk) {
  form1().IsRKEXE = true;
  form1().RKEXEPath = testing_support::ProgramFolder();
  for (const bool errorSkip : {false, true}) {
    SCOPED_TRACE(errorSkip ? "error skip on" : "error skip off");
    // Overwrite confirmation on: the archiver keeps a file already there, as if the user declined.
    WriteIniFile(std::string(errorSkip ? "[GENERAL]\r\nErrorSkip=1\r\n" : "") +
                 "[EXTRACT_NORMAL]\r\nFileNameFolder=1\r\nDeleteArchive=1\r\nOverWrite=1\r\n");
    CreateDirectoryW((out_ + L"\\declined").c_str(), nullptr);
    testing_support::WriteFileBytes(out_ + L"\\declined\\a.txt", "mine");
    standin::Archive nothing = OneFile("n.txt");
    nothing.failAfter = 0;  // rk.exe writes nothing and still ends with 0
    nothing.exitCode = 0;
    const std::wstring plain = Queue(L"plain.lzh", Holding({{"a.txt", 3}, {"d/", 0}, {"d/b.txt", 4}}));
    const std::wstring loneDot = Queue(L"lonedot.lzh", Holding({{"dot.txt.", 5}}));
    const std::vector<std::wstring> kept = {Queue(L"case.lzh", Holding({{"A.txt", 3}, {"a.txt", 4}})),
                                            Queue(L"declined.lzh", OneFile("a.txt")),
                                            Queue(L"nothing.rk", nothing)};
    if (!errorSkip) prompts_.ExpectMessage().ExpectMessage().ExpectMessage();
    const size_t seenBefore = prompts_.Seen().size();

    const ExtractBatch::Result result = Run(true, out_);

    EXPECT_EQ(result.successes, 5);
    EXPECT_EQ(result.undeleted, kept);
    for (const std::wstring& archive : kept) EXPECT_TRUE(FileExists(archive));
    EXPECT_FALSE(FileExists(plain));
    EXPECT_FALSE(FileExists(loneDot));
    EXPECT_EQ(testing_support::ReadFileBytes(out_ + L"\\lonedot\\dot.txt").size(), 5u);
    EXPECT_EQ(testing_support::ReadFileBytes(out_ + L"\\declined\\a.txt"), "mine");
    ASSERT_EQ(prompts_.Seen().size(), seenBefore + (errorSkip ? 0 : 3));
    if (!errorSkip) {
      const std::wstring told[] = {
          L"書庫の中の「A.txt」と「a.txt」が同じ名前のファイルになり、一方が失われるため、削除しませんでした。\r\n",
          L"書庫の中の「a.txt」が解凍先で書庫と違う大きさのため、削除しませんでした。\r\n",
          L"書庫の中の「n.txt」が解凍先にないため、削除しませんでした。\r\n"};
      for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(prompts_.Seen()[seenBefore + i].text, told[i] + kept[i]);
        EXPECT_EQ(prompts_.Seen()[seenBefore + i].style & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
      }
    }
    EXPECT_EQ(result.endText, L"5個のファイルを解凍完了！（3個の書庫を削除できませんでした）");
    for (const std::wstring& archive : kept) DeleteFileW(archive.c_str());
    testing_support::RemoveTree(out_);
    CreateDirectoryW(out_.c_str(), nullptr);
  }
}

// The own-folder decision and the evidence list the archive through the archiver that extracts it;
// one that cannot be listed so is extracted and kept, and the user told.
TEST_F(ExtractBatchTest, EachArchiveIsListedThroughTheArchiverThatExtractsIt) {
  using ArchiveTypes::Archiver;
  const std::wstring deviceText =
      L"書庫に、デバイス名（AUX、CON、NULなど）と同じ名前のファイルが含まれていたため、削除しませんでした。\r\n";
  const std::wstring unknownText =
      L"書庫の中のファイルを解凍するアーカイバで一覧にできず、すべて解凍されたか確かめられないため、削除しませんでした。\r\n";
  const struct {
    const char* what;
    std::vector<Archiver> present;
    const char* use7Zip;
    std::vector<std::pair<std::wstring, standin::Archive>> archives;
    std::vector<std::wstring> told;  // per archive: what keeps it, or "" when it is deleted
    std::vector<std::wstring> written;
  } cases[] = {
      {"7-ZIP32 alone, the default zip setting",
       {Archiver::SevenZip32},
       "0",
       {{L"devices.zip", Holding({{"nul.txt", 1}, {"aux.txt", 1}})},
        {L"one.zip", Holding({{"x.txt", 11}, {"y.txt", 1}})},
        {L"two.zip", Holding({{"x.txt", 12}, {"z.txt", 1}})},
        {L"three.zip", Holding({{"w.txt", 13}})},
        {L"four.zip", Holding({{"w.txt", 14}})}},
       {deviceText, L"", L"", L"", L""},
       {L"one\\x.txt", L"two\\x.txt", L"w.txt", L"four\\w.txt"}},
      {"UNZIP32 alone, 7-ZIP32 chosen", {Archiver::UnZip32}, "1", {{L"device.zip", Holding({{"aux.txt", 1}})}},
       {deviceText}, {}},
      {"UNBEL32",
       {Archiver::UnBel32},
       "0",
       {{L"device.bel", Holding({{"aux", 1}})}, {L"b.bel", Holding({{"b.txt", 2}})}, {L"c.bel", Holding({{"b.txt", 3}})}},
       {deviceText, L"", L""},
       {L"b.txt", L"c\\b.txt"}},
      {"UnACEv2 without UNACE32", {Archiver::UnAceV2}, "0", {{L"a.ace", Holding({{"aux.txt", 1}})}}, {unknownText}, {}},
      // Not knowing what they hold, each gets its own folder: neither writes over the other.
      {"UnACEv2 without UNACE32, one top file each",
       {Archiver::UnAceV2},
       "0",
       {{L"one.ace", Holding({{"x.txt", 11}})}, {L"two.ace", Holding({{"x.txt", 12}})}},
       {unknownText, unknownText},
       {L"one\\x.txt", L"two\\x.txt"}},
      {"PAQAR32", {Archiver::Paqar32}, "0", {{L"a.pqa", Holding({{"a.txt", 1}})}}, {unknownText}, {L"a\\a.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetAllPresent(false);
    for (Archiver archiver : c.present) programContext().*ArchiveTypes::Info(archiver).presenceFlag = true;
    WriteIniFile(std::string("[EXTRACT_NORMAL]\r\nFileNameFolder=0\r\nDeleteArchive=1\r\n[GENERAL]\r\nUse7Zip=") +
                 c.use7Zip + "\r\n");
    ExpectDeletedOrTold(c.archives, c.told, c.written);
  }
}

std::wstring UnwrittenText(const std::wstring& entry) {
  return L"書庫の中の「" + entry + L"」が解凍先に前からあるファイルに書き込まれなかったため、削除しませんでした。\r\n";
}
std::wstring OneFileText(const std::wstring& entry, const std::wstring& other) {
  return L"書庫の中の「" + entry + L"」と「" + other +
         L"」が解凍先で一つのファイルになり、一方が失われるため、削除しませんでした。\r\n";
}

// The short form the platform gives "longfilename.txt" (Wine's depends on the name alone).
std::wstring ShortFormOfALongName(const std::wstring& scratch) {
  CreateDirectoryW(scratch.c_str(), nullptr);
  testing_support::WriteFileBytes(scratch + L"\\longfilename.txt", "x");
  wchar_t shortPath[MAX_PATH] = {};
  GetShortPathNameW((scratch + L"\\longfilename.txt").c_str(), shortPath, MAX_PATH);
  testing_support::RemoveTree(scratch);
  const wchar_t* name = wcsrchr(shortPath, L'\\');
  return name ? name + 1 : L"";
}

// The evidence is the file itself: an entry counts only as a file this extraction wrote (not one
// there before that an overwrite declined left as it was), each entry a file of its own (not a short
// name, or a hard link, of another), at the place its route writes it (yz2dec always writes flat).
TEST_F(ExtractBatchTest, AnEntryCountsOnlyAsAFileOfItsOwnThatThisExtractionWrote) {
  using ArchiveTypes::Archiver;
  const std::wstring alias = ShortFormOfALongName(standins_.Folder() / L"scratch");
  ASSERT_FALSE(alias.empty());
  ASSERT_NE(alias, L"longfilename.txt");
  const std::string confirm = "[EXTRACT_NORMAL]\r\nDeleteArchive=1\r\nOverWrite=1\r\nFileNameFolder=";
  const std::string overwrite = "[EXTRACT_NORMAL]\r\nDeleteArchive=1\r\nFileNameFolder=";
  const auto there = [this](const std::wstring& name, const std::string& bytes) {
    Module5::MakeFolderTree(Module5::GetParentFolder(out_ + L"\\" + name));
    testing_support::WriteFileBytes(out_ + L"\\" + name, bytes);
  };
  standin::Archive noSizes = Holding({{"x.txt", 9}});
  noSizes.sizeResults = {{1, -1}};
  const struct {
    const char* what;
    std::vector<Archiver> present;
    std::string settings;
    std::function<void()> before;  // what the target holds before the batch
    std::vector<std::pair<std::wstring, standin::Archive>> archives;
    std::vector<std::wstring> told;  // per archive: what keeps it, or "" when it is deleted
  } cases[] = {
      {"declined over a file of the same size, no own folder",
       {Archiver::UnLha32},
       confirm + "2",
       [&] { there(L"report.txt", "user draft 0001\n"); },
       {{L"over.lzh", Holding({{"report.txt", 16}})}},
       {UnwrittenText(L"report.txt")}},
      {"the same straight into the target in the automatic mode",
       {Archiver::UnLha32},
       confirm + "0",
       [&] { there(L"report.txt", "user draft 0001\n"); },
       {{L"over.lzh", Holding({{"report.txt", 16}})}},
       {UnwrittenText(L"report.txt")}},
      {"two archives of the run, the second declined",
       {Archiver::UnLha32},
       confirm + "2",
       [] {},
       {{L"one.lzh", Holding({{"x.txt", 9}})}, {L"two.lzh", Holding({{"x.txt", 9}})}},
       {L"", UnwrittenText(L"x.txt")}},
      {"a listing without sizes, declined",
       {Archiver::UnImp32},
       confirm + "2",
       [&] { there(L"x.txt", "the user's"); },
       {{L"nosize.imp", noSizes}},
       {UnwrittenText(L"x.txt")}},
      {"a name and its short form",
       {Archiver::UnLha32},
       overwrite + "2",
       [] {},
       {{L"sn.lzh", Holding({{"longfilename.txt", 4}, {text::ToAnsi(alias), 4}})}},
       {OneFileText(L"longfilename.txt", alias)}},
      {"two names of one file there before",
       {Archiver::UnLha32},
       overwrite + "2",
       [&] {
         there(L"one.txt", "12345");
         EXPECT_TRUE(CreateHardLinkW((out_ + L"\\two.txt").c_str(), (out_ + L"\\one.txt").c_str(), nullptr));
       },
       {{L"hl.lzh", Holding({{"one.txt", 5}, {"two.txt", 5}})}},
       {OneFileText(L"one.txt", L"two.txt")}},
      {"yz2dec writes flat: two files of one name, older copies in their folders",
       {Archiver::Yz2Dec},
       overwrite + "2",
       [&] {
         there(L"one\\readme.txt", std::string(40, 'o'));
         there(L"two\\readme.txt", std::string(40, 't'));
       },
       {{L"pair.yz2", Holding({{"one/readme.txt", 40}, {"two/readme.txt", 40}})}},
       {L"書庫の中の「one/readme.txt」と「two/readme.txt」が同じ名前のファイルになり、一方が失われるため、"
        L"削除しませんでした。\r\n"}},
      {"yz2dec writes flat: files of their own names from folders",
       {Archiver::Yz2Dec},
       overwrite + "2",
       [] {},
       {{L"spread.yz2", Holding({{"one/a.txt", 3}, {"two/b.txt", 4}})}},
       {L""}},
  };
  form1().YZ2DECPath = testing_support::ProgramFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetAllPresent(false);
    for (Archiver archiver : c.present) programContext().*ArchiveTypes::Info(archiver).presenceFlag = true;
    WriteIniFile(c.settings + "\r\n");
    c.before();
    ExpectDeletedOrTold(c.archives, c.told);
  }
  EXPECT_TRUE(FileExists(testing_support::ProgramFolder() + L"yz2dec.exe"));
}

// An archive still queued, anywhere below where another is extracted, is the run's: an archive whose
// entries would land on one gets an own folder (numbered past a folder there that holds one), or,
// where the user chose no own folder, is not extracted. Every byte of every archive stays on disk.
TEST_F(ExtractBatchTest, ArchivesQueuedAnywhereBelowTheTargetAreNotWrittenOver) {
  const auto write = [this](const std::wstring& path, const standin::Archive& archive) {
    Module5::MakeFolderTree(Module5::GetParentFolder(standins_.Folder() / path));
    const std::wstring written = standins_.WriteArchive(path, archive);
    queued_.push_back(written);
    return written;
  };
  const struct {
    const char* what;
    std::string settings;
    bool fixedTarget;
    std::vector<std::pair<std::wstring, standin::Archive>> archives;  // below the stand-ins' folder
    std::vector<std::wstring> notExtracted;
    std::vector<std::pair<std::wstring, size_t>> files;  // below the stand-ins' folder, with their sizes
  } cases[] = {
      {"automatic: a queued archive in a folder the archive's one top folder would write into",
       "[EXTRACT_NORMAL]\r\nFileNameFolder=0\r\nDeleteArchive=1\r\n",
       true,
       {{L"in\\wrap.lzh", Holding({{"sub/deep.lzh", 30}, {"sub/readme.txt", 6}})},
        {L"out\\sub\\deep.lzh", Holding({{"deep.txt", 7}})}},
       {},
       {{L"out\\wrap\\sub\\deep.lzh", 30}, {L"out\\wrap\\sub\\readme.txt", 6}, {L"out\\deep.txt", 7}}},
      {"automatic: an own folder there before holding a queued archive",
       "[EXTRACT_NORMAL]\r\nFileNameFolder=0\r\nDeleteArchive=1\r\n",
       true,
       {{L"in\\multi.lzh", Holding({{"inner.lzh", 30}, {"other.txt", 4}})},
        {L"out\\multi\\inner.lzh", Holding({{"i.txt", 5}})}},
       {},
       {{L"out\\multi (2)\\inner.lzh", 30}, {L"out\\multi (2)\\other.txt", 4}, {L"out\\i.txt", 5}}},
      {"own folders: the same",
       "[EXTRACT_NORMAL]\r\nFileNameFolder=1\r\nDeleteArchive=1\r\n",
       true,
       {{L"in\\multi.lzh", Holding({{"inner.lzh", 30}, {"other.txt", 4}})},
        {L"out\\multi\\inner.lzh", Holding({{"i.txt", 5}})}},
       {},
       {{L"out\\multi (2)\\inner.lzh", 30}, {L"out\\multi (2)\\other.txt", 4}, {L"out\\inner\\i.txt", 5}}},
      {"no own folder, the archive's folder, overwriting, no deletion: not extracted",
       "[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n",
       false,
       {{L"in\\wrap.lzh", Holding({{"core.lzh", 30}})}, {L"in\\core.lzh", Holding({{"c.txt", 5}})}},
       {L"in\\wrap.lzh"},
       {{L"in\\c.txt", 5}, {L"in\\wrap.lzh", 0}, {L"in\\core.lzh", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteIniFile(c.settings);
    std::vector<std::wstring> archives, notExtracted, logLines;
    std::map<std::wstring, std::string> contents;
    for (const auto& [path, archive] : c.archives) {
      archives.push_back(write(path, archive));
      contents[archives.back()] = testing_support::ReadFileBytes(archives.back());
    }
    for (const std::wstring& path : c.notExtracted) {
      notExtracted.push_back(standins_.Folder() / path);
      prompts_.ExpectMessage();
    }
    const size_t seenBefore = prompts_.Seen().size();

    const ExtractBatch::Result result = Run(c.fixedTarget, out_);

    EXPECT_EQ(result.failed, notExtracted);
    for (const auto& [path, size] : c.files) {
      const std::wstring file = standins_.Folder() / path;
      if (contents.count(file)) {
        EXPECT_EQ(testing_support::ReadFileBytes(file), contents[file]) << "the queued archive itself";
      } else {
        EXPECT_EQ(testing_support::ReadFileBytes(file).size(), size) << text::ToAnsi(path);
      }
    }
    ASSERT_EQ(prompts_.Seen().size(), seenBefore + notExtracted.size());
    for (size_t i = 0; i < notExtracted.size(); ++i) {
      EXPECT_EQ(prompts_.Seen()[seenBefore + i].text, L"書庫の中の「core.lzh」が、これから解凍する書庫「" + in_ +
                                                          L"\\core.lzh" + L"」を上書きするため、解凍しません。\r\n" +
                                                          notExtracted[i]);
      EXPECT_EQ(result.logLines[i], notExtracted[i] +
                                        L" : Not extracted! An entry would write over an archive still queued: " + in_ +
                                        L"\\core.lzh");
    }
    testing_support::RemoveTree(out_);
    testing_support::RemoveTree(in_);
    CreateDirectoryW(out_.c_str(), nullptr);
    CreateDirectoryW(in_.c_str(), nullptr);
  }
}

// One run across rounds, as an easy extraction's: an archive the run deleted is forgotten, so a new
// file at its path is a new archive with a folder of its own; an archive queued twice in a round is
// taken once, its repeat neither extracted again nor told as missing.
TEST_F(ExtractBatchTest, ADeletedArchiveIsForgottenAndOneQueuedTwiceIsTakenOnce) {
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=1\r\nDeleteArchive=1\r\n");
  ExtractBatch::RunFolders run;
  const std::wstring first = Queue(L"same.lzh", Holding({{"x.txt", 10}}));
  queued_.push_back(in_ + L"\\SAME.LZH");  // the same file, named as its folder's walk would not
  ExtractBatch::Result result = Run(true, out_, L"NORMAL", &run);
  EXPECT_EQ(result.successes, 1);
  EXPECT_TRUE(result.failed.empty());
  EXPECT_TRUE(result.logLines.empty());
  EXPECT_FALSE(FileExists(first));

  Queue(L"same.lzh", Holding({{"x.txt", 20}}));
  result = Run(true, out_, L"NORMAL", &run);

  EXPECT_EQ(result.successes, 1);
  EXPECT_TRUE(result.undeleted.empty());
  EXPECT_FALSE(FileExists(first));
  EXPECT_EQ(testing_support::ReadFileBytes(out_ + L"\\same\\x.txt").size(), 10u);
  EXPECT_EQ(testing_support::ReadFileBytes(out_ + L"\\same (2)\\x.txt").size(), 20u);
}

// An own folder goes to the archive file it was made for, as that file was: another state at the
// same index (the file rewritten, reached by another name) is another archive; a number given up by
// a failed archive is free again.
TEST_F(ExtractBatchTest, OwnFolderNumbersFollowTheArchivesThemselves) {
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=1\r\n");
  for (const wchar_t* folder : {L"d1", L"d2", L"d3", L"d4"}) CreateDirectoryW((in_ + L"\\" + folder).c_str(), nullptr);
  ExtractBatch::RunFolders run;
  const std::wstring linked = Queue(L"d1\\a.lzh", Holding({{"first.txt", 3}}));
  EXPECT_EQ(Run(true, out_, L"NORMAL", &run).successes, 1);
  // The same file rewritten in place, and queued by another name of it.
  testing_support::WriteFileBytes(linked, standin::Serialize(Holding({{"second.txt", 4}})));
  ASSERT_TRUE(CreateHardLinkW((in_ + L"\\d2\\a.lzh").c_str(), linked.c_str(), nullptr));
  queued_.push_back(in_ + L"\\d2\\a.lzh");
  testing_support::WriteFileBytes(in_ + L"\\d3\\a.lzh", "not an archive");  // fails: its "a (3)" goes again
  queued_.push_back(in_ + L"\\d3\\a.lzh");
  Queue(L"d4\\a.lzh", Holding({{"fourth.txt", 5}}));

  EXPECT_EQ(Run(true, out_, L"NORMAL", &run).successes, 2);

  EXPECT_EQ(testing_support::TreeContents(out_),
            (std::map<std::wstring, std::string>{{L"a\\", ""},
                                                 {L"a\\first.txt", "fir"},
                                                 {L"a (2)\\", ""},
                                                 {L"a (2)\\second.txt", "seco"},
                                                 {L"a (3)\\", ""},
                                                 {L"a (3)\\fourth.txt", "fourt"}}));
}

// An archive whose path is a link: deleting through the link would take the file it points to,
// outside the archive's folder or beside it under a name that differs only in case. Under Wine a
// host link reads as the file itself; the batch sees that the file it opened is not the queued name
// as its folder lists it, keeps both and says so, at a path of any length. An archive queued in
// another case or in its short form is itself, and deleted; so is an archive at a drive's root.
TEST_F(ExtractBatchTest, TheFileALinkedArchivePointsToIsNotDeleted) {
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\nDeleteArchive=1\r\n");
  const std::wstring elsewhere = standins_.Folder() / L"elsewhere";
  CreateDirectoryW(elsewhere.c_str(), nullptr);
  std::wstring longFolder = in_;
  while (longFolder.size() < 270) longFolder += L"\\a long folder name of thirty c";
  Module5::MakeFolderTree(longFolder);
  const struct {
    const char* name;
    std::wstring folder;  // the link's
    const wchar_t* link;
    std::wstring pointedTo;
  } cases[] = {
      {"a link to another folder", in_, L"linked.lzh", elsewhere + L"\\linked.lzh"},
      {"a link at a path over 260 characters", longFolder, L"linked.lzh", elsewhere + L"\\long.lzh"},
      {"a link to a name that differs only in case", in_, L"a.lzh", in_ + L"\\A.lzh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t seenBefore = prompts_.Seen().size();
    testing_support::WriteFileBytes(c.pointedTo, standin::Serialize(OneFile("linked.txt")));
    const std::wstring link = c.folder + L"\\" + c.link;
    // Wine answers the platform's call with success but makes nothing.
    const bool platformLink = CreateSymbolicLinkW(link.c_str(), c.pointedTo.c_str(), 0) &&
                              GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES &&
                              (GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    if (!platformLink) {
      ASSERT_TRUE(testing_support::RunHostProgram(
          L"/bin/ln", L"-s \"" + testing_support::HostPath(c.pointedTo) + L"\" \"" +
                          testing_support::HostPath(c.folder) + L"/" + c.link + L"\""));
      for (int i = 0; i < 100 && !FileExists(link); ++i) Sleep(50);
    }
    ASSERT_TRUE(FileExists(link));
    queued_.push_back(link);
    if (!platformLink) prompts_.ExpectMessage();

    const ExtractBatch::Result result = Run(true, out_);

    EXPECT_EQ(result.successes, 1);
    EXPECT_TRUE(FileExists(out_ + L"\\linked.txt"));
    EXPECT_TRUE(FileExists(c.pointedTo));
    if (!platformLink) {
      // Seen as the file it points to: kept, and told.
      EXPECT_EQ(result.undeleted, std::vector<std::wstring>{link});
      EXPECT_EQ(result.logLines, std::vector<std::wstring>{link + L" : Extracted, not deleted! Its place is a link."});
      EXPECT_TRUE(FileExists(link));
      ASSERT_EQ(prompts_.Seen().size(), seenBefore + 1);
      EXPECT_EQ(prompts_.Seen().back().text,
                L"書庫の場所がリンクで、書庫そのものを確かめられないため、削除しませんでした。\r\n" + link);
    }
    DeleteFileW(link.c_str());
    DeleteFileW(c.pointedTo.c_str());
    DeleteFileW((out_ + L"\\linked.txt").c_str());
  }

  // Not links: the folder lists the archive under the name it was not queued by.
  for (const bool shortForm : {false, true}) {
    SCOPED_TRACE(shortForm ? "queued in its short form" : "queued in another case");
    const std::wstring archive = standins_.WriteArchive(L"in\\Mixed case name.lzh", OneFile("plain.txt"));
    wchar_t shortPath[MAX_PATH] = {};
    ASSERT_NE(GetShortPathNameW(archive.c_str(), shortPath, MAX_PATH), 0u);
    const std::wstring queued = shortForm ? std::wstring(shortPath) : in_ + L"\\MIXED CASE NAME.LZH";
    ASSERT_NE(queued, archive);
    queued_.push_back(queued);
    EXPECT_TRUE(Run(true, out_).undeleted.empty());
    EXPECT_FALSE(FileExists(archive));
  }

  // The root of a drive is the folder of an archive there, like any other: it is deleted as before.
  const std::wstring atRoot = out_.substr(0, 3) + L"tlwk-" + std::to_wstring(GetCurrentProcessId()) + L".lzh";
  testing_support::WriteFileBytes(atRoot, standin::Serialize(OneFile("root.txt")));
  queued_.push_back(atRoot);
  EXPECT_TRUE(Run(true, out_).undeleted.empty());
  EXPECT_FALSE(FileExists(atRoot));
  DeleteFileW(atRoot.c_str());
}

// The archivers take a folder of 258 code-page bytes at most (with its closing "\" and NUL it fills
// their 260-byte buffers): a target of exactly that length goes to them as it is; one byte more goes
// in its short form, or is refused when it has none.
TEST_F(ExtractBatchTest, TheArchiversFolderLimitIsTheLastLengthThatFits) {
  const auto folderOf = [&](size_t length) {
    std::wstring folder = out_ + L"\\";
    folder += std::wstring(length - folder.size(), L'd');
    return folder;
  };
  ASSERT_LT(out_.size() + 10, 258u);
  // A target not there yet: no short form.
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n");
  const std::wstring first = Queue(L"first.lzh", OneFile("1.txt"));
  Run(true, folderOf(258));  // what the archiver then makes of it is the archiver's own matter
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_EQ(Commands()[0], "x -c1 -m1 -y1 -jf0 \"" + A(first) + "\" \"" + A(folderOf(258)) + "\\\"");
  standins_.ClearJournal();
  const std::wstring second = Queue(L"second.lzh", OneFile("2.txt"));
  prompts_.ExpectMessage();
  EXPECT_EQ(Run(true, folderOf(259)).failed, std::vector<std::wstring>{second});
  EXPECT_TRUE(Commands().empty());
  ASSERT_EQ(prompts_.Seen().size(), 1u);
  EXPECT_EQ(prompts_.Seen()[0].text, L"パスが長すぎてアーカイバに渡せないため、解凍しません。\r\n" + folderOf(259));

  // An own folder, made before it goes out: one byte over, it goes in its short form.
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=1\r\n");
  for (const size_t length : {258u, 259u}) {
    SCOPED_TRACE(length);
    standins_.ClearJournal();
    const std::wstring target = folderOf(length - 4);
    CreateDirectoryW(target.c_str(), nullptr);
    const std::wstring archive = Queue(L"own.lzh", OneFile("own.txt"));
    Run(true, target);
    ASSERT_EQ(Commands().size(), 1u);
    const bool whole = Commands()[0].find(A(target + L"\\own\\")) != std::string::npos;
    EXPECT_EQ(whole, length == 258) << Commands()[0];
  }
}

// An own-folder name that would not make a folder inside the target ("...lzh" names "..", "..lzh"
// names ".") is refused; a name the platform trims ("a. ") is taken as trimmed. Nothing beside the
// target changes.
TEST_F(ExtractBatchTest, OwnFolderNamesThatWouldLeaveTheTargetAreRefused) {
  const std::wstring target = out_ + L"\\target";
  CreateDirectoryW(target.c_str(), nullptr);
  testing_support::WriteFileBytes(out_ + L"\\sentinel.txt", "sentinel");
  const struct {
    const wchar_t* archive;
    const wchar_t* folder;  // nullptr: refused
  } cases[] = {
      {L"...lzh", nullptr}, {L"..lzh", nullptr},  {L".lzh", nullptr},     {L". .lzh", nullptr}, {L" .lzh", nullptr},
      {L"a. .lzh", L"a"},   {L"a.lzh", L"a (2)"}, {L"a...lzh", L"a (3)"}, {L"..a.lzh", L"..a"}, {L"noextension", L""},
  };
  ExtractBatch::RunFolders folders;
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToAnsi(c.archive));
    const std::wstring archive = in_ + L"\\" + c.archive;
    const ExtractBatch::RunFolders::Choice choice = folders.Prepare(archive, ExtractBatch::StateOf(archive), target);
    if (c.folder == nullptr) {
      EXPECT_EQ(choice.folder, L"");
      EXPECT_EQ(choice.refusal,
                L"書庫の名前からフォルダ名を作れないため、解凍しません。\r\n" + in_ + L"\\" + c.archive);
    } else {
      EXPECT_EQ(choice.refusal, L"");
      EXPECT_EQ(choice.folder, *c.folder ? target + L"\\" + c.folder : target);
    }
  }
  EXPECT_EQ(testing_support::TreeContents(out_), (std::map<std::wstring, std::string>{{L"sentinel.txt", "sentinel"},
                                                                                      {L"target\\", ""},
                                                                                      {L"target\\a\\", ""},
                                                                                      {L"target\\a (2)\\", ""},
                                                                                      {L"target\\a (3)\\", ""},
                                                                                      {L"target\\..a\\", ""}}));
}

// The whole batch over such names (only those Wine does not hide: a name beginning with a dot reads
// as a hidden, so missing, file there): the refused archive is failed, told and kept.
TEST_F(ExtractBatchTest, AnArchiveWhoseOwnFolderIsRefusedIsFailedAndKept) {
  for (const bool errorSkip : {false, true}) {
    SCOPED_TRACE(errorSkip ? "error skip on" : "error skip off");
    WriteIniFile(std::string(errorSkip ? "[GENERAL]\r\nErrorSkip=1\r\n" : "") +
                 "[EXTRACT_NORMAL]\r\nFileNameFolder=1\r\nDeleteArchive=1\r\n");
    standins_.ClearJournal();
    const std::wstring blank = Queue(L" .lzh", OneFile("blank.txt"));
    const std::wstring trimmed = Queue(L"a. .lzh", OneFile("trimmed.txt"));
    if (!errorSkip) prompts_.ExpectMessage();
    const size_t seenBefore = prompts_.Seen().size();

    const ExtractBatch::Result result = Run(false, L"");

    EXPECT_EQ(result.successes, 1);
    EXPECT_EQ(result.failed, std::vector<std::wstring>{blank});
    EXPECT_TRUE(FileExists(blank));
    EXPECT_FALSE(FileExists(trimmed));
    EXPECT_EQ(Commands(),
              std::vector<std::string>{"x -c1 -m1 -y1 -jf0 \"" + A(trimmed) + "\" \"" + A(in_) + "\\a\\\""});
    EXPECT_TRUE(FileExists(in_ + L"\\a\\trimmed.txt"));
    EXPECT_FALSE(FileExists(in_ + L"\\blank.txt"));
    ASSERT_EQ(prompts_.Seen().size(), seenBefore + (errorSkip ? 0 : 1));
    if (!errorSkip) {
      EXPECT_EQ(prompts_.Seen().back().text, L"書庫の名前からフォルダ名を作れないため、解凍しません。\r\n" + blank);
    }
    DeleteFileW(blank.c_str());
    testing_support::RemoveTree(in_ + L"\\a");
  }
}

// An own folder made for an archive that was not extracted goes again while it is empty; one that
// holds what a failed extraction wrote stays, and so does a folder that was there before.
TEST_F(ExtractBatchTest, OwnFoldersOfFailedArchivesAreRemovedWhenEmpty) {
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=1\r\n");
  testing_support::WriteFileBytes(in_ + L"\\broken.lzh", "not an archive");
  queued_.push_back(in_ + L"\\broken.lzh");
  Queue(L"absent.cab", OneFile());  // no library serves it
  standin::Archive halfway;
  halfway.entries = {standin::File("first.txt", 5), standin::File("second.txt", 5)};
  halfway.failAfter = 1;
  Queue(L"halfway.lzh", halfway);
  testing_support::WriteFileBytes(in_ + L"\\existing.lzh", "not an archive");
  queued_.push_back(in_ + L"\\existing.lzh");
  CreateDirectoryW((in_ + L"\\existing").c_str(), nullptr);
  testing_support::WriteFileBytes(in_ + L"\\existing\\old.txt", "old");
  testing_support::WriteFileBytes(in_ + L"\\emptyexisting.lzh", "not an archive");
  queued_.push_back(in_ + L"\\emptyexisting.lzh");
  CreateDirectoryW((in_ + L"\\emptyexisting").c_str(), nullptr);

  const ExtractBatch::Result result = Run(false, L"");

  EXPECT_EQ(result.successes, 0);
  EXPECT_EQ(result.failed.size(), 5u);
  EXPECT_EQ(result.logLines, (std::vector<std::wstring>{
                                 in_ + L"\\broken.lzh : Extract Error! Archiver DLL returned 33025 (0x8101)",
                                 in_ + L"\\absent.cab : Archiver DLL is not Exist!",
                                 in_ + L"\\halfway.lzh : Extract Error! Archiver DLL returned 33028 (0x8104)",
                                 in_ + L"\\existing.lzh : Extract Error! Archiver DLL returned 33025 (0x8101)",
                                 in_ + L"\\emptyexisting.lzh : Extract Error! Archiver DLL returned 33025 (0x8101)",
                             }));
  EXPECT_EQ(result.endText, L"0個のファイルを解凍完了！（5個のファイルを解凍できませんでした）");
  EXPECT_FALSE(FolderExists(in_ + L"\\broken"));
  EXPECT_FALSE(FolderExists(in_ + L"\\absent"));
  EXPECT_TRUE(FileExists(in_ + L"\\halfway\\first.txt"));
  EXPECT_EQ(testing_support::ReadFileBytes(in_ + L"\\existing\\old.txt"), "old");
  EXPECT_TRUE(FolderExists(in_ + L"\\emptyexisting"));
}

// A target longer than the archivers' path buffers goes to them in its short form, which names that
// very folder; one without a short form that fits is refused, never cut.
TEST_F(ExtractBatchTest, ALongTargetGoesOutShortOrIsRefused) {
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n[GENERAL]\r\nErrorSkip=0\r\n");
  std::wstring longTarget = out_;
  while (longTarget.size() < 300) longTarget += L"\\a long folder name of thirty c";
  Module5::MakeFolderTree(longTarget);
  const std::wstring first = Queue(L"first.lzh", OneFile("first.txt"));
  EXPECT_EQ(Run(true, longTarget).successes, 1);
  EXPECT_TRUE(FileExists(longTarget + L"\\first.txt"));
  const std::vector<std::string> commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].find(A(longTarget)), std::string::npos) << commands[0];
  EXPECT_FALSE(ExtractBatch::TargetTooLong(longTarget));

  // Not there yet: no short form, refused.
  const std::wstring newTarget = longTarget + L"\\new";
  EXPECT_TRUE(ExtractBatch::TargetTooLong(newTarget));
  EXPECT_FALSE(ExtractBatch::TargetTooLong(out_ + L"\\new"));
  standins_.ClearJournal();
  const std::wstring second = Queue(L"second.lzh", OneFile("second.txt"));
  prompts_.ExpectMessage();
  const ExtractBatch::Result result = Run(true, newTarget);
  EXPECT_EQ(result.failed, std::vector<std::wstring>{second});
  EXPECT_EQ(result.logLines,
            std::vector<std::wstring>{second + L" : Path is too long for the archiver! " + newTarget});
  ASSERT_FALSE(prompts_.Seen().empty());
  EXPECT_EQ(prompts_.Seen().back().text, L"パスが長すぎてアーカイバに渡せないため、解凍しません。\r\n" + newTarget);
  EXPECT_TRUE(standins_.Journal().empty());
  EXPECT_FALSE(FolderExists(newTarget));
}

// An archive's own path is held to the archivers' buffers as the target is: whole, or in its short
// form, or refused with the cause and kept, with no archiver called.
TEST_F(ExtractBatchTest, ALongArchivePathGoesOutShortOrIsRefused) {
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\nDeleteArchive=1\r\n[GENERAL]\r\nErrorSkip=0\r\n");
  std::wstring longFolder = L"in";
  while (longFolder.size() < 300) longFolder += L"\\a long folder name of thirty c";
  Module5::MakeFolderTree(standins_.Folder() / longFolder);
  const std::wstring shortened = standins_.WriteArchive(longFolder + L"\\first.lzh", OneFile("first.txt"));
  queued_.push_back(shortened);
  EXPECT_EQ(Run(true, out_).successes, 1);
  EXPECT_TRUE(FileExists(out_ + L"\\first.txt"));
  const std::vector<std::string> commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].find(A(shortened)), std::string::npos) << commands[0];

  // Short names of nine bytes and a separator a level: thirty levels leave even the short form too long.
  std::wstring deep = L"in";
  for (int level = 10; level < 40; ++level) deep += L"\\level " + std::to_wstring(level);
  Module5::MakeFolderTree(standins_.Folder() / deep);
  const std::wstring refused = standins_.WriteArchive(deep + L"\\second.lzh", OneFile("second.txt"));
  queued_.push_back(refused);
  standins_.ClearJournal();
  prompts_.ExpectMessage();
  const ExtractBatch::Result result = Run(true, out_);
  EXPECT_EQ(result.failed, std::vector<std::wstring>{refused});
  EXPECT_EQ(result.logLines, std::vector<std::wstring>{refused + L" : Path is too long for the archiver!"});
  ASSERT_FALSE(prompts_.Seen().empty());
  EXPECT_EQ(prompts_.Seen().back().text, L"パスが長すぎてアーカイバに渡せないため、解凍しません。\r\n" + refused);
  EXPECT_TRUE(standins_.Journal().empty());
  EXPECT_TRUE(FileExists(refused));
  EXPECT_FALSE(FileExists(out_ + L"\\second.txt"));
}

TEST_F(ExtractBatchTest, AnUnusableTargetFailsThatEntryAndTheBatchGoesOn) {
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n");
  const std::wstring first = Queue(L"first.lzh", OneFile());
  prompts_.ExpectMessage().ExpectMessage().ExpectMessage();
  // A target folder holding a double quote would end the quoted folder early on the command line.
  const std::wstring quoted = out_ + L"\\say \"hi\"";
  ExtractBatch::Result result = Run(true, quoted);
  EXPECT_EQ(result.successes, 0);
  EXPECT_EQ(result.failed, std::vector<std::wstring>{first});
  EXPECT_EQ(result.logLines, std::vector<std::wstring>{first + L" : Name cannot be passed to the archiver!"});
  ASSERT_EQ(prompts_.Seen().size(), 1u);
  EXPECT_EQ(prompts_.Seen()[0].text,
            L"ファイル名またはフォルダ名に使えない文字（\"や制御文字）が含まれているため、解凍しません。\r\n" + first);
  EXPECT_TRUE(standins_.Journal().empty());

  // A parent that does not exist: no own folder can be made, for either entry.
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=1\r\n");
  const std::wstring second = Queue(L"second.lzh", OneFile());
  const std::wstring third = Queue(L"third.lzh", OneFile());
  result = Run(true, out_ + L"\\no\\such");
  EXPECT_EQ(result.successes, 0);
  EXPECT_EQ(result.failed, (std::vector<std::wstring>{second, third}));
  EXPECT_EQ(result.logLines, (std::vector<std::wstring>{second + L" : Extract folder cannot be made!",
                                                        third + L" : Extract folder cannot be made!"}));
  ASSERT_EQ(prompts_.Seen().size(), 3u);
  EXPECT_EQ(prompts_.Seen()[1].text, L"フォルダを作成できませんでした。\r\n" + out_ + L"\\no\\such\\second");
  EXPECT_EQ(prompts_.Seen()[2].text, L"フォルダを作成できませんでした。\r\n" + out_ + L"\\no\\such\\third");
  EXPECT_TRUE(Commands().empty());

  // With error skip the same failures are quiet.
  WriteIniFile("[GENERAL]\r\nErrorSkip=1\r\n[EXTRACT_NORMAL]\r\nFileNameFolder=1\r\n");
  Queue(L"fourth.lzh", OneFile());
  EXPECT_EQ(Run(true, quoted).failed.size(), 1u);
  Queue(L"fifth.lzh", OneFile());
  EXPECT_EQ(Run(true, out_ + L"\\no\\such").failed.size(), 1u);
  EXPECT_EQ(prompts_.Seen().size(), 3u);
}

// The archivers read paths in the code page. A path it cannot hold goes to them in its short form,
// never as the look-alike that names another file ("cafe.lzh" for "café.lzh"); without a short form
// the entry is refused.
TEST_F(ExtractBatchTest, PathsTheCodePageCannotHoldGoOutShortOrAreRefused) {
  const standin::Archive accented = OneFile("accented.txt"), plain = OneFile("plain.txt");
  // Under "in" and "out". Beside each path, its best-fit look-alike: an archive of other contents, a
  // folder (nullptr: the target has none). The target is made unless it is to be new.
  const struct {
    const char* name;
    const char* folderMode;
    const wchar_t *archive, *lookAlikeArchive;
    const wchar_t *target, *lookAlikeTarget;
    bool newTarget;
    const wchar_t* extractedTo;  // nullptr: refused
  } cases[] = {
      {"archive", "2", L"café.lzh", L"cafe.lzh", L"t1", nullptr, false, L"t1"},
      {"yen sign in the archive", "2", L"a¥b.lzh", L"a\\b.lzh", L"t2", nullptr, false, L"t2"},
      {"target", "2", L"x.lzh", L"y.lzh", L"tgé", L"tge", false, L"tgé"},
      {"own folder", "1", L"café.lzh", L"cafe.lzh", L"t3", L"t3\\cafe", false, L"t3\\café"},
      {"target not there yet", "2", L"x.lzh", L"y.lzh", L"tgé new", L"tge new", true, nullptr},
  };
  CreateDirectoryW((in_ + L"\\a").c_str(), nullptr);
  for (const bool errorSkip : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (errorSkip ? ", error skip on" : ""));
      WriteIniFile(std::string(errorSkip ? "[GENERAL]\r\nErrorSkip=1\r\n" : "") +
                   "[EXTRACT_NORMAL]\r\nDeleteArchive=1\r\nFileNameFolder=" + c.folderMode + "\r\n");
      standins_.ClearJournal();
      const std::wstring target = out_ + L"\\" + c.target;
      const std::wstring lookAlikeTarget = out_ + L"\\" + (c.lookAlikeTarget ? c.lookAlikeTarget : L"none");
      if (!c.newTarget) CreateDirectoryW(target.c_str(), nullptr);
      CreateDirectoryW(lookAlikeTarget.c_str(), nullptr);
      const std::wstring lookAlike = standins_.WriteArchive(std::wstring(L"in\\") + c.lookAlikeArchive, plain);
      const std::wstring archive = Queue(c.archive, accented);
      const bool refused = c.extractedTo == nullptr;
      if (refused && !errorSkip) prompts_.ExpectMessage();
      const size_t seenBefore = prompts_.Seen().size();

      const ExtractBatch::Result result = Run(true, target);

      EXPECT_EQ(result.successes, refused ? 0 : 1);
      EXPECT_EQ(result.failed.size(), refused ? 1u : 0u);
      EXPECT_FALSE(FileExists(lookAlikeTarget + L"\\accented.txt"));
      EXPECT_FALSE(FileExists(lookAlikeTarget + L"\\plain.txt"));
      EXPECT_TRUE(FileExists(lookAlike));
      EXPECT_EQ(FileExists(archive), refused);
      if (refused) {
        EXPECT_EQ(result.logLines,
                  std::vector<std::wstring>{archive + L" : Name cannot be passed to the archiver! " + target});
        EXPECT_TRUE(Commands().empty()) << "listed, but never extracted";
        ASSERT_EQ(prompts_.Seen().size(), seenBefore + (errorSkip ? 0 : 1));
        if (!errorSkip) {
          EXPECT_EQ(
              prompts_.Seen().back().text,
              L"ファイル名またはフォルダ名に、アーカイバに渡せない文字が含まれているため、解凍しません。\r\n" + target);
        }
      } else {
        const std::wstring extractedTo = out_ + L"\\" + c.extractedTo;
        EXPECT_TRUE(FileExists(extractedTo + L"\\accented.txt"));
        EXPECT_FALSE(FileExists(extractedTo + L"\\plain.txt"));
        EXPECT_EQ(prompts_.Seen().size(), seenBefore);
      }
      testing_support::RemoveTree(out_);
      CreateDirectoryW(out_.c_str(), nullptr);
      DeleteFileW(archive.c_str());
      DeleteFileW(lookAlike.c_str());
    }
  }
}

TEST_F(ExtractBatchTest, TheZipRouteFollowsThePresenceFlags) {
  const std::wstring zip = standins_.WriteArchive(L"in\\a.zip", OneFile());
  const struct {
    bool unzip32, sevenZip32;
    const char* use7Zip;
    const char* library;
  } cases[] = {
      {true, true, "0", "UnZip"},
      {true, true, "1", "SevenZip"},
      {false, true, "0", "SevenZip"},
      {true, false, "1", "UnZip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.library) + " Use7Zip " + c.use7Zip);
    WriteIniFile(std::string("[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n[GENERAL]\r\nUse7Zip=") + c.use7Zip + "\r\n");
    form1().IsUnZip32 = c.unzip32;
    form1().Is7Zip32 = c.sevenZip32;
    standins_.ClearJournal();
    queued_.push_back(zip);
    EXPECT_EQ(Run(false, L"").successes, 1);
    EXPECT_EQ(Commands(c.library).size(), 1u);
  }
}

// A stop asked for (the session is ending) is looked at before each archive: the archive in hand is
// finished, no other is begun, and the ones not begun are not counted as taken.
TEST_F(ExtractBatchTest, AStopBeginsNoFurtherArchive) {
  WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n");
  for (const int stopBefore : {0, 1, 2}) {
    SCOPED_TRACE(stopBefore);
    standins_.ClearJournal();
    sink_.events.clear();
    sink_.asked = 0;
    sink_.stopBefore = stopBefore;
    const std::wstring first = Queue(L"first.lzh", OneFile());
    const std::vector<std::wstring> queued = {first, Queue(L"second.lzh", OneFile()), Queue(L"third.lzh", OneFile())};

    const ExtractBatch::Result result = Run(false, L"");

    EXPECT_EQ(result.taken, static_cast<size_t>(stopBefore));
    // The end tells nothing after a stop: the log names the archives left unbegun.
    std::vector<std::wstring> unbegun;
    for (size_t i = stopBefore; i < queued.size(); ++i) {
      unbegun.push_back(queued[i] + L" : Not extracted, the batch was stopped!");
    }
    EXPECT_EQ(result.logLines, unbegun);
    EXPECT_EQ(result.successes, stopBefore);
    EXPECT_EQ(Commands().size(), static_cast<size_t>(stopBefore));
    if (stopBefore > 0) {
      EXPECT_NE(Commands()[0].find(A(first)), std::string::npos);
    }
    EXPECT_EQ(sink_.Of(L"status").size(), static_cast<size_t>(stopBefore));
    EXPECT_EQ(sink_.events.front(), L"clock");
  }
}

// The deletion check's state: the file is deleted only when every part of it is as recorded.
TEST(ExtractBatchPieces, AnyPartOfTheRecordedStateAlteredKeepsTheFile) {
  testing_support::TempDir temp;
  const std::wstring file = temp / L"a.lzh";
  testing_support::WriteFileBytes(file, "archive");
  const std::optional<ExtractBatch::FileState> recorded = ExtractBatch::StateOf(file);
  ASSERT_TRUE(recorded);
  EXPECT_TRUE(ExtractBatch::Unchanged(recorded, ExtractBatch::StateOf(file)));
  const struct {
    const char* field;
    long long ExtractBatch::FileState::*member;
  } fields[] = {{"size", &ExtractBatch::FileState::size},
                {"file index", &ExtractBatch::FileState::index},
                {"last write", &ExtractBatch::FileState::lastWrite},
                {"change time", &ExtractBatch::FileState::changeTime}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.field);
    ExtractBatch::FileState altered = *recorded;
    altered.*f.member += 1;
    EXPECT_FALSE(ExtractBatch::Unchanged(altered, ExtractBatch::StateOf(file)));
  }
  EXPECT_FALSE(ExtractBatch::Unchanged(std::nullopt, ExtractBatch::StateOf(file)));
  EXPECT_FALSE(ExtractBatch::Unchanged(recorded, std::nullopt));
}

TEST(ExtractBatchPieces, ElapsedTimeWrapsAtADay) {
  using namespace std::chrono;
  const system_clock::time_point start{};
  EXPECT_EQ(ExtractBatch::ElapsedText(start, start), L"00:00:00");
  EXPECT_EQ(ExtractBatch::ElapsedText(start, start + hours(3) + minutes(4) + seconds(5) + milliseconds(999)),
            L"03:04:05");
  EXPECT_EQ(ExtractBatch::ElapsedText(start, start + hours(25) + seconds(1)), L"01:00:01");
}

TEST(ExtractBatchPieces, PathsAreMadeAbsoluteAndABareDriveIsItsRoot) {
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  std::wstring folder = current;
  if (folder.back() != L'\\') folder += L'\\';
  EXPECT_EQ(ExtractBatch::AbsolutePath(L"C:"), L"C:\\");
  EXPECT_EQ(ExtractBatch::AbsolutePath(L"C:\\in\\..\\out"), L"C:\\out");
  EXPECT_EQ(ExtractBatch::AbsolutePath(L"-x.lzh"), folder + L"-x.lzh");
  EXPECT_TRUE(ExtractBatch::HasUnsafeCharacters(L"C:\\a\"b"));
  EXPECT_TRUE(ExtractBatch::HasUnsafeCharacters(L"C:\\a\tb"));
  EXPECT_FALSE(ExtractBatch::HasUnsafeCharacters(L"C:\\書庫 a-b.lzh"));
}

// --- The main window's batch: List1 feeds it, the status bar and the clock show it ---

// Answers like ScriptedPrompts and also notes what panel 1 showed, and lets a test act while a box
// is up (the window's messages flow in a modal box).
class BatchPrompts : public testing_support::ScriptedPrompts {
 public:
  ui::PromptAnswer Answer(const ui::PromptRequest& request) override {
    panels.push_back(form1().StatusBar1.PanelText(1));
    if (whileShown) whileShown();
    return ScriptedPrompts::Answer(request);
  }
  std::vector<std::wstring> panels;
  std::function<void()> whileShown;
};

class ExtractBatchWindowTest : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    LoadWithOnlyUnLha32();
    in_ = standins_.Folder() / L"in";
    CreateDirectoryW(in_.c_str(), nullptr);
    WriteIniFile("[EXTRACT_NORMAL]\r\nFileNameFolder=2\r\n");
  }

  std::wstring Queue(const std::wstring& name) {
    standin::Archive archive = OneFile();
    const std::wstring path = standins_.WriteArchive(L"in\\" + name, archive);
    form1().List1.AddItem(path);
    return path;
  }
  std::wstring QueueMissing(const std::wstring& name) {
    const std::wstring path = in_ + L"\\" + name;
    form1().List1.AddItem(path);
    return path;
  }
  int ExtractCalls() const {
    int calls = 0;
    for (const standin::JournalLine& line : standins_.Journal()) calls += line.function == "Unlha";
    return calls;
  }

  testing_support::StandinSession standins_;
  BatchPrompts batchPrompts_;  // replaces the fixture's responder while it lives
  std::wstring in_;
};

TEST_F(ExtractBatchWindowTest, AnEmptyListIsToldAndChangesNothingElse) {
  form1().StatusBar1.SetPanelText(2, L"12:34:56");
  batchPrompts_.ExpectMessage();
  EXPECT_EQ(form1().ExtractArchives(false, L""), 0);
  ASSERT_EQ(batchPrompts_.Seen().size(), 1u);
  EXPECT_EQ(batchPrompts_.Seen()[0].text, L"ファイルがありません。");
  EXPECT_EQ(batchPrompts_.Seen()[0].owner, form1().Handle());
  EXPECT_EQ(form1().StatusBar1.PanelText(1), L"ファイルがありません。");
  EXPECT_EQ(form1().StatusBar1.PanelText(2), L"12:34:56");
  EXPECT_FALSE(form1().Timer1.Enabled());
}

TEST_F(ExtractBatchWindowTest, TheStatusBarAndTheClockShowTheRunAndTheListIsEmptied) {
  Clock::OverrideLocalNow(SYSTEMTIME{2021, 2, 3, 3, 4, 5, 6, 0});
  form1().StatusBar1.SetPanelText(2, L"12:34:56");
  Queue(L"first.lzh");
  QueueMissing(L"second.lzh");
  Queue(L"third.lzh");
  batchPrompts_.ExpectMessage();
  batchPrompts_.whileShown = [&] {
    EXPECT_TRUE(form1().Timer1.Enabled());
    EXPECT_EQ(form1().StatusBar1.PanelText(2), L"00:00:00");
  };
  EXPECT_EQ(form1().ExtractArchives(false, L""), 2);
  Clock::OverrideLocalNow(std::nullopt);
  EXPECT_EQ(batchPrompts_.panels, std::vector<std::wstring>{L"2個目(全体:3個)のファイルを解凍中"});
  EXPECT_EQ(batchPrompts_.Seen()[0].owner, form1().Handle());
  EXPECT_EQ(form1().StatusBar1.PanelText(1), L"2個のファイルを解凍完了！（1個のファイルを解凍できませんでした）");
  EXPECT_EQ(form1().StatusBar1.PanelText(2), L"00:00:00");
  EXPECT_EQ(form1().List1.ListCount(), 0);
  EXPECT_FALSE(form1().Timer1.Enabled());
}

TEST_F(ExtractBatchWindowTest, PathsQueuedDuringTheBatchStayForTheNextOne) {
  Queue(L"first.lzh");
  QueueMissing(L"gone.lzh");
  const std::wstring late = in_ + L"\\late.lzh";
  // A drop or a hand-over while the missing-file box is up.
  batchPrompts_.whileShown = [&] { form1().List1.AddItem(late); };
  batchPrompts_.ExpectMessage();
  EXPECT_EQ(form1().ExtractArchives(false, L""), 1);
  ASSERT_EQ(form1().List1.ListCount(), 1);
  EXPECT_EQ(form1().List1.List(0), late);
  EXPECT_EQ(form1().StatusBar1.PanelText(1), L"1個のファイルを解凍完了！（1個のファイルを解凍できませんでした）");
}

// The session's end asked for while the batch waits on a box: the batch begins no other archive,
// and what it did not begin stays queued, for a Start after the end was called off.
TEST_F(ExtractBatchWindowTest, ArchivesNotBegunBeforeAStopStayQueued) {
  QueueMissing(L"gone.lzh");
  const std::wstring second = Queue(L"second.lzh");
  const std::wstring third = Queue(L"third.lzh");
  batchPrompts_.whileShown = [&] {
    EXPECT_EQ(SendMessageW(form1().Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  };
  batchPrompts_.ExpectMessage();
  EXPECT_EQ(form1().ExtractArchives(false, L""), 0);
  EXPECT_EQ(ExtractCalls(), 0);
  EXPECT_EQ(form1().List1.ListCount(), 2);
  EXPECT_EQ(form1().List1.List(0), second);
  EXPECT_EQ(form1().List1.List(1), third);
  EXPECT_FALSE(form1().Timer1.Enabled());

  batchPrompts_.whileShown = nullptr;
  SendMessageW(form1().Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_EQ(form1().ExtractArchives(false, L""), 2);
  EXPECT_EQ(form1().List1.ListCount(), 0);
}

}  // namespace
