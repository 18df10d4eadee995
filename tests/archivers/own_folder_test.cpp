#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>

#include "archivers/own_folder.h"
#include "inspection_fixture.h"

using ArchiverDLL_Inspect::NeedsExtractFolder;
using testing::ElementsAreArray;

namespace {

using inspection::Archiver;

class OwnFolderTest : public inspection::InspectionTest {};

TEST_F(OwnFolderTest, TopLevelItems) {
  // The name is 2 + 511 = 513 bytes long. Read as it stands it would fall under folder a, together
  // with "a/y", and the answer would be false; the row expects true.
  const std::string filledName = "a/" + std::string(511, 'x');  // 513 bytes, no NUL: the empty name
  // An item is the part before the first slash, or the whole name where there is none. "a/x" and
  // "a/y" share the item a, so no folder is needed, while "a/x" and "b/y" make two. An empty
  // archive has none and needs no folder.
  const struct {
    std::vector<std::string> names;
    bool needsFolder;
  } cases[] = {
      {{"a/x", "a/y"}, false},
      {{"a/x", "b/y"}, true},
      {{"x"}, false},
      {{"x", "y"}, true},
      {{"a/x", "y"}, true},
      {{"y", "a/x"}, true},
      {{"A/x", "a/y"}, true},  // case counts
      {{"a", "a/x"}, true},    // a folder listed by its bare name is a root entry
      {{"/x", "a/y"}, false},  // "/x" names the empty folder: no item
      {{"a/y", "/x"}, false},
      {{"a/x", "a/b/c", "a/"}, false},
      {{filledName, "a/y"}, true},
      {{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.names));
    standin::Archive archive;
    for (const std::string& name : c.names) archive.entries.push_back(standin::File(name, 1));
    EXPECT_EQ(NeedsExtractFolder(Write(L"a.lzh", archive)), c.needsFolder);
  }
}

// Two items settle the answer, so of x, y and z only the first two are fetched: one find-first,
// one find-next, then the close. Leaving the walk early must not skip the close.
TEST_F(OwnFolderTest, EveryWalkIsClosedAlsoAfterAnEarlyStop) {
  const std::wstring path = Write(L"many.lzh", Entries({{"x", 1}, {"y", 1}, {"z", 1}}));
  ClearCalls();
  EXPECT_TRUE(NeedsExtractFolder(path));
  EXPECT_THAT(Calls(), ElementsAreArray<std::string>(
                           {"UnlhaOpenArchive 4194304", "UnlhaFindFirst", "UnlhaFindNext", "UnlhaCloseArchive"}));
  // The main window is the owner.
  EXPECT_EQ(standins_.Journal().front().window, std::to_string(reinterpret_cast<uintptr_t>(form1().Handle())));

  // A failing find call ends the walk with the answer so far.
  standin::Archive failing = Entries({{"a/x", 1}, {"b/y", 1}});
  // The walk breaks off before b/y is counted, so only a is known and the answer is false,
  // although the archive has two top-level folders. The close is still expected as the last call.
  failing.findResults[2] = 5;
  ClearCalls();
  EXPECT_FALSE(NeedsExtractFolder(Write(L"failing.lzh", failing)));
  EXPECT_EQ(Calls().back(), "UnlhaCloseArchive");

  // An archive that does not open is neither walked nor closed.
  standin::Archive closed = Entries({{"x", 1}, {"y", 1}});
  // There is no handle to close when opening fails, so the open call has to stay the only one. The
  // answer is then false.
  closed.openFails = true;
  ClearCalls();
  EXPECT_FALSE(NeedsExtractFolder(Write(L"closed.lzh", closed)));
  EXPECT_THAT(Calls(), ElementsAreArray<std::string>({"UnlhaOpenArchive 4194304"}));
}

TEST_F(OwnFolderTest, EachTypeIsScannedThroughItsLibrary) {
  // No presence flag is consulted: the check before the batch vouched for the library.
  const struct {
    const wchar_t* name;
    bool use7Zip;
    const char* library;
    const char* open;
  } cases[] = {
      {L"a.zip", false, "UNZIP32.DLL", "UnZipOpenArchive 4194304"},
      {L"a.zip", true, "7-ZIP32.DLL", "SevenZipOpenArchive 4194304"},
      {L"a.cab", false, "CAB32.DLL", "CabOpenArchive 4194304"},
      {L"a.gca", false, "UNGCA32.DLL", "UnGCAOpenArchive 4194304"},
      {L"a.rar", false, "UNRAR32.DLL", "UnrarOpenArchive 4194304"},
      {L"a.7z", false, "7-ZIP32.DLL", "SevenZipOpenArchive 4194304"},
      {L"a.yz1", false, "YZ1.DLL", "Yz1OpenArchive 4194304"},
      {L"a.arj", false, "UNARJ32.DLL", "UnarjOpenArchive 4194304"},
      {L"a.tar", false, "TAR32.DLL", "TarOpenArchive 4194304"},
      {L"a.bz2", false, "TAR32.DLL", "TarOpenArchive 4194304"},
      {L"a.gza", false, "BGA32.DLL", "BgaOpenArchive 512"},
      {L"a.imp", false, "UNIMP32.DLL", "UnImpOpenArchive 512"},
      {L"a.kty", false, "KTY32.DLL", "KtyOpenArchive 0"},
      {L"a.ace", false, "UNACE32.DLL", "UnaceOpenArchive 0"},
      {L"a.hki", false, "UNHKI32.DLL", "UnHkiOpenArchive 512"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    Use7Zip(c.use7Zip);
    // Each archive holds two folders, so the answer is true whichever library scans it, and a
    // wrong choice shows only in the journal.
    const std::wstring path = Write(c.name, Entries({{"a/x", 1}, {"b/y", 1}}));
    ClearCalls();
    EXPECT_TRUE(NeedsExtractFolder(path));
    const std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), c.open);
    EXPECT_EQ(standins_.Journal().front().library, c.library);
    EXPECT_THAT(calls.back(), testing::EndsWith("CloseArchive"));
  }
}

