#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <optional>
#include <utility>

#include "archivers/rk_adapter.h"
#include "archivers/yz2_adapter.h"
#include "main_window/form1.h"
#include "common/handles.h"
#include "common/paths.h"
#include "common/text.h"
#include "support/standins.h"

using ArchiverDLL::INDIVIDUALINFO;
using namespace ArchiverEXE_RK;
using namespace ArchiverEXE_YZ2;
using testing_support::FileExists;
using testing_support::StandinSession;
using testing_support::TempDir;

namespace {

constexpr const char* kRkEnd = "  -------                    -------";
// The size expected when a printed number does not fit a DWORD: 9999999999 and 12,345,678,901 both
// exceed 4294967295 and come back as this value.
constexpr DWORD kMaxSize = 0xFFFFFFFF;

// One step of a walk, reduced to the two fields that the tests compare.
struct Entry {
  std::string name;  // ANSI bytes
  DWORD size;
};

// An rk.exe entry line: the size in characters 1 to 10, the name from character 30.
std::string RkLine(const std::string& size, const std::string& name) {
  // A size of "10" gets 8 blanks in front. The 10 size columns and the 19 characters of date and
  // time make 29, so the name starts at character 30. The std::min keeps the unsigned subtraction
  // from wrapping around for a size longer than 10 characters.
  return std::string(10 - std::min<size_t>(size.size(), 10), ' ') + size + " 2021-02-03 04:05  " + name;
}

// A verbose listing: 7 header lines, the entry lines, the end line, then `finished`.
std::vector<std::string> RkListing(const std::vector<std::string>& entryLines, const std::string& finished) {
  std::vector<std::string> lines = {"RK stand-in archiver, version 1.00.",
                                    "",
                                    "Archive: x",
                                    "",
                                    "Verbose listing",
                                    "  Original Date & time        Name",
                                    "---------- ----------------  ----"};
  lines.insert(lines.end(), entryLines.begin(), entryLines.end());
  lines.insert(lines.end(), {kRkEnd, "", finished});
  return lines;
}

// Seven header lines, the entry lines, then the closing line. With normalEnd false that last line
// is left out, which gives a listing the adapter must refuse.
std::vector<std::string> Yz2Listing(const std::vector<std::string>& entryLines, bool normalEnd = true) {
  std::vector<std::string> lines = {"yz2dec", "", "Version: 1.00 (x)", "", "Archive: x", "Attr Date Time Size Name",
                                    "----"};
  lines.insert(lines.end(), entryLines.begin(), entryLines.end());
  if (normalEnd) lines.push_back("--- Normal end ---");
  return lines;
}

// An archive whose tool prints `lines` for the listing switch ("-va" rk.exe, "-l" yz2dec.exe).
standin::Archive Listing(const char* listSwitch, std::vector<std::string> lines) {
  standin::Archive archive;
  archive.outputs[listSwitch] = std::move(lines);
  return archive;
}

standin::Archive Files(std::vector<std::pair<std::string, std::uint32_t>> files) {
  standin::Archive archive;
  for (auto& [name, size] : files) archive.entries.push_back(standin::File(name, size));
  return archive;
}

// Walks a listing to its end and closes it.
template <typename FindNext>
std::vector<Entry> Walk(std::int16_t handle, FindNext findNext, const std::wstring& pattern = L"*") {
  // A result of 0 means an entry was delivered, and anything else ends the walk. The closing call
  // is part of the walk because a listing left open would make the next open fail.
  std::vector<Entry> entries;
  INDIVIDUALINFO info{};
  info.dwCompressedSize = 77;  // a field the walk must not touch
  while (findNext(handle, pattern, &info) == 0) entries.push_back({info.szFileName, info.dwOriginalSize});
  EXPECT_EQ(info.dwCompressedSize, 77u);
  EXPECT_EQ(ExeCloseArchive(handle), 0);
  return entries;
}

// EXPECT_EQ on vectors of Entry needs this operator, and GoogleTest uses PrintTo to show the
// values on a mismatch. Both are found because they share a namespace with Entry.
bool operator==(const Entry& a, const Entry& b) { return a.name == b.name && a.size == b.size; }
void PrintTo(const Entry& e, std::ostream* os) { *os << "{" << e.name << ", " << e.size << "}"; }

class ConsoleAdaptersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form1().MyPath = program_.Path();
    form1().RKEXEPath = form1().YZ2DECPath = testing_support::ProgramFolder();
  }
  void TearDown() override { form1().MyPath = form1().RKEXEPath = form1().YZ2DECPath = L""; }

  // Tells whether a scratch file is present in the program folder; the tests use it mostly to show
  // that an adapter has cleaned up.
  bool Scratch(const wchar_t* name) const { return FileExists(program_ / name); }
  // The command line a tool receives.
  static std::string ToolLine(const wchar_t* tool, const std::string& arguments,
                              const std::wstring& folder = testing_support::ProgramFolder()) {
    // The program path is quoted whether or not it has blanks, and without arguments no blank
    // follows it. The folder must end in a backslash, because the tool's name is appended
    // directly.
    return "\"" + text::ToAnsi(folder + tool) + "\"" + (arguments.empty() ? "" : " " + arguments);
  }
  static std::string Quoted(const std::wstring& path) { return text::ToAnsi(Module5::QuotePathSpaces(path)); }

  // GoogleTest builds a new fixture for each test, so a FileList.tmp left by one test does not
  // reach the next.
  TempDir program_;
};

