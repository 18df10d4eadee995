#include "viewer/single_entry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "archivers/inspection_fixture.h"
#include "common/execute.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "common/program_context.h"
#include "common/settings_file.h"
#include "common/text.h"
#include "support/scripted_prompts.h"
#include "support/test_support.h"
#include "viewer/frm_list_viewer.h"

using ArchiveTypes::Archiver;
using SingleEntry::Step;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::ScriptedPrompts;

namespace {

using Kind = Step::Kind;

// The archive and target of the command-line tables, and the two paths as most lines name them.
const std::wstring kArchive = L"C:\\in\\arc.x";
const std::wstring kTarget = L"C:\\out";
const std::wstring kPaths = L"\"C:\\in\\arc.x\" \"C:\\out\\\"";

std::string Prefix(Archiver archiver) { return ArchiveTypes::Info(archiver).prefix; }

class CommandLineTest : public testing::Test {
 protected:
  CommandLineTest() {
    testing_support::SetEveryPresenceFlag(true);
    saved_ = programContext().RKEXEPath;
    programContext().RKEXEPath = L"C:\\tools\\";
  }
  ~CommandLineTest() override {
    testing_support::SetEveryPresenceFlag(false);
    programContext().RKEXEPath = saved_;
  }
  std::wstring saved_;
};

struct LineCase {
  const wchar_t* extension;
  bool keep, confirm, use7Zip, useUnace32;
  const wchar_t* entry;
  Kind kind;
  Archiver archiver;
  std::wstring line;
  bool keepsFolders;
};

void ExpectStep(const Step& step, const LineCase& c) {
  EXPECT_EQ(step.kind, c.kind);
  EXPECT_EQ(Prefix(step.archiver), Prefix(c.archiver));
  EXPECT_EQ(step.commandLine, c.line);
  if (c.kind != Kind::NotRun && c.kind != Kind::Unsupported) {
    EXPECT_EQ(step.keepsFolders, c.keepsFolders);
  }
}

// The entry's name is checked exactly where the step hands it to the archiver.
void ExpectNameCheckWhereNamed(const Step& step, const LineCase& c) {
  if (c.kind == Kind::Unsupported || c.kind == Kind::NotRun) return;
  std::wstring slashed = c.entry;
  std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
  const bool named = c.kind == Kind::AceLibrary || step.commandLine.find(c.entry) != std::wstring::npos ||
                     step.commandLine.find(slashed) != std::wstring::npos;
  EXPECT_EQ(SingleEntry::NamesEntry(text::Lower(c.extension), c.useUnace32), named);
}

TEST_F(CommandLineTest, EveryExtensionFlatAndKeepingFoldersWithAndWithoutConfirmation) {
  const std::wstring p = kPaths;
  const wchar_t* e = L"doc/readme.txt";
  const std::wstring rk = L"\"C:\\tools\\rk.exe\"";
  // clang-format off
  const LineCase cases[] = {
      // extension, keep, confirm, Use7Zip, UseUNACE32, entry
      {L"lzh", false, false, false, false, e, Kind::Library, Archiver::UnLha32, L"e -c1 -m1 -y1  " + p + L" doc/readme.txt -y -jf0", false},
      {L"lzh", true, true, false, false, e, Kind::Library, Archiver::UnLha32, L"x -c0 -m0  " + p + L" doc/readme.txt -y -jf0", true},
      {L"lha", false, false, false, false, L"my file.txt", Kind::Library, Archiver::UnLha32, L"e -c1 -m1 -y1  " + p + L" \"my file.txt\" -y -jf0", false},
      {L"zip", false, false, false, false, e, Kind::Library, Archiver::UnZip32, L"-x -j -o -s -V -i -C -qq " + p + L" doc/readme.txt", false},
      {L"zip", true, true, false, false, e, Kind::Library, Archiver::UnZip32, L"-x -s -V -i -C -qq " + p + L" doc/readme.txt", true},
      {L"zip", false, false, true, false, e, Kind::Library, Archiver::SevenZip32, L"e -y " + p + L" doc/readme.txt", false},
      {L"7z", true, true, false, false, e, Kind::Library, Archiver::SevenZip32, L"x " + p + L" doc/readme.txt", true},
      {L"cab", false, false, false, false, e, Kind::Library, Archiver::Cab32, L"-x -j -o " + p + L" doc/readme.txt", false},
      {L"cab", true, true, false, false, e, Kind::Library, Archiver::Cab32, L"-x " + p + L" doc/readme.txt", true},
      {L"gca", false, false, false, false, e, Kind::Library, Archiver::UnGCA32, L"e -xx0 -yx0 -sx1 " + p + L" doc/readme.txt", false},
      {L"gca", true, true, false, false, e, Kind::Library, Archiver::UnGCA32, L"e -xx1 -yx1 -sx1 " + p + L" doc/readme.txt", true},
      {L"rar", false, false, false, false, e, Kind::Library, Archiver::UnRAR32, L"-e -y -o " + p + L" doc/readme.txt", false},
      {L"rar", true, true, false, false, e, Kind::Library, Archiver::UnRAR32, L"-x " + p + L" doc/readme.txt", true},
      {L"yz1", false, false, false, false, e, Kind::Library, Archiver::Yz1, L"x -x0 -y1 " + p + L" doc/readme.txt", false},
      {L"yz1", true, true, false, false, e, Kind::Library, Archiver::Yz1, L"x -x1 -y2 " + p + L" doc/readme.txt", true},
      {L"arj", false, false, false, false, e, Kind::Library, Archiver::UnArj32J, L"e -y- " + p + L" doc/readme.txt", false},
      {L"ard", true, true, false, false, e, Kind::Library, Archiver::UnArj32J, L"x " + p + L" doc/readme.txt", true},
      {L"tar", false, false, false, false, e, Kind::Library, Archiver::Tar32, L"-x --use-directory=0 " + p + L" doc/readme.txt", false},
      {L"gz", true, true, false, false, e, Kind::Library, Archiver::Tar32, L"-x --use-directory=1 " + p + L" doc/readme.txt", true},
      {L"z", true, false, false, false, e, Kind::Library, Archiver::Tar32, L"-x --use-directory=1 " + p + L" doc/readme.txt", true},
      {L"bz2", false, true, false, false, e, Kind::Library, Archiver::Tar32, L"-x --use-directory=0 " + p + L" doc/readme.txt", false},
      {L"bza", false, false, false, false, e, Kind::Library, Archiver::Bga32, L"x -a -j -o " + p + L" doc/readme.txt", false},
      {L"gza", true, true, false, false, e, Kind::Library, Archiver::Bga32, L"x -a " + p + L" doc/readme.txt", true},
      {L"imp", false, false, false, false, e, Kind::Library, Archiver::UnImp32, L"e -a -r -c0 -y " + p + L" doc/readme.txt", false},
      {L"imp", true, true, false, false, e, Kind::Library, Archiver::UnImp32, L"x -a -r -c2 " + p + L" doc/readme.txt", true},
      {L"hki", false, false, false, false, e, Kind::Library, Archiver::UnHki32, L"e -ga0 " + p + L" doc/readme.txt", false},
      {L"hki", true, true, false, false, e, Kind::Library, Archiver::UnHki32, L"x -ga1 " + p + L" doc/readme.txt", true},
      {L"kty", false, false, false, false, e, Kind::Library, Archiver::Kty32, L"e c3 r " + p + L" doc/readme.txt", false},
      {L"kty", true, true, false, false, e, Kind::Library, Archiver::Kty32, L"x c0 q r " + p + L" doc/readme.txt", true},
      // The whole archive: no entry name.
      {L"bel", true, true, false, false, e, Kind::Library, Archiver::UnBel32, L" " + p, true},
      {L"ace", false, false, false, true, e, Kind::Library, Archiver::UnAce32, L"e -y1 -o " + p, false},
      {L"ace", true, true, false, true, e, Kind::Library, Archiver::UnAce32, L"x -y0 " + p, true},
      // The ACE library restores the stored folders whatever the setting.
      {L"ace", false, false, false, false, e, Kind::AceLibrary, Archiver::None, L"", true},
      // rk.exe by its full path in quotes: "/" separators, the paths and the entry always quoted.
      {L"rk", false, false, false, false, L"dir\\a b.txt", Kind::Rk, Archiver::None,
       rk + L" -e -y -O -D\"C:\\out\" \"C:\\in\\arc.x\" \"dir/a b.txt\"", false},
      {L"rk", true, true, false, false, L"dir\\a.txt", Kind::Rk, Archiver::None,
       rk + L" -x -y -D\"C:\\out\" \"C:\\in\\arc.x\" \"dir/a.txt\"", true},
      {L"yz2", false, false, false, false, e, Kind::Unsupported, Archiver::None, L"", false},
      {L"pqa", false, false, false, false, e, Kind::Unsupported, Archiver::None, L"", false},
      {L"bh", false, false, false, false, e, Kind::Unsupported, Archiver::None, L"", false},
      {L"", false, false, false, false, e, Kind::Unsupported, Archiver::None, L"", false},
  };
  // clang-format on
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.extension)) + (c.keep ? " keep" : " flat") +
                 (c.confirm ? " confirm" : "") + (c.use7Zip ? " Use7Zip" : "") + (c.useUnace32 ? " UseUNACE32" : ""));
    const Step step = SingleEntry::ForExtension(c.extension, kArchive, c.entry, kTarget,
                                                {c.keep, c.confirm, c.use7Zip, c.useUnace32});
    ExpectStep(step, c);
    ExpectNameCheckWhereNamed(step, c);
    if (c.kind == Kind::AceLibrary) {
      EXPECT_EQ(step.archive, kArchive);
      EXPECT_EQ(step.entry, c.entry);  // unchanged
      EXPECT_EQ(step.target, kTarget);
    }
  }
}

