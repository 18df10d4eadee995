// The ACE library, the console archivers and the library installer.
#include <gtest/gtest.h>

#include "common/text.h"
#include "standin_test_support.h"

namespace standin_tests {
namespace {

using standin::Archive;
using standin::File;
using testing_support::FileExists;
using testing_support::ReadFileBytes;

// These structs are passed to the library by pointer, so the order, types and reserved bytes must
// match its own layout. Adding or moving a field would shift those behind it.
struct AceFiles {
  const char* SourceDir;
  const char* FileList;
  const char* ExcludeList;
  BOOL FullMatch;
  BOOL RecurseSubDirs;
  BYTE Reserved[60];
};
struct AceExtractBlock {
  AceFiles Files;
  const char* DestinationDir;
  BOOL ExcludePath;
  const char* DecryptPassword;
  BYTE Reserved[64];
};
#if defined(__i386__)
// With 4-byte pointers there is no padding: AceFiles is 12 + 8 + 60 = 80, and 80 + 4 + 4 + 4 + 64
// = 156.
static_assert(sizeof(AceExtractBlock) == 156);
#else
// With 8-byte pointers AceFiles is 24 + 8 + 60 = 92, padded to 96. The block adds 8 for the
// folder, 4 + 4 of padding for ExcludePath, 8 for the password and 64 reserved bytes: 184.
static_assert(sizeof(AceExtractBlock) == 184);
#endif
using AceExtractFn = int(WINAPI*)(LPSTR, AceExtractBlock*);

// One entry at the top and one in a folder, so that keeping, dropping and matching folder paths
// can be told apart.
Archive Sample() {
  Archive archive;
  archive.entries = {File("top.txt", 5), File("dir/inner.txt", 7)};
  return archive;
}

class ProgramsTest : public StandinTest {
 protected:
  // Adds no blank when there are no arguments, because the tests compare the journalled command
  // line with this text character by character.
  std::string ProgramLine(const wchar_t* program, const std::string& arguments) {
    return Ansi(Bin(program)) + (arguments.empty() ? "" : " " + arguments);
  }
  ProgramRun Run(const std::string& line) { return RunProgram(text::FromAnsi(line)); }
};

TEST_F(ProgramsTest, AceExtractJournalsTheBlockAndExtracts) {
  win::Module ace(LoadLibraryW(Bin(L"UnACEv2.dll").c_str()));
  // The step through void* avoids the warning some compilers give for a direct cast between unlike
  // function pointer types.
  const auto extract = reinterpret_cast<AceExtractFn>(reinterpret_cast<void*>(GetProcAddress(ace.Get(), "ACEExtract")));
  ASSERT_TRUE(extract);
  // Not const, because the function takes a writable LPSTR and is given the string's own buffer.
  std::string archive = Ansi(WriteArchive(L"ソース.ace", Sample()));
  const std::string target = Ansi(dir_ / L"出力 表");
  char empty[] = "";
  struct Case {
    const char* fileList;
    BOOL excludePath;
    std::vector<std::wstring> present;
    std::vector<std::wstring> absent;
  };
  // The first case extracts everything with folders, the second picks one entry by its path with
  // forward slashes, and the third drops the folders, so dir/inner.txt arrives as inner.txt and no
  // "dir" may exist.
  for (const Case& c : {Case{"*.*", 0, {L"top.txt", L"dir\\inner.txt"}, {L"inner.txt"}},
                        Case{"dir/inner.txt", 0, {L"dir\\inner.txt"}, {L"top.txt"}},
                        Case{"*.*", 1, {L"top.txt", L"inner.txt"}, {L"dir"}}}) {
    // Without this, top.txt from the first case would still be there when the second case expects
    // it to be absent.
    testing_support::RemoveTree(dir_ / L"出力 表");
    // The braces zero the whole block, which gives the FullMatch=0, RecurseSubDirs=0 and
    // Reserved=0 expected in the journal.
    AceExtractBlock block{};
    block.Files.SourceDir = empty;
    block.Files.FileList = c.fileList;
    block.Files.ExcludeList = empty;
    block.DestinationDir = target.c_str();
    block.ExcludePath = c.excludePath;
    block.DecryptPassword = empty;
    ClearJournal();
    EXPECT_EQ(extract(archive.data(), &block), 0) << c.fileList;
    for (const std::wstring& name : c.present) EXPECT_TRUE(FileExists(dir_ / L"出力 表\\" + name)) << c.fileList;
    // Asks for the attributes because "dir" in the third case is a folder: the invalid value means
    // that neither a file nor a folder of that name exists.
    for (const std::wstring& name : c.absent)
      EXPECT_EQ(GetFileAttributesW((dir_ / L"出力 表\\" + name).c_str()), INVALID_FILE_ATTRIBUTES) << c.fileList;
    const standin::JournalLine call = LastCall();
    EXPECT_EQ(call.library, "UnACEv2.dll");
    EXPECT_EQ(call.function, "ACEExtract");
    EXPECT_EQ(call.text, archive);
    EXPECT_EQ(call.result, "0");
    // The journal lists the block's fields in struct order with the nested file fields first, so
    // this comparison also proves that both sides agree on the offsets.
    EXPECT_EQ(call.extra, (std::vector<std::string>{
                              "SourceDir=", std::string("FileList=") + c.fileList, "ExcludeList=", "FullMatch=0",
                              "RecurseSubDirs=0", "DestinationDir=" + target,
                              "ExcludePath=" + std::to_string(c.excludePath), "DecryptPassword=", "Reserved=0"}));
  }

  // The result the archive chooses, with nothing extracted; a null text is journalled as such.
  Archive failing = Sample();
  failing.result = 3;
  std::string failingPath = Ansi(WriteArchive(L"failing.ace", failing));
  const std::string other = Ansi(dir_ / L"other");
  // SourceDir, ExcludeList and DecryptPassword stay null here, unlike the empty strings above, and
  // the journal must show the difference.
  AceExtractBlock block{};
  block.Files.FileList = "*.*";
  block.DestinationDir = other.c_str();
  // A single byte other than zero among the 64 is enough to turn the journalled text into
  // "nonzero".
  block.Reserved[10] = 1;
  EXPECT_EQ(extract(failingPath.data(), &block), 3);
  EXPECT_FALSE(FileExists(dir_ / L"other\\top.txt"));
  EXPECT_EQ(LastCall().extra.front(), "SourceDir=<null>");
  EXPECT_EQ(LastCall().extra.back(), "Reserved=nonzero");
}

// Compares whole outputs byte by byte, since column positions and line counts matter to a program
// that parses them. The six runs leave six journal lines, which are checked at the end.
TEST_F(ProgramsTest, RkPrintsWhatTheProgramParses) {
  Archive archive;
  standin::Entry big = File(Ansi(L"dir/ファイル 1.txt"), 1200000);
  big.date = standin::DosDate(2021, 12, 31);
  // The rk listing stops at minutes, so 23:59:58 must print as 23:59 and not be rounded up.
  big.time = standin::DosTime(23, 59, 58);
  archive.entries = {File("a.txt", 5), big};
  const std::string path = Ansi(WriteArchive(L"list.rk", archive));
  const std::string missing = Ansi(dir_ / L"missing.rk");
  const std::string banner = "RK stand-in archiver, version 1.00.";

  ProgramRun run = Run(ProgramLine(L"rk.exe", ""));
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.output.substr(0, run.output.find("\r\n")), banner);

