// The extraction command lines the batch and the viewer send, row by row: the stand-in extracts
// what each line asks for, flat or keeping folders, overwriting or keeping existing files, and
// journals the line byte for byte.
#include <gtest/gtest.h>

#include "common/text.h"
#include "standin_test_support.h"

namespace standin_tests {
namespace {

using standin::Archive;
using standin::File;
using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

enum class Form { Standard, Tar, Bel, Paqar, Rk, RkSfx, Yz2 };
// What becomes of a file already in the target. BySwitch replaces it on the unconfirmed lines and
// keeps it on the confirmed ones; Always and Never give the same outcome whichever switch is sent.
enum class Overwrite { BySwitch, Always, Never };

// Fragments of one line. They carry their own blanks, since BatchLine mostly joins them with
// nothing between, so a blank added or lost here changes the line under test.
struct Row {
  const char* name;
  const wchar_t* file;  // library or program
  // Also the function name the journal must show for the call; the program rows use "extract".
  const char* prefix;
  Form form;
  const char* verbFlat;
  const char* verbKeep;
  const char* noConfirm;
  const char* confirm;
  const char* lead = "";
  const char* tail = "";
  // Null falls back to lead, while any other text replaces it. For KTY the flat line has "r " and
  // the keeping line "r  ", one blank more.
  const char* leadKeep = nullptr;  // when keeping folders takes another lead
  // False where the line has no way to ask for folders or none; the test then expects the flat
  // result from both settings.
  bool honoursFlat = true;
  Overwrite overwrite = Overwrite::BySwitch;
};

// Quotes are added only where a blank needs them: C:\a b\rk.exe gains them and C:\bin\rk.exe stays
// bare.
std::string QuotePathSpaces(const std::string& path) {
  return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

// The line exactly as the batch builds it for the row.
std::string BatchLine(const Row& row, bool flat, bool confirm, const std::string& archive, const std::string& target) {
  // The verb decides between flat and keeping folders, the next fragment between asking and not
  // asking; every Form that uses them puts the verb first.
  const std::string verb = flat ? row.verbFlat : row.verbKeep;
  const std::string overwrite = confirm ? row.confirm : row.noConfirm;
  // The target ends in a backslash right before its closing quote. Forms that build their own
  // target leave that backslash out.
  const std::string quoted = "\"" + archive + "\" \"" + target + "\\\"";
  const std::string bin = Ansi(Bin(L""));
  switch (row.form) {
    case Form::Standard:
      // For LZH, flat and unconfirmed, this gives: e -c1 -m1 -y1 -jf0 "archive" "target\".
      return verb + overwrite + (!flat && row.leadKeep ? row.leadKeep : row.lead) + quoted + row.tail;
    case Form::Tar: return verb + quoted;
    // Neither verb nor switch is sent, so a row's four lines differ only in their target.
    case Form::Bel: return " " + quoted;
    // The blank before -b belongs to this form, so "-q2" has none of its own and the confirmed
    // line has two blanks after the verb.
    case Form::Paqar: return verb + overwrite + " -b\"" + target + "\" \"" + archive + "\"";
    case Form::Rk:
      return QuotePathSpaces(bin + "rk.exe") + verb + overwrite + "-D\"" + target + "\" \"" + archive + "\"";
    // Unlike Rk, the program is named without .exe and its path is never quoted.
    case Form::RkSfx: return bin + "rk" + verb + overwrite + "-D\"" + target + "\" \"" + archive + "\"";
    case Form::Yz2:
      // Target and archive are quoted only if they hold a blank, and the -d stays outside the
      // quotes: -d"C:\t0\x y".
      return QuotePathSpaces(bin + "yz2dec.exe") + " " + overwrite + "-d" + QuotePathSpaces(target) + " " +
             QuotePathSpaces(archive) + " -j";
  }
  return {};
}

// clang-format off
const Row kBatchRows[] = {
    {"LZH", L"UNLHA32.DLL", "Unlha", Form::Standard, "e ", "x ", "-c1 -m1 -y1 ", "-c0 -m0 ", "-jf0 "},
    {"ZIP UNZIP32", L"UNZIP32.DLL", "UnZip", Form::Standard, "-x -j ", "-x ", "-o ", "", "-s -V -i -C -qq "},
    {"ZIP 7-ZIP32, 7Z", L"7-ZIP32.DLL", "SevenZip", Form::Standard, "e ", "x ", "-y ", ""},
    {"CAB", L"CAB32.DLL", "Cab", Form::Standard, "-x -j ", "-x ", "-o ", ""},
    {"GCA", L"UNGCA32.DLL", "UnGCA", Form::Standard, "e -xx0 ", "e -xx1 ", "-yx0 ", "-yx1 ", "-sx1 "},
    {"RAR", L"UNRAR32.DLL", "Unrar", Form::Standard, "-e ", "-x ", "-y -o ", ""},
    {"YZ1", L"YZ1.DLL", "Yz1", Form::Standard, "x -x0 ", "x -x1 ", "-y1 ", "-y2 "},
    {"ARJ", L"UNARJ32J.DLL", "Unarj", Form::Standard, "e ", "x ", "-y- ", ""},
    {"BZA", L"BGA32.DLL", "Bga", Form::Standard, "x -a -j ", "x -a ", "-o ", ""},
    {"IMP", L"UNIMP32.DLL", "UnImp", Form::Standard, "e -a -r ", "x -a -r ", "-c0 -y ", "-c2 ", "", " *"},
    {"HKI", L"UNHKI32.DLL", "UnHki", Form::Standard, "e ", "x ", "-ga0 ", "-ga1 ", "", " *.*"},
    {"KTY", L"KTY32.DLL", "Kty", Form::Standard, "e ", "x ", "c3 ", "c0 q ", "r ", "", "r  "},
    {"TAR", L"TAR32.DLL", "Tar", Form::Tar, "-x --use-directory=0 ", "-x --use-directory=1 ", "", "", "", "",
     nullptr, true, Overwrite::Always},
    {"BEL", L"UNBEL32.DLL", "Unbel", Form::Bel, "", "", "", "", "", "", nullptr, false, Overwrite::Always},
    {"PQA", L"PAQAR32.DLL", "Paqar", Form::Paqar, "e ", "x ", "-q2", ""},
    {"ACE UNACE32", L"UNACE32.DLL", "Unace", Form::Standard, "e ", "x ", "-y0 ", "-y0 ", "", "", nullptr, true,
     Overwrite::Never},
    {"EXE LZH", L"UNLHA32.DLL", "Unlha", Form::Standard, "e ", "x ", "-y ", "", "-jf0 "},
    {"RK", L"rk.exe", "extract", Form::Rk, " -e -y ", " -x -y ", "-O ", ""},
    {"EXE RK", L"rk.exe", "extract", Form::RkSfx, " -e -y ", " -x -y ", "-O ", ""},
    {"YZ2", L"yz2dec.exe", "extract", Form::Yz2, "", "", "-y ", "", "", "", nullptr, false},
};
// clang-format on

class CommandLinesTest : public StandinTest {
 protected:
  // Entries at the top and in a folder; the names in code page 932 hold a trail byte 0x5C and a blank.
  std::wstring Sample(const std::wstring& name) {
    // The sizes 5 and 7 tell the files apart from each other, and 5 also tells top.txt from the
    // 3-byte file the batch test puts in its place beforehand.
    Archive archive;
    archive.entries = {File("top.txt", 5), File("dir/inner.txt", 7), File("dir/a b.txt", 3)};
    return WriteArchive(name, archive);
  }
  // Makes t<n> and a folder inside it, in two calls because CreateDirectoryW creates one level
  // only. The path comes back without a closing backslash, which the lines add where they want it.
  // Its last character ends in byte 0x5C in code page 932, so code that looks at single bytes
  // would see a backslash there. A number used twice in one test would find the earlier files.
  std::wstring NewTarget(int n) {
    const std::wstring parent = dir_ / (L"t" + std::to_wstring(n));
    const std::wstring target = parent + L"\\出力 表";
    CreateDirectoryW(parent.c_str(), nullptr);
    CreateDirectoryW(target.c_str(), nullptr);
    return target;
  }
};

TEST_F(CommandLinesTest, BatchRowsExtractWhatTheySay) {
  const std::string archive = Ansi(Sample(L"ソース 表.arc"));
  int n = 0;
  for (const Row& row : kBatchRows) {
    // Programs are started as processes, so only the other rows need their library to load.
    const bool program = row.form == Form::Rk || row.form == Form::RkSfx || row.form == Form::Yz2;
    Library library(row.file, row.prefix);
    if (!program) {
      ASSERT_TRUE(library) << row.name;
    }
    for (const bool flat : {true, false}) {
      for (const bool confirm : {false, true}) {
        const std::wstring target = NewTarget(n++);
        // Three bytes against the archive's five: the size afterwards shows whether the file was
        // replaced.
        WriteFileBytes(target + L"\\top.txt", "old");
        const std::string line = BatchLine(row, flat, confirm, archive, Ansi(target));
        const std::string context =
            std::string(row.name) + (flat ? " flat" : " keep") + (confirm ? " confirm: " : " no confirmation: ") + line;
        // Cleared before the call, so that the record read below cannot be left over from an
        // earlier line.
        ClearJournal();
        if (program) {
          EXPECT_EQ(RunProgram(text::FromAnsi(line)).exitCode, 0u) << context;
        } else {
          EXPECT_EQ(library.Command(line), 0) << context;
        }

        // With BySwitch, the unconfirmed line must leave 5 bytes and the confirmed one the old 3.
        // A kept file is no failure: the result is 0 either way.
        const bool overwritten =
            row.overwrite == Overwrite::Always || (row.overwrite == Overwrite::BySwitch && !confirm);
        EXPECT_EQ(ReadFileBytes(target + L"\\top.txt").size(), overwritten ? 5u : 3u) << context;
        // Each branch also checks that the other layout is absent, so an extraction that wrote
        // both would fail.
        if (flat || !row.honoursFlat) {
          EXPECT_EQ(ReadFileBytes(target + L"\\inner.txt").size(), 7u) << context;
          EXPECT_FALSE(FolderExists(target + L"\\dir")) << context;
        } else {
          EXPECT_EQ(ReadFileBytes(target + L"\\dir\\inner.txt").size(), 7u) << context;
          EXPECT_FALSE(FileExists(target + L"\\inner.txt")) << context;
        }
        const standin::JournalLine call = LastCall();
        EXPECT_EQ(call.library, Ansi(row.file)) << context;
        EXPECT_EQ(call.function, row.prefix) << context;
        EXPECT_EQ(call.window, program ? "" : "4660") << context;
        // The text is compared whole, so quoting, double blanks and code page 932 bytes must all
        // reach the journal unchanged.
        EXPECT_EQ(call.text, line) << context;
        EXPECT_EQ(call.result, "0") << context;
      }
    }
  }
}

TEST_F(CommandLinesTest, ViewerLinesExtractTheOneEntryTheyName) {
  const std::string archive = Ansi(Sample(L"viewer.arc"));
  struct Case {
    const wchar_t* file;
    const char* prefix;
    std::string line;  // {A} the archive, {T} the target folder
    std::vector<const wchar_t*> present;
  };
  const std::string bin = Ansi(Bin(L""));
  // The odd spacing and the place of each switch are part of the case. The same library appears
  // with and without folders, and present follows the verb: "e" gives inner.txt, "-x" of UNZIP32
  // gives dir\inner.txt.
  const Case cases[] = {
      {L"UNLHA32.DLL", "Unlha", "e -c1 -m1 -y1  \"{A}\" \"{T}\\\" dir/inner.txt -y -jf0", {L"inner.txt"}},
      {L"UNLHA32.DLL", "Unlha", "x -c0 -m0  \"{A}\" \"{T}\\\" \"dir/a b.txt\" -y -jf0", {L"dir\\a b.txt"}},
      {L"UNZIP32.DLL", "UnZip", "-x -o -s -V -i -C -qq \"{A}\" \"{T}\\\" dir/inner.txt", {L"dir\\inner.txt"}},
      {L"UNIMP32.DLL", "UnImp", "-o\"{T}\\\" -a \"{A}\" dir/inner.txt", {L"inner.txt"}},
      {L"TAR32.DLL", "Tar", "-x --use-directory=0 \"{A}\" \"{T}\\\" dir/inner.txt", {L"inner.txt"}},
      {L"rk.exe", "extract", bin + "rk.exe -x -y -D\"{T}\" \"{A}\" \"dir/inner.txt\"", {L"dir\\inner.txt"}},
      {L"rk.exe", "extract", bin + "rk -e -y -O -D\"{T}\" \"{A}\" \"dir/a b.txt\"", {L"a b.txt"}},
  };
  // The batch test's 20 rows use t0 to t79, so these folder names stay clear of them.
  int n = 100;
  for (const Case& c : cases) {
    const std::wstring target = NewTarget(n++);
    std::string line = c.line;
    // Only the first match is replaced, so a line must hold each placeholder exactly once; a
    // missing one makes replace throw.
    line.replace(line.find("{A}"), 3, archive);
    line.replace(line.find("{T}"), 3, Ansi(target));
    if (c.prefix == std::string("extract")) {
      EXPECT_EQ(RunProgram(text::FromAnsi(line)).exitCode, 0u) << line;
    } else {
      // The temporary Library lives until the end of this expression, so it is still there while
      // the command runs.
      EXPECT_EQ(Library(c.file, c.prefix).Command(line), 0) << line;
    }
    for (const wchar_t* name : c.present) EXPECT_TRUE(FileExists(target + L"\\" + name)) << line;
    // top.txt is in the archive but not named on the line, so its presence would mean that the
    // entry filter was ignored.
    EXPECT_FALSE(FileExists(target + L"\\top.txt")) << line;
    EXPECT_EQ(LastCall().text, line);
  }
}

TEST_F(CommandLinesTest, LinesTheLibraryCannotReadFail) {
  const std::string archive = Ansi(Sample(L"bad.arc"));
  const std::string target = Ansi(dir_ / L"never\\");
  Library lha(L"UNLHA32.DLL", "Unlha");
  for (const std::string& line :
       {std::string("q \"") + archive + "\" \"" + target + "\"",  // no verb
        std::string("e \"") + archive + "\" \"" + Ansi(dir_ / L"never") + "\"", std::string("e -c1"),
        std::string("e \"") + archive + "\" \"" + target + "\" nothing.txt"}) {
    EXPECT_NE(lha.Command(line), 0) << line;
  }
  EXPECT_FALSE(FileExists(dir_ / L"never\\top.txt"));
}

}  // namespace
}  // namespace standin_tests