// rk.exe reads its line by the C runtime's rules: a quoted target ending in "\" keeps its closing
// quote only with that backslash doubled, or the archive and the entry would run into the target.
TEST_F(CommandLineTest, RkTargetEndingInABackslashKeepsItsQuote) {
  const SingleEntry::Options options{false, false, false, false};
  EXPECT_EQ(SingleEntry::ForExtension(L"rk", kArchive, L"a.txt", L"D:\\my out\\", options).commandLine,
            L"\"C:\\tools\\rk.exe\" -e -y -O -D\"D:\\my out\\\\\" \"C:\\in\\arc.x\" \"a.txt\"");
  EXPECT_EQ(SingleEntry::ForSfxCode(L"RK", kArchive, L"a.txt", L"D:\\", options).commandLine,
            L"\"C:\\tools\\rk.exe\" -e -y -O -D\"D:\\\\\" \"C:\\in\\arc.x\" \"a.txt\"");
}

TEST_F(CommandLineTest, AbsentArchiversRunNothing) {
  const struct {
    const wchar_t* extension;
    bool useUnace32;
    std::vector<bool ProgramContext::*> absent;
  } cases[] = {
      {L"lzh", false, {&ProgramContext::IsUnLha32}},
      {L"zip", false, {&ProgramContext::IsUnZip32}},
      {L"ace", false, {&ProgramContext::IsUnACEV2}},
      // UNACE32 also needs the ACE library's flag.
      {L"ace", true, {&ProgramContext::IsUnACEV2}},
      {L"ace", true, {&ProgramContext::IsUnACE32}},
      {L"rk", false, {&ProgramContext::IsRKEXE}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.extension)));
    testing_support::SetEveryPresenceFlag(true);
    for (auto flag : c.absent) programContext().*flag = false;
    EXPECT_EQ(SingleEntry::ForExtension(c.extension, kArchive, L"a", kTarget, {false, false, false, c.useUnace32}).kind,
              Kind::NotRun);
  }
}

