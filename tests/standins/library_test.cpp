// The archiver library stand-ins: the record they fill, the archive options that shape their
// answers, versions, the journal, refusal of unsafe paths, deleting and adding.
#include <gtest/gtest.h>

#include <cstring>

#include "standin_test_support.h"

namespace standin_tests {
namespace {

using standin::Archive;
using standin::File;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// The sizes 10, 20 and 30 differ so that a wrong entry shows in a size check, and two entries
// share a folder so that deleting one of them must leave its neighbour.
Archive ThreeEntries() {
  Archive archive;
  archive.entries = {File("a.txt", 10), File("dir/b.txt", 20), File("dir/c.txt", 30)};
  return archive;
}

class LibraryTest : public StandinTest {};

// Walks a two-entry archive and reads the filled record as raw bytes, so a shift in the struct's
// layout fails here even if the library and the test share the same struct definition.
TEST_F(LibraryTest, FindCallsFillTheRecordAtItsOffsets) {
  Archive archive;
  standin::Entry full;
  full.path = std::string(513, 'N');  // fills the name without a NUL
  // Above 2147483647, the largest signed 32-bit value, so a size that passes through a signed type
  // on the way would show.
  full.size = 3000000000u;
  // Four different bytes, so a swapped byte order or a read at a neighbouring offset cannot match
  // by chance.
  full.packed = 0x01020304;
  full.ratio = 453;
  full.date = standin::DosDate(2001, 2, 3);
  full.time = standin::DosTime(4, 5, 6);
  full.attribute = "-a--rw-x";  // cut to 7 bytes and a NUL
  full.method = "-lh5-";
  archive.entries = {full, File("short.txt", 1)};
  const std::string path = Ansi(WriteArchive(L"layout.lzh", archive));

  Library lha(L"UNLHA32.DLL", "Unlha");
  const HANDLE handle = lha.Get<OpenFn>("OpenArchive")(kWindow, path.c_str(), 0x400000);
  ASSERT_NE(handle, nullptr);
  // The record plus a guard band: nothing may be written past its 560 bytes.
  unsigned char raw[560 + 16];
  // The fill is neither zero nor a value expected below, so a zero found later was written by the
  // call and an untouched byte can be recognised.
  std::memset(raw, 0xCC, sizeof(raw));
  auto* info = reinterpret_cast<standin::INDIVIDUALINFO*>(raw);
  ASSERT_EQ(lha.Get<FindFirstFn>("FindFirst")(handle, "*", info), 0);
  // Copying the bytes out avoids reading the char array through a pointer to another type, and
  // works at offsets of any alignment.
  const auto u32 = [&](size_t at) {
    std::uint32_t v;
    std::memcpy(&v, raw + at, 4);
    return v;
  };
  const auto u16 = [&](size_t at) {
    std::uint16_t v;
    std::memcpy(&v, raw + at, 2);
    return v;
  };
  EXPECT_EQ(u32(0), 3000000000u);
  EXPECT_EQ(u32(4), 0x01020304u);
  EXPECT_EQ(u16(20), 453);
  EXPECT_EQ(u16(22), standin::DosDate(2001, 2, 3));
  EXPECT_EQ(u16(24), standin::DosTime(4, 5, 6));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(raw + 26), 513), std::string(513, 'N'));
  // The name takes bytes 26 to 538, since 26 + 513 = 539. With no NUL inside the field, the zero
  // at 539 is what ends the string for a caller that reads on.
  EXPECT_EQ(raw[539], 0);
  // Seven characters and a NUL fill bytes 542 to 549 exactly. An eighth character would leave no
  // room for the NUL before the method at 550.
  EXPECT_STREQ(reinterpret_cast<char*>(raw + 542), "-a--rw-");
  EXPECT_STREQ(reinterpret_cast<char*>(raw + 550), "-lh5-");
  for (size_t i = 560; i < sizeof(raw); ++i) ASSERT_EQ(raw[i], 0xCC) << "written past the record at " << i;

