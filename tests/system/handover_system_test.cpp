#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "program_run.h"

using testing_support::WriteFileBytes;

namespace {

using Items = std::vector<std::wstring>;


struct WindowCount {
  DWORD processId = 0;
  int count = 0;
};

BOOL CALLBACK CountVisibleWindow(HWND candidate, LPARAM data) {
  auto* search = reinterpret_cast<WindowCount*>(data);
  DWORD processId = 0;
  GetWindowThreadProcessId(candidate, &processId);
  if (processId == search->processId && IsWindowVisible(candidate)) ++search->count;
  return TRUE;
}

// The visible top-level windows of the process that owns `window`.
int VisibleWindowsOfProcess(HWND window) {
  WindowCount search;
  GetWindowThreadProcessId(window, &search.processId);
  EnumWindows(CountVisibleWindow, reinterpret_cast<LPARAM>(&search));
  return search.count;
}

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// A first instance runs with its window shown; the tests start more instances beside it.
class HandOverSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.Start());
    first_ = program_.WaitForWindow();
    ASSERT_NE(first_, nullptr) << "no first window";
  }
  void TearDown() override {
    if (first_) PostMessageW(first_, WM_CLOSE, 0, 0);
    program_.WaitForExit();
  }

  // A file in the program folder (its folder made first).
  std::wstring Fixture(const std::wstring& name) {
    const std::wstring path = program_ / name;
    const size_t slash = name.rfind(L'\\');
    if (slash != std::wstring::npos) CreateDirectoryW((program_ / name.substr(0, slash)).c_str(), nullptr);
    WriteFileBytes(path, "x");
    return path;
  }

  // A second start, which must end by itself.
  void SecondStart(const std::wstring& arguments, const std::wstring& currentFolder = L"") {
    HANDLE second = program_.StartAnother(arguments, currentFolder);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ProgramRun::WaitForProcessExit(second), std::optional<DWORD>(0));
  }

  ProgramRun program_;
  HWND first_ = nullptr;
};

TEST_F(HandOverSystem, SecondStartWithQuotedAndPlainPathsFillsTheFirstWindowsList) {
  const std::wstring quoted = Fixture(L"x y\\b.zip");
  const std::wstring plain = Fixture(L"a.lzh");
  const std::wstring japanese = Fixture(L"表 データ.lzh");
  SecondStart(Quoted(quoted) + L" " + plain + L" " + Quoted(japanese));
  EXPECT_EQ(WaitForItems(first_, 3), (Items{quoted, plain, japanese}));
}

TEST_F(HandOverSystem, SecondStartsRelativePathsAreTakenFromItsOwnCurrentFolder) {
  // The same names lie in the first instance's current folder (the program folder): it must
  // queue the files that the second start meant, not these.
  Fixture(L"a.lzh");
  Fixture(L"x y\\b.zip");
  const std::wstring plain = Fixture(L"elsewhere\\a.lzh");
  const std::wstring quoted = Fixture(L"elsewhere\\x y\\b.zip");
  SecondStart(L"a.lzh \"x y/b.zip\"", program_ / L"elsewhere");
  EXPECT_EQ(WaitForItems(first_, 2), (Items{plain, quoted}));
}

TEST_F(HandOverSystem, EasyExtractionWhileAFirstInstanceRunsOnlyQueues) {
  const std::wstring archive = Fixture(L"a.lzh");
  SecondStart(L"/DDMODE " + archive);
  EXPECT_EQ(WaitForItems(first_, 1), (Items{archive}));

  // Nothing else happens: the first instance runs on with its one window and extracts nothing.
  EXPECT_EQ(program_.WaitForExit(1000), std::nullopt);
  EXPECT_EQ(VisibleWindowsOfProcess(first_), 1);
  EXPECT_TRUE(IsWindowVisible(first_));
  EXPECT_FALSE(testing_support::FileExists(program_ / L"Log.txt"));  // no pre-scan ran
}

TEST_F(HandOverSystem, EmptySecondStartOnlyRaisesTheFirstWindow) {
  const std::wstring archive = Fixture(L"a.lzh");
  SecondStart(archive);
  ASSERT_EQ(WaitForItems(first_, 1), (Items{archive}));

  ShowWindow(first_, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(first_));
  SecondStart(L"");
  EXPECT_FALSE(IsIconic(first_));
  // A posted end alone would queue the last path again; nothing was posted.
  Sleep(1000);
  EXPECT_EQ(ListBoxItems(first_), (Items{archive}));
}

TEST_F(HandOverSystem, TwoSecondStartsAtOnceLoseNothing) {
  Items one, two;
  std::wstring oneText, twoText;
  for (int i = 0; i < 30; ++i) {
    one.push_back(Fixture(L"one_" + std::to_wstring(i) + L".lzh"));
    two.push_back(Fixture(L"two_" + std::to_wstring(i) + L".zip"));
    oneText += (i ? L" " : L"") + one.back();
    twoText += (i ? L" " : L"") + two.back();
  }
  HANDLE first = program_.StartAnother(oneText);
  HANDLE second = program_.StartAnother(twoText);
  EXPECT_EQ(ProgramRun::WaitForProcessExit(first), std::optional<DWORD>(0));
  EXPECT_EQ(ProgramRun::WaitForProcessExit(second), std::optional<DWORD>(0));

  // Each hand-over arrives whole and in order, one after the other.
  Items oneThenTwo = one, twoThenOne = two;
  oneThenTwo.insert(oneThenTwo.end(), two.begin(), two.end());
  twoThenOne.insert(twoThenOne.end(), one.begin(), one.end());
  const Items items = WaitForItems(first_, 60);
  EXPECT_TRUE(items == oneThenTwo || items == twoThenOne) << items.size() << " items";
}

TEST(HandOverSystemStartingTogether, ThreeStartsAtOnceEndInOneWindowWithEveryPath) {
  // As when the shell opens three selected archives at once: whichever start comes first keeps
  // its window, and the other two hand their paths to it, waiting for it if need be.
  ProgramRun program;
  const Items archives{program / L"a.lzh", program / L"b.lzh", program / L"c.lzh"};
  for (const std::wstring& archive : archives) WriteFileBytes(archive, "x");
  ASSERT_TRUE(program.Start(archives[0]));
  HANDLE others[] = {program.StartAnother(archives[1]), program.StartAnother(archives[2])};

  HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  Items items = WaitForItems(window, 3);
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, archives);

  // The two that handed over end by themselves.
  const auto ended = [&] {
    int count = program.WaitForExit(0) ? 1 : 0;
    for (HANDLE other : others) count += ProgramRun::WaitForProcessExit(other, 0) ? 1 : 0;
    return count;
  };
  const DWORD start = GetTickCount();
  while (ended() < 2 && GetTickCount() - start < 15000) Sleep(100);
  EXPECT_EQ(ended(), 2);

  PostMessageW(window, WM_CLOSE, 0, 0);
  while (ended() < 3 && GetTickCount() - start < 30000) Sleep(100);
}

}  // namespace
