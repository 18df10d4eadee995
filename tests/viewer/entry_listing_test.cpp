#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "archivers/inspection_fixture.h"
#include "viewer/entry_listing.h"
#include "viewer/frm_list_viewer.h"

using ArchiverDLL::INDIVIDUALINFO;
using ArchiverDLL_ListViewer::AddEntryRow;
using ArchiverDLL_ListViewer::EntryRow;
using ArchiverDLL_ListViewer::ListArchiveEntries;
using ArchiverDLL_ListViewer::ListEntryRows;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

using inspection::Archiver;

constexpr uint32_t kBig = 3000000000u;  // beyond a signed 32-bit number
constexpr uint16_t kDate = standin::DosDate(2021, 2, 3);
// DOS times store seconds in steps of two, so an even second is needed to get the same time back.
constexpr uint16_t kTime = standin::DosTime(4, 5, 6);

// Builds a library record by hand. The ratio is in tenths of a percent, so 453 means 45.3%. The
// name is copied without a length check and must leave room for its NUL in the 513-byte field.
INDIVIDUALINFO Record(const char* name, uint32_t size, uint32_t packed, uint16_t ratio, uint16_t date = kDate,
                      uint16_t time = kTime) {
  INDIVIDUALINFO info{};
  strcpy(info.szFileName, name);
  info.dwOriginalSize = size;
  info.dwCompressedSize = packed;
  info.wRatio = ratio;
  info.wDate = date;
  info.wTime = time;
  return info;
}

// The type name alone picks the rule for a record. By the common rule 1000 tenths give "100%" and
// 5 give "0.5%", with no needless decimal. KTY and ACE ignore the stored ratio and divide packed
// by original size: 500 of 1000 gives "50.0%", 2 of 3 gives "66.7%". BEL shows what is left to
// 100%: 1000 - 453 = 547 gives "54.7%". An original size of 0 is shown as "-" by all of them.
TEST(EntryRowTexts, DatesSizesAndRatiosByTypeName) {
  const wchar_t* kDateText = L"2021/02/03 04:05:06";
  const struct {
    const wchar_t* type;
    INDIVIDUALINFO info;
    // The expected columns in order: name, date, original size, packed size, ratio.
    EntryRow row;
    // clang-format off
  } cases[] = {
      // The common rule: the library's ratio in tenths, shortest text; "-" only when packed and ratio are 0.
      {L"LZH", Record("dir\\a.txt", 1234567, 456, 453), {L"dir\\a.txt", kDateText, L"1,234,567", L"456", L"45.3%"}},
      {L"ZIP", Record("a", kBig, kBig, 1000), {L"a", kDateText, L"3,000,000,000", L"3,000,000,000", L"100%"}},
      {L"7Z", Record("a", 999, 5, 5), {L"a", kDateText, L"999", L"5", L"0.5%"}},
      {L"RAR", Record("a", 0, 7, 0), {L"a", kDateText, L"-", L"7", L"0%"}},
      {L"GCA", Record("a", 0, 0, 0), {L"a", kDateText, L"-", L"-", L"-"}},
      {L"ARJ", Record("a", 1000, 0, 12), {L"a", kDateText, L"1,000", L"-", L"1.2%"}},
      {L"BGA", Record("a", 1, 1, 1000), {L"a", kDateText, L"1", L"1", L"100%"}},
      {L"HKI", Record("a", 1, 1, 1000), {L"a", kDateText, L"1", L"1", L"100%"}},
      // Types whose packed size and ratio are never shown.
      {L"CAB", Record("a", 10, 5, 500), {L"a", kDateText, L"10", L"-", L"-"}},
      {L"TAR", Record("a", 10, 5, 500), {L"a", kDateText, L"10", L"-", L"-"}},
      {L"IMP", Record("a", 10, 5, 500), {L"a", kDateText, L"10", L"-", L"-"}},
      {L"YZ1", Record("a", 10, 5, 500), {L"a", kDateText, L"10", L"-", L"-"}},
      // Computed from the sizes, one decimal, "-" when either size is 0.
      {L"KTY", Record("a", 1000, 500, 0), {L"a", kDateText, L"1,000", L"500", L"50.0%"}},
      {L"ACE", Record("a", 3, 1, 0), {L"a", kDateText, L"3", L"1", L"33.3%"}},
      {L"ACE", Record("a", 3, 2, 0), {L"a", kDateText, L"3", L"2", L"66.7%"}},
      {L"ACE", Record("a", kBig, kBig, 0), {L"a", kDateText, L"3,000,000,000", L"3,000,000,000", L"100.0%"}},
      {L"KTY", Record("a", 0, 5, 999), {L"a", kDateText, L"-", L"5", L"-"}},
      {L"ACE", Record("a", 5, 0, 999), {L"a", kDateText, L"5", L"-", L"-"}},
      // BEL: no name or date; the ratio turned round, always shown; a zero packed size is empty.
      {L"BEL", Record("a", 10, 4, 453), {L"-", L"-", L"10", L"4", L"54.7%"}},
      {L"BEL", Record("a", 0, 0, 0), {L"-", L"-", L"-", L"", L"100%"}},
      // The console archivers: no date; their records hold no packed size or ratio.
      {L"RK", Record("d/b.txt", kBig, 0, 0), {L"d/b.txt", L"-", L"3,000,000,000", L"-", L"-"}},
      {L"YZ2DEC", Record("b", 0, 0, 0), {L"b", L"-", L"-", L"-", L"-"}},
      // Dates: 0 and other invalid ones show the first second of the count; the last valid DOS second.
      {L"LZH", Record("a", 1, 1, 1000, 0, 0), {L"a", L"1601/01/01 00:00:00", L"1", L"1", L"100%"}},
      {L"LZH", Record("a", 1, 1, 1000, standin::DosDate(2021, 13, 1), 0),
       {L"a", L"1601/01/01 00:00:00", L"1", L"1", L"100%"}},
      {L"LZH", Record("a", 1, 1, 1000, standin::DosDate(2107, 12, 31), standin::DosTime(23, 59, 58)),
       {L"a", L"2107/12/31 23:59:58", L"1", L"1", L"100%"}},
      // The type name is compared exactly: a lower-case name takes the common rule.
      {L"cab", Record("a", 10, 5, 500), {L"a", kDateText, L"10", L"5", L"50%"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.type)) + " " + c.info.szFileName);
    const EntryRow row = AddEntryRow(c.info, c.type);
    // Compared column by column, so a failure tells which text is wrong.
    EXPECT_EQ(row.fileName, c.row.fileName);
    EXPECT_EQ(row.date, c.row.date);
    EXPECT_EQ(row.originalSize, c.row.originalSize);
    EXPECT_EQ(row.compressionSize, c.row.compressionSize);
    EXPECT_EQ(row.ratio, c.row.ratio);
  }
}