  ASSERT_EQ(lha.Get<FindNextFn>("FindNext")(handle, info), 0);
  EXPECT_STREQ(info->szFileName, "short.txt");
  // "short.txt" takes indexes 0 to 8 and its NUL index 9. Index 10 held an 'N' after the first
  // call, so a zero here means the rest of the field was cleared too.
  EXPECT_EQ(info->szFileName[10], 0) << "no stale bytes of the longer name before it";
  // After the second of two entries the walk ends with -1, which is a different answer from an
  // error code such as the 0x8012 used further down.
  EXPECT_EQ(lha.Get<FindNextFn>("FindNext")(handle, info), -1);
  EXPECT_EQ(lha.Get<CloseFn>("CloseArchive")(handle), 0);
  EXPECT_NE(lha.Get<CloseFn>("CloseArchive")(handle), 0) << "a closed handle is not accepted again";
}

// The failure value depends on the function: 0 from the check, -1 from the count, null from the
// open call and a nonzero result from the command. A caller must not test them all the same way.
TEST_F(LibraryTest, GoodBrokenAndMissingFiles) {
  const std::string good = Ansi(WriteArchive(L"good.cab", ThreeEntries()));
  const std::wstring brokenPath = dir_ / L"broken.cab";
  WriteFileBytes(brokenPath, "MSCF\0\0\0\0 not ours");
  const std::string broken = Ansi(brokenPath);
  const std::string missing = Ansi(dir_ / L"missing.cab");
  const std::string target = Ansi(dir_ / L"out\\");

  Library cab(L"CAB32.DLL", "Cab");
  EXPECT_EQ(cab.Get<CheckFn>("CheckArchive")(good.c_str(), 0), 1);
  EXPECT_EQ(cab.Get<CountFn>("GetFileCount")(good.c_str()), 3);
  // An existing file with foreign content and a path with no file must give the same four answers.
  for (const std::string& bad : {broken, missing}) {
    EXPECT_EQ(cab.Get<CheckFn>("CheckArchive")(bad.c_str(), 0), 0) << bad;
    EXPECT_EQ(cab.Get<CountFn>("GetFileCount")(bad.c_str()), -1) << bad;
    EXPECT_EQ(cab.Get<OpenFn>("OpenArchive")(kWindow, bad.c_str(), 0x400000), nullptr) << bad;
    EXPECT_NE(cab.Command("-x \"" + bad + "\" \"" + target + "\""), 0) << bad;
  }
}

TEST_F(LibraryTest, ArchiveOptionsShapeTheAnswers) {
  Archive archive = ThreeEntries();
  // The check's answer is handed through as the number 2, not reduced to true or false. The three
  // settings are independent: the file still holds three entries although the count says -1 and
  // opening fails.
  archive.check = 2;
  archive.count = -1;
  archive.openFails = true;
  const std::string shaped = Ansi(WriteArchive(L"shaped.yz1", archive));
  Library yz1(L"YZ1.DLL", "Yz1");
  EXPECT_EQ(yz1.Get<CheckFn>("CheckArchive")(shaped.c_str(), 16), 2);
  EXPECT_EQ(yz1.Get<CountFn>("GetFileCount")(shaped.c_str()), -1);
  EXPECT_EQ(yz1.Get<OpenFn>("OpenArchive")(kWindow, shaped.c_str(), 0x400000), nullptr);

  // A find call that fails in the middle of a walk.
  archive = ThreeEntries();
  // The key counts from 1. FindFirst is find call 1 and still gives 0 for a.txt, and the FindNext
  // after it is call 2 and gives 0x8012 although two entries remain.
  archive.findResults = {{2, 0x8012}};
  const std::string midway = Ansi(WriteArchive(L"midway.yz1", archive));
  const HANDLE handle = yz1.Get<OpenFn>("OpenArchive")(kWindow, midway.c_str(), 0x400000);
  ASSERT_NE(handle, nullptr);
  standin::INDIVIDUALINFO info{};
  EXPECT_EQ(yz1.Get<FindFirstFn>("FindFirst")(handle, "*", &info), 0);
  EXPECT_EQ(yz1.Get<FindNextFn>("FindNext")(handle, &info), 0x8012);
  yz1.Get<CloseFn>("CloseArchive")(handle);

  // The command function's result, with nothing done.
  archive = ThreeEntries();
  // A forced result replaces the work as well as the return value: the command gives back 7 and
  // a.txt must not appear in the target folder.
  archive.result = 7;
  const std::string failing = Ansi(WriteArchive(L"failing.yz1", archive));
  EXPECT_EQ(yz1.Command("x -x1 -y1 \"" + failing + "\" \"" + Ansi(dir_ / L"out\\") + "\""), 7);
  EXPECT_FALSE(FileExists(dir_ / L"out\\a.txt"));
}

