#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "archivers/ace_extraction.h"
#include "archivers/archive_counts.h"
#include "archivers/archive_information.h"
#include "common/paths.h"
#include "common/text.h"
#include "inspection_fixture.h"
#include "viewer/frm_list_viewer.h"

using ArchiveInformation::CheckArchiveByExt;
using ArchiveInformation::GetSfxArchiveType;
using testing::ElementsAreArray;

namespace {

using inspection::Archiver;

class ArchiveCheckTest : public inspection::InspectionTest {};

// Broken files come from WriteBroken; a Password file is a sound archive whose check answer is set
// to 2.
enum class Fixture { Sound, Broken, Password };

// Each row sets up one combination of file, present archivers and zip settings, then expects a
// status and the exact calls. The rows pin down which archiver serves an extension, with what
// check mode, and when no library may be asked at all.
TEST_F(ArchiveCheckTest, StatusByExtension) {
  using A = Archiver;
  const struct {
    const wchar_t* name;
    Fixture fixture;
    std::vector<Archiver> present;
    bool use7Zip;
    // The values 89 and 90 stand on either side of the limit from which UNZIP32 is asked to check;
    // rows that do not test the limit use 100.
    int unzipVersion;
    // In these rows 0 means accepted, 1 that the needed archiver is absent, 2 rejected, 3 UNZIP32
    // too old, 4 a password, 5 an unlisted extension and 999 no decision. Two rows depart from
    // this: a damaged yz2a6 gives 1, and hki without its library gives 999.
    int status;
    // Each text is a function name, followed for a check by its mode. An empty list means that no
    // call may be made.
    std::vector<std::string> calls;
  } cases[] = {
      {L"a.lzh", Fixture::Sound, {A::UnLha32}, false, 100, 0, {"UnlhaCheckArchive 0"}},
      {L"a.lzh", Fixture::Broken, {A::UnLha32}, false, 100, 2, {"UnlhaCheckArchive 0"}},
      {L"a.lzh", Fixture::Sound, {}, false, 100, 1, {}},
      {L"a.LZH", Fixture::Sound, {A::UnLha32}, false, 100, 0, {"UnlhaCheckArchive 0"}},
      {L"a.cab", Fixture::Sound, {A::Cab32}, false, 100, 0, {"CabCheckArchive 0"}},
      {L"a.gca", Fixture::Sound, {A::UnGCA32}, false, 100, 0, {"UnGCACheckArchive 16"}},
      {L"a.rar", Fixture::Broken, {A::UnRAR32}, false, 100, 2, {"UnrarCheckArchive 0"}},
      {L"a.7z", Fixture::Sound, {A::SevenZip32}, false, 100, 0, {"SevenZipCheckArchive 0"}},
      {L"a.arj", Fixture::Sound, {A::UnArj32J}, false, 100, 0, {"UnarjCheckArchive 0"}},
      {L"a.tar", Fixture::Sound, {A::Tar32}, false, 100, 0, {"TarCheckArchive 0"}},
      {L"a.gz", Fixture::Sound, {A::Tar32}, false, 100, 0, {"TarCheckArchive 0"}},
      {L"a.z", Fixture::Broken, {A::Tar32}, false, 100, 2, {"TarCheckArchive 0"}},
      {L"a.bz2", Fixture::Sound, {}, false, 100, 1, {}},
      {L"a.bza", Fixture::Sound, {A::Bga32}, false, 100, 0, {"BgaCheckArchive 1"}},
      {L"a.gza", Fixture::Sound, {A::Bga32}, false, 100, 0, {"BgaCheckArchive 1"}},
      {L"a.bel", Fixture::Sound, {A::UnBel32}, false, 100, 0, {"UnbelCheckArchive 0"}},
      {L"a.imp", Fixture::Sound, {A::UnImp32}, false, 100, 0, {"UnImpCheckArchive 0"}},
      {L"a.kty", Fixture::Broken, {A::Kty32}, false, 100, 2, {"KtyCheckArchive 0"}},
      {L"a.pqa", Fixture::Sound, {A::Paqar32}, false, 100, 0, {"PaqarCheckArchive 0"}},
      // zip through UNZIP32: version 89 is not asked to check, a rejection is no decision.
      {L"a.zip", Fixture::Sound, {A::UnZip32}, false, 89, 3, {"UnZipGetVersion"}},
      {L"a.zip", Fixture::Sound, {A::UnZip32}, false, 90, 0, {"UnZipGetVersion", "UnZipCheckArchive 0"}},
      {L"a.zip", Fixture::Broken, {A::UnZip32}, false, 90, 999, {"UnZipGetVersion", "UnZipCheckArchive 0"}},
      {L"a.zip", Fixture::Sound, {A::SevenZip32}, false, 100, 1, {}},
      // zip through 7-ZIP32.
      {L"a.zip", Fixture::Broken, {A::UnZip32, A::SevenZip32}, true, 100, 2, {"SevenZipCheckArchive 0"}},
      {L"a.ZIP", Fixture::Sound, {A::UnZip32, A::SevenZip32}, true, 100, 0, {"SevenZipCheckArchive 0"}},
      {L"a.zip", Fixture::Sound, {A::UnZip32}, true, 100, 1, {}},
      {L"a.yz1", Fixture::Sound, {A::Yz1}, false, 100, 0, {"Yz1CheckArchive 16"}},
      {L"a.yz1", Fixture::Password, {A::Yz1}, false, 100, 4, {"Yz1CheckArchive 16"}},
      {L"a.yz1", Fixture::Broken, {A::Yz1}, false, 100, 2, {"Yz1CheckArchive 16"}},
      {L"a.yz1", Fixture::Sound, {}, false, 100, 1, {}},
      // ace is never opened: both libraries present is enough, damaged or not.
      {L"a.ace", Fixture::Broken, {A::UnAce32, A::UnAceV2}, false, 100, 0, {}},
      {L"a.ace", Fixture::Sound, {A::UnAce32}, false, 100, 1, {}},
      {L"a.ace", Fixture::Sound, {A::UnAceV2}, false, 100, 1, {}},
      {L"a.rk", Fixture::Broken, {A::RkExe}, false, 100, 0, {}},
      {L"a.rk", Fixture::Sound, {}, false, 100, 1, {}},
      {L"a.hki", Fixture::Broken, {A::UnHki32}, false, 100, 0, {}},
      {L"a.hki", Fixture::Sound, {}, false, 100, 999, {}},
      {L"a.yz2", Fixture::Sound, {A::Yz2Dec}, false, 100, 0, {"yz2dec.exe check"}},
      {L"a.yz2a6", Fixture::Broken, {A::Yz2Dec}, false, 100, 1, {"yz2dec.exe check"}},
      {L"a.yz2", Fixture::Sound, {}, false, 100, 1, {}},
      // Unlisted: extraction-only names, unknown ones, none at all.
      {L"a.lha", Fixture::Sound, {A::UnLha32}, false, 100, 5, {}},
      {L"a.ard", Fixture::Sound, {A::UnArj32J}, false, 100, 5, {}},
      {L"a.txt", Fixture::Sound, {A::UnLha32}, false, 100, 5, {}},
      {L"a.bh", Fixture::Sound, {A::UnLha32}, false, 100, 5, {}},
      {L"noextension", Fixture::Sound, {A::UnLha32}, false, 100, 5, {}},
  };
  for (const auto& c : cases) {
    // File names repeat across rows, so the expected status is added to tell them apart in a
    // failure.
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)) + " status " + std::to_string(c.status));
    // Replaces the whole set of present archivers, so a library named by the previous row does not
    // linger into one that expects it absent.
    Present(c.present);
    Use7Zip(c.use7Zip);
    UnZipVersion(c.unzipVersion);
    standin::Archive archive = Entries({{"a.txt", 10}});
    if (c.fixture == Fixture::Password) archive.check = 2;
    const std::wstring path = c.fixture == Fixture::Broken ? WriteBroken(c.name) : Write(c.name, archive);
    // Comes after the file is written, so that only calls made by the check itself are compared.
    ClearCalls();
    EXPECT_EQ(static_cast<int>(CheckArchiveByExt(path)), c.status);
    // Compares order and number as well, so a needless extra call fails the row even when the
    // status is right.
    EXPECT_THAT(Calls(), ElementsAreArray(c.calls));
  }
}

