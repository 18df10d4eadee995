/*
 * Checks the tables that tie extensions to archivers, and archivers to their library files,
 * function prefixes and presence flags, as well as the choice of library for zip. The first three
 * tests only look values up. The last one changes shared program state, the home folder and two
 * presence flags, and rewrites the settings file between calls to see when the choice is read
 * again.
 */
#include <gtest/gtest.h>

#include "archivers/archive_types.h"
#include "main_window/form1.h"
#include "common/settings_file.h"
#include "support/test_support.h"

using namespace ArchiveTypes;

namespace {

// Holds its own copy of the expected table, so a changed mode or name in the program's rows has to
// be changed here as well.
TEST(ArchiveTypeTable, EveryExtension) {
  const struct {
    const wchar_t* extension;
    Archiver archiver;
    int check;
    // No value means that the type has no self-extractor probe, which is not the same as mode 0.
    std::optional<int> sfxCheck;
    // Here too an absent value differs from 0: kty and ace have open mode 0, while yz2, rk, pqa
    // and bh have none.
    std::optional<unsigned> open;
    // Always a plain number, 0 where the open mode above is absent. Only hki has two different
    // modes, 0 and 0x200.
    unsigned ownFolderOpen;
    // Empty for gz, z, bz2, bza and gza, which are known types without a name for the viewer.
    const wchar_t* viewerName;
  } rows[] = {
      {L"lzh", Archiver::UnLha32, 0, 0, 0x400000, 0x400000, L"LZH"},
      {L"ZIP", Archiver::UnZip32, 0, 0, 0x400000, 0x400000, L"ZIP"},  // compared in lower case
      {L"cab", Archiver::Cab32, 0, 0, 0x400000, 0x400000, L"CAB"},
      {L"gca", Archiver::UnGCA32, 16, 8, 0x400000, 0x400000, L"GCA"},
      {L"rar", Archiver::UnRAR32, 0, 0, 0x400000, 0x400000, L"RAR"},
      {L"7z", Archiver::SevenZip32, 0, 0, 0x400000, 0x400000, L"SevenZip"},
      {L"yz1", Archiver::Yz1, 16, 16, 0x400000, 0x400000, L"YZ1"},
      {L"yz2", Archiver::Yz2Dec, 0, std::nullopt, std::nullopt, 0, L"YZ2"},
      {L"yz2a6", Archiver::Yz2Dec, 0, std::nullopt, std::nullopt, 0, L"YZ2"},
      {L"arj", Archiver::UnArj32J, 0, 0, 0x400000, 0x400000, L"ARJ"},
      {L"tar", Archiver::Tar32, 0, 0, 0x400000, 0x400000, L"TAR"},
      {L"gz", Archiver::Tar32, 0, 0, 0x400000, 0x400000, L""},
      {L"z", Archiver::Tar32, 0, 0, 0x400000, 0x400000, L""},
      {L"bz2", Archiver::Tar32, 0, 0, 0x400000, 0x400000, L""},
      {L"bza", Archiver::Bga32, 1, 1, 0x200, 0x200, L""},
      {L"gza", Archiver::Bga32, 1, 1, 0x200, 0x200, L""},
      {L"bel", Archiver::UnBel32, 0, std::nullopt, 0x200, 0x200, L"BEL"},
      {L"imp", Archiver::UnImp32, 0, 0, 0x200, 0x200, L"IMP"},
      {L"kty", Archiver::Kty32, 0, std::nullopt, 0, 0, L"KTY"},
      {L"ace", Archiver::UnAce32, 0, 0, 0, 0, L"ACE"},
      {L"rk", Archiver::RkExe, 0, 0, std::nullopt, 0, L"RK"},
      {L"pqa", Archiver::Paqar32, 0, 0, std::nullopt, 0, L"Paqar"},
      {L"hki", Archiver::UnHki32, 0, 0, 0, 0x200, L"HKI"},
      {L"bh", Archiver::None, 0, std::nullopt, std::nullopt, 0, L"BH"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(r.extension)));
    const TypeRow* row = FindType(r.extension);
    // Ends the test on a missing row, because the lines below read through the pointer.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->archiver, r.archiver);
    EXPECT_EQ(row->checkMode, r.check);
    EXPECT_EQ(row->sfxCheckMode, r.sfxCheck);
    EXPECT_EQ(row->openMode, r.open);
    EXPECT_EQ(row->ownFolderOpenMode, r.ownFolderOpen);
    EXPECT_STREQ(row->viewerName, r.viewerName);
  }
  // Extraction names only, and texts no row names.
  for (const wchar_t* none : {L"lha", L"ard", L"exe", L"txt", L"", L"C:\\dir\\file"})
    EXPECT_EQ(FindType(none), nullptr);
}