TEST_F(CommandLineTest, SelfExtractorsAlwaysFlatAndOverwriting) {
  const std::wstring p = kPaths;
  const wchar_t* e = L"doc/readme.txt";
  // clang-format off
  const LineCase cases[] = {
      // code, keep/confirm are asked for and ignored; UseUNACE32
      {L"LZH", true, true, false, false, e, Kind::Library, Archiver::UnLha32, L"e " + p + L" doc/readme.txt -y -jf0", false},
      {L"ZIP", true, true, true, false, e, Kind::Library, Archiver::UnZip32, L"-x -j -o -s -V -i -C -qq " + p + L" doc/readme.txt", false},
      {L"CAB", true, true, false, false, e, Kind::Library, Archiver::Cab32, L"-x -j -o " + p + L" doc/readme.txt", false},
      {L"GCA", true, true, false, false, e, Kind::Library, Archiver::UnGCA32, L"e -xx0 -yx0 -sx1 " + p + L" doc/readme.txt", false},
      {L"RAR", true, true, false, false, e, Kind::Library, Archiver::UnRAR32, L"-e -y -o " + p + L" doc/readme.txt", false},
      {L"7Z", true, true, false, false, e, Kind::Library, Archiver::SevenZip32, L"e -y " + p + L" doc/readme.txt", false},
      {L"YZ1", true, true, false, false, e, Kind::Library, Archiver::Yz1, L"x -x0 -y1 " + p + L" doc/readme.txt", false},
      {L"ARJ", true, true, false, false, e, Kind::Library, Archiver::UnArj32J, L"e -y- " + p + L" doc/readme.txt", false},
      {L"TAR", true, true, false, false, e, Kind::Library, Archiver::Tar32, L"-x --use-directory=0 " + p + L" doc/readme.txt", false},
      {L"BGA", true, true, false, false, L"a b.txt", Kind::Library, Archiver::Bga32, L"x -j -o " + p + L" \"a b.txt\"", false},
      {L"IMP", true, true, false, false, e, Kind::Library, Archiver::UnImp32, L"-o\"C:\\out\\\" -a \"C:\\in\\arc.x\" doc/readme.txt", false},
      {L"ACE", true, true, false, true, e, Kind::Library, Archiver::UnAce32, L"e -y0 " + p, false},
      {L"ACE", true, true, false, false, e, Kind::AceLibrary, Archiver::None, L"", true},
      // rk.exe as for an rk archive, flat and overwriting.
      {L"RK", true, true, false, false, L"dir\\a.txt", Kind::Rk, Archiver::None,
       L"\"C:\\tools\\rk.exe\" -e -y -O -D\"C:\\out\" \"C:\\in\\arc.x\" \"dir/a.txt\"", false},
      {L"PQA", false, false, false, false, e, Kind::Unsupported, Archiver::None, L"", false},
      {L"HKI", false, false, false, false, e, Kind::Unsupported, Archiver::None, L"", false},
      {L"", false, false, false, false, e, Kind::Unsupported, Archiver::None, L"", false},
  };
  // clang-format on
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.extension)));
    const Step step =
        SingleEntry::ForSfxCode(c.extension, kArchive, c.entry, kTarget, {c.keep, c.confirm, c.use7Zip, c.useUnace32});
    ExpectStep(step, c);
    ExpectNameCheckWhereNamed(step, c);
  }
}

TEST(SingleEntryPaths, SubfolderTargetAndExpectedPath) {
  EXPECT_EQ(SingleEntry::SubfolderTarget(L"C:\\out", L"C:\\in\\data.lzh"), L"C:\\out\\data");
  EXPECT_EQ(SingleEntry::SubfolderTarget(L"C:\\out\\", L"C:\\in\\data.v2.lzh"), L"C:\\out\\data.v2");
  EXPECT_EQ(SingleEntry::SubfolderTarget(L"C:\\out", L"C:\\in\\data"), L"C:\\out\\data");
  // Names that would put the entry into the target itself or above it.
  for (const wchar_t* archive : {L"C:\\in\\.lzh", L"C:\\in\\..lzh", L"C:\\in\\...lzh"}) {
    EXPECT_EQ(SingleEntry::SubfolderTarget(L"C:\\out", archive), std::nullopt) << testing::PrintToString(archive);
  }

  EXPECT_EQ(SingleEntry::ExpectedPath(L"C:\\out", L"doc/readme.txt", false), L"C:\\out\\readme.txt");
  EXPECT_EQ(SingleEntry::ExpectedPath(L"C:\\out", L"doc/readme.txt", true), L"C:\\out\\doc\\readme.txt");
  EXPECT_EQ(SingleEntry::ExpectedPath(L"C:\\out", L"doc\\readme.txt", false), L"C:\\out\\readme.txt");
}

TEST(SingleEntryPaths, LiesUnderComparesFullPaths) {
  EXPECT_TRUE(FileSystem::LiesUnder(L"C:\\out\\a.txt", L"C:\\out"));
  EXPECT_TRUE(FileSystem::LiesUnder(L"C:\\out\\\\d\\a.txt", L"c:\\OUT\\"));
  EXPECT_FALSE(FileSystem::LiesUnder(L"C:\\out\\..\\a.txt", L"C:\\out"));
  EXPECT_FALSE(FileSystem::LiesUnder(L"C:\\outside\\a.txt", L"C:\\out"));
  EXPECT_FALSE(FileSystem::LiesUnder(L"C:\\out", L"C:\\out"));
  EXPECT_FALSE(FileSystem::LiesUnder(L"D:\\out\\a.txt", L"C:\\out"));
}