  // Sizes are right-aligned in ten columns without separators, and the footer adds them up: 5 +
  // 1200000 = 1200005.
  run = Run(ProgramLine(L"rk.exe", "-va " + path));
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.output, banner + "\r\n\r\n" + "Archive: " + path +
                            "\r\n"
                            "\r\n"
                            "Verbose listing\r\n"
                            "  Original Date & time        Name\r\n"
                            "---------- ----------------  ----------------\r\n"
                            "         5 2021-02-03 04:05  a.txt\r\n"
                            "   1200000 2021-12-31 23:59  " +
                            Ansi(L"dir/ファイル 1.txt") +
                            "\r\n"
                            "  -------                    -------\r\n"
                            "   1200005                    2 file(s)\r\n"
                            "\r\n"
                            "Finished. 2 file(s) listed.\r\n");

  run = Run(ProgramLine(L"rk.exe", "-i " + path));
  EXPECT_EQ(run.output, banner + "\r\n\r\nTesting " + path + "\r\nIntegrity check OK.\r\n");
  // A missing archive still gets the banner, then an error line in place of the test lines, and an
  // exit code other than zero.
  run = Run(ProgramLine(L"rk.exe", "-i " + missing));
  EXPECT_EQ(run.output, banner + "\r\n\r\nCannot open " + missing + "\r\n");
  EXPECT_NE(run.exitCode, 0u);

