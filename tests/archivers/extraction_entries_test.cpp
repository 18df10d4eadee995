#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archivers/extraction_entries.h"
#include "common/handles.h"
#include "inspection_fixture.h"

namespace {

using ExtractionEntries::Entry;
using ExtractionEntries::Shortfall;
using Kind = ExtractionEntries::Shortfall::Kind;
using inspection::Archiver;

// Separators become backslashes, empty and "." segments drop out, and dots and blanks are cut from
// the end of each segment. A segment of nothing but dots or blanks, other than ".", leaves the
// whole name without a place. So "d. /x .. " splits into "d. " and "x .. ", which are cut to d and
// x and give d\x.
TEST(ExtractionPlaces, TheNameAsThePlatformWritesIt) {
  const struct {
    const wchar_t* name;
    // True keeps just the last segment that is not empty, so "d/e/" gives e.
    bool flat;
    // No value and an empty text differ: nullopt is a name that must not be written, "" is the
    // target folder itself.
    std::optional<std::wstring> place;
  } cases[] = {
      {L"a.txt", false, L"a.txt"},
      {L"d/x.txt", false, L"d\\x.txt"},
      {L"d\\x.txt", false, L"d\\x.txt"},
      {L"d/./x.txt", false, L"d\\x.txt"},
      {L"d//x.txt", false, L"d\\x.txt"},
      {L"./d/x.txt/", false, L"d\\x.txt"},
      {L"x.", false, L"x"},
      {L"y ", false, L"y"},
      {L"dot.txt.", false, L"dot.txt"},
      {L"d. /x .. ", false, L"d\\x"},
      {L" lead", false, L" lead"},  // only the end of a segment is trimmed
      {L"d/x.txt", true, L"x.txt"},
      {L"d/e/", true, L"e"},
      {L"..", false, std::nullopt},
      {L"../x.txt", false, std::nullopt},
      {L"d/../x.txt", false, std::nullopt},
      {L"d/.../x.txt", false, std::nullopt},
      {L"d/ /x.txt", false, std::nullopt},
      {L"", false, L""},  // the target itself
      {L"./", false, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)) + (c.flat ? " flat" : ""));
    EXPECT_EQ(ExtractionEntries::PlaceOf(c.name, c.flat), c.place);
  }
}

// Without a size, Check asks that the file is there and accepts whatever length it has.
Entry File(const wchar_t* name, std::optional<unsigned long long> size = std::nullopt) {
  return Entry{name, false, size};
}
Entry Folder(const wchar_t* name) { return Entry{name, true, std::nullopt}; }