// Hostile entry names: each with the start of the message it gets.
const struct {
  std::wstring name;
  const wchar_t* message;
} kHostile[] = {
    {L"a\"b.txt", L"項目名に扱えない文字"},
    {L"a\x01.txt", L"項目名に扱えない文字"},
    {L"a\tb.txt", L"項目名に扱えない文字"},
    {L"*.txt", L"項目名に扱えない文字"},
    {L"keep?.txt", L"項目名に扱えない文字"},
    {L"", L"項目名に扱えない文字"},
    {L"-d.txt", L"項目名が「-」または「@」"},
    {L"@list.txt", L"項目名が「-」または「@」"},
    {L"a\x7f.txt", L"項目名に扱えない文字"},
    {L"..\\sentinel.txt", L"項目名が解凍先の外"},
    // The platform trims a segment's trailing dots and blanks: these climb as ".." does.
    {L".. \\sentinel.txt", L"項目名が解凍先の外"},
    {L"d/.. /../sentinel.txt", L"項目名が解凍先の外"},
    {L"...\\sentinel.txt", L"項目名が解凍先の外"},
    {L"d\\.. .", L"項目名が解凍先の外"},
    {L"d/../../sentinel.txt", L"項目名が解凍先の外"},
    {L"d\\..", L"項目名が解凍先の外"},
    {L"\\sentinel.txt", L"項目名が解凍先の外"},
    {L"/sentinel.txt", L"項目名が解凍先の外"},
    {L"C:sentinel.txt", L"項目名が解凍先の外"},
    {L"\\\\server\\share\\a.txt", L"項目名が解凍先の外"},
    // Measured as it goes on the line, quoted and in code-page bytes, with room for its closing NUL.
    {std::wstring(260, L'k'), L"項目名が長すぎる"},
    {std::wstring(257, L'k') + L" ", L"項目名が長すぎる"},  // quoted, 260 characters
    {std::wstring(259, L'k') + L" ", L"項目名が長すぎる"},
    {std::wstring(130, L'\u30c6'), L"項目名が長すぎる"},  // 260 bytes
    // Seen as one name of 258 characters, which climbs nowhere; bare on the line, "../sentinel.txt"
    // would be a name of its own.
    {std::wstring(242, L'a') + L" ../sentinel.txt", L"項目名が長すぎる"},
    {L"caf\u00e9.txt", L"項目名をこの環境の文字コードで表せない"},
};

TEST(SingleEntryRefusal, HostileNamesAndNamesThatPass) {
  for (const auto& c : kHostile) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    const std::optional<std::wstring> refusal = SingleEntry::Refusal(c.name);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->starts_with(c.message));
  }
  const std::vector<std::wstring> passing = {L"a.txt",
                                             L"dir/sub\\a b.txt",
                                             L"..a.txt",
                                             L"a..b/c..",
                                             L"./a.txt",
                                             L"d/. /a.txt",
                                             L"d. /..a/a.txt",
                                             L"x-@.txt",
                                             L"\u30c6\u30b9\u30c8.txt",
                                             std::wstring(259, L'k'),
                                             std::wstring(256, L'k') + L" ",  // quoted, 259 characters
                                             std::wstring(129, L'\u30c6'),    // 258 bytes
                                             std::wstring(128, L'a') + L" " + std::wstring(128, L'b')};
  for (const std::wstring& name : passing) {
    EXPECT_EQ(SingleEntry::Refusal(name), std::nullopt) << testing::PrintToString(name);
  }
}

// The text of the last prompt shown; "" when none was.
std::wstring LastText(const ScriptedPrompts& prompts) {
  return prompts.Seen().empty() ? L"" : prompts.Seen().back().text;
}

// The commands through the viewer, against the stand-ins.
class ViewerCommandTest : public inspection::InspectionTest {
 protected:
  ViewerCommandTest() {
    out_ = standins_.Folder() / L"out";
    CreateDirectoryW(out_.c_str(), nullptr);
    sentinel_ = standins_.Folder() / L"sentinel.txt";
    testing_support::WriteFileBytes(sentinel_, "untouched");
    Setting(L"GENERAL", L"AlwaysPath", out_);
    Setting(L"GENERAL", L"MakeFolder4ListView", L"0");
    Setting(L"EXTRACT_ARCVIEW", L"OverWrite", L"0");
    previousHook_ = cExecute::SetHook([this](const cExecute::Launch& launch) -> std::optional<bool> {
      launches_.push_back(launch.commandLine);
      if (duringLaunch_) std::exchange(duringLaunch_, nullptr)();
      return launchResult_;
    });
  }
  ~ViewerCommandTest() override {
    cExecute::SetHook(previousHook_);
    frmlistviewer().ShowEntries({});
    frmlistviewer().CurrentFile.clear();
  }

  static void Setting(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    Module4::WriteIni(Module4::kSettingsFile, section, key, value);
  }
  // Shows the archive in the viewer with these rows and selects the first.
  static void Show(const std::wstring& archive, const std::vector<std::wstring>& names) {
    std::vector<ArchiverDLL_ListViewer::EntryRow> rows;
    for (const std::wstring& name : names) rows.push_back({name, L"", L"", L"", L""});
    frmlistviewer().CurrentFile = archive;
    frmlistviewer().ShowEntries(rows);
    frmlistviewer().SelectRow(0);
  }
  // The command-function calls of the journal, with their command lines.
  std::vector<std::string> Commands() const {
    std::vector<std::string> commands;
    for (const standin::JournalLine& line : standins_.Journal()) {
      if (line.function.find("Open") == std::string::npos && line.function.find("Find") == std::string::npos &&
          line.function.find("Close") == std::string::npos && line.function.find("Check") == std::string::npos &&
          line.function.find("Get") == std::string::npos)
        commands.push_back(line.function + " " + line.text);
    }
    return commands;
  }
  static std::string Ansi(const std::wstring& wide) { return text::ToAnsi(wide); }

  testing_support::RegisteredOpenCommand text_{L".txt"};  // the documents the tests open
  std::wstring out_, sentinel_;
  std::vector<std::wstring> launches_;
  std::optional<bool> launchResult_ = true;  // nullopt: the launcher starts it
  std::function<void()> duringLaunch_;       // what happens while the launched program runs
  cExecute::Hook previousHook_;
};