  // A failing check, a chosen exit code and a listing of our own making.
  archive.check = 0;
  archive.exitCode = 9;
  // Text given for a switch replaces the complete output, banner included, as the comparison for
  // -va below shows. The -i run has no such text and prints as usual.
  archive.outputs["-va"] = {"1", "2", "3", "4", "5", "6", "7", "         1 short", "Finished."};
  const std::string shaped = Ansi(WriteArchive(L"shaped.rk", archive));
  run = Run(ProgramLine(L"rk.exe", "-i \"" + shaped + "\""));
  EXPECT_NE(run.output.find("\r\nIntegrity check failed.\r\n"), std::string::npos);
  EXPECT_EQ(run.output.find("Integrity check OK."), std::string::npos);
  // The chosen 9 is the exit code for the failed check and also for the listing, so it does not
  // depend on the outcome.
  EXPECT_EQ(run.exitCode, 9u);
  run = Run(ProgramLine(L"rk.exe", "-va " + shaped));
  EXPECT_EQ(run.output, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n         1 short\r\nFinished.\r\n");
  EXPECT_EQ(run.exitCode, 9u);

  const auto calls = Journal();
  // The order is version, list, two checks, then the check and the list of the shaped archive, so
  // index 4 is the check that ended with 9.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].function, "version");
  EXPECT_EQ(calls[1].function, "list");
  EXPECT_EQ(calls[1].text, ProgramLine(L"rk.exe", "-va " + path));
  EXPECT_EQ(calls[1].result, "0");
  EXPECT_EQ(calls[4].function, "check");
  EXPECT_EQ(calls[4].result, "9");
}

TEST_F(ProgramsTest, RkVersionLineFollowsTheControlFile) {
  struct Case {
    const char* key;
    const char* value;
    std::string firstLine;
  };
  // An empty version is printed as empty and does not bring back the default 1.00. The settings
  // add up from case to case, so the third shows that versionoutput wins over the version still
  // set.
  for (const Case& c : {Case{"version", "1.0 3 (beta)", "RK stand-in archiver, version 1.0 3 (beta)."},
                        Case{"version", "", "RK stand-in archiver, version ."},
                        Case{"versionoutput", "too short\\nsecond", "too short"}}) {
    SetControl("RK", c.key, c.value);
    const ProgramRun run = Run(ProgramLine(L"rk.exe", ""));
    EXPECT_EQ(run.output.substr(0, run.output.find("\r\n")), c.firstLine) << c.value;
  }
  // Uses the setting left by the last case. The control file holds a backslash and an n, which the
  // program prints as a line break.
  EXPECT_EQ(Run(ProgramLine(L"rk.exe", "")).output, "too short\r\nsecond\r\n");
  // A key that is present but empty still replaces the banner, here by one empty line.
  SetControl("RK", "versionoutput", "");
  EXPECT_EQ(Run(ProgramLine(L"rk.exe", "")).output, "\r\n");
}

// The list holds a full path without quotes although the name has a blank, so a line is taken
// whole. The entry is stored under the bare file name, without the folders.
TEST_F(ProgramsTest, RkAddsFromAListOfFullPaths) {
  const std::wstring file = dir_ / L"資料 1.txt";
  testing_support::WriteFileBytes(file, "12345");
  const std::wstring list = dir_ / L"addlist2.tmp";
  testing_support::WriteFileBytes(list, Ansi(file) + "\r\n");
  const std::wstring path = WriteArchive(L"add.rk", Sample());
  const std::string line = ProgramLine(L"rk.exe", "-a -p0 -mx3 \"" + Ansi(path) + "\" \"@" + Ansi(list) + "\"");
  EXPECT_EQ(Run(line).exitCode, 0u);
  const auto after = standin::Parse(ReadFileBytes(path));
  ASSERT_TRUE(after);
  // Two entries from Sample() and the new one, which must be last for the index 2 used below.
  ASSERT_EQ(after->entries.size(), 3u);
  EXPECT_EQ(after->entries[2].path, Ansi(L"資料 1.txt"));
  EXPECT_EQ(after->entries[2].size, 5u);
  EXPECT_EQ(LastCall().function, "add");
  EXPECT_EQ(LastCall().text, line);
}

// Unlike the rk listing, this one prints seconds, groups the digits of the size and does not align
// it: 1200000 becomes 1,200,000.
TEST_F(ProgramsTest, Yz2decPrintsWhatTheProgramParses) {
  Archive archive;
  standin::Entry big = File(Ansi(L"dir/名前 with blanks.txt"), 1200000);
  // An empty attribute is printed as a single "-", so a reader that splits the line at blanks
  // still finds date, time, size and name in their usual places.
  big.attribute = "";
  archive.entries = {File("a.txt", 5), big};
  const std::string path = Ansi(WriteArchive(L"list 1.yz2", archive));
  const std::string banner = "yz2dec stand-in\r\n\r\nVersion: 1.00 (stand-in)\r\n";

  ProgramRun run = Run(ProgramLine(L"yz2dec.exe", ""));
  EXPECT_EQ(run.output, banner);
  run = Run(ProgramLine(L"yz2dec.exe", "-l \"" + path + "\""));
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.output, banner + "\r\n" + "Archive: " + path +
                            "\r\n"
                            "Attr  Date       Time     Size Name\r\n"
                            "----- ---------- -------- ---- ----\r\n"
                            "-a--- 2021/02/03 04:05:06 5 a.txt\r\n"
                            "- 2021/02/03 04:05:06 1,200,000 " +
                            Ansi(L"dir/名前 with blanks.txt") +
                            "\r\n"
                            "--- Normal end ---\r\n");
  run = Run(ProgramLine(L"yz2dec.exe", "-t \"" + path + "\""));
  EXPECT_EQ(run.output, banner + "\r\nTesting " + path + "\r\n--- Normal end ---\r\n");