TEST_F(ConsoleAdaptersTest, VersionsAreParsedFromTheToolsOutput) {
  const std::string banner(30, '=');
  // "version" changes only the version text, while "versionoutput" replaces the whole output, with
  // \n written as two characters for a line break. Blanks inside the number vanish and the word in
  // brackets shrinks to its first letter: "2 . 1 (alpha)" becomes "2.1a". "Version: " takes 9
  // characters, so a "(" at character 10 leaves an empty version, which is not the same answer as
  // "Failed".
  const struct {
    bool rk;
    const char* key;
    std::string value;
    const wchar_t* expected;
  } cases[] = {
      {true, "version", "1.03 (beta)", L"1.03b"},
      {true, "version", "2 . 1 (alpha)", L"2.1a"},
      {true, "versionoutput", banner + "x", L""},  // 31 characters
      {true, "versionoutput", banner, L"Failed"},
      {true, "versionoutput", "", L"Failed"},
      {false, "version", "1.10 beta", L"1.10b"},
      {false, "versionoutput", "one\\ntwo\\n123456789(x)", L""},  // "(" at character 10
      {false, "versionoutput", "one\\ntwo\\n12345678(x)", L"Failed"},
      {false, "versionoutput", "one\\ntwo\\n123456789 2.0", L"Failed"},
      {false, "versionoutput", "one\\ntwo", L"Failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    StandinSession standins;
    standins.SetControl(c.rk ? "RK" : "YZ2DEC", c.key, c.value);
    EXPECT_EQ(c.rk ? GetRkVersion() : GetYz2DecVersion(), c.expected);
    EXPECT_EQ(standins.LastCall().function, "version");
    EXPECT_EQ(standins.LastCall().text, ToolLine(c.rk ? L"rk.exe" : L"yz2dec.exe", ""));
    // The scratch file must be gone after the failing cases too.
    EXPECT_FALSE(Scratch(c.rk ? L"rk.ver" : L"yz2dec.ver"));
  }
}

TEST_F(ConsoleAdaptersTest, ChecksTellSoundBrokenAndMissingArchives) {
  StandinSession standins;
  standin::Archive sound = Files({{"a.txt", 1}});
  standin::Archive failing = sound;
  failing.check = 0;
  standin::Archive nearlyOk = sound;
  // One trailing blank is enough to fail the check: the line must match in full, not just begin
  // with the right words.
  nearlyOk.outputs["-i"] = {"Integrity check OK. "};
  const std::wstring broken = standins.Folder() / L"broken.rk";
  // This file exists but cannot be read as an archive, so the answer must be 2 and not the 3 given
  // for a missing file.
  testing_support::WriteFileBytes(broken, "not an archive");

  const struct {
    bool rk;
    std::wstring path;
    // The plain numbers pin the values of ToolCheck: 1 for a sound archive, 2 for a failed check,
    // 3 for an archive that is not there.
    int expected;
  } cases[] = {
      {true, standins.WriteArchive(L"sound.rk", sound), 1},
      {true, standins.WriteArchive(L"failing.rk", failing), 2},
      {true, standins.WriteArchive(L"nearly.rk", nearlyOk), 2},
      {true, broken, 2},
      {true, standins.Folder() / L"missing.rk", 3},
      {false, standins.WriteArchive(L"sound.yz2", sound), 1},
      {false, standins.WriteArchive(L"failing.yz2", failing), 2},
      {false, standins.Folder() / L"missing.yz2", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToAnsi(c.path));
    // With an empty journal, LastCall() can only describe the run made by this case.
    standins.ClearJournal();
    EXPECT_EQ(static_cast<int>(c.rk ? CheckRkArchive(c.path) : CheckYz2Archive(c.path)), c.expected);
    // The tool runs also for a missing archive.
    EXPECT_EQ(standins.LastCall().text,
              c.rk ? ToolLine(L"rk.exe", "-i " + Quoted(c.path)) : ToolLine(L"yz2dec.exe", "-t " + Quoted(c.path)));
    EXPECT_FALSE(Scratch(c.rk ? L"rk.chk" : L"yz2.chk"));
  }
}

TEST_F(ConsoleAdaptersTest, ArchivePathsReachTheToolsAsTheyAre) {
  StandinSession standins;
  const standin::Archive archive = Files({{"a.txt", 3}});
  // A command interpreter would split a line at "&" and expand %PATH%. These names arrive
  // unchanged only if the tool is started without one.
  for (const wchar_t* name : {L"x&y", L"%PATH%", L"with blank", L"日本語 &%TEMP%"}) {
    SCOPED_TRACE(text::ToAnsi(name));
    const std::wstring rk = standins.WriteArchive(std::wstring(name) + L".rk", archive);
    EXPECT_EQ(CheckRkArchive(rk), ToolCheck::Passed);
    EXPECT_EQ(standins.LastCall().text, ToolLine(L"rk.exe", "-i " + Quoted(rk)));
    // The count opens a listing of its own and has to release it; otherwise the open for the yz2
    // archive below would be refused.
    EXPECT_EQ(GetRkFileCount(rk), 1);
    EXPECT_EQ(standins.LastCall().text, ToolLine(L"rk.exe", "-va " + Quoted(rk)));

    const std::wstring yz2 = standins.WriteArchive(std::wstring(name) + L".yz2", archive);
    const std::int16_t handle = Yz2OpenArchive(yz2);
    ASSERT_GE(handle, 1);
    EXPECT_EQ(standins.LastCall().text, ToolLine(L"yz2dec.exe", "-l " + Quoted(yz2)));
    EXPECT_EQ(Walk(handle, Yz2FindNext), (std::vector<Entry>{{"a.txt", 3}}));
  }
}

// A path of 258 characters with a blank reaches the tools whole, as one argument: the platform's own
// quoting would hand it back bare, split at the blank.
TEST_F(ConsoleAdaptersTest, ALongArchivePathWithABlankReachesTheToolsWhole) {
  StandinSession standins;
  const standin::Archive archive = Files({{"a.txt", 3}});
  std::wstring folder = L"long folder ";
  // Pads the folder so that both archive paths come to 258 characters. If the session folder and
  // "long folder " take 80, then 172 letters are added, and 80 + 172 + 6 = 258.
  folder += std::wstring(258 - (standins.Folder() / folder).size() - 6, L'f');  // and "\\ab.rk", "\\a.yz2"
  ASSERT_TRUE(CreateDirectoryW((standins.Folder() / folder).c_str(), nullptr));
  for (const bool rk : {true, false}) {
    const std::wstring path = standins.WriteArchive(folder + (rk ? L"\\ab.rk" : L"\\a.yz2"), archive);
    ASSERT_EQ(path.size(), 258u);
    SCOPED_TRACE(rk ? "rk" : "yz2dec");
    const auto arguments = [&](const char* option) { return std::vector<std::string>{option, text::ToAnsi(path)}; };
    EXPECT_EQ(rk ? CheckRkArchive(path) : CheckYz2Archive(path), ToolCheck::Passed);
    // The extra field holds the arguments as the program received them, one string each, so a path
    // split at its blank would show up as additional elements.
    EXPECT_EQ(standins.LastCall().extra, arguments(rk ? "-i" : "-t"));
    const std::int16_t handle = rk ? RkOpenArchive(path) : Yz2OpenArchive(path);
    ASSERT_GE(handle, 1);
    EXPECT_EQ(standins.LastCall().extra, arguments(rk ? "-va" : "-l"));
    EXPECT_EQ(Walk(handle, rk ? RkFindNext : Yz2FindNext), (std::vector<Entry>{{"a.txt", 3}}));
  }
}

TEST_F(ConsoleAdaptersTest, ToolsInAFolderWithABlankRun) {
  StandinSession standins;
  TempDir tools;
  // The closing backslash is needed because the tool's name is appended to this setting as it
  // stands.
  const std::wstring folder = tools / L"my tools\\";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  for (const wchar_t* tool : {L"rk.exe", L"yz2dec.exe"}) {
    ASSERT_TRUE(CopyFileW((testing_support::ProgramFolder() + tool).c_str(), (folder + tool).c_str(), FALSE));
  }
  // The folder is changed after SetUp and still takes effect, as the adapters read it from the
  // form when they are called.
  form1().RKEXEPath = form1().YZ2DECPath = folder;
  const standin::Archive archive = Files({{"a.txt", 3}});

  EXPECT_EQ(GetRkVersion(), L"1.00");
  const std::wstring rk = standins.WriteArchive(L"a.rk", archive);
  EXPECT_EQ(CheckRkArchive(rk), ToolCheck::Passed);
  EXPECT_EQ(standins.LastCall().text, ToolLine(L"rk.exe", "-i " + Quoted(rk), folder));
  EXPECT_EQ(GetYz2DecVersion(), L"1.00");
  const std::wstring yz2 = standins.WriteArchive(L"a.yz2", archive);
  EXPECT_EQ(CheckYz2Archive(yz2), ToolCheck::Passed);
  EXPECT_EQ(standins.LastCall().text, ToolLine(L"yz2dec.exe", "-t " + Quoted(yz2), folder));
}

TEST_F(ConsoleAdaptersTest, MissingToolFailsEvenWithStaleScratchFiles) {
  StandinSession standins;
  TempDir empty;
  form1().RKEXEPath = form1().YZ2DECPath = empty.Path();
  const std::wstring archive = standins.WriteArchive(L"a.rk", Files({{"a.txt", 3}}));
  // Outputs an earlier run could have left behind.
  testing_support::WriteFileBytes(program_ / L"rk.ver", "RK stand-in archiver, version 9.99.\r\n");
  testing_support::WriteFileBytes(program_ / L"yz2dec.ver", "a\r\nb\r\nVersion: 9.99 (x)\r\n");
  std::string staleListing;
  for (const std::string& line : RkListing({RkLine("3", "stale.txt")}, "Finished. 1 file(s)")) {
    staleListing += line + "\r\n";
  }
  testing_support::WriteFileBytes(program_ / L"rk.list", staleListing);
  testing_support::WriteFileBytes(program_ / L"rk.chk", "Integrity check OK.\r\n");

  EXPECT_EQ(GetRkVersion(), L"Failed");
  EXPECT_EQ(GetYz2DecVersion(), L"Failed");
  EXPECT_EQ(RkOpenArchive(archive), -1);
  EXPECT_EQ(GetRkFileCount(archive), 0);
  EXPECT_EQ(CheckRkArchive(archive), ToolCheck::Failed);
  // A missing archive is reported as such even when the tool is missing as well; the tool's
  // absence does not hide it.
  EXPECT_EQ(CheckRkArchive(standins.Folder() / L"missing.rk"), ToolCheck::NoArchive);
  // The stale outputs must be removed although no tool started, and the refused listing must not
  // have written FileList.tmp.
  for (const wchar_t* name : {L"rk.ver", L"yz2dec.ver", L"rk.list", L"rk.chk", L"FileList.tmp"}) {
    EXPECT_FALSE(Scratch(name)) << text::ToAnsi(name);
  }
  EXPECT_TRUE(standins.Journal().empty());
}

// A tool folder not named in full starts nothing, though the tools lie where a search would look:
// beside the running program and in the current folder.
TEST_F(ConsoleAdaptersTest, AToolFolderNotNamedInFullStartsNothing) {
  StandinSession standins;
  TempDir current;
  for (const wchar_t* tool : {L"rk.exe", L"yz2dec.exe"}) {
    ASSERT_TRUE(CopyFileW((testing_support::ProgramFolder() + tool).c_str(), (current / tool).c_str(), FALSE));
  }
  // Declared after the temporary folder and so destroyed before it: Windows does not remove a
  // folder that is still the current folder of a process.
  testing_support::ScopedCurrentFolder inside(current.Path());
  // Both values are relative: an empty folder leaves the bare program name, and ".\" means the
  // current folder, where copies of the tools lie.
  for (const wchar_t* folder : {L"", L".\\"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(folder)));
    form1().RKEXEPath = form1().YZ2DECPath = folder;
    EXPECT_EQ(GetRkVersion(), L"Failed");
    EXPECT_EQ(GetYz2DecVersion(), L"Failed");
  }
  EXPECT_TRUE(standins.Journal().empty());
}

