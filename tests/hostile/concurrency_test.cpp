// Second starts that come at a bad moment: three at once while the first window runs a batch, and
// one while the first start is still starting. No path may be lost, doubled or reordered within its
// sender, and one process must remain.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/paths.h"
#include "common/text.h"
#include "message_boxes.h"
#include "program_run.h"
#include "suite_table.h"
#include "support/standins.h"

using testing_support::WriteFileBytes;

namespace {

const std::string kGroup = "concurrency";
using Items = std::vector<std::wstring>;

// `count` paths of one sender, each a name of its own; they need not exist to be queued.
Items SenderPaths(const std::wstring& folder, const std::wstring& tag, int count) {
  Items paths;
  // Counting from 1000 keeps each number four digits wide: a count of 200 with tag s1 gives
  // s1_1000.lzh to s1_1199.lzh.
  for (int i = 0; i < count; ++i) paths.push_back(folder + tag + L"_" + std::to_wstring(1000 + i) + L".lzh");
  return paths;
}

// Paths are joined by single blanks and get no quotes, so none of them may hold a blank itself.
std::wstring CommandText(const Items& paths) {
  std::wstring text;
  for (const std::wstring& path : paths) text += (text.empty() ? L"" : L" ") + path;
  return text;
}

// Each sender's paths queued exactly once and in its own order among the items.
hostile::CaseResult CheckSender(const Items& items, const Items& sent, const std::string& what) {
  // A path found no times or twice is reported and left out of `positions`, so the order check
  // still judges the remaining paths.
  hostile::CaseResult result;
  std::vector<size_t> positions;
  for (const std::wstring& path : sent) {
    const auto count = std::count(items.begin(), items.end(), path);
    if (count != 1) {
      result.lost = true;
      ADD_FAILURE() << what << ": " << text::ToAnsi(path) << " queued " << count << " times";
      continue;
    }
    positions.push_back(static_cast<size_t>(std::find(items.begin(), items.end(), path) - items.begin()));
  }
  // Positions need only rise, not be adjacent, since other senders' paths may lie between: 0, 3, 7
  // passes, while 3, 0 fails.
  if (!std::is_sorted(positions.begin(), positions.end())) {
    result.lost = true;
    ADD_FAILURE() << what << ": the paths came out of their order";
  }
  return result;
}



// Reads the journal afresh on each call, so repeated calls show how far a running batch has got.
size_t CommandCount(const testing_support::StandinSession& standins) {
  size_t count = 0;
  for (const standin::JournalLine& line : standins.Journal()) count += line.function == "Unlha" ? 1 : 0;
  return count;
}

TEST(Concurrency, ThreeSecondStartsAtOnceWhileABatchRuns) {
  testing_support::StandinSession standins;  // first: the program inherits its control file
  ProgramRun program;
  ASSERT_TRUE(CopyFileW((testing_support::ProgramFolder() + L"UNLHA32.DLL").c_str(), (program / L"UNLHA32.DLL").c_str(),
                        FALSE));
  // Items and journal lines are later compared with these paths as whole strings, so the root
  // needs one settled spelling. It must end in a backslash because names are appended to it
  // directly.
  std::wstring root = Module13::ExpandLongPath(standins.Folder().Path());
  if (root.back() != L'\\') root += L'\\';
  const std::wstring arc = root + L"arc\\", target = root + L"t";
  CreateDirectoryW(arc.c_str(), nullptr);
  CreateDirectoryW(target.c_str(), nullptr);
  // Enough archives that the batch is still running when the senders come.
  constexpr int kArchives = 400;
  Items archives;
  standin::Archive one;
  one.entries = {standin::File("one.txt", 10)};
  for (int i = 0; i < kArchives; ++i) {
    archives.push_back(standins.WriteArchive(L"arc\\a" + std::to_wstring(1000 + i) + L".lzh", one));
  }
  // The commands expected further down name this target folder directly, so these settings and
  // that string have to change together.
  WriteFileBytes(program / L"Tallowick.ini",
                 "[EXTRACT_NORMAL]\r\nTargetPlace=\x82\xa2\x82\xc2\x82\xe0\x82\xcc\x82\xc6\x82\xb1\x82\xeb\r\n"
                 "FileNameFolder=2\r\n[GENERAL]\r\nPreScan=1\r\nOpenFolder=0\r\nAlwaysPath=" +
                     text::ToAnsi(target) + "\r\n");
  ASSERT_TRUE(program.Start(L"\"" + arc + L"\""));
  HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  // All 400 archives must be listed before the click, or the batch could start with fewer than the
  // checks below count on.
  ASSERT_EQ(WaitForItems(window, kArchives, 15000).size(), static_cast<size_t>(kArchives));

  // The three tags differ, so no path belongs to two senders and the total is 3 x 200 = 600, the
  // number waited for after the batch.
  const std::vector<Items> sent = {SenderPaths(root, L"s1", 200), SenderPaths(root, L"s2", 200),
                                   SenderPaths(root, L"s3", 200)};
  // Set up before the click, so that boxes the batch raises get answered; its record of answered
  // boxes also tells later when the batch is over.
  MessageBoxAnswerer boxes(program.Process(), [](const std::wstring&, const std::wstring&) { return IDOK; });
  HWND start = FindWindowExW(window, nullptr, L"Button", L"解凍(&S)");
  ASSERT_NE(start, nullptr);
  // Posting returns at once, where sending the click would hold the test until the program had
  // handled it.
  PostMessageW(start, BM_CLICK, 0, 0);
  for (int waited = 0; CommandCount(standins) == 0 && waited < 30000; waited += 20) Sleep(20);
  // Taken before the first sender starts. A count below 400 shows that commands were still to come
  // at that moment, so the senders did meet a running batch.
  const size_t doneWhenSent = CommandCount(standins);

  std::vector<HANDLE> senders;
  // All three are started before any is waited for; waiting inside this loop would run them one
  // after another.
  for (const Items& paths : sent) senders.push_back(program.StartAnother(CommandText(paths), root));
  hostile::CaseResult sendersEnd;
  for (HANDLE sender : senders) {
    // A sender that did not start, is still running after the wait or ends with a code other than
    // 0 counts as a failure; an empty optional differs from 0 too.
    if (!sender || ProgramRun::WaitForProcessExit(sender, 120000) != std::optional<DWORD>(0)) {
      sendersEnd.crashedOrHung = true;
    }
  }
  hostile::Count(kGroup, "batch running: each of three second starts ends", sendersEnd);
  EXPECT_LT(doneWhenSent, static_cast<size_t>(kArchives)) << "the batch was over before the senders came";

  const auto ended = [&] {
    for (const AnsweredBox& box : boxes.Answered()) {
      if (box.text.find(L"解凍完了") != std::wstring::npos) return true;
    }
    return false;
  };
  for (int waited = 0; !ended() && waited < 120000; waited += 100) Sleep(100);
  hostile::CaseResult batch;
  batch.crashedOrHung = !ended() || !Answers(window, 10000);
  // The batch extracts the archives it took, each once, and none of the paths queued meanwhile.
  std::multiset<std::string> commands;
  // A multiset keeps repeats, so a command that ran twice counts as 2 instead of merging into one.
  for (const standin::JournalLine& line : standins.Journal()) {
    if (line.function == "Unlha") commands.insert(line.text);
  }
  for (const std::wstring& archive : archives) {
    const std::string expected =
        "x -c1 -m1 -y1 -jf0 \"" + text::ToAnsi(archive) + "\" \"" + text::ToAnsi(target) + "\\\"";
    if (commands.count(expected) != 1) {
      batch.commandDiffered = true;
      ADD_FAILURE() << "ran " << commands.count(expected) << " times: " << expected;
    }
  }
  // With each expected command found once, a differing total means a foreign command ran, for
  // example 401 lines for 400 archives.
  if (commands.size() != archives.size()) batch.commandDiffered = true;
  hostile::Count(kGroup, "batch running: the batch extracts its own archives once each", batch);

  // What was sent meanwhile waits in the list, every path once, each sender's in its order.
  const Items items = WaitForItems(window, 600, 15000);
  for (size_t i = 0; i < sent.size(); ++i) {
    const std::string what = "batch running: sender " + std::to_string(i + 1) + "'s 200 paths";
    hostile::Count(kGroup, what, CheckSender(items, sent[i], what));
  }
  hostile::CaseResult nothingElse;
  // The sender checks ignore paths they do not know; the total catches those, such as a batch
  // archive still in the list.
  nothingElse.lost = items.size() != 600;
  EXPECT_EQ(items.size(), 600u);
  hostile::Count(kGroup, "batch running: nothing else queued", nothingElse);

  PostMessageW(window, WM_CLOSE, 0, 0);
  hostile::CaseResult end;
  end.crashedOrHung = program.WaitForExit(30000) != std::optional<DWORD>(0);
  hostile::Count(kGroup, "batch running: the program ends when asked", end);
}

TEST(Concurrency, ASecondStartDuringTheFirstStartsStartUp) {
  ProgramRun program;
  std::wstring root = Module13::ExpandLongPath(program.Folder());
  if (root.back() != L'\\') root += L'\\';
  // Different tags keep the two sets apart, so each of the 400 items can be traced to its start.
  const Items first = SenderPaths(root, L"f", 200), second = SenderPaths(root, L"g", 200);
  // Both at once, neither waiting for the other.
  ASSERT_TRUE(program.Start(CommandText(first)));
  HANDLE other = program.StartAnother(CommandText(second));
  ASSERT_NE(other, nullptr);

  HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  const Items items = WaitForItems(window, 400, 30000);
  hostile::Count(kGroup, "start-up: the first start's 200 paths", CheckSender(items, first, "first start"));
  hostile::Count(kGroup, "start-up: the second start's 200 paths", CheckSender(items, second, "second start"));

  // One of the two ends by itself; the other keeps the one window.
  const DWORD start = GetTickCount();
  // Either process may be the one that stays, so the ended ones are counted. A zero wait only
  // polls, and an exit code of 0 still counts as ended because the optional holds a value.
  const auto endedCount = [&] {
    return (program.WaitForExit(0) ? 1 : 0) + (ProgramRun::WaitForProcessExit(other, 0) ? 1 : 0);
  };
  while (endedCount() < 1 && GetTickCount() - start < 30000) Sleep(100);
  // The pause gives the remaining process time to end wrongly as well; the count is then taken
  // again and must still be 1.
  Sleep(500);
  hostile::CaseResult oneProcess;
  oneProcess.crashedOrHung = endedCount() != 1 || !Answers(window, 10000);
  const std::optional<DWORD> firstCode = program.WaitForExit(0);
  const std::optional<DWORD> secondCode = ProgramRun::WaitForProcessExit(other, 0);
  // The process still running has no code, so only a code that is present is judged.
  if ((firstCode && *firstCode != 0) || (secondCode && *secondCode != 0)) oneProcess.crashedOrHung = true;
  EXPECT_EQ(endedCount(), 1) << "one process must remain";
  hostile::Count(kGroup, "start-up: one process remains, the other ends cleanly", oneProcess);

  PostMessageW(window, WM_CLOSE, 0, 0);
  hostile::CaseResult end;
  while (endedCount() < 2 && GetTickCount() - start < 60000) Sleep(100);
  // Both waits measure from the same `start`, so the closing one runs until 60 seconds after that
  // tick, not 60 more.
  end.crashedOrHung = endedCount() != 2;
  hostile::Count(kGroup, "start-up: the remaining program ends when asked", end);
}

}  // namespace