TEST_F(LibraryTest, SelfExtractorsAreAcceptedOnlyByTheNamedLibraries) {
  // Without a list of accepting libraries, an archive named .exe is refused even by UNLHA32, as
  // the first check below shows.
  Archive archive = ThreeEntries();
  const std::string plainExe = Ansi(WriteArchive(L"plain.exe", archive));
  // The list holds the library names without ".DLL". CAB32 is left out, so it must refuse the same
  // file that the other two accept.
  archive.sfx = std::vector<std::string>{"UNLHA32", "7-ZIP32"};
  const std::string sfx = Ansi(WriteArchive(L"sfx.exe", archive));
  const std::string lzh = Ansi(WriteArchive(L"named.lzh", archive));

  Library lha(L"UNLHA32.DLL", "Unlha"), sevenZip(L"7-ZIP32.DLL", "SevenZip"), cab(L"CAB32.DLL", "Cab");
  EXPECT_EQ(lha.Get<CheckFn>("CheckArchive")(plainExe.c_str(), 0), 0);
  EXPECT_EQ(lha.Get<CheckFn>("CheckArchive")(sfx.c_str(), 0), 1);
  EXPECT_EQ(sevenZip.Get<CheckFn>("CheckArchive")(sfx.c_str(), 0), 1);
  EXPECT_EQ(cab.Get<CheckFn>("CheckArchive")(sfx.c_str(), 0), 0);
  EXPECT_EQ(cab.Get<CheckFn>("CheckArchive")(lzh.c_str(), 0), 0) << "the sfx line holds for any name";
  // Once accepted, the archive is read like any other.
  EXPECT_EQ(lha.Get<CountFn>("GetFileCount")(sfx.c_str()), 3);
}

// For this library FindFirst fills the record and returns -1 in the same call when the entry is
// the last one. A caller that takes -1 to mean an empty record would lose the entry.
TEST_F(LibraryTest, BelReportsItsOneEntryWithTheEndOfTheWalk) {
  Archive archive;
  archive.entries = {File("only.txt", 42)};
  const std::string bel = Ansi(WriteArchive(L"one.bel", archive));
  // Set after one.bel is written, so it affects forced.bel alone. Key 1 is the FindFirst call,
  // whose -1 is replaced by 0.
  archive.findResults = {{1, 0}};
  const std::string forced = Ansi(WriteArchive(L"forced.bel", archive));

  Library unbel(L"UNBEL32.DLL", "Unbel");
  for (const auto& [path, expected] : {std::pair{bel, -1}, std::pair{forced, 0}}) {
    const HANDLE handle = unbel.Get<OpenFn>("OpenArchive")(kWindow, path.c_str(), 0x200);
    ASSERT_NE(handle, nullptr);
    standin::INDIVIDUALINFO info{};
    EXPECT_EQ(unbel.Get<FindFirstFn>("FindFirst")(handle, "*", &info), expected);
    // The size must be there for both results, -1 and 0, because the record is filled whatever the
    // call returns.
    EXPECT_EQ(info.dwOriginalSize, 42u);
    unbel.Get<CloseFn>("CloseArchive")(handle);
  }
}