TEST_F(ConsoleAdaptersTest, RkListingWalksItsEntries) {
  StandinSession standins;
  const std::string japanese = text::ToAnsi(L"dir\\名前 with blanks.txt");
  const std::wstring archive =
      standins.WriteArchive(L"a.rk", Files({{"a.txt", 10}, {japanese, 1200000}, {"b.txt", 0}}));

  const std::int16_t handle = RkOpenArchive(archive);
  ASSERT_GE(handle, 1);
  EXPECT_FALSE(Scratch(L"rk.list"));
  EXPECT_EQ(Walk(handle, RkFindNext), (std::vector<Entry>{{"a.txt", 10}, {japanese, 1200000}, {"b.txt", 0}}));
  // Only the entry lines are kept, without the header and the end line, and the file is still
  // there after the listing has been closed.
  EXPECT_EQ(testing_support::ReadFileBytes(program_ / L"FileList.tmp"),
            RkLine("10", "a.txt") + "\r\n" + RkLine("1200000", japanese) + "\r\n" + RkLine("0", "b.txt") + "\r\n");

  // The pattern filters while walking: the entries before b.txt are passed over, not returned.
  EXPECT_EQ(Walk(RkOpenArchive(archive), RkFindNext, L"b.txt"), (std::vector<Entry>{{"b.txt", 0}}));
  EXPECT_EQ(GetRkFileCount(archive), 3);
}