TEST_F(ViewerCommandTest, ExtractsTheSelectedEntryFlatOrWithItsFolders) {
  Present({Archiver::UnLha32});
  const std::wstring archive = Write(L"a.lzh", Entries({{"doc\\readme.txt", 5}, {"other.txt", 3}}));
  Show(archive, {L"doc\\readme.txt"});
  ScriptedPrompts prompts;
  ClearCalls();
  frmlistviewer().mnuExtractAlways_Click();
  EXPECT_THAT(Commands(), ElementsAre("Unlha e -c1 -m1 -y1  \"" + Ansi(archive) + "\" \"" + Ansi(out_) +
                                      "\\\" doc\\readme.txt -y -jf0"));
  EXPECT_TRUE(testing_support::FileExists(out_ + L"\\readme.txt"));
  EXPECT_FALSE(testing_support::FileExists(out_ + L"\\other.txt"));

  Setting(L"GENERAL", L"MakeFolder4ListView", L"1");
  std::wstring entry = L"doc\\readme.txt", folder = out_, path;
  EXPECT_TRUE(frmlistviewer().ExtractFile(archive, entry, folder, path));
  EXPECT_EQ(path, out_ + L"\\doc\\readme.txt");
  EXPECT_TRUE(testing_support::FileExists(path));

  // A failing library: the user is told, the result is false.
  standin::Archive failing = Entries({{"a.txt", 1}});
  failing.result = 11;
  const std::wstring failed = Write(L"f.lzh", failing);
  prompts.ExpectMessage();
  entry = L"a.txt";
  EXPECT_FALSE(frmlistviewer().ExtractFile(failed, entry, folder, path));
  ASSERT_EQ(LastText(prompts), L"ファイルの解凍に失敗しました。");
  EXPECT_EQ(prompts.Seen().back().style, UINT{MB_OK | MB_ICONSTOP});

  // A type without a command: both boxes, nothing run.
  ClearCalls();
  prompts.ExpectMessage().ExpectMessage();
  EXPECT_FALSE(frmlistviewer().ExtractFile(standins_.Folder() / L"a.yz2", entry, folder, path));
  ASSERT_EQ(prompts.Seen().size(), 3u);
  EXPECT_EQ(prompts.Seen()[1].text, L"対応していない形式のファイルです");
  EXPECT_THAT(Commands(), IsEmpty());
}

TEST_F(ViewerCommandTest, OpenExtractsIntoTheScratchFolderWithoutAskingAndPutsTheSettingBack) {
  Present({Archiver::UnLha32});
  const std::wstring scratch = standins_.Folder() / L"tmp";
  CreateDirectoryW(scratch.c_str(), nullptr);
  const std::wstring archive = Write(L"a.lzh", Entries({{"d\\a b.txt", 5}}));
  Show(archive, {L"d\\a b.txt"});
  ScriptedPrompts prompts;
  Setting(L"EXTRACT_ARCVIEW", L"OverWrite", L"1");
  ClearCalls();
  frmlistviewer().mnuOpen_Click();
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_THAT(Commands()[0], testing::StartsWith("Unlha e -c1 -m1 -y1  "));  // without confirmation
  EXPECT_THAT(launches_, ElementsAre(L"\"" + scratch + L"\\a b.txt\""));
  EXPECT_EQ(Module4::ReadSettingText(L"EXTRACT_ARCVIEW", L"OverWrite"), L"1");

  // A failed extraction opens nothing and still puts the setting back.
  standin::Archive failing = Entries({{"a.txt", 1}});
  failing.result = 11;
  Show(Write(L"f.lzh", failing), {L"a.txt"});
  launches_.clear();
  prompts.ExpectMessage();
  frmlistviewer().mnuOpen_Click();
  EXPECT_THAT(launches_, IsEmpty());
  EXPECT_EQ(Module4::ReadSettingText(L"EXTRACT_ARCVIEW", L"OverWrite"), L"1");

  // No row selected: nothing at all.
  frmlistviewer().ShowEntries({});
  ClearCalls();
  frmlistviewer().mnuOpen_Click();
  frmlistviewer().mnuExtractAlways_Click();
  EXPECT_THAT(Commands(), IsEmpty());
}

TEST_F(ViewerCommandTest, RkCountsAsDoneOnlyWhenTheFileIsThere) {
  Present({Archiver::RkExe});
  standin::Archive sfx = Entries({{"d\\a.txt", 1}});
  sfx.sfx = {{"RK"}};
  const std::wstring setup = Write(L"setup.exe", sfx);
  const std::wstring archive = Write(L"a.rk", Entries({{"d\\a.txt", 1}}));
  ScriptedPrompts prompts;
  for (const std::wstring& path : {archive, setup}) {
    SCOPED_TRACE(testing::PrintToString(path));
    // Started, but nothing was extracted.
    launchResult_ = true;
    launches_.clear();
    std::wstring entry = L"d\\a.txt", folder = out_, extracted;
    prompts.ExpectMessage();
    EXPECT_FALSE(frmlistviewer().ExtractFile(path, entry, folder, extracted));
    ASSERT_EQ(launches_.size(), 1u);
    EXPECT_THAT(launches_[0], testing::EndsWith(L"\"" + path + L"\" \"d/a.txt\""));
    EXPECT_EQ(LastText(prompts), L"ファイルの解凍に失敗しました。");

    // The launcher started nothing, though the file is there.
    testing_support::WriteFileBytes(out_ + L"\\a.txt", "x");
    launchResult_ = false;
    prompts.ExpectMessage();
    EXPECT_FALSE(frmlistviewer().ExtractFile(path, entry, folder, extracted));

    launchResult_ = true;
    EXPECT_TRUE(frmlistviewer().ExtractFile(path, entry, folder, extracted));
    EXPECT_EQ(extracted, out_ + L"\\a.txt");
    DeleteFileW(extracted.c_str());
  }
}