// Names arrive as bytes in a code page and may fill their field completely, so both the conversion
// and the cut are checked.
TEST(EntryRowTexts, NamesFromTheSystemCodePageAndAFullField) {
  // Each of the three characters takes two bytes with the lead byte 0x83, so the expected name
  // holds only if the conversion uses code page 932.
  INDIVIDUALINFO info = Record("\x83\x65\x83\x58\x83\x67\\a.txt", 1, 1, 1000);  // テスト in code page 932
  EXPECT_EQ(AddEntryRow(info, L"LZH").fileName, L"\u30c6\u30b9\u30c8\\a.txt");

  // A name that fills all 513 bytes has no NUL: it is cut at 512 bytes, never read as empty.
  std::memset(info.szFileName, 'x', sizeof info.szFileName);
  EXPECT_EQ(AddEntryRow(info, L"LZH").fileName, std::wstring(512, L'x'));
  // ...and on a character boundary: a double-byte character across byte 512 is left out.
  info.szFileName[511] = '\x83';
  info.szFileName[512] = '\x65';
  EXPECT_EQ(AddEntryRow(info, L"RK").fileName, std::wstring(511, L'x'));
}

class EntryListingTest : public inspection::InspectionTest {
 protected:
  // Two entries whose texts give away the rule used. For the first, the stored ratio gives
  // "45.3%", the ratio computed from 1000 of 3,000,000,000 bytes rounds to "0.0%", and types that
  // hide it show "-". The second has size 0.
  static standin::Archive Sample() {
    standin::Archive archive;
    standin::Entry entry = standin::File("dir\\a.txt", kBig);
    entry.packed = 1000;
    entry.ratio = 453;
    archive.entries = {entry, standin::File("b.txt", 0)};
    return archive;
  }
  static std::vector<std::wstring> Names(const std::vector<EntryRow>& rows) {
    std::vector<std::wstring> names;
    for (const EntryRow& row : rows) names.push_back(row.fileName);
    return names;
  }
};

