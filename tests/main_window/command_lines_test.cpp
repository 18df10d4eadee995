/*
 * Checks which step BuildExtraction chooses for a type code, and what RunExtraction does with an
 * unsupported one. The fixture sets the presence flags and program paths in the shared form1()
 * state, and tests change them, or the ini setting, before building a step. Most expected lines
 * come in fours, one for each mix of flat extraction and overwrite confirmation, and are compared
 * as exact text. Only the unsupported step is passed to RunExtraction; the others are checked as
 * data.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "archivers/archive_types.h"
#include "main_window/command_lines.h"
#include "main_window/form1.h"
#include "common/text.h"
#include "support/scripted_prompts.h"
#include "support/standins.h"
#include "support/test_support.h"

using ArchiveTypes::Archiver;
using BatchCommandLines::BuildExtraction;
using BatchCommandLines::ExtractionStep;
using BatchCommandLines::RunExtraction;
using BatchCommandLines::StepOptions;
using Kind = ExtractionStep::Kind;

namespace {

// Neither path holds a space. That lets the console test tell quotes written regardless (rk) from
// quotes written only around a part with a space (the yz2dec folder).
constexpr wchar_t kArchive[] = L"C:\\in\\a.arc";
constexpr wchar_t kTarget[] = L"C:\\out";
// The part that the library lines share, PQA's apart: both paths in quotes, with a backslash after
// the folder that kTarget itself lacks.
constexpr wchar_t kPaths[] = L"\"C:\\in\\a.arc\" \"C:\\out\\\"";

// Filled by position: {true, false} is flat extraction without confirmation. Some tests pass such
// a pair straight to Options.
struct Combination {
  bool flat, confirm;
};
// Flat extraction and overwrite confirmation, in the order the expected lines are written below.
constexpr Combination kCombinations[] = {{true, false}, {true, true}, {false, false}, {false, true}};

// zipRoute tells BuildExtraction which library serves the ZIP code. errorSkip keeps its default,
// and a test that needs it sets it on the result.
StepOptions Options(Combination c, Archiver zipRoute = Archiver::UnZip32) {
  StepOptions options;
  options.flat = c.flat;
  options.confirmOverwrite = c.confirm;
  options.zipRoute = zipRoute;
  return options;
}

// Failure text showing the whole step, so a wrong kind or archiver also reveals the line that was
// built. The enums appear as numbers.
std::string Describe(const ExtractionStep& step) {
  return "kind " + std::to_string(static_cast<int>(step.kind)) + ", archiver " +
         std::to_string(static_cast<int>(step.archiver)) + ", line [" + text::ToAnsi(step.commandLine) + "]";
}

// Gives each test the same start: every presence flag on, known program folders, and MyPath in a
// temporary folder where an ini file can be written.
class CommandLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form1().MyPath = folder_.Path();
    testing_support::SetEveryPresenceFlag(true);
    // One folder without a space and one with. The expected lines quote both programs, so those
    // quotes do not hinge on the space. Both values end in a backslash because the program name is
    // appended directly.
    form1().RKEXEPath = L"C:\\rk\\";
    form1().YZ2DECPath = L"C:\\My Tools\\";
  }
  void TearDown() override {
    // form1() outlives the test, so flags and paths left set would leak into whichever test runs
    // next.
    testing_support::SetEveryPresenceFlag(false);
    form1().RKEXEPath = form1().YZ2DECPath = L"";
  }
  // Off writes an empty file, not a 0, so it stands for a missing key. BuildExtraction has to pick
  // up the change on its next call, as the ACE test switches the setting between cases.
  void UseUnace32(bool on) {
    testing_support::WriteFileBytes(folder_ / L"Tallowick.ini", on ? "[GENERAL]\r\nUseUNACE32=1\r\n" : "");
  }

  testing_support::TempDir folder_;
};

// Every library row: the type codes it serves, its library, and the four lines (flat without
// confirmation, flat with it, keeping folders without, keeping folders with).
TEST_F(CommandLinesTest, EveryLibraryRowWithEveryCombinationOfTheTwoFlags) {
  const std::wstring p = kPaths;
  // The two ZIP rows share a code and differ in zipRoute: UnZip32 gives its own switches, while
  // SevenZip32 gives the same four lines as the 7Z row.
  const struct Row {
    std::vector<const wchar_t*> codes;
    Archiver library;
    Archiver zipRoute;
    // lines[c] belongs to kCombinations[c]. TAR repeats its lines in pairs because confirmation
    // changes nothing there, and BEL has one line four times, a single space before the paths.
    // Spacing counts too: PQA with confirmation and KTY keeping folders both contain a double
    // space.
    std::wstring lines[4];
    // clang-format off
  } rows[] = {
      {{L"LZH", L"LHA"}, Archiver::UnLha32, Archiver::UnZip32,
       {L"e -c1 -m1 -y1 -jf0 " + p, L"e -c0 -m0 -jf0 " + p, L"x -c1 -m1 -y1 -jf0 " + p, L"x -c0 -m0 -jf0 " + p}},
      {{L"ZIP"}, Archiver::UnZip32, Archiver::UnZip32,
       {L"-x -j -o -s -V -i -C -qq " + p, L"-x -j -s -V -i -C -qq " + p, L"-x -o -s -V -i -C -qq " + p,
        L"-x -s -V -i -C -qq " + p}},
      {{L"ZIP"}, Archiver::SevenZip32, Archiver::SevenZip32, {L"e -y " + p, L"e " + p, L"x -y " + p, L"x " + p}},
      {{L"CAB"}, Archiver::Cab32, Archiver::UnZip32, {L"-x -j -o " + p, L"-x -j " + p, L"-x -o " + p, L"-x " + p}},
      {{L"GCA"}, Archiver::UnGCA32, Archiver::UnZip32,
       {L"e -xx0 -yx0 -sx1 " + p, L"e -xx0 -yx1 -sx1 " + p, L"e -xx1 -yx0 -sx1 " + p, L"e -xx1 -yx1 -sx1 " + p}},
      {{L"RAR"}, Archiver::UnRAR32, Archiver::UnZip32, {L"-e -y -o " + p, L"-e " + p, L"-x -y -o " + p, L"-x " + p}},
      {{L"7Z"}, Archiver::SevenZip32, Archiver::UnZip32, {L"e -y " + p, L"e " + p, L"x -y " + p, L"x " + p}},
      {{L"YZ1"}, Archiver::Yz1, Archiver::UnZip32,
       {L"x -x0 -y1 " + p, L"x -x0 -y2 " + p, L"x -x1 -y1 " + p, L"x -x1 -y2 " + p}},
      {{L"ARJ", L"ARD"}, Archiver::UnArj32J, Archiver::UnZip32, {L"e -y- " + p, L"e " + p, L"x -y- " + p, L"x " + p}},
      {{L"TAR", L"GZ", L"Z", L"BZ2"}, Archiver::Tar32, Archiver::UnZip32,
       {L"-x --use-directory=0 " + p, L"-x --use-directory=0 " + p, L"-x --use-directory=1 " + p,
        L"-x --use-directory=1 " + p}},
      {{L"BZA", L"GZA"}, Archiver::Bga32, Archiver::UnZip32,
       {L"x -a -j -o " + p, L"x -a -j " + p, L"x -a -o " + p, L"x -a " + p}},
      {{L"BEL"}, Archiver::UnBel32, Archiver::UnZip32, {L" " + p, L" " + p, L" " + p, L" " + p}},
      {{L"IMP"}, Archiver::UnImp32, Archiver::UnZip32,
       {L"e -a -r -c0 -y " + p + L" *", L"e -a -r -c2 " + p + L" *", L"x -a -r -c0 -y " + p + L" *",
        L"x -a -r -c2 " + p + L" *"}},
      {{L"PQA"}, Archiver::Paqar32, Archiver::UnZip32,
       {L"e -q2 -b\"C:\\out\" \"C:\\in\\a.arc\"", L"e  -b\"C:\\out\" \"C:\\in\\a.arc\"",
        L"x -q2 -b\"C:\\out\" \"C:\\in\\a.arc\"", L"x  -b\"C:\\out\" \"C:\\in\\a.arc\""}},
      {{L"HKI"}, Archiver::UnHki32, Archiver::UnZip32,
       {L"e -ga0 " + p + L" *.*", L"e -ga1 " + p + L" *.*", L"x -ga0 " + p + L" *.*", L"x -ga1 " + p + L" *.*"}},
      {{L"KTY"}, Archiver::Kty32, Archiver::UnZip32,
       {L"e c3 r " + p, L"e c0 q r " + p, L"x c3 r  " + p, L"x c0 q r  " + p}},
  };
  // clang-format on
  for (const Row& row : rows) {
    for (const wchar_t* code : row.codes) {
      for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(text::ToAnsi(code) + " flat " + std::to_string(kCombinations[c].flat) + " confirm " +
                     std::to_string(kCombinations[c].confirm));
        // For example, RAR with c = 1 is flat with confirmation, so the line is -e and the paths.
        // With c = 0 it also carries -y -o, and with c = 3 the -e becomes -x.
        const ExtractionStep step = BuildExtraction(code, kArchive, kTarget, Options(kCombinations[c], row.zipRoute));
        EXPECT_EQ(step.kind, Kind::Library) << Describe(step);
        EXPECT_EQ(step.archiver, row.library) << Describe(step);
        EXPECT_EQ(step.commandLine, row.lines[c]);
      }
    }
  }
}

TEST_F(CommandLinesTest, ConsoleArchiversQuoteOnlyWhereThePartsSayAndYz2IgnoresFlatExtraction) {
  const struct {
    const wchar_t* code;
    // Set per row because quoting depends on it: C:\out follows yz2dec's -d bare, while C:\my out
    // is quoted. rk quotes even C:\out.
    const wchar_t* target;
    std::wstring lines[4];
    // clang-format off
  } rows[] = {
      {L"YZ2", L"C:\\out",
       {L"\"C:\\My Tools\\yz2dec.exe\" -y -dC:\\out C:\\in\\a.arc -j", L"\"C:\\My Tools\\yz2dec.exe\" -dC:\\out C:\\in\\a.arc -j",
        L"\"C:\\My Tools\\yz2dec.exe\" -y -dC:\\out C:\\in\\a.arc -j", L"\"C:\\My Tools\\yz2dec.exe\" -dC:\\out C:\\in\\a.arc -j"}},
      {L"YZ2A6", L"C:\\my out",
       {L"\"C:\\My Tools\\yz2dec.exe\" -y -d\"C:\\my out\" C:\\in\\a.arc -j",
        L"\"C:\\My Tools\\yz2dec.exe\" -d\"C:\\my out\" C:\\in\\a.arc -j",
        L"\"C:\\My Tools\\yz2dec.exe\" -y -d\"C:\\my out\" C:\\in\\a.arc -j",
        L"\"C:\\My Tools\\yz2dec.exe\" -d\"C:\\my out\" C:\\in\\a.arc -j"}},
      {L"RK", L"C:\\out",
       {L"\"C:\\rk\\rk.exe\" -e -y -O -D\"C:\\out\" \"C:\\in\\a.arc\"", L"\"C:\\rk\\rk.exe\" -e -y -D\"C:\\out\" \"C:\\in\\a.arc\"",
        L"\"C:\\rk\\rk.exe\" -x -y -O -D\"C:\\out\" \"C:\\in\\a.arc\"", L"\"C:\\rk\\rk.exe\" -x -y -D\"C:\\out\" \"C:\\in\\a.arc\""}},
  };
  // clang-format on
  for (const auto& row : rows) {
    for (int c = 0; c < 4; ++c) {
      SCOPED_TRACE(text::ToAnsi(row.code) + " combination " + std::to_string(c));
      const ExtractionStep step = BuildExtraction(row.code, kArchive, row.target, Options(kCombinations[c]));
      EXPECT_EQ(step.kind, Kind::Console) << Describe(step);
      EXPECT_EQ(step.commandLine, row.lines[c]);
    }
  }
}

// The setting and confirmation together choose UNACE32; any other mix chooses the ACE library. The
// UNACE32 route needs both presence flags, the ACE library just IsUnACEV2. Neither falls back on
// the other: in the second case UnACEv2 is present, yet nothing runs.
TEST_F(CommandLinesTest, AceGoesToTheAceLibraryUnlessUnace32IsAskedForWithConfirmation) {
  const struct {
    bool useUnace32, confirm, unace32, unaceV2;
    Kind kind;
    const wchar_t* line;
    // clang-format off
  } cases[] = {
      {true, true, true, true, Kind::Library, L"x -y0 \"C:\\in\\a.arc\" \"C:\\out\\\""},
      {true, true, false, true, Kind::NotRun, L""},   // UNACE32 absent: nothing runs
      {true, true, true, false, Kind::NotRun, L""},
      {true, false, false, true, Kind::AceLibrary, L""},  // without confirmation: the ACE library
      {false, true, true, true, Kind::AceLibrary, L""},
      {false, false, true, false, Kind::NotRun, L""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE("UseUNACE32 " + std::to_string(c.useUnace32) + " confirm " + std::to_string(c.confirm) + " UNACE32 " +
                 std::to_string(c.unace32) + " UnACEv2 " + std::to_string(c.unaceV2));
    // The setting and both flags are written for each case, since the shared state would otherwise
    // carry over from the case before.
    UseUnace32(c.useUnace32);
    form1().IsUnACE32 = c.unace32;
    form1().IsUnACEV2 = c.unaceV2;
    const ExtractionStep step = BuildExtraction(L"ACE", kArchive, kTarget, Options({false, c.confirm}));
    EXPECT_EQ(step.kind, c.kind) << Describe(step);
    EXPECT_EQ(step.commandLine, c.line);
    if (step.kind == Kind::Library) {
      EXPECT_EQ(step.archiver, Archiver::UnAce32);
    }
    // This kind has an empty command line. The archive and folder travel in their own fields, the
    // folder without the trailing backslash that the library lines add.
    if (step.kind == Kind::AceLibrary) {
      EXPECT_EQ(step.archive, kArchive);
      EXPECT_EQ(step.target, kTarget);
    }
  }
  // The cases above all keep folders; here flat extraction must turn x into e on the UNACE32
  // route. The last case left the setting off and UnACEv2 absent, so both are put back first.
  UseUnace32(true);
  form1().IsUnACE32 = form1().IsUnACEV2 = true;
  EXPECT_EQ(BuildExtraction(L"ACE", kArchive, kTarget, Options({true, true})).commandLine,
            L"e -y0 \"C:\\in\\a.arc\" \"C:\\out\\\"");
}

// A known type without its archiver is NotRun, which is kept apart from Unsupported, the result
// for a code with no rule. The fixture's rk and yz2dec paths are still set here, so it is the flag
// that decides, not the path.
TEST_F(CommandLinesTest, ARowWhoseArchiverIsAbsentRunsNothing) {
  testing_support::SetEveryPresenceFlag(false);
  for (const wchar_t* code :
       {L"LZH", L"LHA", L"ZIP", L"CAB", L"GCA", L"RAR", L"7Z",  L"YZ1", L"YZ2", L"YZ2A6", L"ARJ", L"ARD", L"TAR",
        L"GZ",  L"Z",   L"BZ2", L"BZA", L"GZA", L"BEL", L"IMP", L"PQA", L"HKI", L"KTY",   L"ACE", L"RK"}) {
    EXPECT_EQ(BuildExtraction(code, kArchive, kTarget, Options({false, false})).kind, Kind::NotRun)
        << text::ToAnsi(code);
  }
  // The ZIP route decides which flag counts.
  form1().IsUnZip32 = true;
  // UNZIP32 is now the one archiver present, but a SevenZip32 route does not fall back on it.
  EXPECT_EQ(BuildExtraction(L"ZIP", kArchive, kTarget, Options({false, false}, Archiver::SevenZip32)).kind,
            Kind::NotRun);
  EXPECT_EQ(BuildExtraction(L"ZIP", kArchive, kTarget, Options({false, false}, Archiver::UnZip32)).kind, Kind::Library);
}

// Building the step only records that there is no rule. RunExtraction then either shows the
// message or, with errorSkip, stays quiet and returns a cause.
TEST_F(CommandLinesTest, AnUnsupportedTypeIsOneMessageUnlessErrorSkipIsOn) {
  // Codes are compared exactly: a lower-case code has no rule either.
  for (const wchar_t* code : {L"TXT", L"lzh", L"", L"BH"}) {
    EXPECT_EQ(BuildExtraction(code, kArchive, kTarget, Options({false, false})).kind, Kind::Unsupported)
        << text::ToAnsi(code);
  }
  const ExtractionStep step = BuildExtraction(L"TXT", L"C:\\in\\notes.txt", kTarget, Options({false, false}));
  {
    // The braces end this script before the quiet one starts, so the message allowed here cannot
    // excuse one in the second run.
    testing_support::ScriptedPrompts prompts;
    prompts.ExpectMessage();
    EXPECT_FALSE(RunExtraction(step, Options({false, false}), nullptr));
    // ASSERT, because the next lines index Seen()[0], which must not happen on an empty list.
    ASSERT_EQ(prompts.Seen().size(), 1u);
    EXPECT_EQ(prompts.Seen()[0].text, L"対応していない形式のファイルです");
    EXPECT_EQ(prompts.Seen()[0].title, L"Tallowick");
    // The mask keeps just the icon bits, so the button choice and other style flags are not pinned
    // down.
    EXPECT_EQ(prompts.Seen()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  }
  testing_support::ScriptedPrompts quiet;  // fails on any prompt
  // The step was built without errorSkip and is reused here: what counts is the options given to
  // RunExtraction.
  StepOptions skip = Options({false, false});
  skip.errorSkip = true;
  const BatchCommandLines::Outcome outcome = RunExtraction(step, skip, nullptr);
  // Skipping mutes the message, but the extraction still counts as failed.
  EXPECT_FALSE(outcome);
  EXPECT_EQ(outcome.cause, L" is not Archive!");  // the error log's word for it
}

// Self-extractors take the row of the library that accepted them in the probe, without testing its
// flag again; some codes have no extraction and fail silently.
TEST_F(CommandLinesTest, SelfExtractorsByTheLibraryThatAcceptsThem) {
  testing_support::StandinSession standins;
  form1().IsRKEXE = false;  // the rk probe runs a program; only its own case needs it
  const std::wstring p = kPaths;
  const struct {
    const char* acceptedBy;
    Kind kind;
    Archiver library;
    // Left empty for kinds other than Library, where the loop moves on before reading them.
    // UNLHA32 differs from the LZH row, with e -y -jf0 in place of e -c1 -m1 -y1 -jf0; the other
    // libraries repeat their archive lines.
    std::wstring lines[4];
    // clang-format off
  } cases[] = {
      {"UNLHA32", Kind::Library, Archiver::UnLha32,
       {L"e -y -jf0 " + p, L"e -jf0 " + p, L"x -y -jf0 " + p, L"x -jf0 " + p}},
      {"UNZIP32", Kind::Library, Archiver::UnZip32,
       {L"-x -j -o -s -V -i -C -qq " + p, L"-x -j -s -V -i -C -qq " + p, L"-x -o -s -V -i -C -qq " + p,
        L"-x -s -V -i -C -qq " + p}},
      {"CAB32", Kind::Library, Archiver::Cab32, {L"-x -j -o " + p, L"-x -j " + p, L"-x -o " + p, L"-x " + p}},
      {"UNGCA32", Kind::Library, Archiver::UnGCA32,
       {L"e -xx0 -yx0 -sx1 " + p, L"e -xx0 -yx1 -sx1 " + p, L"e -xx1 -yx0 -sx1 " + p, L"e -xx1 -yx1 -sx1 " + p}},
      {"UNRAR32", Kind::Library, Archiver::UnRAR32, {L"-e -y -o " + p, L"-e " + p, L"-x -y -o " + p, L"-x " + p}},
      {"7-ZIP32", Kind::Library, Archiver::SevenZip32, {L"e -y " + p, L"e " + p, L"x -y " + p, L"x " + p}},
      {"YZ1", Kind::Library, Archiver::Yz1,
       {L"x -x0 -y1 " + p, L"x -x0 -y2 " + p, L"x -x1 -y1 " + p, L"x -x1 -y2 " + p}},
      {"UNIMP32", Kind::Library, Archiver::UnImp32,
       {L"e -a -r -c0 -y " + p + L" *", L"e -a -r -c2 " + p + L" *", L"x -a -r -c0 -y " + p + L" *",
        L"x -a -r -c2 " + p + L" *"}},
      {"UNACE32", Kind::AceLibrary, Archiver::None, {}},
      {"UNARJ32J", Kind::NotRun, Archiver::None, {}},
      {"TAR32", Kind::NotRun, Archiver::None, {}},
      {"BGA32", Kind::NotRun, Archiver::None, {}},
      {"PAQAR32", Kind::NotRun, Archiver::None, {}},
      {"UNHKI32", Kind::NotRun, Archiver::None, {}},
      {"", Kind::NotRun, Archiver::None, {}},  // accepted by none
  };
  // clang-format on
  UseUnace32(true);  // never the UNACE32 route for a self-extractor
  // Combinations 1 and 3 ask for confirmation, which with the setting on would send an ACE archive
  // to UNACE32. The self-extractor must give AceLibrary in all four.
  for (const auto& c : cases) {
    standin::Archive sfx;
    sfx.entries = {standin::File("a.txt", 3)};
    // Names the library that will accept the file when BuildExtraction probes it. The empty name
    // becomes an empty list, so that no library accepts it and the result is NotRun.
    sfx.sfx = c.acceptedBy[0] ? std::vector<std::string>{c.acceptedBy} : std::vector<std::string>{};
    const std::wstring archive = standins.WriteArchive(L"setup.exe", sfx);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::string("accepted by ") + c.acceptedBy + " combination " + std::to_string(i));
      // The batch's ZIP route does not matter to a self-extracting zip.
      const ExtractionStep step =
          BuildExtraction(L"EXE", archive, kTarget, Options(kCombinations[i], Archiver::SevenZip32));
      ASSERT_EQ(step.kind, c.kind) << Describe(step);
      // The other kinds have empty expected lines, in which the search for kArchive below would
      // find nothing and replace would throw.
      if (c.kind != Kind::Library) continue;
      EXPECT_EQ(step.archiver, c.library);
      std::wstring expected = c.lines[i];
      // The table is written with kArchive, but the probe needs a file that exists. Swapping in
      // the path from WriteArchive leaves the quotes, switches and target as they were.
      expected.replace(expected.find(kArchive), wcslen(kArchive), archive);
      EXPECT_EQ(step.commandLine, expected);
    }
  }

  // rk: rk.exe by its full path in quotes, as for an rk archive; nothing without rk.exe.
  form1().IsRKEXE = true;
  form1().RKEXEPath = testing_support::ProgramFolder();
  standin::Archive rk;
  rk.entries = {standin::File("a.txt", 3)};
  rk.sfx = std::vector<std::string>{"RK"};
  const std::wstring archive = standins.WriteArchive(L"rk-setup.exe", rk);
  const ExtractionStep step = BuildExtraction(L"EXE", archive, kTarget, Options({true, false}));
  EXPECT_EQ(step.kind, Kind::Console) << Describe(step);
  // The same shape as the first RK line of the console test: flat gives -e, and no confirmation
  // gives -O. The folder and rk.exe are joined with nothing between them, so the folder has to end
  // in a backslash.
  EXPECT_EQ(step.commandLine, L"\"" + form1().RKEXEPath + L"rk.exe\" -e -y -O -D\"C:\\out\" \"" + archive + L"\"");
}

}  // namespace