// The size calls take just the handle, so their answer depends on how far the walk has come: -1
// before the first find call, then the size of the entry that the latest find call reported.
TEST_F(LibraryTest, SizeCallsAnswerForTheEntryLastReported) {
  Archive archive = ThreeEntries();
  // Keyed by entry, counted from 1: the second entry gives -1 in place of its 20 bytes, while the
  // first and third still give 10 and 30.
  archive.sizeResults = {{2, -1}};
  const std::wstring path = WriteArchive(L"sizes.imp", archive);
  struct Case {
    const wchar_t* file;
    const char* prefix;
    const char* function;
  };
  // The two libraries export the same service under different names, so the function name is part
  // of the case.
  for (const Case& c :
       {Case{L"UNIMP32.DLL", "UnImp", "GetOriginalSize"}, Case{L"UNHKI32.DLL", "UnHki", "GetArcOriginalSize"}}) {
    Library library(c.file, c.prefix);
    const auto size = library.Get<SizeFn>(c.function);
    ASSERT_TRUE(size) << c.function;
    const HANDLE handle = library.Get<OpenFn>("OpenArchive")(kWindow, Ansi(path).c_str(), 0x200);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(size(handle), -1) << "nothing reported yet";
    standin::INDIVIDUALINFO info{};
    ASSERT_EQ(library.Get<FindFirstFn>("FindFirst")(handle, "*", &info), 0);
    EXPECT_EQ(size(handle), 10);
    ASSERT_EQ(library.Get<FindNextFn>("FindNext")(handle, &info), 0);
    EXPECT_EQ(size(handle), -1) << "forced by the archive";
    ASSERT_EQ(library.Get<FindNextFn>("FindNext")(handle, &info), 0);
    EXPECT_EQ(size(handle), 30);
    library.Get<CloseFn>("CloseArchive")(handle);
  }
}

// The versions are changed while the libraries stay loaded, so the control file has to be read
// again at the call. A value kept from load time would still give 100 after 89 is set.
TEST_F(LibraryTest, VersionsComeFromTheControlFile) {
  Library unzip(L"UNZIP32.DLL", "UnZip"), lha(L"UNLHA32.DLL", "Unlha");
  EXPECT_EQ(unzip.Get<VersionFn>("GetVersion")(), 100) << "the default";
  EXPECT_EQ(lha.Get<VersionFn>("GetSubVersion")(), 0) << "the default";
  SetControl("UNZIP32", "version", "89");
  EXPECT_EQ(unzip.Get<VersionFn>("GetVersion")(), 89);
  SetControl("UNZIP32", "version", "91");
  EXPECT_EQ(unzip.Get<VersionFn>("GetVersion")(), 91);
  SetControl("UNLHA32", "version", "255");
  SetControl("UNLHA32", "subversion", "12");
  EXPECT_EQ(lha.Get<VersionFn>("GetVersion")(), 255);
  EXPECT_EQ(lha.Get<VersionFn>("GetSubVersion")(), 12);
  EXPECT_EQ(unzip.Get<VersionFn>("GetVersion")(), 91) << "each library has its own section";
}

TEST_F(LibraryTest, WithoutTheVariableTheControlFileBesideTheLibraryCounts) {
  // A program folder of its own, as the tests that run the program set it up.
  const std::wstring folder = dir_ / L"program\\";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(Bin(L"UNZIP32.DLL").c_str(), (folder + L"UNZIP32.DLL").c_str(), FALSE));
  standin::Control beside;
  // The copy gets a journal of its own, named in the control file beside it, so the test reads
  // that file and not the one behind Journal().
  beside.journal = Ansi(folder + L"journal.txt");
  beside.Set("UNZIP32", "version", "89");
  WriteFileBytes(folder + L"standins.ini", beside.Text());
  // A null value removes the variable from this process. It must be gone before the copy is
  // called, or the control file it names could be used in place of the one in the folder.
  SetEnvironmentVariableW(L"TLWK_STANDINS", nullptr);

  // The full path selects the copy in the program folder, which is what makes "beside the library"
  // mean that folder.
  win::Module copy(LoadLibraryW((folder + L"UNZIP32.DLL").c_str()));
  ASSERT_TRUE(copy);
  const auto version =
      reinterpret_cast<VersionFn>(reinterpret_cast<void*>(GetProcAddress(copy.Get(), "UnZipGetVersion")));
  ASSERT_TRUE(version);
  EXPECT_EQ(version(), 89);
  const auto lines = standin::ParseJournal(ReadFileBytes(folder + L"journal.txt"));
  // One call gives one line, so loading the library and looking up the function leave no trace in
  // the journal.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].function, "UnZipGetVersion");
  EXPECT_EQ(lines[0].result, "89");
}