// rk.exe in a folder with a blank, a program planted at the first word of that path and a folder
// named "rk" beside rk.exe: the viewer starts rk.exe itself, for an rk archive and a self-extractor
// alike, and nothing else.
TEST_F(ViewerCommandTest, RkIsStartedItselfWhateverLiesBesideItsPath) {
  Present({Archiver::RkExe});
  const std::wstring tools = standins_.Folder() / L"aq dir\\";
  CreateDirectoryW(tools.c_str(), nullptr);
  CreateDirectoryW((tools + L"rk").c_str(), nullptr);
  testing_support::CopyOneFile(testing_support::ProgramFolder() + L"rk.exe", tools + L"rk.exe");
  testing_support::CopyOneFile(testing_support::ProgramFolder() + L"caldix.exe", standins_.Folder() / L"aq.exe");
  standins_.SetControl("CALDIX", "wait", "0");
  programContext().RKEXEPath = tools;
  standin::Archive sfx = Entries({{"d\\a.txt", 1}});
  sfx.sfx = {{"RK"}};
  const std::wstring setup = Write(L"setup.exe", sfx);
  const std::wstring archive = Write(L"a.rk", Entries({{"d\\a.txt", 1}}));
  launchResult_ = std::nullopt;  // the launcher starts what it is given
  ScriptedPrompts prompts;
  for (const std::wstring& path : {archive, setup}) {
    SCOPED_TRACE(testing::PrintToString(path));
    ClearCalls();
    std::wstring entry = L"d\\a.txt", folder = out_, extracted;
    EXPECT_TRUE(frmlistviewer().ExtractFile(path, entry, folder, extracted));
    EXPECT_TRUE(testing_support::FileExists(out_ + L"\\a.txt"));
    int extractions = 0;
    for (const standin::JournalLine& line : standins_.Journal()) {
      EXPECT_EQ(line.library, "rk.exe") << line.function;
      extractions += line.function == "extract";
    }
    EXPECT_EQ(extractions, 1);
    DeleteFileW((out_ + L"\\a.txt").c_str());
  }
}

TEST_F(ViewerCommandTest, NoCommandsWhileAConsoleArchiverRuns) {
  Present({Archiver::RkExe, Archiver::UnLha32});
  const std::wstring scratch = standins_.Folder() / L"tmp";
  CreateDirectoryW(scratch.c_str(), nullptr);
  testing_support::WriteFileBytes(scratch + L"\\a.txt", "x");
  const std::wstring archive = Write(L"a.rk", Entries({{"a.txt", 1}}));
  Show(archive, {L"a.txt"});
  Setting(L"EXTRACT_ARCVIEW", L"OverWrite", L"2");
  ScriptedPrompts prompts;
  // Messages flow during the wait: the menu commands reached then do nothing, and the extraction
  // settings saved then are kept.
  duringLaunch_ = [&] {
    frmlistviewer().mnuExtractAlways_Click();
    frmlistviewer().mnuOpen_Click();
    frmlistviewer().mnuDelete_Click();
    Setting(L"EXTRACT_ARCVIEW", L"OverWrite", L"1");
  };
  ClearCalls();
  frmlistviewer().mnuOpen_Click();
  EXPECT_EQ(launches_.size(), 2u);  // the extraction and the opening
  EXPECT_THAT(Commands(), IsEmpty());
  EXPECT_EQ(Module4::ReadSettingText(L"EXTRACT_ARCVIEW", L"OverWrite"), L"1");
}

// BEL and the ACE route through UNACE32 extract the whole archive and name no entry, so no row's name
// can stop them; the BEL listing's only row is "-".
TEST_F(ViewerCommandTest, WholeArchiveRoutesCheckNoEntryName) {
  Present({Archiver::UnBel32});
  const std::wstring bel = Write(L"a.bel", Entries({{"x.txt", 3}, {"y.txt", 2}}));
  frmlistviewer().CurrentFile = bel;
  ArchiverDLL_ListViewer::ListArchiveEntries(bel);
  ASSERT_EQ(frmlistviewer().Entries().size(), 1u);
  ASSERT_EQ(frmlistviewer().Entries()[0].fileName, L"-");
  frmlistviewer().SelectRow(0);
  ScriptedPrompts prompts;
  const std::string line = "Unbel  \"" + Ansi(bel) + "\" \"" + Ansi(out_) + "\\\"";
  ClearCalls();
  frmlistviewer().mnuExtractAlways_Click();
  EXPECT_THAT(Commands(), ElementsAre(line));
  EXPECT_TRUE(testing_support::FileExists(out_ + L"\\x.txt"));
  EXPECT_TRUE(testing_support::FileExists(out_ + L"\\y.txt"));

  // The double click's extraction to the usual place.
  DeleteFileW((out_ + L"\\x.txt").c_str());
  Setting(L"EXTRACT_ARCVIEW", L"Action", L"1");
  Setting(L"EXTRACT_ARCVIEW", L"TargetPlace", L"2");
  ClearCalls();
  frmlistviewer().List1_DblClick();
  EXPECT_THAT(Commands(), ElementsAre(line));
  EXPECT_TRUE(testing_support::FileExists(out_ + L"\\x.txt"));
  EXPECT_THAT(prompts.Seen(), IsEmpty());

  // No library of the type deletes: the user is told, and the list comes back from the archive.
  Show(bel, {L"-", L"stale"});
  prompts.ExpectMessage();
  frmlistviewer().mnuDelete_Click();
  EXPECT_EQ(LastText(prompts), L"対応していない形式のファイルです");
  EXPECT_EQ(frmlistviewer().Entries().size(), 1u);

  // UNACE32 extracts every entry, the row's name unseen; so does it inside a self-extractor.
  Present({Archiver::UnAce32, Archiver::UnAceV2});
  Setting(L"GENERAL", L"UseUNACE32", L"1");
  standin::Archive sfx = Entries({{"z.txt", 1}});
  sfx.sfx = {{"UNACE32"}};
  for (const std::wstring& ace : {Write(L"a.ace", Entries({{"z.txt", 1}})), Write(L"setup.exe", sfx)}) {
    SCOPED_TRACE(testing::PrintToString(ace));
    DeleteFileW((out_ + L"\\z.txt").c_str());
    Show(ace, {L"-z.txt"});
    ClearCalls();
    frmlistviewer().mnuExtractAlways_Click();
    EXPECT_THAT(Commands(), ElementsAre(testing::StartsWith("Unace e ")));
    EXPECT_TRUE(testing_support::FileExists(out_ + L"\\z.txt"));
  }
  EXPECT_EQ(prompts.Seen().size(), 1u);
}