  archive.sfx = std::vector<std::string>{"RK"};  // not accepted by yz2dec
  const std::string rejected = Ansi(WriteArchive(L"rejected.yz2", archive));
  run = Run(ProgramLine(L"yz2dec.exe", "-t " + rejected));
  // Checks just that the closing success line is missing, and leaves the wording of the refusal
  // open.
  EXPECT_EQ(run.output.find("--- Normal end ---"), std::string::npos);

  SetControl("YZ2DEC", "version", "0.40 beta");
  EXPECT_EQ(Run(ProgramLine(L"yz2dec.exe", "")).output, "yz2dec stand-in\r\n\r\nVersion: 0.40 beta (stand-in)\r\n");
  SetControl("YZ2DEC", "version", "");
  EXPECT_EQ(Run(ProgramLine(L"yz2dec.exe", "")).output, "yz2dec stand-in\r\n\r\nVersion:  (stand-in)\r\n");
}

// The console programs read their arguments as the C runtime splits them, also when a launcher
// started them bare from a folder holding blanks.
TEST_F(ProgramsTest, ConsoleProgramsReadTheirArgumentsByTheRuntimesRules) {
  // Two blanks in a row: rebuilding the path from split pieces with single blanks would give a
  // different folder.
  const std::wstring tools = dir_ / L"my  tools\\";
  ASSERT_TRUE(CreateDirectoryW(tools.c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(Bin(L"rk.exe").c_str(), (tools + L"rk.exe").c_str(), FALSE));
  const std::string archive = Ansi(WriteArchive(L"a.rk", Sample()));
  const std::string out = Ansi(dir_ / L"out");
  struct Case {
    std::string arguments;
    std::vector<std::string> read;
  };
  // Before a quote, two backslashes give one and the quote closes, while a single one makes the
  // quote literal. So in the second case the quoting runs on and the archive joins the -D
  // argument. In the third, a\\b keeps both backslashes, "c""d" gives c"d, three backslashes and a
  // quote give \", the * is not expanded and "" is an empty argument.
  for (const Case& c : {
           Case{"-x -y -D\"" + out + "\\\\\" \"" + archive + "\"", {"-x", "-y", "-D" + out + "\\", archive}},
           Case{"-x -y -D\"" + out + "\\\" \"" + archive + "\"", {"-x", "-y", "-D" + out + "\" " + archive}},
           Case{"-va a\\\\b \"c\"\"d\" \"e\\\\\\\"f\" * \"\"", {"-va", "a\\\\b", "c\"d", "e\\\"f", "*", ""}},
       }) {
    // The same program is started bare without its extension and then quoted in full. In both
    // forms the journal must hold the arguments alone, with no piece of the program's path among
    // them.
    for (const std::string& program : {Ansi(tools) + "rk", "\"" + Ansi(tools) + "rk.exe\""}) {
      ClearJournal();
      // The result is ignored because some of these lines are no sensible commands. What counts is
      // how the arguments were read.
      Run(program + " " + c.arguments);
      EXPECT_EQ(LastCall().extra, c.read) << program << " " << c.arguments;
    }
  }
}

TEST_F(ProgramsTest, CaldixJournalsItsStartAndEnds) {
  // Set before the start, since the program runs as a process of its own and can learn of it just
  // through the control file.
  SetControl("CALDIX", "wait", "10");
  const std::string line = ProgramLine(L"caldix.exe", "");
  const ProgramRun run = Run(line);
  EXPECT_EQ(run.exitCode, 0u);
  const standin::JournalLine call = LastCall();
  EXPECT_EQ(call.library, "caldix.exe");
  EXPECT_EQ(call.function, "start");
  EXPECT_EQ(call.text, line);
}

}  // namespace
}  // namespace standin_tests