TEST_F(ConsoleAdaptersTest, RkListingEdgeCases) {
  StandinSession standins;
  // One byte for "a" and two for each of the 300 characters. The expected cut at 511 bytes falls
  // between characters: 1 + 255 * 2 = 511.
  const std::string longName = "a" + text::ToAnsi(std::wstring(300, L'名'));  // 601 bytes
  // The closing line counts only from 11 characters on, so "Finished." with one blank is refused
  // and with two is accepted. Among the odd lines, a size that is no number reads as 0, a line too
  // short for a name is skipped, and an empty line ends the entries, so what follows it is not
  // listed.
  const struct {
    const char* what;
    std::vector<std::string> output;
    // An empty vector is a valid listing without entries, whereas nothing at all means that
    // opening must return -1.
    std::optional<std::vector<Entry>> expected;  // nothing: no listing
  } cases[] = {
      {"empty entry block", RkListing({}, "Finished. 0 file(s)"), std::vector<Entry>{}},
      {"9-character Finished.", RkListing({RkLine("1", "a")}, "Finished."), std::nullopt},
      {"10-character Finished.", RkListing({RkLine("1", "a")}, "Finished. "), std::nullopt},
      {"11-character Finished.", RkListing({RkLine("1", "a")}, "Finished.  "), std::vector<Entry>{{"a", 1}}},
      {"no Finished. line", RkListing({RkLine("1", "a")}, "Aborted."), std::nullopt},
      {"empty seventh line",
       {"1", "2", "3", "4", "5", "6", "", RkLine("1", "a"), kRkEnd, "Finished.  "},
       std::vector<Entry>{}},
      {"output ends in the header", {"1", "2", "3", "Finished. 0"}, std::vector<Entry>{}},
      {"odd lines",
       RkListing({RkLine("9999999999", "huge"), RkLine("abc", "no size"), "short line", RkLine("5", "x"), "",
                  RkLine("6", "after the empty line")},
                 "Finished. 3 file(s)"),
       std::vector<Entry>{{"huge", kMaxSize}, {"no size", 0}, {"x", 5}}},
      {"long name", RkListing({RkLine("7", longName)}, "Finished. 1"),
       std::vector<Entry>{{longName.substr(0, 511), 7}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the previous case's file, so that its absence after a refused listing proves that
    // nothing was written.
    DeleteFileW((program_ / L"FileList.tmp").c_str());
    const std::wstring archive = standins.WriteArchive(L"edge.rk", Listing("-va", c.output));
    const std::int16_t handle = RkOpenArchive(archive);
    EXPECT_FALSE(Scratch(L"rk.list"));
    if (!c.expected) {
      EXPECT_EQ(handle, -1);
      EXPECT_FALSE(Scratch(L"FileList.tmp"));  // not rewritten
      EXPECT_EQ(GetRkFileCount(archive), 0);
      continue;
    }
    ASSERT_GE(handle, 1);
    EXPECT_EQ(Walk(handle, RkFindNext), *c.expected);
  }
}

TEST_F(ConsoleAdaptersTest, Yz2ListingWalksItsEntries) {
  StandinSession standins;
  const std::string japanese = text::ToAnsi(L"名前 with blanks.txt");
  const std::wstring archive = standins.WriteArchive(L"a.yz2", Files({{"a.txt", 5}, {japanese, 1200000}}));
  EXPECT_EQ(Walk(Yz2OpenArchive(archive), Yz2FindNext), (std::vector<Entry>{{"a.txt", 5}, {japanese, 1200000}}));
  EXPECT_FALSE(Scratch(L"yz2.list"));
  // The pattern is a wide string while the listed names are ANSI bytes, so the name is converted
  // back before it is used for matching.
  EXPECT_EQ(Walk(Yz2OpenArchive(archive), Yz2FindNext, text::FromAnsi(japanese)),
            (std::vector<Entry>{{japanese, 1200000}}));

  // Runs of blanks separate the fields, and the name is the rest of the line: its outer blanks go,
  // its inner double blank stays. Commas in a size are dropped, so 1,200,000 reads as 1200000,
  // while "x,y" gives 0. Lines without a name field are skipped, and the empty line ends the
  // entries.
  const std::wstring odd = standins.WriteArchive(
      L"odd.yz2", Listing("-l", Yz2Listing({"-a--- 2021/02/03   04:05:06 1,200,000    spaced  name  ",
                                            "-a--- 2021/02/03 04:05:06  12,345,678,901 huge", "nofields",
                                            "-a--- 2021/02/03 04:05:06 12", "-a--- 2021/02/03 04:05:06 x,y odd", "",
                                            "-a--- 2021/02/03 04:05:06 1 after the empty line"})));
  EXPECT_EQ(Walk(Yz2OpenArchive(odd), Yz2FindNext),
            (std::vector<Entry>{{"spaced  name", 1200000}, {"huge", kMaxSize}, {"odd", 0}}));

  // Marks the file so that the refused listing below, which lacks its closing line, can be shown
  // to leave it untouched.
  testing_support::WriteFileBytes(program_ / L"FileList.tmp", "kept");
  EXPECT_EQ(Yz2OpenArchive(
                standins.WriteArchive(L"cut.yz2", Listing("-l", Yz2Listing({"-a--- 2021/02/03 04:05:06 1 a"}, false)))),
            -1);
  EXPECT_EQ(testing_support::ReadFileBytes(program_ / L"FileList.tmp"), "kept");
}

// The names of the files (not folders) in a folder.
std::vector<std::string> FilesIn(const TempDir& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  win::FindHandle find(FindFirstFileW((folder / L"*").c_str(), &found));
  if (!find) return names;
  // FindFirstFileW has already delivered the first entry, so the test for a next one comes at the
  // end. The "." and ".." entries are folders and drop out.
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(text::ToAnsi(found.cFileName));
  } while (FindNextFileW(find.Get(), &found));
  return names;
}

// A run started from a message handled while another run of the same kind waits for its tool.
struct NestedRun {
  std::wstring outerOutput;           // the outer run's scratch file
  std::function<std::wstring()> run;  // the nested run; its answer as text
  std::wstring result;
};

// A message-only window whose one message starts the nested run: posted before the outer run, it
// is handled at the outer wait's first pass over the messages.
class NestedRunWindow {
 public:
  NestedRunWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    RegisterClassW(&windowClass);  // fails harmlessly when already registered
    window_ = CreateWindowW(kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
  }
  ~NestedRunWindow() { DestroyWindow(window_); }
  explicit operator bool() const { return window_ != nullptr; }

  // Posting returns at once and passes only the pointer, so the run must stay alive until the
  // window has handled the message.
  void PostRun(NestedRun* run) { PostMessageW(window_, WM_APP, 0, reinterpret_cast<LPARAM>(run)); }

 private:
  static constexpr const wchar_t* kClass = L"TallowickTestNestedRun";

  // Windows calls a plain function, so this is static and receives its run through lParam. It
  // executes inside the outer run's wait, on the same thread.
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_APP) return DefWindowProcW(window, message, wParam, lParam);
    NestedRun& nested = *reinterpret_cast<NestedRun*>(lParam);
    // Let the outer tool finish its output and end first, so that nothing but the scratch file's
    // name can come between the two runs.
    for (int i = 0; i < 200; ++i) {
      // Share mode 0 makes the open fail while the tool still holds the file, so success means
      // that the tool is done with it. The handle is released on leaving the loop body, before the
      // nested run starts. After 200 tries of 50 ms, about 10 seconds, the nested run starts
      // regardless.
      win::FileHandle alone(CreateFileW(nested.outerOutput.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
      if (alone) break;
      Sleep(50);
    }
    nested.result = nested.run();
    return 0;
  }

  HWND window_;
};

TEST_F(ConsoleAdaptersTest, ARunStartedDuringAnothersWaitDisturbsNeither) {
  StandinSession standins;
  const standin::Archive sound = Files({{"a.txt", 1}});
  standin::Archive failing = sound;
  // The outer archive passes and the nested one fails, so a run that read the other's scratch file
  // would return the wrong number.
  failing.check = 0;
  const std::wstring rkSound = standins.WriteArchive(L"sound.rk", sound);
  const std::wstring rkFailing = standins.WriteArchive(L"failing.rk", failing);
  const std::wstring yz2Sound = standins.WriteArchive(L"sound.yz2", sound);
  const std::wstring yz2Failing = standins.WriteArchive(L"failing.yz2", failing);
  standins.SetControl("RK", "version", "2.5");
  NestedRunWindow window;
  ASSERT_TRUE(window);
  // Turns a check's answer into text, so that checks and versions fit the same table.
  const auto answer = [](ToolCheck value) { return std::to_wstring(static_cast<int>(value)); };

  const struct {
    const char* what;
    const wchar_t* outerOutput;
    std::function<std::wstring()> outer, inner;
    const wchar_t *outerExpected, *innerExpected;
  } cases[] = {
      {"rk check in rk check", L"rk.chk", [&] { return answer(CheckRkArchive(rkSound)); },
       [&] { return answer(CheckRkArchive(rkFailing)); }, L"1", L"2"},
      {"yz2 check in yz2 check", L"yz2.chk", [&] { return answer(CheckYz2Archive(yz2Sound)); },
       [&] { return answer(CheckYz2Archive(yz2Failing)); }, L"1", L"2"},
      {"rk version in rk version", L"rk.ver", [] { return GetRkVersion(); }, [] { return GetRkVersion(); }, L"2.5",
       L"2.5"},
      {"yz2 version in yz2 version", L"yz2dec.ver", [] { return GetYz2DecVersion(); },
       [] { return GetYz2DecVersion(); }, L"1.00", L"1.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The text "not run" stays in place if the message is never handled, which makes the
    // comparison below fail instead of passing unnoticed.
    NestedRun run{program_ / c.outerOutput, c.inner, L"not run"};
    window.PostRun(&run);
    // The outer call has to come before the look at run.result, because its wait is what
    // dispatches the posted message.
    EXPECT_EQ(c.outer(), c.outerExpected);
    EXPECT_EQ(run.result, c.innerExpected);
    EXPECT_EQ(FilesIn(program_), std::vector<std::string>{});  // both scratch files are gone
  }
}

// A timer procedure has no parameter for the caller's own data, so the result travels through this
// variable.
std::int16_t nestedResult = 0;
void CALLBACK OpenNestedListing(HWND, UINT, UINT_PTR timer, DWORD) {
  // Such a timer repeats until it is killed. Stopping it first keeps it from firing again while
  // messages are handled later on.
  KillTimer(nullptr, timer);
  nestedResult = Yz2OpenArchive(form1().MyPath + L"any.yz2");
}

TEST_F(ConsoleAdaptersTest, OneListingAtATime) {
  StandinSession standins;
  const standin::Archive files = Files({{"a.txt", 1}, {"b.txt", 2}});
  const std::wstring rk = standins.WriteArchive(L"a.rk", files);
  const std::wstring yz2 = standins.WriteArchive(L"a.yz2", files);

  // Asked for while the tool of another listing runs (the wait keeps messages flowing).
  nestedResult = 0;
  // The timer does not fire by itself: its procedure runs when the wait inside RkOpenArchive
  // dispatches messages.
  SetTimer(nullptr, 0, 1, &OpenNestedListing);
  const std::int16_t first = RkOpenArchive(rk);
  ASSERT_GE(first, 1);
  // The variable was set to 0 before, so -1 shows both that the timer procedure ran and that its
  // open was refused.
  EXPECT_EQ(nestedResult, -1);
  // Asked for while a listing is open.
  standins.ClearJournal();
  EXPECT_EQ(Yz2OpenArchive(yz2), -1);
  // Counting needs a listing as well, so while one is open the answer is 0 even though the archive
  // holds two files.
  EXPECT_EQ(GetRkFileCount(rk), 0);
  EXPECT_TRUE(standins.Journal().empty());  // neither ran its tool
  EXPECT_EQ(Walk(first, RkFindNext), (std::vector<Entry>{{"a.txt", 1}, {"b.txt", 2}}));

  // A walk that stops early still closes its listing.
  std::int16_t second;
  {
    second = Yz2OpenArchive(yz2);
    ASSERT_GE(second, 1);
    // A new listing gets a different handle, so an old one cannot be taken for it.
    EXPECT_NE(second, first);
    // Closes the listing at the end of the block, although the walk has not reached its end.
    ListingScope listing(second);
    INDIVIDUALINFO info{};
    EXPECT_EQ(Yz2FindNext(second, L"*", &info), 0);
    // A closed handle reaches nothing.
    EXPECT_EQ(RkFindNext(first, L"*", &info), 1);
    // Closing a handle a second time reports 0 and must leave the newer listing open, which the
    // next call relies on.
    EXPECT_EQ(ExeCloseArchive(first), 0);
    EXPECT_EQ(Yz2FindNext(second, L"*", &info), 0);
    // The walk goes on with its second entry, so the calls with the old handle neither moved nor
    // restarted it.
    EXPECT_STREQ(info.szFileName, "b.txt");
  }
  // Succeeds only if the scope above has closed the second listing.
  EXPECT_EQ(GetRkFileCount(rk), 2);
  // Closing the result of a failed open is harmless, so callers need not test the handle first.
  EXPECT_EQ(ExeCloseArchive(-1), 0);
}

}  // namespace