TEST_F(LibraryTest, JournalRecordsEveryCallAsReceived) {
  // A Japanese name whose second byte in code page 932 is a backslash, and a blank.
  const std::string path = Ansi(WriteArchive(L"ソース 表.lzh", ThreeEntries()));
  Library lha(L"UNLHA32.DLL", "Unlha");
  // Clears what came before, so that the ten calls from here on match the ten expected lines by
  // index.
  ClearJournal();
  lha.Get<CheckFn>("CheckArchive")(path.c_str(), 0);
  lha.Get<CountFn>("GetFileCount")(path.c_str());
  const HANDLE handle = lha.Get<OpenFn>("OpenArchive")(kWindow, path.c_str(), 0x400000);
  standin::INDIVIDUALINFO info{};
  lha.Get<FindFirstFn>("FindFirst")(handle, "*", &info);
  lha.Get<FindNextFn>("FindNext")(handle, &info);
  lha.Get<CloseFn>("CloseArchive")(handle);
  lha.Get<VersionFn>("GetVersion")();
  // A null path must be survived and answered with 0. It is journalled as <null>, which keeps it
  // apart from an empty text.
  lha.Get<CheckFn>("CheckArchive")(nullptr, 0);
  const std::string line = "e -c1 -m1 -y1 -jf0 \"" + path + "\" \"" + Ansi(dir_ / L"出力\\") + "\"";
  lha.Command(line);
  // No valid command, so it fails with 0x8102. Its tab and line break are journalled as <09>, <0D>
  // and <0A>, which keeps the call on one journal line.
  lha.Command("tab\there\r\nand lines");

  // Just the number of the handle is used here, so it does not matter that the handle is already
  // closed.
  const std::string handleText = std::to_string(reinterpret_cast<UINT_PTR>(handle));
  using L = standin::JournalLine;
  // Window and mode are journalled in decimal, so the open mode 0x400000 reads 4194304. A field
  // the function has no parameter for stays empty, which differs from a mode of 0, written "0".
  const std::vector<L> expected = {
      L{"UNLHA32.DLL", "UnlhaCheckArchive", "", "0", path, "1", {}},
      L{"UNLHA32.DLL", "UnlhaGetFileCount", "", "", path, "3", {}},
      L{"UNLHA32.DLL", "UnlhaOpenArchive", "4660", "4194304", path, handleText, {}},
      L{"UNLHA32.DLL", "UnlhaFindFirst", "", "", "*", "0", {}},
      L{"UNLHA32.DLL", "UnlhaFindNext", "", "", "", "0", {}},
      L{"UNLHA32.DLL", "UnlhaCloseArchive", "", "", "", "0", {}},
      L{"UNLHA32.DLL", "UnlhaGetVersion", "", "", "", "100", {}},
      L{"UNLHA32.DLL", "UnlhaCheckArchive", "", "0", "<null>", "0", {}},
      L{"UNLHA32.DLL", "Unlha", "4660", "", line, "0", {}},
      L{"UNLHA32.DLL", "Unlha", "4660", "", "tab<09>here<0D><0A>and lines", std::to_string(0x8102), {}},
  };
  const auto lines = Journal();
  // Must stop the test on a mismatch, because the loop below indexes both lists by the same
  // number.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i].library, expected[i].library) << i;
    EXPECT_EQ(lines[i].function, expected[i].function) << i;
    EXPECT_EQ(lines[i].window, expected[i].window) << i;
    EXPECT_EQ(lines[i].mode, expected[i].mode) << i;
    EXPECT_EQ(lines[i].text, expected[i].text) << i;
    EXPECT_EQ(lines[i].result, expected[i].result) << i;
  }
  EXPECT_TRUE(FileExists(dir_ / L"出力\\a.txt"));
}

