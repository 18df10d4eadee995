#include <gtest/gtest.h>

#include "archivers/console_archivers.h"
#include "batch/form1.h"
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
      {RkSfxExtractLine(true, false, L"C:\\out", L"C:\\in\\a.exe"),
       L"C:\\Program Files\\rk\\rk -e -y -O -D\"C:\\out\" \"C:\\in\\a.exe\""},
      {Yz2ExtractLine(false, L"C:\\my out", L"C:\\in\\a.yz2"),
       L"C:\\tools\\yz2dec.exe -y -d\"C:\\my out\" C:\\in\\a.yz2 -j"},
      {Yz2ExtractLine(true, L"C:\\out", L"C:\\in\\a b.yz2"), L"C:\\tools\\yz2dec.exe -dC:\\out \"C:\\in\\a b.yz2\" -j"},
      {RkAddLine(L"C:\\in\\a.rk", L"C:\\prog\\addlist2.tmp"),
       L"\"C:\\Program Files\\rk\\rk.exe\" -a -p0 -mx3 \"C:\\in\\a.rk\" \"@C:\\prog\\addlist2.tmp\""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.line, c.expected);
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
  EXPECT_FALSE(RunAndWait(RkExtractLine(true, false, target, standins.WriteArchive(L"bad.rk", failing)), nullptr, &code));
  EXPECT_EQ(code, std::optional<DWORD>(3));
}

}  // namespace