// Covers archivers that no extension row names, such as ZIP32J and UNARJ32, which the table above
// cannot reach.
TEST(ArchiveTypeTable, Libraries) {
  const struct {
    Archiver archiver;
    const wchar_t* file;
    const char* prefix;
    // A pointer to the member, so the test compares which flag belongs to the library without
    // depending on its current value. UNARJ32J and UNARJ32 share both flag and prefix and differ
    // only in the file.
    bool ProgramContext::*flag;
  } libraries[] = {
      {Archiver::UnLha32, L"UNLHA32.DLL", "Unlha", &ProgramContext::IsUnLha32},
      {Archiver::UnZip32, L"UNZIP32.DLL", "UnZip", &ProgramContext::IsUnZip32},
      {Archiver::Zip32J, L"ZIP32J.DLL", "Zip", &ProgramContext::IsZip32J},
      {Archiver::Cab32, L"CAB32.DLL", "Cab", &ProgramContext::IsCab32},
      {Archiver::UnGCA32, L"UNGCA32.DLL", "UnGCA", &ProgramContext::IsUnGCA32},
      {Archiver::UnRAR32, L"UNRAR32.DLL", "Unrar", &ProgramContext::IsUnRAR32},
      {Archiver::SevenZip32, L"7-ZIP32.DLL", "SevenZip", &ProgramContext::Is7Zip32},
      {Archiver::Yz1, L"YZ1.DLL", "Yz1", &ProgramContext::IsYz1},
      {Archiver::UnArj32J, L"UNARJ32J.DLL", "Unarj", &ProgramContext::IsUnARJ32},
      {Archiver::UnArj32, L"UNARJ32.DLL", "Unarj", &ProgramContext::IsUnARJ32},
      {Archiver::Tar32, L"TAR32.DLL", "Tar", &ProgramContext::IsTAR32},
      {Archiver::Bga32, L"BGA32.DLL", "Bga", &ProgramContext::IsBGA32},
      {Archiver::UnBel32, L"UNBEL32.DLL", "Unbel", &ProgramContext::IsUnBEL32},
      {Archiver::UnImp32, L"UNIMP32.DLL", "UnImp", &ProgramContext::IsUnIMP32},
      {Archiver::Kty32, L"KTY32.DLL", "Kty", &ProgramContext::IsKTY32},
      {Archiver::UnAce32, L"UNACE32.DLL", "Unace", &ProgramContext::IsUnACE32},
      {Archiver::Paqar32, L"PAQAR32.DLL", "Paqar", &ProgramContext::IsPaqar32},
      {Archiver::UnHki32, L"UNHKI32.DLL", "UnHki", &ProgramContext::IsUnHki32},
  };
  for (const auto& l : libraries) {
    const ArchiverInfo& info = Info(l.archiver);
    EXPECT_STREQ(info.fileName, l.file);
    EXPECT_STREQ(info.prefix, l.prefix);
    EXPECT_EQ(info.presenceFlag, l.flag);
    EXPECT_EQ(&Library(l.archiver), &Library(l.archiver));  // one binding per run
  }
}