// Six entries point outside the target by parent steps, a drive or a leading slash, written with
// both kinds of slash. One plain entry follows them, which shows that a refusal does not end the
// run.
TEST_F(LibraryTest, UnsafeEntryPathsAreRefusedAndTheRestExtracted) {
  Archive archive;
  archive.entries = {File("../up.txt", 1),   File("dir/../../up2.txt", 1), File("C:\\drive.txt", 1),
                     File("/rooted.txt", 1), File("\\rooted2.txt", 1),     File("dir\\..\\..\\up3.txt", 1),
                     File("safe/ok.txt", 4)};
  const std::string path = Ansi(WriteArchive(L"evil.lzh", archive));
  Library lha(L"UNLHA32.DLL", "Unlha");
  for (const char* verb : {"x", "e"}) {
    // The target lies one level below "nest", so a path that climbs one step would land inside
    // dir_ where the checks can see it. Separate folders for x and e keep the files of one pass
    // out of the other.
    const std::wstring target = dir_ / (std::wstring(L"nest\\") + (verb[0] == 'x' ? L"keep" : L"flat") + L"\\");
    // The result is 0x8103 although safe/ok.txt is written: a partial extraction is still reported
    // as a failure.
    EXPECT_EQ(lha.Command(std::string(verb) + " -c1 \"" + path + "\" \"" + Ansi(target) + "\""), 0x8103) << verb;
    EXPECT_EQ(ReadFileBytes(target + (verb[0] == 'x' ? L"safe\\ok.txt" : L"ok.txt")), "safe") << verb;
    // The bare names are looked for in the target too. With e, which drops folders, "../up.txt"
    // could otherwise end up there as up.txt, and it has to be refused all the same.
    for (const wchar_t* name : {L"up.txt", L"up2.txt", L"up3.txt", L"drive.txt", L"rooted.txt", L"rooted2.txt"}) {
      EXPECT_FALSE(FileExists(target + name)) << verb;
      EXPECT_FALSE(FileExists(dir_ / L"nest\\" + name)) << verb;
      EXPECT_FALSE(FileExists(dir_ / name)) << verb;
    }
  }
  EXPECT_FALSE(FileExists(L"C:\\drive.txt"));
  EXPECT_FALSE(FileExists(L"C:\\rooted.txt"));
}

// The delete command is spelled differently per library, so the lead holds the verb and switches
// while the archive and entry name follow in the same form.
TEST_F(LibraryTest, DeletingRemovesTheNamedEntries) {
  struct Case {
    const wchar_t* file;
    const char* prefix;
    const char* lead;
  };
  for (const Case& c :
       {Case{L"UNLHA32.DLL", "Unlha", "d -jyd "}, Case{L"ZIP32J.DLL", "Zip", "-d "},
        Case{L"7-ZIP32.DLL", "SevenZip", "d "}, Case{L"BGA32.DLL", "Bga", "d "}, Case{L"UNHKI32.DLL", "UnHki", "d "}}) {
    // Written anew in each pass, since the pass before removed an entry from the same file.
    const std::wstring path = WriteArchive(L"del.arc", ThreeEntries());
    Library library(c.file, c.prefix);
    EXPECT_EQ(library.Command(std::string(c.lead) + "\"" + Ansi(path) + "\" \"dir/b.txt\""), 0) << c.prefix;
    // Naming an entry that does not exist must fail and leave the archive as it was, so the count
    // below is still 2 after both commands.
    EXPECT_NE(library.Command(std::string(c.lead) + "\"" + Ansi(path) + "\" \"dir/none.txt\""), 0) << c.prefix;
    const auto left = standin::Parse(ReadFileBytes(path));
    ASSERT_TRUE(left);
    ASSERT_EQ(left->entries.size(), 2u) << c.prefix;
    EXPECT_EQ(left->entries[0].path, "a.txt");
    EXPECT_EQ(left->entries[1].path, "dir/c.txt");
  }
}