// No usual folder set: an empty target would put the entry at the root of the current drive. Both
// commands say so, and nothing runs.
TEST_F(ViewerCommandTest, AnEmptyUsualFolderIsToldAndNothingRuns) {
  Present({Archiver::UnLha32});
  const std::string name = "tlwk-usual-" + std::to_string(GetCurrentProcessId()) + ".txt";
  Show(Write(L"r.lzh", Entries({{name.c_str(), 1}})), {text::FromAnsi(name)});
  Setting(L"GENERAL", L"AlwaysPath", L"");
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  const std::wstring atRoot = std::wstring(current, 2) + L"\\" + text::FromAnsi(name);
  ScriptedPrompts prompts;
  prompts.ExpectMessage().ExpectMessage();
  ClearCalls();
  frmlistviewer().mnuOpenAlways_Click();
  frmlistviewer().mnuExtractAlways_Click();
  ASSERT_EQ(prompts.Seen().size(), 2u);
  for (const auto& shown : prompts.Seen()) {
    EXPECT_EQ(shown.text, L"いつもの解凍先フォルダが設定されていないため、解凍を中止しました。");
  }
  EXPECT_THAT(Commands(), IsEmpty());
  EXPECT_THAT(launches_, IsEmpty());
  EXPECT_FALSE(testing_support::FileExists(atRoot));
  DeleteFileW(atRoot.c_str());
}

// A long name with a blank is one name on the line, quoted: never the two names its halves are,
// which the archive holds too. Its 257 characters are more than a file name here may have, so the
// library fails and the user is told.
TEST_F(ViewerCommandTest, ALongNameWithABlankGoesOutAsOneName) {
  Present({Archiver::UnLha32});
  const std::wstring archive = standins_.Folder() / L"long names.lzh";
  ASSERT_TRUE(CopyFileW(testing_support::RealFixture(L"lzh\\long_names.lzh").c_str(), archive.c_str(), FALSE));
  const std::wstring a(128, L'a'), b(128, L'b'), chosen = a + L" " + b;
  Show(archive, {chosen, a, b});
  ScriptedPrompts prompts;
  prompts.ExpectMessage();
  ClearCalls();
  frmlistviewer().mnuExtractAlways_Click();
  EXPECT_THAT(Commands(), ElementsAre("Unlha e -c1 -m1 -y1  \"" + Ansi(archive) + "\" \"" + Ansi(out_) + "\\\" \"" +
                                      Ansi(chosen) + "\" -y -jf0"));
  EXPECT_EQ(LastText(prompts), L"ファイルの解凍に失敗しました。");
  EXPECT_FALSE(testing_support::FileExists(out_ + L"\\" + a));
  EXPECT_FALSE(testing_support::FileExists(out_ + L"\\" + b));
}

// The libraries copy the archive's path and the target into buffers of their own: a path too long
// for them goes out in its short form, and one whose short form is too long as well never goes out.
TEST_F(ViewerCommandTest, PathsTooLongForTheLibrariesGoShortOrNowhere) {
  Present({Archiver::UnLha32});
  // Short names of nine bytes and a separator a level: thirty levels leave even the short form too long.
  std::wstring deep = L"in";
  for (int level = 10; level < 40; ++level) deep += L"\\level " + std::to_wstring(level);
  Module5::MakeFolderTree(standins_.Folder() / deep);
  const std::wstring refused = Write(deep + L"\\a.lzh", Entries({{"a.txt", 1}}));
  ScriptedPrompts prompts;
  Show(refused, {L"a.txt"});
  ClearCalls();
  prompts.ExpectMessage();
  frmlistviewer().mnuExtractAlways_Click();
  EXPECT_EQ(LastText(prompts), L"書庫または解凍先のパスが長すぎてアーカイバに渡せないため、処理を中止しました。");
  prompts.ExpectMessage();
  frmlistviewer().mnuDelete_Click();  // a delete holds the archive to the same buffer
  EXPECT_EQ(LastText(prompts), L"書庫または解凍先のパスが長すぎてアーカイバに渡せないため、処理を中止しました。");
  EXPECT_THAT(standins_.Journal(), IsEmpty());

  // The same for the target; an archive path a little too long goes out short.
  std::wstring longFolder = L"in";
  while (longFolder.size() < 300) longFolder += L"\\a long folder name of thirty c";
  Module5::MakeFolderTree(standins_.Folder() / longFolder);
  const std::wstring shortened = Write(longFolder + L"\\b.lzh", Entries({{"b.txt", 1}}));
  const std::wstring deepTarget = standins_.Folder() / deep;
  Setting(L"GENERAL", L"AlwaysPath", deepTarget);
  Show(shortened, {L"b.txt"});
  ClearCalls();
  prompts.ExpectMessage();
  frmlistviewer().mnuExtractAlways_Click();
  EXPECT_EQ(LastText(prompts), L"書庫または解凍先のパスが長すぎてアーカイバに渡せないため、処理を中止しました。");
  EXPECT_THAT(standins_.Journal(), IsEmpty());

  Setting(L"GENERAL", L"AlwaysPath", out_);
  ClearCalls();
  frmlistviewer().mnuExtractAlways_Click();
  const std::vector<std::string> commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].find(Ansi(shortened)), std::string::npos) << commands[0];
  EXPECT_TRUE(testing_support::FileExists(out_ + L"\\b.txt"));

  // Deleting from it: the short form too, and the entry goes.
  Show(shortened, {L"b.txt"});
  ClearCalls();
  frmlistviewer().mnuDelete_Click();
  const std::vector<std::string> deletes = Commands();
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].find(Ansi(shortened)), std::string::npos) << deletes[0];
  const size_t opening = deletes[0].find('"'), closing = deletes[0].find('"', opening + 1);
  EXPECT_LE(closing - opening - 1, 259u) << deletes[0];  // the archive within the library's buffer
  EXPECT_THAT(standin::Parse(testing_support::ReadFileBytes(shortened))->entries, IsEmpty());
}