// Each case has a single archiver present, so rows can only come from the expected one. The ratio
// of the first row then tells which type name was passed on, as with TAR for a.gz, a.z and a.bz2.
TEST_F(EntryListingTest, EveryExtensionListsThroughItsLibraryModeAndTypeName) {
  const struct {
    const wchar_t* name;
    Archiver present;
    bool use7Zip;
    const char* open;
    const char* library;
    const wchar_t* ratio;  // of the first entry: tells the type name's rule
    // clang-format off
  } cases[] = {
      {L"a.lzh", Archiver::UnLha32, false, "UnlhaOpenArchive 4194304", "UNLHA32.DLL", L"45.3%"},
      {L"DATA.LZH", Archiver::UnLha32, false, "UnlhaOpenArchive 4194304", "UNLHA32.DLL", L"45.3%"},
      {L"a.zip", Archiver::UnZip32, false, "UnZipOpenArchive 4194304", "UNZIP32.DLL", L"45.3%"},
      {L"a.zip", Archiver::SevenZip32, true, "SevenZipOpenArchive 4194304", "7-ZIP32.DLL", L"45.3%"},
      {L"a.cab", Archiver::Cab32, false, "CabOpenArchive 4194304", "CAB32.DLL", L"-"},
      {L"a.gca", Archiver::UnGCA32, false, "UnGCAOpenArchive 4194304", "UNGCA32.DLL", L"45.3%"},
      {L"a.rar", Archiver::UnRAR32, false, "UnrarOpenArchive 4194304", "UNRAR32.DLL", L"45.3%"},
      {L"a.7z", Archiver::SevenZip32, false, "SevenZipOpenArchive 4194304", "7-ZIP32.DLL", L"45.3%"},
      {L"a.yz1", Archiver::Yz1, false, "Yz1OpenArchive 4194304", "YZ1.DLL", L"-"},
      {L"a.arj", Archiver::UnArj32J, false, "UnarjOpenArchive 4194304", "UNARJ32.DLL", L"45.3%"},
      {L"a.tar", Archiver::Tar32, false, "TarOpenArchive 4194304", "TAR32.DLL", L"-"},
      {L"a.gz", Archiver::Tar32, false, "TarOpenArchive 4194304", "TAR32.DLL", L"-"},
      {L"a.z", Archiver::Tar32, false, "TarOpenArchive 4194304", "TAR32.DLL", L"-"},
      {L"a.bz2", Archiver::Tar32, false, "TarOpenArchive 4194304", "TAR32.DLL", L"-"},
      {L"a.bza", Archiver::Bga32, false, "BgaOpenArchive 512", "BGA32.DLL", L"45.3%"},
      {L"a.gza", Archiver::Bga32, false, "BgaOpenArchive 512", "BGA32.DLL", L"45.3%"},
      {L"a.imp", Archiver::UnImp32, false, "UnImpOpenArchive 512", "UNIMP32.DLL", L"-"},
      {L"a.kty", Archiver::Kty32, false, "KtyOpenArchive 0", "KTY32.DLL", L"0.0%"},
      {L"a.ace", Archiver::UnAce32, false, "UnaceOpenArchive 0", "UNACE32.DLL", L"0.0%"},
      {L"a.hki", Archiver::UnHki32, false, "UnHkiOpenArchive 0", "UNHKI32.DLL", L"45.3%"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)) + (c.use7Zip ? " Use7Zip" : ""));
    Present({c.present});
    Use7Zip(c.use7Zip);
    const std::wstring path = Write(c.name, Sample());
    ClearCalls();
    const std::vector<EntryRow> rows = ListEntryRows(path);
    std::string prefix = c.open;
    // Cuts "UnlhaOpenArchive 4194304" down to "Unlha", from which the names of the other expected
    // calls are built.
    prefix = prefix.substr(0, prefix.find("OpenArchive"));
    // Two entries take three finds: the first find, a find-next for the second entry, and a
    // find-next that reports the end. The close comes last.
    EXPECT_THAT(Calls(), ElementsAreArray<std::string>({c.open, prefix + "FindFirst", prefix + "FindNext",
                                                        prefix + "FindNext", prefix + "CloseArchive"}));
    // The library's file name is checked as well, since the prefix alone does not name the DLL:
    // "Unarj" belongs to UNARJ32.DLL.
    EXPECT_EQ(standins_.Journal().front().library, c.library);
    // The rows are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].fileName, L"dir\\a.txt");
    EXPECT_EQ(rows[0].date, L"2021/02/03 04:05:06");
    EXPECT_EQ(rows[0].originalSize, L"3,000,000,000");
    EXPECT_EQ(rows[0].ratio, c.ratio);
    EXPECT_EQ(rows[1].originalSize, L"-");

    // An absent library is not asked: the list is empty.
    Present({});
    // Forgets the calls of the first listing, so that the empty record below speaks for the second
    // one only.
    ClearCalls();
    EXPECT_THAT(ListEntryRows(path), IsEmpty());
    EXPECT_THAT(Calls(), IsEmpty());
  }
}

