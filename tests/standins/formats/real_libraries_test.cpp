// The archiver library stand-ins over archives made by Debian's archivers: checks, counts, walks,
// extraction, deletion and adding through the exported functions, as the program calls them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "common/text.h"
#include "standins/standin_test_support.h"

namespace standin_tests {
namespace {

using testing_support::CopyOneFile;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::RealFixture;
using testing_support::TreeContents;
using testing_support::WriteFileBytes;
using Tree = std::map<std::wstring, std::string>;

constexpr int kRefused = 0x8103;
// Returned for an archive with a damaged member, even though its good members are written.
constexpr int kBrokenData = 0x8107;

// A copy of the fields the tests need, because the walk uses one info structure for all entries
// and the next find call fills it again.
struct Row {
  std::wstring name;  // what the walk reported
  std::uint32_t size = 0, packed = 0;
  std::uint16_t ratio = 0, date = 0;
  std::string attribute, method;
};

class RealLibraries : public StandinTest {
 protected:
  // A copy of a fixture in the test's folder, so that deleting and adding touch nothing shared.
  std::wstring Copy(const std::wstring& fixture) {
    // Keeps the part after the last backslash, so system\one.zip is copied to one.zip. Two
    // fixtures with the same file name would share one copy.
    const std::wstring copy = dir_ / fixture.substr(fixture.find_last_of(L'\\') + 1);
    CopyOneFile(RealFixture(fixture), copy);
    return copy;
  }

  // Lists the entries in the library's own order. An archive that does not open gives an empty
  // list, not a failure, so callers have to check the count or the names.
  static std::vector<Row> Walk(const Library& library, const std::wstring& archive) {
    std::vector<Row> rows;
    const HANDLE handle = library.Get<OpenFn>("OpenArchive")(kWindow, Ansi(archive).c_str(), 0);
    if (!handle) return rows;
    // Find calls return 0 for as long as they deliver an entry; any other result ends the loop.
    standin::INDIVIDUALINFO info{};
    for (int result = library.Get<FindFirstFn>("FindFirst")(handle, "*", &info); result == 0;
         result = library.Get<FindNextFn>("FindNext")(handle, &info)) {
      Row row;
      // Bounded by the field's size, because a name that fills the field may have no terminating
      // zero.
      row.name = text::FromAnsi(std::string(info.szFileName, strnlen(info.szFileName, sizeof(info.szFileName))));
      row.size = info.dwOriginalSize;
      row.packed = info.dwCompressedSize;
      row.ratio = info.wRatio;
      row.date = info.wDate;
      row.attribute = info.szAttribute;
      row.method = info.szMode;
      rows.push_back(row);
    }
    library.Get<CloseFn>("CloseArchive")(handle);
    return rows;
  }