TEST_F(OwnFolderTest, FixedAnswers) {
  // A scan of this archive would answer true. The rows that expect false therefore show that the
  // contents play no part, and the empty journal confirms it.
  const standin::Archive twoFolders = Entries({{"a/x", 1}, {"b/y", 1}});
  const struct {
    const wchar_t* name;
    bool yz2dec;
    bool needsFolder;
    // clang-format off
  } cases[] = {
      {L"a.rk", false, true},   {L"a.pqa", false, true}, {L"a.lha", false, true}, {L"a.txt", false, true},
      {L"a.bel", false, false}, {L"a.yz2", true, true},  {L"a.yz2a6", false, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    // The flag is set in each pass, so the true of the .yz2 row does not carry over to the next
    // one.
    form1().IsYz2DEC = c.yz2dec;
    const std::wstring path = Write(c.name, twoFolders);
    ClearCalls();
    EXPECT_EQ(NeedsExtractFolder(path), c.needsFolder);
    EXPECT_THAT(Calls(), testing::IsEmpty());  // not opened
  }
}

// The batch's decision over its own listing: the listing stands in for the scan, and nothing is
// opened; the types no scanner serves answer as they always do.
TEST_F(OwnFolderTest, TheBatchsListingStandsInForTheScan) {
  // For the scanned types the answer follows manyListed. The .rk, .pqa and .bel rows pass the
  // opposite of the expected answer, which shows that the listing is ignored there. An .exe goes
  // by its extractor: with UnLha32 the listing decides, with RkExe the answer is false, unlike
  // that of a file named .rk.
  const struct {
    const wchar_t* name;
    Archiver extractor;
    bool manyListed;
    bool needsFolder;
  } cases[] = {
      {L"a.lzh", Archiver::UnLha32, true, true},    {L"a.lzh", Archiver::UnLha32, false, false},
      {L"a.zip", Archiver::SevenZip32, true, true}, {L"a.ace", Archiver::UnAceV2, false, false},
      {L"a.rk", Archiver::RkExe, false, true},      {L"a.pqa", Archiver::Paqar32, false, true},
      {L"a.bel", Archiver::UnBel32, true, false},   {L"s.exe", Archiver::UnLha32, true, true},
      {L"s.exe", Archiver::UnLha32, false, false},  {L"s.exe", Archiver::RkExe, true, false},
  };
  form1().IsYz2DEC = true;
  const std::wstring yz2 = Write(L"a.yz2", Entries({{"x", 1}}));
  ClearCalls();
  EXPECT_TRUE(NeedsExtractFolder(yz2, Archiver::Yz2Dec, false));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)) + (c.manyListed ? " many" : ""));
    EXPECT_EQ(NeedsExtractFolder(Write(c.name, Entries({{"a/x", 1}, {"b/y", 1}})), c.extractor, c.manyListed),
              c.needsFolder);
  }
  // Checked once after the loop, so a single library call from any of the rows would fail the
  // case.
  EXPECT_THAT(Calls(), testing::IsEmpty());  // nothing opened, no self-extractor probed
}

TEST_F(OwnFolderTest, SelfExtractors) {
  // acceptedBy names the programs that recognise the file as their self-extractor. Where UNLHA32
  // and UNHKI32 both do, the scan has to go through UNHKI32. RK and PAQAR32 give false without a
  // scan, although files named .rk and .pqa answer true.
  const struct {
    std::vector<std::string> acceptedBy;
    bool use7Zip;
    bool needsFolder;
    const char* open;  // the scan's open call, or "" for none
  } cases[] = {
      {{"7-ZIP32"}, false, true, "SevenZipOpenArchive 4194304"},
      {{"UNZIP32"}, false, true, "UnZipOpenArchive 4194304"},
      {{"UNLHA32", "UNHKI32"}, false, true, "UnHkiOpenArchive 512"},
      {{"BGA32"}, true, true, "BgaOpenArchive 512"},
      {{"RK"}, false, false, ""},
      {{"PAQAR32"}, false, false, ""},
      {{}, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.acceptedBy));
    LibrariesPresent();
    // The flag is true only for the RK row and is set again in each pass, so the rows after it run
    // without RK.
    form1().IsRKEXE = c.acceptedBy == std::vector<std::string>{"RK"};  // its runs take a while
    Use7Zip(c.use7Zip);
    standin::Archive archive = Entries({{"a/x", 1}, {"b/y", 1}});
    archive.sfx = c.acceptedBy;
    const std::wstring path = Write(L"setup.exe", archive);
    ClearCalls();
    EXPECT_EQ(NeedsExtractFolder(path), c.needsFolder);
    const std::vector<std::string> calls = Calls();
    // Finding out who accepts the file may leave calls of its own in the journal, so only the
    // opens are counted, whatever the library's prefix. Exactly one means that no second library
    // was tried for the scan.
    const auto opens = std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
      return call.find("OpenArchive") != std::string::npos;
    });
    // The empty string marks a row without a scan: its first character is the NUL, which reads as
    // false.
    if (*c.open) {
      EXPECT_THAT(calls, testing::Contains(c.open));
      EXPECT_EQ(opens, 1);
    } else {
      EXPECT_EQ(opens, 0);
    }
  }
}

}  // namespace