// The evidence over entries and what lies in the target: one row a case.
TEST(ExtractionEvidence, EveryEntryOnDiskAsItselfOrTheFirstThatIsNot) {
  testing_support::TempDir temp;
  const struct {
    const char* what;
    // The order counts. In the last row, a and A collide before B is reached, yet b with B is
    // expected, because b is the earliest entry that shares its place.
    std::vector<Entry> entries;
    std::vector<std::pair<std::wstring, std::string>> files;  // under the target; a name ending in "\" is a folder
    // Flat extraction writes no folders, so a folder entry need not exist on disk and does not
    // collide with a file of the same name.
    bool flat;
    // The default value means every entry was found. Otherwise it holds the kind and the entry,
    // and for Folding also the later entry with the same place. Two folders may share a place; a
    // file may share its place with nothing, since one of the two would be lost.
    Shortfall expected;
  } cases[] = {
      {"all there",
       {File(L"a.txt", 3), Folder(L"d/"), File(L"d/b.txt", 1)},
       {{L"a.txt", "aaa"}, {L"d\\b.txt", "b"}},
       false,
       {}},
      {"size not listed", {File(L"a.txt")}, {{L"a.txt", "anything"}}, false, {}},
      {"other case on disk", {File(L"A.TXT", 1)}, {{L"a.txt", "a"}}, false, {}},
      {"a lone trailing dot", {File(L"dot.txt.", 3)}, {{L"dot.txt", "dot"}}, false, {}},
      {"either separator", {File(L"d\\b.txt", 1)}, {{L"d\\b.txt", "b"}}, false, {}},
      {"flat: the last segment", {Folder(L"d/"), File(L"d/b.txt", 1)}, {{L"b.txt", "b"}}, true, {}},
      {"two folders of one place", {Folder(L"D/"), Folder(L"d/"), File(L"d/x", 1)}, {{L"d\\x", "x"}}, false, {}},
      {"the target itself as a folder", {Folder(L"./"), File(L"./a", 1)}, {{L"a", "a"}}, false, {}},
      {"a file named as the target", {File(L"./", 0)}, {}, false, {Kind::Missing, L"./", L""}},
      {"missing", {File(L"a.txt", 1), File(L"b.txt", 1)}, {{L"a.txt", "a"}}, false, {Kind::Missing, L"b.txt", L""}},
      {"other size", {File(L"a.txt", 2)}, {{L"a.txt", "a"}}, false, {Kind::OtherSize, L"a.txt", L""}},
      {"a folder where a file belongs", {File(L"d", 0)}, {{L"d\\", ""}}, false, {Kind::Missing, L"d", L""}},
      {"a file where a folder belongs", {Folder(L"d/")}, {{L"d", ""}}, false, {Kind::Missing, L"d/", L""}},
      {"a name with no place", {File(L"../a.txt", 1)}, {{L"a.txt", "a"}}, false, {Kind::Missing, L"../a.txt", L""}},
      {"case", {File(L"A.txt", 1), File(L"a.txt", 1)}, {{L"a.txt", "a"}}, false, {Kind::Folding, L"A.txt", L"a.txt"}},
      {"trailing dot", {File(L"x.", 1), File(L"x", 1)}, {{L"x", "x"}}, false, {Kind::Folding, L"x.", L"x"}},
      {"trailing blank", {File(L"y ", 1), File(L"y", 1)}, {{L"y", "y"}}, false, {Kind::Folding, L"y ", L"y"}},
      {"dot segment",
       {File(L"d/./x.txt", 1), File(L"d/x.txt", 1)},
       {{L"d\\x.txt", "x"}},
       false,
       {Kind::Folding, L"d/./x.txt", L"d/x.txt"}},
      {"empty segment",
       {File(L"d/x.txt", 1), File(L"d//x.txt", 1)},
       {{L"d\\x.txt", "x"}},
       false,
       {Kind::Folding, L"d/x.txt", L"d//x.txt"}},
      {"a folder and a file of one place",
       {File(L"d", 0), Folder(L"d/")},
       {{L"d\\", ""}},
       false,
       {Kind::Folding, L"d", L"d/"}},
      {"flat: a folder and a file of one name, the folder not written",
       {Folder(L"a/"), File(L"x/a", 1)},
       {{L"a", "a"}},
       true,
       {}},
      {"flat: two folders' files",
       {File(L"a/x", 1), File(L"b/x", 1)},
       {{L"x", "x"}},
       true,
       {Kind::Folding, L"a/x", L"b/x"}},
      {"the first pair in listing order",
       {File(L"b", 1), File(L"a", 1), File(L"A", 1), File(L"B", 1)},
       {{L"a", "a"}, {L"b", "b"}},
       false,
       {Kind::Folding, L"b", L"B"}},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a folder of its own, so a file from one row cannot satisfy the next.
    const std::wstring target = temp / (L"t" + std::to_wstring(++row));
    CreateDirectoryW(target.c_str(), nullptr);
    for (const auto& [name, bytes] : c.files) {
      const std::wstring path = target + L"\\" + name;
      if (path.back() == L'\\') {
        CreateDirectoryW(path.c_str(), nullptr);
        continue;
      }
      // Makes the parent folder for names such as d\b.txt. For a file directly in the target the
      // folder exists already, and the failing call is ignored. CreateDirectoryW makes a single
      // level, so a deeper path in a new row would first need its outer folders listed.
      CreateDirectoryW(path.substr(0, path.find_last_of(L'\\')).c_str(), nullptr);
      testing_support::WriteFileBytes(path, bytes);
    }
    // No survey is passed, so the files laid down above count as extracted, and Unwritten is not
    // expected in any row.
    EXPECT_EQ(ExtractionEntries::Check(c.entries, target, c.flat), c.expected);
  }
  // A name with no place is never looked for outside the target.
  testing_support::WriteFileBytes(temp / L"outside.txt", "o");
  // From t1 the name would lead to the file just written, and its size of 1 matches too. Had the
  // name simply been joined to the target, the entry would pass.
  EXPECT_EQ(ExtractionEntries::Check({File(L"../outside.txt", 1)}, temp / L"t1", false).kind, Kind::Missing);
}