// Everything is present here, so an empty list comes from the archive's type and not from a
// missing library. Note that .lha is among the types that list nothing, although .lzh does list.
TEST_F(EntryListingTest, ArchivesWithoutAListerEmptyTheListShownBefore) {
  AllPresent();
  Use7Zip(false);
  const std::wstring shown = Write(L"shown.lzh", Sample());
  standin::Archive pqa = Sample();
  // Names the archivers that accept this .exe as a self-extractor. It is accepted, but by one that
  // has no lister.
  pqa.sfx = {{"PAQAR32"}};
  standin::Archive none = Sample();
  // An .exe that no archiver accepts.
  none.sfx = std::vector<std::string>{};
  for (const std::wstring& path : {Write(L"data.lha", Sample()), Write(L"a.bh", Sample()), Write(L"a.pqa", Sample()),
                                   Write(L"pqa.exe", pqa), Write(L"none.exe", none), Write(L"noext", Sample())}) {
    SCOPED_TRACE(testing::PrintToString(path));
    // Fills the form anew for every path; without old rows the test could not show that they are
    // removed.
    ListArchiveEntries(shown);
    ASSERT_EQ(frmlistviewer().Entries().size(), 2u);
    ClearCalls();
    ListArchiveEntries(path);
    EXPECT_THAT(frmlistviewer().Entries(), IsEmpty());
    // Other calls are allowed, but no archive may be opened.
    for (const std::string& call : Calls()) EXPECT_THAT(call, testing::Not(testing::HasSubstr("OpenArchive")));
  }

  // A yz2 archive while yz2dec.exe is absent.
  LibrariesPresent();
  // Old rows are needed again, since this listing too must end with an empty form.
  ListArchiveEntries(shown);
  ClearCalls();
  ListArchiveEntries(Write(L"a.yz2", Sample()));
  EXPECT_THAT(frmlistviewer().Entries(), IsEmpty());
  EXPECT_THAT(Calls(), IsEmpty());
}