  // What extraction without folders should leave: docs\guide.txt becomes guide.txt, and folder
  // entries, whose keys end in a backslash, are dropped. If two files share a name, the later path
  // wins.
  static Tree Flattened(const Tree& tree) {
    Tree flat;
    for (const auto& [path, bytes] : tree)
      if (path.back() != L'\\') flat[path.substr(path.find_last_of(L'\\') + 1)] = bytes;
    return flat;
  }
};

TEST_F(RealLibraries, EachLibraryChecksCountsAndWalksItsOwnFormats) {
  struct Case {
    const wchar_t* library;
    const char* prefix;
    const wchar_t* fixture;
    int check;
  };
  // 1 is expected for an intact archive of the library's own format, 0 for a broken one and for a
  // foreign format.
  const Case cases[] = {
      {L"UNZIP32.DLL", "UnZip", L"system\\one.zip", 1},      {L"7-ZIP32.DLL", "SevenZip", L"system\\one.zip", 1},
      {L"UNLHA32.DLL", "Unlha", L"system\\several.lzh", 1},  {L"TAR32.DLL", "Tar", L"system\\many.tgz", 1},
      {L"UNZIP32.DLL", "UnZip", L"system\\broken.zip", 0},   {L"UNLHA32.DLL", "Unlha", L"system\\one.zip", 0},
      {L"UNZIP32.DLL", "UnZip", L"system\\several.lzh", 0},  {L"TAR32.DLL", "Tar", L"system\\one.zip", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ansi(std::wstring(c.library) + L" " + c.fixture));
    const Library library(c.library, c.prefix);
    const std::string path = Ansi(RealFixture(c.fixture));
    EXPECT_EQ(library.Get<CheckFn>("CheckArchive")(path.c_str(), 0), c.check);
  }

  // one.zip holds top/, top/a.txt, top/inner/, top/inner/numbers.txt and top/empty.txt (zip's order).
  const Library unzip(L"UNZIP32.DLL", "UnZip");
  const std::string one = Ansi(RealFixture(L"system\\one.zip"));
  const std::vector<Row> rows = Walk(unzip, RealFixture(L"system\\one.zip"));
  // Folders count as entries: the total is 5, of which two are folders.
  EXPECT_EQ(unzip.Get<CountFn>("GetFileCount")(one.c_str()), static_cast<int>(rows.size()));
  std::map<std::wstring, Row> byName;
  for (const Row& row : rows) byName[row.name] = row;
  ASSERT_EQ(byName.size(), 5u);
  const std::string numbers = ReadFileBytes(RealFixture(L"system\\src-one\\top\\inner\\numbers.txt"));
  const Row& deflated = byName[L"top/inner/numbers.txt"];
  EXPECT_EQ(deflated.size, numbers.size());
  EXPECT_LT(deflated.packed, deflated.size);
  // Packed size in thousandths of the original, rounded down: 1234 of 5000 bytes gives 246.
  EXPECT_EQ(deflated.ratio, deflated.packed * 1000 / deflated.size);
  EXPECT_EQ(deflated.method, "Deflate");
  EXPECT_EQ(deflated.attribute[0], '-');
  // The year sits in the top seven bits of a DOS date, counted from 1980, so 2026 is 46.
  EXPECT_GE(deflated.date >> 9, 2026 - 1980) << "a date of the fixture's making";
  EXPECT_EQ(byName[L"top/empty.txt"].size, 0u);
  // An original size of 0 cannot be divided by, so the ratio must be 0.
  EXPECT_EQ(byName[L"top/empty.txt"].ratio, 0);
  // The first character of the attribute text tells folders, 'd', from files, '-'.
  EXPECT_EQ(byName[L"top/"].attribute[0], 'd');

  const Library lha(L"UNLHA32.DLL", "Unlha");
  std::vector<std::wstring> lzhNames;
  for (const Row& row : Walk(lha, RealFixture(L"system\\several.lzh"))) lzhNames.push_back(row.name);
  // Compared without sorting, so the walk has to follow the archive's order.
  EXPECT_EQ(lzhNames, (std::vector<std::wstring>{L"readme.txt", L"docs/", L"docs/guide.txt", L"docs/random.bin"}));
  const Library tar(L"TAR32.DLL", "Tar");
  EXPECT_EQ(Walk(tar, RealFixture(L"system\\many.tgz")).size(), 4u);
}

// Each library extracts the same archive twice, into a tree and flat, and both results must equal
// the source folder. Folder entries count in the first comparison and have to be absent in the
// second.
TEST_F(RealLibraries, ExtractionWritesTheSourceTreesByteForByte) {
  const Tree several = TreeContents(RealFixture(L"system\\src-several"));
  const Tree one = TreeContents(RealFixture(L"system\\src-one"));
  struct Case {
    const wchar_t* library;
    const char* prefix;
    const wchar_t* fixture;
    std::string keep, flat;  // verbs and switches for keeping folders and for flat extraction
    const Tree* tree;
  };
  const Case cases[] = {
      {L"UNLHA32.DLL", "Unlha", L"system\\several.lzh", "x -c1", "e -c1", &several},
      {L"UNZIP32.DLL", "UnZip", L"system\\one.zip", "-x -o", "-x -j -o", &one},
      {L"7-ZIP32.DLL", "SevenZip", L"system\\one.zip", "x -y", "e -y", &one},
      {L"TAR32.DLL", "Tar", L"system\\many.tgz", "-x --use-directory=1", "-x --use-directory=0", &several},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(Ansi(c.fixture));
    const Library library(c.library, c.prefix);
    // Nothing here creates the targets, so the library has to. The closing backslash is needed on
    // the command line. The counter advances with the second path, so keep0 and flat0 belong to
    // the same case.
    const std::wstring keep = dir_ / (L"keep" + std::to_wstring(n)) + L"\\";
    const std::wstring flat = dir_ / (L"flat" + std::to_wstring(n++)) + L"\\";
    // Ends with a blank, ready for the target that follows.
    const std::string archive = "\"" + Ansi(RealFixture(c.fixture)) + "\" ";
    EXPECT_EQ(library.Command(c.keep + " " + archive + "\"" + Ansi(keep) + "\" *"), 0);
    EXPECT_EQ(TreeContents(keep), *c.tree);
    EXPECT_EQ(library.Command(c.flat + " " + archive + "\"" + Ansi(flat) + "\" *"), 0);
    EXPECT_EQ(TreeContents(flat), Flattened(*c.tree));
  }

  // One entry; and with confirmation an existing file is kept, as if the user declined.
  const Library lha(L"UNLHA32.DLL", "Unlha");
  const std::wstring one_entry = dir_ / L"one-entry\\";
  const std::string lzh = "\"" + Ansi(RealFixture(L"system\\several.lzh")) + "\" ";
  EXPECT_EQ(lha.Command("e -c1 " + lzh + "\"" + Ansi(one_entry) + "\" docs/guide.txt"), 0);
  // The whole folder is compared, which also shows that no other entry was extracted and that "e"
  // dropped the docs folder.
  EXPECT_EQ(TreeContents(one_entry), (Tree{{L"guide.txt", several.at(L"docs\\guide.txt")}}));
  WriteFileBytes(one_entry + L"readme.txt", "mine");
  // Keeping the existing file still returns 0. The same line with -c1 then replaces it, so it was
  // the switch that held the file back.
  EXPECT_EQ(lha.Command("e -c0 " + lzh + "\"" + Ansi(one_entry) + "\" readme.txt"), 0);
  EXPECT_EQ(ReadFileBytes(one_entry + L"readme.txt"), "mine");
  EXPECT_EQ(lha.Command("e -c1 " + lzh + "\"" + Ansi(one_entry) + "\" readme.txt"), 0);
  EXPECT_EQ(ReadFileBytes(one_entry + L"readme.txt"), several.at(L"readme.txt"));
}

TEST_F(RealLibraries, ABrokenMemberAndATraversalNameAreNeverWritten) {
  const Library unzip(L"UNZIP32.DLL", "UnZip");
  const std::wstring broken = dir_ / L"broken\\";
  // A damaged member does not stop the others: the result reports it, a.txt arrives whole, and the
  // damaged file is not left behind in part.
  EXPECT_EQ(unzip.Command("-x -o \"" + Ansi(RealFixture(L"system\\broken.zip")) + "\" \"" + Ansi(broken) + "\" *"),
            kBrokenData);
  EXPECT_FALSE(FileExists(broken + L"top\\inner\\numbers.txt")) << "no half-written file";
  EXPECT_EQ(ReadFileBytes(broken + L"top\\a.txt"), "first file\n");

  // "../evil.txt" from a target two levels down would land beside the sentinel.
  WriteFileBytes(dir_ / L"sentinel.txt", "sentinel");
  const std::wstring target = dir_ / L"outer\\target\\";
  EXPECT_EQ(unzip.Command("-x -o \"" + Ansi(RealFixture(L"system\\traversal.zip")) + "\" \"" + Ansi(target) + "\" *"),
            kRefused);
  // The listing starts at the target's parent, so a file written one level too high would show up
  // here. The harmless entry is still extracted although the result is a refusal.
  EXPECT_EQ(TreeContents(dir_ / L"outer"), (Tree{{L"target\\", ""}, {L"target\\good.txt", "good\n"}}));
  EXPECT_EQ(ReadFileBytes(dir_ / L"sentinel.txt"), "sentinel");
  EXPECT_FALSE(FileExists(dir_ / L"evil.txt"));
}

// Each case deletes one entry, adds new.txt, then checks and extracts the archive. The expected
// tree is the source without the removed file and with the new one, so an entry lost during
// rewriting shows as well.
TEST_F(RealLibraries, DeletingAndAddingRewriteTheArchive) {
  const Tree source = TreeContents(RealFixture(L"system\\src-one"));
  WriteFileBytes(dir_ / L"new.txt", "a new file\n");
  // Names in the list are relative to the base folder given before it on the command line. They
  // are quoted, one to a line.
  WriteFileBytes(dir_ / L"list.txt", "\"new.txt\"\r\n");
  struct Case {
    const wchar_t* library;
    const char* prefix;
    const wchar_t* fixture;
    std::string remove, add, extract;
    std::wstring removed;  // in the extracted tree
  };
  // Both zip cases copy to the same one.zip and extract into the same folder. That works because
  // they expect the same tree; a case removing another file would find leftovers there.
  const Case cases[] = {
      {L"ZIP32J.DLL", "Zip", L"system\\one.zip", "-d", "-u -S -D", "-x -o", L"top\\a.txt"},
      {L"7-ZIP32.DLL", "SevenZip", L"system\\one.zip", "d", "a -tzip", "x -y", L"top\\a.txt"},
      {L"UNLHA32.DLL", "Unlha", L"system\\several.lzh", "d", "a -x", "x -c1", L"docs\\guide.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ansi(c.library));
    const Library library(c.library, c.prefix);
    const std::wstring archive = Copy(c.fixture);
    const std::string quoted = "\"" + Ansi(archive) + "\"";
    std::wstring entry = c.removed;
    // The tree's keys use "\" but entries in the archive use "/", so top\a.txt is deleted as
    // top/a.txt.
    std::replace(entry.begin(), entry.end(), L'\\', L'/');
    EXPECT_EQ(library.Command(c.remove + " " + quoted + " " + Ansi(entry)), 0);
    EXPECT_EQ(library.Command(c.add + " " + quoted + " \"" + Ansi(dir_.Path()) + "\" \"@" + Ansi(dir_ / L"list.txt") +
                              "\""),
              0);
    const bool lzh = std::wstring(c.library) == L"UNLHA32.DLL";
    Tree expected = lzh ? TreeContents(RealFixture(L"system\\src-several")) : source;
    expected.erase(c.removed);
    expected[L"new.txt"] = "a new file\n";
    // Zip archives are read back through UNZIP32, a different library from the two that write
    // them.
    const Library reader(lzh ? L"UNLHA32.DLL" : L"UNZIP32.DLL", lzh ? "Unlha" : "UnZip");
    const std::wstring out = archive + L".out\\";
    EXPECT_EQ(reader.Get<CheckFn>("CheckArchive")(Ansi(archive).c_str(), 0), 1);
    EXPECT_EQ(reader.Command((lzh ? "x -c1 " : "-x -o ") + quoted + " \"" + Ansi(out) + "\" *"), 0);
    EXPECT_EQ(TreeContents(out), expected);
  }
}

// What UNLHA32's adding writes is read back by Debian's own LZH reader afterwards
// (check_written_lzh.sh): a tree of several kinds of files added into a new folder of the archive.
TEST_F(RealLibraries, AddingWritesAnLzhForTheOutsideReader) {
  const std::wstring written = RealFixture(L"written");
  // The folder lies outside the test's own one, so that the script can find the result later. It
  // is emptied first, so nothing from an earlier run remains.
  testing_support::RemoveTree(written);
  CreateDirectoryW(written.c_str(), nullptr);
  const std::wstring source = written + L"\\src";
  CreateDirectoryW(source.c_str(), nullptr);
  std::string mixed, repeated(200000, 'z');
  // Digits with a line break after every fifth number, which compress well. The products stay
  // below 317 million and so fit an int.
  for (int i = 0; i < 40000; ++i) mixed += std::to_string(i * 7919 % 100003) + (i % 5 ? " " : "\n");
  // Bytes that look random: the unsigned product wraps and its top byte is taken, so i = 1 gives
  // 0x9E. The text before and this part put both kinds of data into one file.
  for (int i = 0; i < 50000; ++i) mixed += static_cast<char>((i * 2654435761u) >> 24);
  WriteFileBytes(source + L"\\mixed.bin", mixed);
  WriteFileBytes(source + L"\\repeated.txt", repeated);
  WriteFileBytes(source + L"\\empty.txt", "");
  WriteFileBytes(source + L"\\small.txt", "small\r\n");
  const std::wstring archive = Copy(L"system\\several.lzh");
  const Library lha(L"UNLHA32.DLL", "Unlha");
  // -jbadded puts the files under added/, as the names below show. The source folder ends in a
  // backslash, and *.* takes all four files.
  EXPECT_EQ(lha.Command("a -x \"" + Ansi(archive) + "\" -jbadded \"" + Ansi(source) + "\\\" *.*"), 0);
  CopyOneFile(archive, written + L"\\added.lzh");

  std::vector<std::wstring> names;
  for (const Row& row : Walk(lha, archive)) names.push_back(row.name);
  // Must hold before the sort, which would otherwise start past the end of the list. The first
  // four names are the old entries and keep their order.
  ASSERT_GE(names.size(), 4u);
  std::sort(names.begin() + 4, names.end());  // the added ones in the folder's order
  EXPECT_EQ(names, (std::vector<std::wstring>{L"readme.txt", L"docs/", L"docs/guide.txt", L"docs/random.bin",
                                              L"added/empty.txt", L"added/mixed.bin", L"added/repeated.txt",
                                              L"added/small.txt"}));
}

}  // namespace
}  // namespace standin_tests