// The listings give sizes 32 bits wide: a file of 4 GiB and 3 bytes is listed as 3 bytes long.
TEST(ExtractionEvidence, SizesAreComparedAsTheListingGivesThem) {
  testing_support::TempDir temp;
  {
    // The share mode of 0 keeps others from opening the file while this handle is open, so the
    // block ends before Check looks at it.
    win::FileHandle big(CreateFileW((temp / L"big.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(big);
    DWORD sparse = 0;  // only the file's end is set: nothing is written
    // The result is ignored because the flag just saves disk space; the length compared below is
    // the same without it. The call needs somewhere to store its byte count, as no OVERLAPPED is
    // given.
    DeviceIoControl(big.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &sparse, nullptr);
    LARGE_INTEGER end{};
    // 0x100000003 is 4294967296 + 3, and its low 32 bits are 3.
    end.QuadPart = 0x100000003;
    ASSERT_TRUE(SetFilePointerEx(big.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(big.Get()));
  }
  EXPECT_EQ(ExtractionEntries::Check({File(L"big.bin", 3)}, temp.Path(), false), Shortfall{});
  // The reduced size is still compared: 4 against 3 must fail, so a large file is not simply let
  // through.
  EXPECT_EQ(ExtractionEntries::Check({File(L"big.bin", 4)}, temp.Path(), false).kind, Kind::OtherSize);
}

// What the extraction must have done to a place: a file there before counts only when it changed,
// and two places that are one file on disk (a short name, a hard link) lose one entry's bytes
// whatever their names.
TEST(ExtractionEvidence, EachEntryIsAFileOfItsOwnWrittenByTheExtraction) {
  testing_support::TempDir temp;
  using testing_support::WriteFileBytes;
  using Entries = std::vector<Entry>;
  // The short form the platform gives a file written in the target; "" before it is there.
  const auto shortName = [](const std::wstring& path) {
    wchar_t shortPath[MAX_PATH] = {};
    // The call returns 0 for a file that does not exist yet, which happens when the entries are
    // asked for before the extraction.
    if (!GetShortPathNameW(path.c_str(), shortPath, MAX_PATH)) return std::wstring();
    // Keeps the part after the last backslash, because an entry's name is relative to the target.
    // The paths passed in are joined with a backslash, so one is always found.
    return std::wstring(wcsrchr(shortPath, L'\\') + 1);
  };
  const struct {
    const char* what;
    // The survey is taken between these two steps, so what the first one writes is old and what
    // the second one writes is new.
    std::function<void(const std::wstring&)> before, extract;  // in the target, before and as extracted
    // A function rather than a fixed list, because the short name in one row is known only after
    // the file exists. It is called twice, before and after the extraction.
    std::function<Entries(const std::wstring&)> entries;       // what the archive lists
    // For the short name row the other entry is left empty and filled in at run time, since the
    // platform chooses that name.
    Shortfall expected;
  } cases[] = {
      {"a file of the same size there before, left as it was",
       [](const std::wstring& t) { WriteFileBytes(t + L"\\a.txt", "1234"); },
       [](const std::wstring&) {},
       [](const std::wstring&) { return Entries{File(L"a.txt", 4)}; },
       {Kind::Unwritten, L"a.txt", L""}},
      {"the same without a listed size",
       [](const std::wstring& t) { WriteFileBytes(t + L"\\a.txt", "1234"); },
       [](const std::wstring&) {},
       [](const std::wstring&) { return Entries{File(L"a.txt")}; },
       {Kind::Unwritten, L"a.txt", L""}},
      {"a file there before, written over",
       [](const std::wstring& t) { WriteFileBytes(t + L"\\a.txt", "1234"); },
       [](const std::wstring& t) { WriteFileBytes(t + L"\\a.txt", "5678"); },
       [](const std::wstring&) { return Entries{File(L"a.txt", 4)}; },
       {}},
      {"a folder there before, a file below it written",
       [](const std::wstring& t) { CreateDirectoryW((t + L"\\d").c_str(), nullptr); },
       [](const std::wstring& t) { WriteFileBytes(t + L"\\d\\x", "x"); },
       [](const std::wstring&) {
         // The folder was there before and need not have changed; the new file below it is what
         // shows the extraction's work.
         return Entries{Folder(L"d/"), File(L"d/x", 1)};
       },
       {}},
      {"a name and its short form",
       [](const std::wstring&) {},
       [](const std::wstring& t) { WriteFileBytes(t + L"\\longfilename.txt", "1234"); },
       [&](const std::wstring& t) {
         // The two names give different places as text, so comparing places finds no collision;
         // that both lead to one file shows only on disk.
         return Entries{File(L"longfilename.txt", 4), Entry{shortName(t + L"\\longfilename.txt"), false, 4}};
       },
       {Kind::OneFile, L"longfilename.txt", L""}},
      {"two names of one file",
       [](const std::wstring&) {},
       [](const std::wstring& t) {
         WriteFileBytes(t + L"\\one.txt", "12");
         // Both names exist and both have 2 bytes, so presence and size agree for each entry, and
         // just the identity of the file gives the loss away. The check of the result makes a
         // volume without hard links fail here with a clear cause.
         EXPECT_TRUE(CreateHardLinkW((t + L"\\two.txt").c_str(), (t + L"\\one.txt").c_str(), nullptr));
       },
       [](const std::wstring&) {
         return Entries{File(L"one.txt", 2), File(L"two.txt", 2)};
       },
       {Kind::OneFile, L"one.txt", L"two.txt"}},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring target = temp / (L"t" + std::to_wstring(++row));
    CreateDirectoryW(target.c_str(), nullptr);
    c.before(target);
    // Must stand between the two steps: any earlier and the old file would look new, any later and
    // the extracted file would look old.
    const ExtractionEntries::Before before = ExtractionEntries::Survey(c.entries(target), target, false);
    c.extract(target);
    // Asked again, because the short name was still empty at the survey.
    const Entries entries = c.entries(target);
    Shortfall expected = c.expected;
    if (expected.kind == Kind::OneFile && expected.other.empty()) {
      expected.other = entries[1].name;
      // Where the volume makes no short names, the long name comes back and the two entries are
      // equal; the message then names the cause.
      EXPECT_NE(expected.other, expected.entry) << "the platform gives no short form";
    }
    EXPECT_EQ(ExtractionEntries::Check(entries, target, false, before), expected);
  }
}

class ExtractionListingTest : public inspection::InspectionTest {};

// An unknown listing and an empty one both give an empty list here, so the caller has to test
// has_value separately.
std::vector<std::wstring> Names(const std::optional<std::vector<Entry>>& entries) {
  std::vector<std::wstring> names;
  // value_or returns a vector of its own, which the loop keeps alive until it ends.
  for (const Entry& entry : entries.value_or(std::vector<Entry>{})) names.push_back(entry.name);
  return names;
}

// Each archiver that extracts lists through itself; where it has no listing, or the listing does not
// come through whole, nothing is known.
TEST_F(ExtractionListingTest, TheExtractorListsOrNothingIsKnown) {
  // A folder told by its separator, a folder told by its attribute and a file, in this order; the
  // checks by index further down depend on it.
  standin::Archive two = Entries({{"dir/", 0}, {"sub", 0}, {"b.txt", 3}});
  two.entries[1].attribute = "d----";  // a folder by its attribute, without a closing separator
  const std::vector<std::wstring> twoNames = {L"dir/", L"sub", L"b.txt"};
  standin::Archive unopened = two;
  unopened.openFails = true;
  standin::Archive cutShort = two;
  // The first entry has been read by then, but a partial list must not be returned, or the entries
  // after the break would never be looked for. The size sum differs here: it keeps what it has
  // when a find call fails.
  cutShort.findResults[2] = 5;  // a find call that fails: not the end of the entries
  standin::Archive unfinished = two;
  unfinished.outputs["-va"] = {"no listing here"};  // rk.exe's listing without its end
  const struct {
    const char* what;
    // The archiver that did the extracting. No other one steps in: with UNZIP32 absent, 7-ZIP32
    // could list the zip but nothing is known.
    Archiver extractor;
    std::vector<Archiver> present;
    std::wstring file;
    standin::Archive archive;
    // An archive that lists no entries also counts as unknown, as the row "no entries" shows, so
    // an extraction is never confirmed by an empty list.
    std::vector<std::wstring> names;  // none: nothing known
  } cases[] = {
      {"UNLHA32", Archiver::UnLha32, {Archiver::UnLha32}, L"a.lzh", two, twoNames},
      {"7-ZIP32 alone on a zip", Archiver::SevenZip32, {Archiver::SevenZip32}, L"a.zip", two, twoNames},
      {"UNZIP32 absent", Archiver::UnZip32, {Archiver::SevenZip32}, L"a.zip", two, {}},
      {"UNBEL32", Archiver::UnBel32, {Archiver::UnBel32}, L"a.bel", Entries({{"one.txt", 4}}), {L"one.txt"}},
      {"UNACE32", Archiver::UnAce32, {Archiver::UnAce32, Archiver::UnAceV2}, L"a.ace", two, twoNames},
      {"UnACEv2 has no listing", Archiver::UnAceV2, {Archiver::UnAce32, Archiver::UnAceV2}, L"a.ace", two, {}},
      {"PAQAR32 has no listing", Archiver::Paqar32, {Archiver::Paqar32}, L"a.pqa", two, {}},
      {"rk.exe", Archiver::RkExe, {Archiver::RkExe}, L"a.rk", two, twoNames},
      {"yz2dec.exe", Archiver::Yz2Dec, {Archiver::Yz2Dec}, L"a.yz2", two, twoNames},
      {"rk.exe's listing unfinished", Archiver::RkExe, {Archiver::RkExe}, L"u.rk", unfinished, {}},
      {"not opened", Archiver::UnLha32, {Archiver::UnLha32}, L"u.lzh", unopened, {}},
      {"cut short", Archiver::UnLha32, {Archiver::UnLha32}, L"c.lzh", cutShort, {}},
      {"no entries", Archiver::UnLha32, {Archiver::UnLha32}, L"e.lzh", standin::Archive{}, {}},
      {"nothing extracts it", Archiver::None, {Archiver::UnLha32}, L"n.lzh", two, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Present(c.present);
    const std::optional<std::vector<Entry>> entries = ExtractionEntries::List(Write(c.file, c.archive), c.extractor);
    EXPECT_EQ(entries.has_value(), !c.names.empty());
    EXPECT_EQ(Names(entries), c.names);
    // The BEL row has a single entry, so the indexes 1 and 2 below would lie outside its list.
    if (entries && c.extractor != Archiver::UnBel32) {
      // Folders by their closing separator, or by their attribute where the listing gives one.
      EXPECT_TRUE((*entries)[0].folder);
      // The listings of the two console archivers give no attribute, so "sub", which has no
      // closing separator, comes back from them as a file.
      EXPECT_EQ((*entries)[1].folder, c.extractor != Archiver::RkExe && c.extractor != Archiver::Yz2Dec);
      EXPECT_FALSE((*entries)[2].folder);
      EXPECT_EQ((*entries)[2].size, std::optional<unsigned long long>(3));
    }
  }
}

// UNIMP32 and UNHKI32 give an entry's size through a call of their own, -1 when they cannot.
TEST_F(ExtractionListingTest, SizesComeFromTheLibrariesOwnSizeCall) {
  standin::Archive archive = Entries({{"a.txt", 3}, {"b.txt", 4}});
  // The values differ from the records' 3 and 4, so a size of 3 in the result would show that the
  // record was read instead of the size call.
  archive.sizeResults = {{1, 30}, {2, -1}};
  for (const Archiver extractor : {Archiver::UnImp32, Archiver::UnHki32}) {
    SCOPED_TRACE(extractor == Archiver::UnImp32 ? "UNIMP32" : "UNHKI32");
    Present({extractor});
    const std::optional<std::vector<Entry>> entries =
        ExtractionEntries::List(Write(extractor == Archiver::UnImp32 ? L"a.imp" : L"a.hki", archive), extractor);
    // Stops the test here if nothing was listed, since the lines below read through the optional.
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].size, std::optional<unsigned long long>(30));
    // A failed size call leaves the size open instead of giving 0 or 4294967295, either of which
    // Check would compare with the file and report as OtherSize.
    EXPECT_EQ((*entries)[1].size, std::nullopt);
  }
}

}  // namespace