TEST_F(LibraryTest, AddingFromAListAndFromAStagedFolder) {
  const std::wstring source = dir_ / L"src\\";
  const std::wstring staged = dir_ / L"prog\\ArcFiles\\";
  // CreateDirectoryW makes one level at a time, so parents come before their children in this
  // list.
  for (const std::wstring& folder : {source, dir_ / L"prog\\", staged, staged + L"docs\\", staged + L"docs\\img\\"})
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  WriteFileBytes(source + L"one.txt", "1");
  WriteFileBytes(source + L"二 two.txt", "22");
  WriteFileBytes(staged + L"docs\\img\\three.png", "333");
  const std::wstring list = dir_ / L"prog\\addlist2.tmp";
  // One quoted name to a line, relative to the source folder given on the command line. The second
  // name holds a blank.
  WriteFileBytes(list, "\"one.txt\"\r\n\"" + Ansi(L"二 two.txt") + "\"\r\n");
  // Both folder paths end in a backslash, which stands right before the closing quote in the
  // commands. These libraries must take that backslash as part of the path and not as an escape
  // for the quote.
  const std::string src = Ansi(source), at = "\"@" + Ansi(list) + "\"";

  // The names in "stored" are in the order of adding, with forward slashes. A name from a list is
  // stored as listed, with the -jb folder in front if there is one, and a recursive *.* gives
  // paths relative to the staged folder, such as docs/img/three.png.
  struct Case {
    const wchar_t* file;
    const char* prefix;
    std::string line;  // {A} stands for the archive
    std::vector<std::string> stored;
  };
  // clang-format off
  const Case cases[] = {
      {L"UNLHA32.DLL", "Unlha", "a -x \"{A}\" \"" + src + "\" " + at, {"one.txt", Ansi(L"二 two.txt")}},
      {L"UNLHA32.DLL", "Unlha", "a -x \"{A}\"  -jb\"docs\\img\" \"" + src + "\" " + at,
       {"docs/img/one.txt", Ansi(L"docs/img/二 two.txt")}},
      {L"ZIP32J.DLL", "Zip", "-u -S -D \"{A}\" \"" + src + "\" " + at, {"one.txt", Ansi(L"二 two.txt")}},
      {L"ZIP32J.DLL", "Zip", "-u -S -D -r \"{A}\" \"" + Ansi(staged) + "\" *.*", {"docs/img/three.png"}},
      {L"7-ZIP32.DLL", "SevenZip", "a -tzip -r \"{A}\" \"" + Ansi(staged) + "\" *.* -ms=off", {"docs/img/three.png"}},
      {L"7-ZIP32.DLL", "SevenZip", "a -t7z \"{A}\" \"" + src + "\" " + at + " -ms=off",
       {"one.txt", Ansi(L"二 two.txt")}},
      {L"BGA32.DLL", "Bga", "a -a -r \"{A}\" \"" + Ansi(staged) + "\" *.*", {"docs/img/three.png"}},
  };
  // clang-format on
  int n = 0;
  for (const Case& c : cases) {
    Archive existing;
    existing.entries = {File("kept.txt", 5)};
    const std::wstring path = WriteArchive(L"add" + std::to_wstring(n++) + L".arc", existing);
    std::string line = c.line;
    // Replaces the three characters of the placeholder. A case line without {A} would make find
    // return npos and replace throw.
    line.replace(line.find("{A}"), 3, Ansi(path));
    Library library(c.file, c.prefix);
    EXPECT_EQ(library.Command(line), 0) << line;
    const auto after = standin::Parse(ReadFileBytes(path));
    ASSERT_TRUE(after) << line;
    std::vector<std::string> names;
    for (const standin::Entry& entry : after->entries) {
      names.push_back(entry.path);
      // Each file holds as many bytes as its name says: one, two, three.
      const std::uint32_t size = entry.path.ends_with("one.txt") ? 1 : entry.path.ends_with("three.png") ? 3 : 2;
      // The kept entry was made with 5 bytes, but the rule above would give it 2, so it is left
      // out.
      if (entry.path != "kept.txt") {
        EXPECT_EQ(entry.size, size) << entry.path;
      }
    }
    // The old entry stays first and the new ones follow in order, so the comparison also catches
    // lost, doubled and reordered names.
    std::vector<std::string> expected{"kept.txt"};
    expected.insert(expected.end(), c.stored.begin(), c.stored.end());
    EXPECT_EQ(names, expected) << line;
  }
}

}  // namespace
}  // namespace standin_tests