// A double quote would end a path's quoted argument early; a control character no archiver reads.
// Neither goes out in the archive's path or the target, as in the batch.
TEST_F(ViewerCommandTest, QuotesAndControlCharactersInThePathsAreRefused) {
  Present({Archiver::UnLha32});
  const std::wstring good = Write(L"g.lzh", Entries({{"a.txt", 1}}));
  ScriptedPrompts prompts;
  const std::wstring kUnsafe =
      L"書庫または解凍先のパスに使えない文字（\"や制御文字）が含まれているため、処理を中止しました。";
  const struct {
    std::wstring archive;
    std::wstring target;
  } cases[] = {
      {standins_.Folder() / L"a\"b.lzh", out_},
      {standins_.Folder() / L"a\tb.lzh", out_},
      {good, out_ + L"\\x\"y"},
      {good, out_ + L"\\x\x1fy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.archive + L" -> " + c.target));
    Setting(L"GENERAL", L"AlwaysPath", c.target);
    Show(c.archive, {L"a.txt"});
    ClearCalls();
    prompts.ExpectMessage();
    frmlistviewer().mnuExtractAlways_Click();
    EXPECT_EQ(LastText(prompts), kUnsafe);
    if (c.archive != good) {
      prompts.ExpectMessage();
      frmlistviewer().mnuDelete_Click();
      EXPECT_EQ(LastText(prompts), kUnsafe);
    }
    EXPECT_THAT(standins_.Journal(), IsEmpty());
    EXPECT_THAT(launches_, IsEmpty());
  }
}

TEST_F(ViewerCommandTest, HostileNamesAreRefusedBeforeAnyArchiverCall) {
  Present({Archiver::UnLha32});
  const std::wstring archive = Write(L"a.lzh", Entries({{"keep.txt", 1}, {"sentinel.txt", 1}}));
  ScriptedPrompts prompts;
  for (const auto& c : kHostile) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    Show(archive, {c.name});
    ClearCalls();
    prompts.ExpectMessage();
    frmlistviewer().mnuExtractAlways_Click();
    EXPECT_TRUE(LastText(prompts).starts_with(c.message));
    prompts.ExpectMessage();
    frmlistviewer().mnuOpen_Click();
    EXPECT_TRUE(LastText(prompts).starts_with(c.message));
    prompts.ExpectMessage();
    frmlistviewer().mnuDelete_Click();
    EXPECT_TRUE(LastText(prompts).starts_with(c.message));
    EXPECT_THAT(standins_.Journal(), IsEmpty());
    EXPECT_THAT(launches_, IsEmpty());
  }
  EXPECT_EQ(testing_support::ReadFileBytes(sentinel_), "untouched");
  EXPECT_EQ(frmlistviewer().Entries().size(), 1u);  // no refresh either
}

// Names the platform opens as devices: written into the device, not into a file, so extraction and
// opening refuse them; deleting one from the archive writes nothing outside it and goes ahead.
TEST_F(ViewerCommandTest, DeviceNamedRowsAreNeitherExtractedNorOpened) {
  Present({Archiver::UnLha32});
  const std::wstring archive =
      Write(L"a.lzh", Entries({{"aux.txt", 1}, {"sub/nul.txt", 1}, {"COM1.log", 1}, {"CON", 1}, {"sentinel.txt", 1}}));
  ScriptedPrompts prompts;
  for (const wchar_t* name :
       {L"aux.txt", L"sub/nul.txt", L"COM1.log", L"CON", L"lpt9", L"prn .txt", L"d\\conin$", L"CONOUT$.txt"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    Show(archive, {name});
    ClearCalls();
    prompts.ExpectMessage();
    frmlistviewer().mnuExtractAlways_Click();
    EXPECT_TRUE(LastText(prompts).starts_with(L"項目名がデバイス名")) << testing::PrintToString(LastText(prompts));
    prompts.ExpectMessage();
    frmlistviewer().mnuOpen_Click();
    EXPECT_TRUE(LastText(prompts).starts_with(L"項目名がデバイス名"));
    EXPECT_THAT(standins_.Journal(), IsEmpty());
    EXPECT_THAT(launches_, IsEmpty());
  }
  EXPECT_EQ(testing_support::ReadFileBytes(sentinel_), "untouched");

  Show(archive, {L"aux.txt"});
  ClearCalls();
  frmlistviewer().mnuDelete_Click();
  EXPECT_THAT(Commands(),
              ElementsAre(testing::AllOf(testing::StartsWith("Unlha d "), testing::EndsWith(" \"aux.txt\""))));
}

// A document whose type has no registered application is not opened: the launcher's fallback, and
// Wine's shell, would start it were it a program. Here it is one, the rk.exe stand-in renamed.
TEST_F(ViewerCommandTest, NoDocumentIsOpenedWithoutARegisteredApplication) {
  Present({Archiver::UnLha32});
  const std::wstring scratch = standins_.Folder() / L"tmp";
  CreateDirectoryW(scratch.c_str(), nullptr);
  launchResult_ = std::nullopt;
  ScriptedPrompts prompts;
  ClearCalls();
  for (const wchar_t* name : {L"readme.dat", L"readme"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    standin::Archive archive = Entries({{text::ToAnsi(name).c_str(), 1}});
    archive.result = 0;  // reports success, writes nothing: the program is already there
    Show(Write(L"r.lzh", archive), {name});
    for (const std::wstring& folder : {scratch, out_}) {
      testing_support::CopyOneFile(testing_support::ProgramFolder() + L"rk.exe", folder + L"\\" + name);
    }
    const size_t before = prompts.Seen().size();
    prompts.ExpectMessage().ExpectMessage();
    frmlistviewer().mnuOpen_Click();
    frmlistviewer().mnuOpenAlways_Click();
    EXPECT_EQ(prompts.Seen().size(), before + 2);
    for (size_t i = before; i < prompts.Seen().size(); ++i) {
      EXPECT_EQ(prompts.Seen()[i].text,
                L"このファイルの種類を開くアプリケーションが登録されていないため、開きませんでした。");
      EXPECT_EQ(prompts.Seen()[i].style, UINT{MB_OK | MB_ICONSTOP});
    }
  }
  EXPECT_EQ(Commands().size(), 4u);  // each extracted, to the scratch folder and the usual one
  EXPECT_THAT(launches_, IsEmpty());
  Sleep(2000);  // a program started would have journalled by now
  for (const standin::JournalLine& line : standins_.Journal()) EXPECT_NE(line.library, "rk.exe") << line.function;
}

}  // namespace