TEST_F(ArchiveCheckTest, SelfExtractorsAreProbedInOrderAndTheLastAcceptingOneWins) {
  LibrariesPresent();
  // rk.exe has its own flag, set here so that its probe takes its place in the expected order.
  form1().IsRKEXE = true;
  standin::Archive archive = Entries({{"a.txt", 10}});
  // Two archivers accept this file. UNLHA32 is asked first, yet 7-ZIP32 must win because it
  // accepts later.
  archive.sfx = {{"UNLHA32", "7-ZIP32"}};
  const std::wstring path = Write(L"both.exe", archive);
  ClearCalls();
  EXPECT_EQ(GetSfxArchiveType(path), L"7Z");
  // The probe has two results: the returned code "7Z" and the name it leaves in the viewer, which
  // is spelled differently.
  EXPECT_EQ(frmlistviewer().ArchiveType, L"SevenZip");
  // Every present archiver is asked with its probe's mode; BEL and KTY never are.
  EXPECT_THAT(Calls(),
              ElementsAreArray<std::string>(
                  {"UnlhaCheckArchive 0", "UnZipGetVersion", "UnZipCheckArchive 0", "CabCheckArchive 0",
                   "UnGCACheckArchive 8", "UnrarCheckArchive 0", "SevenZipCheckArchive 0", "Yz1CheckArchive 16",
                   "UnarjCheckArchive 0", "TarCheckArchive 0", "BgaCheckArchive 1", "UnImpCheckArchive 0",
                   "UnaceCheckArchive 0", "rk.exe check", "PaqarCheckArchive 0", "UnHkiCheckArchive 0"}));
  // Asked last, because this check of an .exe could add calls of its own to the list compared
  // above.
  EXPECT_EQ(CheckArchiveByExt(path), ArchiveInformation::CheckStatus::Ok);
}

