#include <gtest/gtest.h>

#include <windows.h>

#include "archivers/console_archivers.h"
#include "main_window/form1.h"
#include "common/text.h"
#include "support/standins.h"

using namespace ConsoleArchivers;

namespace {

class ConsoleArchiversTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form1().RKEXEPath = L"C:\\Program Files\\rk\\";
    form1().YZ2DECPath = L"C:\\tools\\";
  }
  void TearDown() override { form1().RKEXEPath = form1().YZ2DECPath = L""; }
};

TEST_F(ConsoleArchiversTest, FixedArguments) {
  EXPECT_EQ(RkProgram(), L"C:\\Program Files\\rk\\rk.exe");
  EXPECT_EQ(Yz2DecProgram(), L"C:\\tools\\yz2dec.exe");
  EXPECT_EQ(RkVersionArguments(), L"");
  EXPECT_EQ(RkCheckArguments(L"C:\\a b\\x.rk"), L"-i \"C:\\a b\\x.rk\"");
  EXPECT_EQ(RkListArguments(L"C:\\ab\\x.rk"), L"-va C:\\ab\\x.rk");
  EXPECT_EQ(Yz2VersionArguments(), L"");
  EXPECT_EQ(Yz2CheckArguments(L"C:\\x.yz2"), L"-t C:\\x.yz2");
  EXPECT_EQ(Yz2ListArguments(L"C:\\a b.yz2"), L"-l \"C:\\a b.yz2\"");
}