// Codes match in any case. Types without a viewer name and unknown codes both give an empty text.
// The code "bga" has a name although the extensions served by that library, bza and gza, have
// none.
TEST(ArchiveTypeTable, ConvertArchiveTypeName) {
  const struct {
    const wchar_t* code;
    const wchar_t* name;
    // clang-format off
  } cases[] = {
      {L"7z", L"SevenZip"}, {L"7Z", L"SevenZip"}, {L"yz2a6", L"YZ2"}, {L"YZ2", L"YZ2"}, {L"pqa", L"Paqar"},
      {L"gz", L""},         {L"bza", L""},        {L"Z", L""},        {L"EXE", L""},   {L"", L""},
      {L"lzh", L"LZH"},     {L"bga", L"BGA"},     {L"Rk", L"RK"},     {L"bh", L"BH"},  {L"hki", L"HKI"},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(ConvertArchiveTypeName(c.code), c.name) << testing::PrintToString(std::wstring(c.code));
}

// ZipRoute follows the setting alone, whereas BatchZipRoute also looks at what is present. With
// only 7-ZIP32 present and the setting at 0, the first still answers UNZIP32 and the second
// changes to 7-ZIP32. With neither present, the batch route is UNZIP32 whatever the setting.
TEST(ArchiveTypeTable, ZipRoutes) {
  testing_support::TempDir folder;
  // The settings file is looked up in this folder, so the test works on its own copy.
  form1().MyPath = folder.Path();
  const struct {
    bool unzip32, sevenZip32;
    const char* use7Zip;  // nullptr: key missing
    Archiver route, batchRoute;
  } cases[] = {
      {true, true, nullptr, Archiver::UnZip32, Archiver::UnZip32},
      {true, true, "0", Archiver::UnZip32, Archiver::UnZip32},
      {true, true, "1", Archiver::SevenZip32, Archiver::SevenZip32},
      {true, false, "1", Archiver::SevenZip32, Archiver::UnZip32},
      {true, false, "0", Archiver::UnZip32, Archiver::UnZip32},
      {false, true, "0", Archiver::UnZip32, Archiver::SevenZip32},
      {false, true, "1", Archiver::SevenZip32, Archiver::SevenZip32},
      {false, false, "1", Archiver::SevenZip32, Archiver::UnZip32},
      {false, false, "0", Archiver::UnZip32, Archiver::UnZip32},
  };
  for (const auto& c : cases) {
    // Removes the previous row's file, so that a row with nullptr really runs without the key.
    DeleteFileW((folder / L"Tallowick.ini").c_str());
    if (c.use7Zip)
      testing_support::WriteFileBytes(folder / L"Tallowick.ini",
                                      std::string("[GENERAL]\r\nUse7ZIP=") + c.use7Zip + "\r\n");
    form1().IsUnZip32 = c.unzip32;
    form1().Is7Zip32 = c.sevenZip32;
    EXPECT_EQ(ZipRoute(), c.route);
    EXPECT_EQ(BatchZipRoute(), c.batchRoute);
  }
  // These flags live in an object shared with other tests and would otherwise keep the last row's
  // values.
  form1().IsUnZip32 = form1().Is7Zip32 = false;

  // A held route is read once and answered until it goes; nested holds put back what they found.
  testing_support::WriteFileBytes(folder / L"Tallowick.ini", "[GENERAL]\r\nUse7ZIP=1\r\n");
  {
    // The hold lasts as long as this object, so it needs a name; an unnamed temporary would be
    // gone at the end of the statement. The setting is 1 when the hold begins and is changed to 0
    // just after.
    const HeldZipRoute held;
    testing_support::WriteFileBytes(folder / L"Tallowick.ini", "[GENERAL]\r\nUse7ZIP=0\r\n");
    EXPECT_EQ(ZipRoute(), Archiver::SevenZip32);
    {
      // Taken while the file already says 0: an inner hold must keep the outer answer and not read
      // the setting anew.
      const HeldZipRoute inner;
      EXPECT_EQ(ZipRoute(), Archiver::SevenZip32);
    }
    // The end of the inner hold must not release the outer one.
    EXPECT_EQ(ZipRoute(), Archiver::SevenZip32);
  }
  // With no hold left the file is read again, and the 0 written earlier now takes effect.
  EXPECT_EQ(ZipRoute(), Archiver::UnZip32);
}

}  // namespace