// Each row names the archivers that accept the file and expects the resulting code, viewer name
// and status. Where several accept, the one probed last gives the type: with UNLHA32, UNRAR32 and
// UNHKI32 it is HKI.
TEST_F(ArchiveCheckTest, SelfExtractorTypes) {
  const struct {
    std::vector<std::string> acceptedBy;
    int yz1Check;  // what YZ1 answers when it accepts
    bool use7Zip;
    int unzipVersion;
    bool aceV2;  // UnACEv2 present beside UNACE32
    const wchar_t* code;
    const wchar_t* viewerName;
    int status;
    // clang-format off
  } cases[] = {
      {{"UNLHA32", "UNRAR32", "UNHKI32"}, 1, false, 100, true, L"HKI", L"HKI", 0},
      {{"UNLHA32", "UNZIP32"}, 1, false, 100, true, L"ZIP", L"ZIP", 0},
      {{"UNZIP32"}, 1, false, 89, true, L"", L"", 6},  // too old to be asked
      {{"UNZIP32"}, 1, true, 100, true, L"", L"", 6},  // while 7-ZIP32 serves zip, never "ZIP"
      {{"UNLHA32", "YZ1"}, 2, false, 100, true, L"YZ1", L"YZ1", 0},  // with a password still YZ1
      {{"BGA32"}, 1, false, 100, true, L"BGA", L"BGA", 0},
      {{"UNGCA32", "PAQAR32"}, 1, false, 100, true, L"PQA", L"Paqar", 0},
      {{"UNACE32"}, 1, false, 100, true, L"ACE", L"ACE", 0},
      {{"UNACE32"}, 1, false, 100, false, L"", L"", 6},
      {{"UNBEL32", "KTY32"}, 1, false, 100, true, L"", L"", 6},  // never probed
      {{}, 1, false, 100, true, L"", L"", 6},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.code)));
    LibrariesPresent();
    // Set after LibrariesPresent so that the row's own value stands. Without UnACEv2, UNACE32 must
    // not be probed even though it is present and would accept.
    form1().IsUnACEV2 = c.aceV2;
    Use7Zip(c.use7Zip);
    UnZipVersion(c.unzipVersion);
    standin::Archive archive = Entries({{"a.txt", 10}});
    archive.sfx = c.acceptedBy;
    // YZ1 may answer 1 or 2 when it accepts, and either must lead to the type YZ1.
    archive.check = c.yz1Check;
    // The extension is in capitals, so the status check below also shows that case does not
    // matter.
    const std::wstring path = Write(L"setup.EXE", archive);
    // A leftover value: rows that expect an empty name pass only if the probe resets the viewer's
    // type when nothing accepts.
    frmlistviewer().ArchiveType = L"before";
    ClearCalls();
    EXPECT_EQ(GetSfxArchiveType(path), c.code);
    EXPECT_EQ(frmlistviewer().ArchiveType, c.viewerName);
    const std::vector<std::string> calls = Calls();
    // An old UNZIP32 is asked for its version but not for a check. When 7-ZIP32 serves zip, the
    // next test requires that even the version is left alone.
    if (c.unzipVersion < 90 || c.use7Zip) {
      EXPECT_THAT(calls, testing::Not(testing::Contains("UnZipCheckArchive 0")));
    }
    if (c.use7Zip) {
      EXPECT_THAT(calls, testing::Not(testing::Contains("UnZipGetVersion")));
    }
    if (!c.aceV2) {
      EXPECT_THAT(calls, testing::Not(testing::Contains("UnaceCheckArchive 0")));
    }
    // The status follows the code: 0 when a type was found, 6 when the code is empty.
    EXPECT_EQ(static_cast<int>(CheckArchiveByExt(path)), c.status);
  }
}