// An .exe says nothing about its type, so the library that accepts it decides both the open call
// and the type name. One accepted by 7-ZIP32 is listed through it even with the zip setting off.
TEST_F(EntryListingTest, SelfExtractorsListThroughTheLibraryThatAcceptsThem) {
  const struct {
    std::vector<std::string> acceptedBy;
    bool use7Zip;
    const char* open;
    const wchar_t* ratio;
  } cases[] = {
      {{"UNZIP32"}, false, "UnZipOpenArchive 4194304", L"45.3%"},
      {{"7-ZIP32"}, true, "SevenZipOpenArchive 4194304", L"45.3%"},
      {{"7-ZIP32"}, false, "SevenZipOpenArchive 4194304", L"45.3%"},
      {{"YZ1"}, false, "Yz1OpenArchive 4194304", L"-"},
      {{"BGA32"}, false, "BgaOpenArchive 512", L"45.3%"},
      {{"UNARJ32J"}, false, "UnarjOpenArchive 4194304", L"45.3%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.acceptedBy));
    // All libraries are present in each case, so presence alone cannot settle the choice.
    LibrariesPresent();
    Use7Zip(c.use7Zip);
    standin::Archive archive = Sample();
    archive.sfx = c.acceptedBy;
    const std::wstring path = Write(L"setup.exe", archive);
    ClearCalls();
    const std::vector<EntryRow> rows = ListEntryRows(path);
    // Looks for the open call anywhere in the record, as calls made while finding the right
    // library do not matter here.
    EXPECT_THAT(Calls(), testing::Contains(c.open));
    ASSERT_EQ(rows.size(), 2u);
    // "-" for YZ1 and "45.3%" for the others show that the type name follows the accepting
    // library.
    EXPECT_EQ(rows[0].ratio, c.ratio);
  }
}

// The rule behind these cases: a close follows every successful open, however the walk ends, and
// never a failed one.
TEST_F(EntryListingTest, WalkEndsOnFailuresAndClosesWhatItOpened) {
  Present({Archiver::UnLha32, Archiver::UnBel32});
  standin::Archive archive = Sample();
  // A third entry, so that an error at the third find leaves something unread.
  archive.entries.push_back(standin::File("c.txt", 3));

  // A failed open: no find, nothing to close.
  standin::Archive unopened = archive;
  unopened.openFails = true;
  ClearCalls();
  EXPECT_THAT(ListEntryRows(Write(L"unopened.lzh", unopened)), IsEmpty());
  EXPECT_THAT(Calls(), ElementsAre("UnlhaOpenArchive 4194304"));

  // An empty archive, and a first find that fails: no rows, closed.
  ClearCalls();
  EXPECT_THAT(ListEntryRows(Write(L"empty.lzh", standin::Archive{})), IsEmpty());
  EXPECT_THAT(Calls(), ElementsAre("UnlhaOpenArchive 4194304", "UnlhaFindFirst", "UnlhaCloseArchive"));
  standin::Archive firstFails = archive;
  // Keyed by the number of the find call, counted from 1, so this one hits the find-first.
  firstFails.findResults[1] = 0x8012;
  ClearCalls();
  EXPECT_THAT(ListEntryRows(Write(L"first.lzh", firstFails)), IsEmpty());
  EXPECT_THAT(Calls(), ElementsAre("UnlhaOpenArchive 4194304", "UnlhaFindFirst", "UnlhaCloseArchive"));

  // An error in the middle: the rows so far stay.
  standin::Archive midFails = archive;
  // The third find would have delivered "c.txt"; the two rows read before it are kept and the
  // archive is still closed.
  midFails.findResults[3] = 0x8012;
  ClearCalls();
  EXPECT_THAT(Names(ListEntryRows(Write(L"mid.lzh", midFails))), ElementsAre(L"dir\\a.txt", L"b.txt"));
  EXPECT_THAT(Calls(), ElementsAre("UnlhaOpenArchive 4194304", "UnlhaFindFirst", "UnlhaFindNext", "UnlhaFindNext",
                                   "UnlhaCloseArchive"));

  // BEL: one row when its first find answers the end, none when it answers 0; never a find-next.
  ClearCalls();
  // The archive holds three entries, yet one row is all that BEL gives, because its walk stops
  // after the first find.
  const std::vector<EntryRow> belRows = ListEntryRows(Write(L"a.bel", archive));
  ASSERT_EQ(belRows.size(), 1u);
  EXPECT_EQ(belRows[0].fileName, L"-");
  EXPECT_EQ(belRows[0].date, L"-");
  EXPECT_THAT(Calls(), ElementsAre("UnbelOpenArchive 512", "UnbelFindFirst", "UnbelCloseArchive"));
  standin::Archive belMore = archive;
  // Makes the first find answer 0, which for the other libraries means an entry was found.
  belMore.findResults[1] = 0;
  ClearCalls();
  EXPECT_THAT(ListEntryRows(Write(L"b.bel", belMore)), IsEmpty());
  EXPECT_THAT(Calls(), ElementsAre("UnbelOpenArchive 512", "UnbelFindFirst", "UnbelCloseArchive"));
}

// RK and YZ2DEC are programs whose printed output is read, so the packed size 1000 and ratio 453
// of the sample must not turn up in the rows.
TEST_F(EntryListingTest, ConsoleArchiversListWithoutDatesOrPackedSizes) {
  Present({Archiver::RkExe, Archiver::Yz2Dec});
  const standin::Archive archive = Sample();
  standin::Archive sfx = archive;
  sfx.sfx = {{"RK"}};
  // Covers a path with a space, a longer extension that begins with yz2, and a self-extractor
  // accepted by RK.
  for (const std::wstring& path : {Write(L"a b.rk", archive), Write(L"a.yz2a6", archive), Write(L"setup.exe", sfx)}) {
    SCOPED_TRACE(testing::PrintToString(path));
    const std::vector<EntryRow> rows = ListEntryRows(path);
    ASSERT_EQ(rows.size(), 2u);
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(rows[0], (EntryRow{L"dir\\a.txt", L"-", L"3,000,000,000", L"-", L"-"}));
    EXPECT_EQ(rows[1], (EntryRow{L"b.txt", L"-", L"-", L"-", L"-"}));
  }

  // A tool that gives no listing: an empty list.
  standin::Archive unfinished = archive;
  // Replaces the printed output for both listing switches, so neither tool has a listing to give.
  unfinished.outputs["-va"] = {"no listing here"};
  unfinished.outputs["-l"] = {"no listing here"};
  EXPECT_THAT(ListEntryRows(Write(L"u.rk", unfinished)), IsEmpty());
  EXPECT_THAT(ListEntryRows(Write(L"u.yz2", unfinished)), IsEmpty());
}

}  // namespace
