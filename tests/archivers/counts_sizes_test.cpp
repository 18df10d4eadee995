#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>

#include "archivers/archive_counts.h"
#include "inspection_fixture.h"
#include "viewer/frm_list_viewer.h"

using ArchiveInformation::GetArchiveFileCount;
using ArchiveInformation::GetArchiveOriginalSize;
using testing::Contains;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Not;

namespace {

using inspection::Archiver;

// Read as signed it would be -1294967296, and two of them together already pass 4294967296, so
// this one value exposes both a signed read and a 32-bit sum.
constexpr uint32_t kBig = 3000000000u;  // does not fit a signed 32-bit number

class CountsSizesTest : public inspection::InspectionTest {
 protected:
  // Compares whole journal texts, mode included, so a check made with another mode is not counted.
  static long Occurrences(const std::vector<std::string>& calls, const std::string& call) {
    return std::count(calls.begin(), calls.end(), call);
  }
};

TEST_F(CountsSizesTest, EmptyArchiveAndEntriesBeyond32Bits) {
  Present({Archiver::UnLha32});
  const std::wstring empty = Write(L"empty.lzh", standin::Archive{});
  EXPECT_EQ(GetArchiveFileCount(empty), 0);
  // Drops what the count above recorded, so the list below holds the calls of the size alone.
  ClearCalls();
  EXPECT_EQ(GetArchiveOriginalSize(empty), 0.0);
  // The matcher fixes order and length: one find call that finds nothing ends the walk, no
  // FindNext follows, and the opened archive is still closed.
  EXPECT_THAT(Calls(), ElementsAreArray<std::string>(
                           {"UnlhaCheckArchive 0", "UnlhaOpenArchive 4194304", "UnlhaFindFirst", "UnlhaCloseArchive"}));

  // Sizes are unsigned and summed exactly beyond 4 GiB.
  const std::wstring big = Write(L"big.lzh", Entries({{"a", kBig}, {"b", kBig}, {"c", kBig}, {"d", 7}}));
  // The calls on empty.lzh may have left the same name here; emptied, the field can show LZH only
  // if the size call sets it.
  frmlistviewer().ArchiveType.clear();
  // 3 * 3000000000 + 7 = 9000000007, far below 2^53, so a double holds it exactly and a plain
  // equality is enough.
  EXPECT_EQ(GetArchiveOriginalSize(big), 9000000007.0);
  EXPECT_EQ(frmlistviewer().ArchiveType, L"LZH");
  EXPECT_EQ(GetArchiveFileCount(big), 4);
  // The count comes from the library's own count function, not from walking the entries.
  EXPECT_EQ(standins_.LastCall().function, "UnlhaGetFileCount");
}

// Each row passes through four stages: the count, the size, both with no archiver present, and
// both on a file the check rejects. A new library type needs one more row and no new code.
TEST_F(CountsSizesTest, EveryLibraryTypeIsCheckedCountedAndSummedWithItsModes) {
  const struct {
    const wchar_t* name;
    std::vector<Archiver> present;
    bool use7Zip;
    const char* check;
    const char* count;
    const char* open;
    // Both arj libraries use the same Unarj function names, so the call text cannot tell them
    // apart; the journal's library field can.
    const char* library;  // of the open call
    const wchar_t* viewerName;
    // clang-format off
  } cases[] = {
      {L"a.lzh", {Archiver::UnLha32}, false, "UnlhaCheckArchive 0", "UnlhaGetFileCount", "UnlhaOpenArchive 4194304",
       "UNLHA32.DLL", L"LZH"},
      {L"a.zip", {Archiver::SevenZip32}, true, "SevenZipCheckArchive 0", "SevenZipGetFileCount",
       "SevenZipOpenArchive 4194304", "7-ZIP32.DLL", L"ZIP"},
      {L"a.cab", {Archiver::Cab32}, false, "CabCheckArchive 0", "CabGetFileCount", "CabOpenArchive 4194304",
       "CAB32.DLL", L"CAB"},
      {L"a.gca", {Archiver::UnGCA32}, false, "UnGCACheckArchive 16", "UnGCAGetFileCount", "UnGCAOpenArchive 4194304",
       "UNGCA32.DLL", L"GCA"},
      {L"a.rar", {Archiver::UnRAR32}, false, "UnrarCheckArchive 0", "UnrarGetFileCount", "UnrarOpenArchive 4194304",
       "UNRAR32.DLL", L"RAR"},
      {L"a.7z", {Archiver::SevenZip32}, false, "SevenZipCheckArchive 0", "SevenZipGetFileCount",
       "SevenZipOpenArchive 4194304", "7-ZIP32.DLL", L"SevenZip"},
      {L"a.yz1", {Archiver::Yz1}, false, "Yz1CheckArchive 16", "Yz1GetFileCount", "Yz1OpenArchive 4194304", "YZ1.DLL",
       L"YZ1"},
      // arj is checked and counted by UNARJ32J but listed by UNARJ32.
      {L"a.arj", {Archiver::UnArj32J}, false, "UnarjCheckArchive 0", "UnarjGetFileCount", "UnarjOpenArchive 4194304",
       "UNARJ32.DLL", L"ARJ"},
      {L"a.tar", {Archiver::Tar32}, false, "TarCheckArchive 0", "TarGetFileCount", "TarOpenArchive 4194304",
       "TAR32.DLL", L"TAR"},
      {L"a.gz", {Archiver::Tar32}, false, "TarCheckArchive 0", "TarGetFileCount", "TarOpenArchive 4194304",
       "TAR32.DLL", L""},
      {L"a.bza", {Archiver::Bga32}, false, "BgaCheckArchive 1", "BgaGetFileCount", "BgaOpenArchive 512", "BGA32.DLL",
       L""},
      {L"a.kty", {Archiver::Kty32}, false, "KtyCheckArchive 0", "KtyGetFileCount", "KtyOpenArchive 0", "KTY32.DLL",
       L"KTY"},
      {L"a.ace", {Archiver::UnAce32, Archiver::UnAceV2}, false, "UnaceCheckArchive 0", "UnaceGetFileCount",
       "UnaceOpenArchive 0", "UNACE32.DLL", L"ACE"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    // Replaces all presence flags, so an archiver from the row before cannot answer for this one.
    Present(c.present);
    Use7Zip(c.use7Zip);
    const std::wstring path = Write(c.name, Entries({{"a/x", 1000}, {"b", kBig}}));
    // No row expects this text, so even the rows with an empty viewer name prove that the field
    // was written.
    frmlistviewer().ArchiveType = L"before";
    ClearCalls();
    EXPECT_EQ(GetArchiveFileCount(path), 2);
    // Exactly two calls: the count neither opens the archive nor walks it.
    EXPECT_THAT(Calls(), ElementsAreArray<std::string>({c.check, c.count}));
    EXPECT_EQ(frmlistviewer().ArchiveType, c.viewerName);

    frmlistviewer().ArchiveType = L"before";
    ClearCalls();
    // 1000 + 3000000000; the second entry alone would already be negative if read as signed.
    EXPECT_EQ(GetArchiveOriginalSize(path), 3000001000.0);
    const std::vector<standin::JournalLine> journal = standins_.Journal();
    // An assertion that stops the test, because the lines below index the journal and would
    // otherwise read past its end.
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(Calls()[0], c.check);
    EXPECT_EQ(Calls()[1], c.open);
    EXPECT_EQ(journal[1].library, c.library);
    // Just the first two calls and the last are fixed here; the find calls between them are left
    // open.
    EXPECT_THAT(Calls().back(), testing::EndsWith("CloseArchive"));
    EXPECT_EQ(frmlistviewer().ArchiveType, c.viewerName);

    // Nothing is asked of an archiver that is not present, nor measured when the check rejects.
    Present({});
    ClearCalls();
    EXPECT_EQ(GetArchiveFileCount(path), 0);
    EXPECT_EQ(GetArchiveOriginalSize(path), 0.0);
    EXPECT_THAT(Calls(), IsEmpty());
    // The flags must be back before the broken file is tried, or the empty result would come from
    // the missing archiver and not from the check.
    Present(c.present);
    // Keeps the row's extension so that the same archiver is chosen: for a.lzh, wcschr finds
    // ".lzh", one further gives "lzh", and the file is broken.lzh. Each name in the table needs a
    // dot, since wcschr returns null without one.
    const std::wstring broken = WriteBroken(std::wstring(L"broken.") + (wcschr(c.name, L'.') + 1));
    ClearCalls();
    EXPECT_EQ(GetArchiveFileCount(broken), 0);
    EXPECT_EQ(GetArchiveOriginalSize(broken), 0.0);
    // One check comes from the count and one from the size; after the rejection neither opens the
    // file.
    EXPECT_THAT(Calls(), ElementsAreArray<std::string>({c.check, c.check}));
  }
}

TEST_F(CountsSizesTest, Unzip32VersionDecidesWhetherItChecksFirst) {
  Present({Archiver::UnZip32, Archiver::SevenZip32});
  // Both zip libraries are present, so this setting is what sends the archive to UNZIP32.
  Use7Zip(false);
  const std::wstring path = Write(L"a.zip", Entries({{"x", 10}, {"y", 20}}));
  const struct {
    int version;
    // The two functions change over in opposite directions: at 89 just the count checks, at 91
    // just the size, and at 90 both do. That makes 90 the value to keep when the rows are changed.
    bool countChecks, sizeChecks;
  } cases[] = {{89, true, false}, {90, true, true}, {91, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    UnZipVersion(c.version);
    ClearCalls();
    EXPECT_EQ(GetArchiveFileCount(path), 2);
    // Looks for the check alone rather than the whole call list, so other calls before the count
    // do not matter here.
    EXPECT_EQ(Occurrences(Calls(), "UnZipCheckArchive 0"), c.countChecks ? 1 : 0);
    EXPECT_EQ(Calls().back(), "UnZipGetFileCount");
    ClearCalls();
    EXPECT_EQ(GetArchiveOriginalSize(path), 30.0);
    EXPECT_EQ(Occurrences(Calls(), "UnZipCheckArchive 0"), c.sizeChecks ? 1 : 0);
    EXPECT_THAT(Calls(), Contains("UnZipOpenArchive 4194304"));
    EXPECT_EQ(frmlistviewer().ArchiveType, L"ZIP");
  }
  // A version that checks first counts nothing the check rejects.
  UnZipVersion(90);
  EXPECT_EQ(GetArchiveFileCount(WriteBroken(L"broken.zip")), 0);
}

TEST_F(CountsSizesTest, BelReportsItsOneEntryWithTheEndOfTheWalk) {
  Present({Archiver::UnBel32});
  const std::wstring path = Write(L"a.bel", Entries({{"only.txt", kBig}}));
  ClearCalls();
  EXPECT_EQ(GetArchiveOriginalSize(path), 3000000000.0);
  // The first find call delivers the entry and the end together, so no UnbelFindNext may follow,
  // and the entry's size must still be added.
  EXPECT_THAT(Calls(), ElementsAreArray<std::string>(
                           {"UnbelCheckArchive 0", "UnbelOpenArchive 512", "UnbelFindFirst", "UnbelCloseArchive"}));
  EXPECT_EQ(frmlistviewer().ArchiveType, L"BEL");
  EXPECT_EQ(GetArchiveFileCount(path), 1);

  // A find call that answers 0 is no BEL result.
  standin::Archive odd = Entries({{"only.txt", 50}});
  // The key is the number of the find call, starting at 1. The entry's 50 bytes must not be added
  // when this call answers 0.
  odd.findResults[1] = 0;
  EXPECT_EQ(GetArchiveOriginalSize(Write(L"odd.bel", odd)), 0.0);
}

TEST_F(CountsSizesTest, ImpAndHkiAskTheLibraryForEachEntrysSize) {
  Present({Archiver::UnImp32, Archiver::UnHki32});
  const struct {
    const wchar_t* name;
    const char* sizeCall;
    const char* check;  // "" for none
    const char* open;
  } cases[] = {
      {L"a.imp", "UnImpGetOriginalSize", "UnImpCheckArchive 0", "UnImpOpenArchive 512"},
      {L"a.hki", "UnHkiGetArcOriginalSize", "", "UnHkiOpenArchive 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    // The records say 1 byte each; the sizes come from the size calls: 10, failing, 3,000,000,000.
    standin::Archive archive = Entries({{"a", 1}, {"b", 1}, {"c", 1}});
    // Cast to int32_t the third value is -1294967296. Only -1 counts as a failure and adds
    // nothing; other negative values are read back as unsigned, giving 10 + 0 + 3000000000 =
    // 3000000010.
    archive.sizeResults = {{1, 10}, {2, -1}, {3, static_cast<int32_t>(kBig)}};
    const std::wstring path = Write(c.name, archive);
    ClearCalls();
    EXPECT_EQ(GetArchiveOriginalSize(path), 3000000010.0);
    std::vector<std::string> expected;
    if (*c.check) expected.push_back(c.check);
    // Cuts the open call before "Open", so "UnImpOpenArchive 512" leaves "UnImp" for building the
    // other function names.
    const std::string prefix = std::string(c.open).substr(0, std::string(c.open).find("Open"));
    // Each entry found is followed by its size call, even after the failing one; the last FindNext
    // finds nothing and so goes straight to the close.
    expected.insert(expected.end(), {c.open, prefix + "FindFirst", c.sizeCall, prefix + "FindNext", c.sizeCall,
                                     prefix + "FindNext", c.sizeCall, prefix + "FindNext", prefix + "CloseArchive"});
    EXPECT_THAT(Calls(), ElementsAreArray(expected));

    // A failing find call ends the walk; the sum so far stands.
    archive.findResults[3] = 1;
    // The first entry gave 10, the second failed and the third is never reached, so 10 remains and
    // the archive is still closed.
    EXPECT_EQ(GetArchiveOriginalSize(Write(c.name, archive)), 10.0);
    EXPECT_EQ(standins_.LastCall().function, prefix + "CloseArchive");
  }
  // hki is counted without a check, too, and needs only its flag.
  const std::wstring hki = Write(L"b.hki", Entries({{"a", 1}, {"b", 2}}));
  ClearCalls();
  EXPECT_EQ(GetArchiveFileCount(hki), 2);
  EXPECT_THAT(Calls(), ElementsAreArray<std::string>({"UnHkiGetFileCount"}));
  EXPECT_EQ(frmlistviewer().ArchiveType, L"HKI");
  Present({});
  ClearCalls();
  EXPECT_EQ(GetArchiveOriginalSize(hki), 0.0);
  EXPECT_EQ(GetArchiveFileCount(hki), 0);
  EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(CountsSizesTest, SpecialCases) {
  LibrariesPresent();
  // A YZ1 archive with a password is still counted and measured.
  standin::Archive password = Entries({{"a", 5}, {"b", 6}});
  // This answer of the check must not be taken for a rejection: both entries are counted and 5 + 6
  // = 11 is summed.
  password.check = 2;
  const std::wstring yz1 = Write(L"p.yz1", password);
  EXPECT_EQ(GetArchiveFileCount(yz1), 2);
  EXPECT_EQ(GetArchiveOriginalSize(yz1), 11.0);

  // pqa is counted but never measured.
  const std::wstring pqa = Write(L"a.pqa", Entries({{"a", 5}}));
  EXPECT_EQ(GetArchiveFileCount(pqa), 1);
  EXPECT_EQ(frmlistviewer().ArchiveType, L"Paqar");
  ClearCalls();
  EXPECT_EQ(GetArchiveOriginalSize(pqa), 0.0);
  EXPECT_THAT(Calls(), IsEmpty());
  // The name was not reset after the count, so this shows just that the size does not replace it
  // with another one.
  EXPECT_EQ(frmlistviewer().ArchiveType, L"Paqar");

  // A library's own failure value of its count is passed on.
  standin::Archive uncountable = Entries({{"a", 5}});
  uncountable.count = -1;
  // Callers must therefore be ready for a negative count; 0 stands for no entries, a rejected file
  // or an absent archiver.
  EXPECT_EQ(GetArchiveFileCount(Write(L"u.cab", uncountable)), -1);

  // An archive that does not open measures 0 without a find call.
  standin::Archive closed = Entries({{"a", 5}});
  closed.openFails = true;
  ClearCalls();
  EXPECT_EQ(GetArchiveOriginalSize(Write(L"closed.rar", closed)), 0.0);
  // The list ends at the open call: with nothing opened there is nothing to close either.
  EXPECT_THAT(Calls(), ElementsAreArray<std::string>({"UnrarCheckArchive 0", "UnrarOpenArchive 4194304"}));

  // Unlisted types: nothing is called, the viewer name follows the extension.
  const struct {
    const wchar_t* name;
    const wchar_t* viewerName;
  } unlisted[] = {{L"a.lha", L""}, {L"a.bh", L"BH"}, {L"a.txt", L""}, {L"a.yz2", L"YZ2"}};
  // LibrariesPresent leaves the console archivers off, so a.yz2 gets its name and no size here.
  // With yz2dec.exe present its size comes from a listing, as ConsoleArchivers shows.
  for (const auto& u : unlisted) {
    const std::wstring path = Write(u.name, Entries({{"a", 5}}));
    ClearCalls();
    EXPECT_EQ(GetArchiveFileCount(path), 0);
    EXPECT_EQ(frmlistviewer().ArchiveType, u.viewerName);
    EXPECT_EQ(GetArchiveOriginalSize(path), 0.0);
    EXPECT_EQ(frmlistviewer().ArchiveType, u.viewerName);
    EXPECT_THAT(Calls(), IsEmpty());
  }
}

// The extension exe does not name a type, so the archivers' own acceptance of the file decides
// which one counts and measures it.
TEST_F(CountsSizesTest, SelfExtractors) {
  const struct {
    // The first row names two libraries that accept the file, and 7-ZIP32 is expected to win over
    // UNLHA32. The last row has none, and then both results are 0.
    std::vector<std::string> acceptedBy;
    int count;
    double size;
    const char* countCall;
    const char* open;
    // The two names differ for 7Z, shown as SevenZip after the count, and for PQA, shown as Paqar,
    // so code that reads ArchiveType after a call must know which function ran last.
    const wchar_t* countName;  // the viewer name after the count
    const wchar_t* sizeName;   // the code itself after the size
    // clang-format off
  } cases[] = {
      {{"UNLHA32", "7-ZIP32"}, 2, 3000000001.0, "SevenZipGetFileCount", "SevenZipOpenArchive 4194304", L"SevenZip",
       L"7Z"},
      {{"UNZIP32"}, 2, 3000000001.0, "UnZipGetFileCount", "UnZipOpenArchive 4194304", L"ZIP", L"ZIP"},
      {{"BGA32"}, 2, 3000000001.0, "BgaGetFileCount", "BgaOpenArchive 512", L"BGA", L"BGA"},
      {{"UNARJ32J"}, 2, 3000000001.0, "UnarjGetFileCount", "UnarjOpenArchive 4194304", L"ARJ", L"ARJ"},
      {{"PAQAR32"}, 2, 0.0, "PaqarGetFileCount", "", L"Paqar", L"PQA"},
      {{}, 0, 0.0, "", "", L"", L""},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.acceptedBy));
    LibrariesPresent();
    standin::Archive archive = Entries({{"a", kBig}, {"b", 1}});
    archive.sfx = c.acceptedBy;
    const std::wstring path = Write(L"setup.exe", archive);
    ClearCalls();
    EXPECT_EQ(GetArchiveFileCount(path), c.count);
    EXPECT_EQ(frmlistviewer().ArchiveType, c.countName);
    std::vector<std::string> calls = Calls();
    // Rows without an expected count call are skipped, since back() must not be used on a list
    // that may be empty.
    if (*c.countCall) {
      EXPECT_EQ(calls.back(), c.countCall);
    }
    ClearCalls();
    EXPECT_EQ(GetArchiveOriginalSize(path), c.size);
    EXPECT_EQ(frmlistviewer().ArchiveType, c.sizeName);
    calls = Calls();
    if (*c.open) {
      EXPECT_THAT(calls, Contains(c.open));
    } else {
      // A size of 0 has to come from never opening an archive, not from a walk that found nothing.
      EXPECT_THAT(calls, Not(Contains(testing::HasSubstr("OpenArchive"))));
    }
  }
}

TEST_F(CountsSizesTest, ConsoleArchivers) {
  Present({Archiver::RkExe, Archiver::Yz2Dec});
  // One path has a folder and the other a blank, so the listing must be split without breaking
  // names; the sizes add up to 3000000005.
  const standin::Archive archive = Entries({{"dir/a.txt", kBig}, {"b c.txt", 5}});

  // rk: counted and measured through its listing, without a check.
  const std::wstring rk = Write(L"a b.rk", archive);
  ClearCalls();
  EXPECT_EQ(GetArchiveFileCount(rk), 2);
  EXPECT_EQ(frmlistviewer().ArchiveType, L"RK");
  EXPECT_EQ(GetArchiveOriginalSize(rk), 3000000005.0);
  EXPECT_EQ(frmlistviewer().ArchiveType, L"RK");
  // One run for the count and one for the size: the listing is not kept between the two calls.
  EXPECT_THAT(Calls(), ElementsAreArray<std::string>({"rk.exe list", "rk.exe list"}));

  // yz2: never counted; measured through yz2dec.exe's listing, without a check.
  const std::wstring yz2 = Write(L"a.yz2a6", archive);
  ClearCalls();
  EXPECT_EQ(GetArchiveFileCount(yz2), 0);
  EXPECT_THAT(Calls(), IsEmpty());
  EXPECT_EQ(GetArchiveOriginalSize(yz2), 3000000005.0);
  // The longer extension yz2a6 still leads to the plain name YZ2.
  EXPECT_EQ(frmlistviewer().ArchiveType, L"YZ2");
  EXPECT_THAT(Calls(), ElementsAreArray<std::string>({"yz2dec.exe list"}));

  // A listing the tool does not finish gives nothing, at once.
  standin::Archive unfinished = archive;
  // Listings are replaced by the option that asks for them; setting both lets one archive serve
  // the rk and the yz2 cases.
  unfinished.outputs["-va"] = {"no listing here"};
  unfinished.outputs["-l"] = {"no listing here"};
  EXPECT_EQ(GetArchiveOriginalSize(Write(L"u.rk", unfinished)), 0.0);
  EXPECT_EQ(GetArchiveFileCount(Write(L"u.rk", unfinished)), 0);
  EXPECT_EQ(GetArchiveOriginalSize(Write(L"u.yz2", unfinished)), 0.0);

  // A self-extracting rk archive.
  standin::Archive sfx = archive;
  sfx.sfx = {{"RK"}};
  const std::wstring exe = Write(L"setup.exe", sfx);
  EXPECT_EQ(GetArchiveFileCount(exe), 2);
  EXPECT_EQ(frmlistviewer().ArchiveType, L"RK");
  EXPECT_EQ(GetArchiveOriginalSize(exe), 3000000005.0);
  EXPECT_EQ(frmlistviewer().ArchiveType, L"RK");

  // Absent tools are not run.
  Present({});
  ClearCalls();
  // The same files gave 2 and 3000000005 above, so the zeros here follow from the presence flags
  // alone.
  EXPECT_EQ(GetArchiveFileCount(rk), 0);
  EXPECT_EQ(GetArchiveOriginalSize(rk), 0.0);
  EXPECT_EQ(GetArchiveOriginalSize(yz2), 0.0);
  EXPECT_THAT(Calls(), IsEmpty());
}

}  // namespace