// The file names UNLHA32 as accepting, but only 7-ZIP32 is present, so a single call is expected.
// The second half swaps the present archivers and rewrites the file at the same path.
TEST_F(ArchiveCheckTest, AbsentArchiversAreNotProbed) {
  Present({Archiver::SevenZip32});
  standin::Archive archive = Entries({{"a.txt", 10}});
  archive.sfx = {{"UNLHA32", "7-ZIP32"}};
  const std::wstring path = Write(L"setup.exe", archive);
  ClearCalls();
  EXPECT_EQ(GetSfxArchiveType(path), L"7Z");
  EXPECT_THAT(Calls(), ElementsAreArray<std::string>({"SevenZipCheckArchive 0"}));

  Present({Archiver::RkExe, Archiver::UnLha32});
  archive.sfx = {{"RK"}};
  Write(L"setup.exe", archive);
  ClearCalls();
  EXPECT_EQ(GetSfxArchiveType(path), L"RK");
  // UNLHA32 is present and therefore asked, but it no longer accepts; the type comes from rk.exe.
  EXPECT_THAT(Calls(), ElementsAreArray<std::string>({"UnlhaCheckArchive 0", "rk.exe check"}));
}

// The libraries copy an archive's path into a buffer of 260 bytes: a longer path reaches them in its
// short form, or not at all. Neither check, self-extractor probe, count, size nor ACE extraction hands
// it over whole.
TEST_F(ArchiveCheckTest, PathsLongerThanTheLibrariesTakeGoShortOrNowhere) {
  Present({Archiver::UnLha32, Archiver::UnAceV2});
  standin::Archive archive = Entries({{"a.txt", 3}});
  archive.sfx = {{"UNLHA32"}};
  // Ten folders of 30 characters and a separator make 310, beyond the limit, while short names of
  // eight characters bring the same ten levels down to about 90.
  std::wstring shortened;
  while (shortened.size() < 300) shortened += L"a long folder name of thirty c\\";
  // Short names of eight characters and a separator a level: thirty levels are too long even so.
  std::wstring tooLong;
  // Starting at 10 keeps every number at two digits, so each level takes exactly nine characters
  // with its separator: 30 levels make 270, more than 260 even before the base folder is added.
  for (int level = 10; level < 40; ++level) tooLong += L"level " + std::to_wstring(level) + L"\\";
  for (const std::wstring& folder : {shortened, tooLong}) Module5::MakeFolderTree(standins_.Folder() / folder);
  const std::wstring target = standins_.Folder().Path();

  const std::wstring lzh = Write(shortened + L"a.lzh", archive);
  ClearCalls();
  EXPECT_EQ(CheckArchiveByExt(lzh), ArchiveInformation::CheckStatus::Ok);
  EXPECT_EQ(ArchiveInformation::GetArchiveFileCount(lzh), 1);
  EXPECT_EQ(ArchiveInformation::GetArchiveOriginalSize(lzh), 3.0);
  for (const standin::JournalLine& call : standins_.Journal()) {
    // Strictly below 260, which leaves room for the terminating zero in the buffer.
    EXPECT_LT(call.text.size(), 260u) << call.function;
    EXPECT_EQ(call.text.find(text::ToAnsi(lzh)), std::string::npos) << call.function;
  }
  // The loop above would pass on an empty journal, so this makes sure that calls were really made.
  EXPECT_FALSE(standins_.Journal().empty());

  const std::wstring refused = Write(tooLong + L"a.lzh", archive);
  ClearCalls();
  // From here each function must give its own failure value, and the empty call list at the end
  // shows that no library was involved.
  EXPECT_EQ(CheckArchiveByExt(refused), ArchiveInformation::CheckStatus::Internal);
  EXPECT_EQ(ArchiveInformation::GetArchiveFileCount(refused), 0);
  EXPECT_EQ(ArchiveInformation::GetArchiveOriginalSize(refused), 0.0);
  EXPECT_EQ(GetSfxArchiveType(Write(tooLong + L"a.exe", archive)), L"");
  // Two separate limits are tested: first the archive's path is too long, then the archive is
  // short and the target folder is too long.
  EXPECT_NE(ArchiverDLL_ACEV2::ExtractByUnACEV2(Write(tooLong + L"a.ace", archive), L"*.*", target), 0);
  EXPECT_NE(ArchiverDLL_ACEV2::ExtractByUnACEV2(Write(L"a.ace", archive), L"*.*", target + tooLong), 0);
  EXPECT_THAT(Calls(), testing::IsEmpty());
}

}  // namespace