TEST_F(ConsoleArchiversTest, ExtractionAndAddLines) {
  const struct {
    std::wstring line;
    const wchar_t* expected;
  } cases[] = {
      {RkExtractLine(true, false, L"C:\\out", L"C:\\in\\a.rk"),
       L"\"C:\\Program Files\\rk\\rk.exe\" -e -y -O -D\"C:\\out\" \"C:\\in\\a.rk\""},
      {RkExtractLine(false, true, L"C:\\out", L"C:\\in\\a.rk"),
       L"\"C:\\Program Files\\rk\\rk.exe\" -x -y -D\"C:\\out\" \"C:\\in\\a.rk\""},
      // The viewer's line names its entry; the program goes by its full path, a self-extractor's too.
      {RkEntryExtractLine(true, false, L"C:\\out", L"C:\\in\\a.exe", L"d/e f.txt"),
       L"\"C:\\Program Files\\rk\\rk.exe\" -e -y -O -D\"C:\\out\" \"C:\\in\\a.exe\" \"d/e f.txt\""},
      {Yz2ExtractLine(false, L"C:\\my out", L"C:\\in\\a.yz2"),
       L"\"C:\\tools\\yz2dec.exe\" -y -d\"C:\\my out\" C:\\in\\a.yz2 -j"},
      {Yz2ExtractLine(true, L"C:\\out", L"C:\\in\\a b.yz2"),
       L"\"C:\\tools\\yz2dec.exe\" -dC:\\out \"C:\\in\\a b.yz2\" -j"},
      // A backslash run before a closing quote is doubled, or the program would read it as an escaped quote.
      {RkExtractLine(true, false, L"C:\\", L"C:\\a.rk"),
       L"\"C:\\Program Files\\rk\\rk.exe\" -e -y -O -D\"C:\\\\\" \"C:\\a.rk\""},
      {RkEntryExtractLine(false, true, L"C:\\out\\", L"C:\\in\\a.exe", L"x.txt"),
       L"\"C:\\Program Files\\rk\\rk.exe\" -x -y -D\"C:\\out\\\\\" \"C:\\in\\a.exe\" \"x.txt\""},
      {Yz2ExtractLine(true, L"C:\\my out\\", L"C:\\in\\a.yz2"),
       L"\"C:\\tools\\yz2dec.exe\" -d\"C:\\my out\\\\\" C:\\in\\a.yz2 -j"},
      {Yz2ExtractLine(true, L"C:\\out\\", L"C:\\in\\a.yz2"), L"\"C:\\tools\\yz2dec.exe\" -dC:\\out\\ C:\\in\\a.yz2 -j"},
      {RkAddLine(L"C:\\in\\a.rk", L"C:\\prog\\addlist2.tmp"),
       L"\"C:\\Program Files\\rk\\rk.exe\" -a -p0 -mx3 \"C:\\in\\a.rk\" \"@C:\\prog\\addlist2.tmp\""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.line, c.expected);
}

// Lengths around and beyond the platform's 260-character quoting buffer: a path with a blank goes out
// whole, as one quoted argument, never split at the blank or left out.
TEST_F(ConsoleArchiversTest, LongPathsWithABlankGoOutWholeAndQuoted) {
  for (size_t length : {257, 258, 260, 261, 600}) {
    std::wstring path = L"C:\\a b\\" + std::wstring(length - 10, L'p') + L".rk";
    ASSERT_EQ(path.size(), length);
    SCOPED_TRACE(length);
    const std::wstring quoted = L"\"" + path + L"\"";
    EXPECT_EQ(RkCheckArguments(path), L"-i " + quoted);
    EXPECT_EQ(RkListArguments(path), L"-va " + quoted);
    EXPECT_EQ(Yz2CheckArguments(path), L"-t " + quoted);
    EXPECT_EQ(Yz2ListArguments(path), L"-l " + quoted);
    // The batch's yz2dec.exe line: the folder's closing backslash doubled before its quote.
    EXPECT_EQ(Yz2ExtractLine(true, path + L"\\", path),
              L"\"C:\\tools\\yz2dec.exe\" -d\"" + path + L"\\\\\" " + quoted + L" -j");
  }
}

TEST_F(ConsoleArchiversTest, RunReportsTheToolsExitCode) {
  testing_support::StandinSession standins;
  form1().RKEXEPath = testing_support::ProgramFolder();
  const std::wstring target = standins.Folder() / L"out";
  CreateDirectoryW(target.c_str(), nullptr);

  standin::Archive good;
  good.entries = {standin::File("a.txt", 10)};
  std::optional<DWORD> code;
  EXPECT_TRUE(RunAndWait(RkExtractLine(true, false, target, standins.WriteArchive(L"good.rk", good)), nullptr, &code));
  EXPECT_EQ(code, std::optional<DWORD>(0));
  EXPECT_TRUE(testing_support::FileExists(target + L"\\a.txt"));

  standin::Archive failing = good;
  failing.exitCode = 3;
  EXPECT_FALSE(
      RunAndWait(RkExtractLine(true, false, target, standins.WriteArchive(L"bad.rk", failing)), nullptr, &code));
  EXPECT_EQ(code, std::optional<DWORD>(3));

  // A folder where the program should be: nothing runs, nothing is opened, and that is no success.
  form1().RKEXEPath = standins.Folder() / L"tools\\";
  CreateDirectoryW(form1().RKEXEPath.c_str(), nullptr);
  CreateDirectoryW((form1().RKEXEPath + L"rk.exe").c_str(), nullptr);
  standins.ClearJournal();
  EXPECT_FALSE(
      RunAndWait(RkExtractLine(true, false, target, standins.WriteArchive(L"other.rk", good)), nullptr, &code));
  EXPECT_EQ(code, std::nullopt);
  EXPECT_TRUE(standins.Journal().empty());
}

// Removes a file when the test ends, however it ends.
struct RemovedAtEnd {
  std::wstring path;
  ~RemovedAtEnd() { DeleteFileW(path.c_str()); }
};

// The console archivers read their arguments by the C runtime's rules: whatever folder the batch
// gives, the program must read back exactly that folder and that archive, and extract there.
TEST_F(ConsoleArchiversTest, ProgramsReadBackTheFoldersAndArchivesTheyAreGiven) {
  testing_support::StandinSession standins;
  form1().RKEXEPath = form1().YZ2DECPath = testing_support::ProgramFolder();
  const testing_support::TempDir work;
  // A drive root, both as the target and as the archive's own folder: the private test prefix's
  // system drive, with names of this process, removed afterwards.
  wchar_t windows[MAX_PATH] = {};
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 2u);
  const std::wstring root = std::wstring(windows, 2) + L"\\";
  const std::wstring own = L"tlwk-" + std::to_wstring(GetCurrentProcessId());
  const RemovedAtEnd rootArchive{root + own + L".arc"}, rootEntry{root + own + L".txt"};

  const struct {
    const char* what;
    std::wstring target;
    std::wstring archive;
  } cases[] = {
      {"drive root", root, rootArchive.path},
      {"plain folder", work / L"plain", work / L"a.arc"},
      {"folder with blanks", work / L"my out", work / L"my in\\a.arc"},
      {"folder ending in a backslash", work / L"out\\", work / L"a.arc"},
      {"folder with blanks ending in a backslash", work / L"my out 2\\", work / L"my in\\a.arc"},
  };
  CreateDirectoryW((work / L"my in").c_str(), nullptr);
  standin::Archive archive;
  archive.entries = {standin::File(text::ToAnsi(own + L".txt"), 4)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CreateDirectoryW(c.target.c_str(), nullptr);
    testing_support::WriteFileBytes(c.archive, standin::Serialize(archive));
    const std::string target = text::ToAnsi(c.target), path = text::ToAnsi(c.archive);
    const std::wstring extracted = c.target + (c.target.back() == L'\\' ? L"" : L"\\") + own + L".txt";

    const struct {
      std::wstring line;
      std::vector<std::string> arguments;
    } runs[] = {
        {RkExtractLine(true, false, c.target, c.archive), {"-e", "-y", "-O", "-D" + target, path}},
        {RkEntryExtractLine(false, true, c.target, c.archive, own + L".txt"),
         {"-x", "-y", "-D" + target, path, text::ToAnsi(own) + ".txt"}},
        {Yz2ExtractLine(false, c.target, c.archive), {"-y", "-d" + target, path, "-j"}},
    };
    for (const auto& run : runs) {
      SCOPED_TRACE(text::ToAnsi(run.line));
      DeleteFileW(extracted.c_str());
      standins.ClearJournal();
      EXPECT_TRUE(RunAndWait(run.line, nullptr));
      EXPECT_EQ(standins.LastCall().extra, run.arguments);
      EXPECT_TRUE(testing_support::FileExists(extracted));
    }
  }
}

}  // namespace
