#include <gtest/gtest.h>

#include <windows.h>

#include "archivers/archive_types.h"
#include "archivers/archiver_dll.h"
#include "common/text.h"
#include "support/standins.h"

using ArchiverDLL::INDIVIDUALINFO;
using ArchiverDLL::Library;

namespace {

class ArchiverBindingTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so every test gets a session of its own.
  testing_support::StandinSession standins_;
};

TEST_F(ArchiverBindingTest, PresentLibraryIsCalledThroughItsPrefix) {
  standin::Archive fixture;
  fixture.entries = {standin::File("docs/readme.txt", 1200), standin::File("a.bin", 34)};
  const std::string archive = text::ToAnsi(standins_.WriteArchive(L"one.lzh", fixture));

  Library& library = ArchiveTypes::Library(ArchiveTypes::Archiver::UnLha32);
  EXPECT_EQ(library.CheckArchive(archive, 0), 1);
  EXPECT_EQ(library.GetFileCount(archive), 2);

  // Not a real window: the value is only passed along and read back from the journal, where it
  // stands in decimal as 17185.
  const HWND owner = reinterpret_cast<HWND>(0x4321);
  ArchiverDLL::HARC handle = library.OpenArchive(owner, archive, 0x400000);
  ASSERT_NE(handle, nullptr);
  INDIVIDUALINFO info{};
  // The search calls return 0 for an entry found and -1 after the last one, so two entries take
  // one FindFirst and two FindNext calls.
  ASSERT_EQ(library.FindFirst(handle, "*", &info), 0);
  EXPECT_STREQ(info.szFileName, "docs/readme.txt");
  EXPECT_EQ(info.dwOriginalSize, 1200u);
  ASSERT_EQ(library.FindNext(handle, &info), 0);
  EXPECT_STREQ(info.szFileName, "a.bin");
  EXPECT_EQ(library.FindNext(handle, &info), -1);
  library.CloseArchive(handle);

  // The quotation marks keep each path in one piece if the temporary folder's name contains
  // blanks.
  const std::string line = "e -c1 -m1 -y1 -jf0 \"" + archive + "\" \"" + text::ToAnsi(standins_.Folder().Path()) + "\"";
  EXPECT_EQ(library.Command(owner, line), 0);
  const standin::JournalLine last = standins_.LastCall();
  EXPECT_EQ(last.library, "UNLHA32.DLL");
  EXPECT_EQ(last.function, "Unlha");
  EXPECT_EQ(last.window, std::to_string(0x4321));
  EXPECT_EQ(last.text, line);
  // The entry is stored as docs/readme.txt but is expected directly in the folder, without docs.
  EXPECT_TRUE(testing_support::FileExists(standins_.Folder() / L"readme.txt"));

  // Bound once: the same object, and the module stays loaded between calls.
  EXPECT_EQ(&ArchiveTypes::Library(ArchiveTypes::Archiver::UnLha32), &library);
  // GetModuleHandleW finds only modules that are already loaded and loads none itself, so a handle
  // proves that the library stayed in memory.
  EXPECT_NE(GetModuleHandleW(L"UNLHA32.DLL"), nullptr);
}

TEST_F(ArchiverBindingTest, MissingOrBrokenLibrariesGiveTheFailedResults) {
  // A file that exists but is no library fails at a different point from a missing one; both must
  // end in the same results.
  testing_support::WriteFileBytes(standins_.Folder() / L"BROKEN32.DLL", "not a library");
  for (const std::wstring& file : {std::wstring(L"NOSUCH32.DLL"), standins_.Folder() / L"BROKEN32.DLL"}) {
    Library library(file, "Unlha");
    EXPECT_FALSE(library.Load());
    // Success is 0 for Command but 1 for CheckArchive, so failure has to be nonzero here and 0 in
    // the next line.
    EXPECT_NE(library.Command(nullptr, "x a.lzh"), 0);
    EXPECT_EQ(library.CheckArchive("a.lzh", 0), 0);
    EXPECT_EQ(library.GetFileCount("a.lzh"), -1);
    EXPECT_EQ(library.GetVersion(), 0);
    EXPECT_EQ(library.OpenArchive(nullptr, "a.lzh", 0), nullptr);
    INDIVIDUALINFO info{};
    EXPECT_EQ(library.FindFirst(nullptr, "*", &info), -1);
    EXPECT_EQ(library.FindNext(nullptr, &info), -1);
  }
}

TEST_F(ArchiverBindingTest, MissingFunctionGivesTheFailedResult) {
  // ZIP32J has the command and version functions only.
  Library& zip32j = ArchiveTypes::Library(ArchiveTypes::Archiver::Zip32J);
  // Loading succeeds, so the failures that follow come from the missing functions and not from a
  // missing library.
  EXPECT_TRUE(zip32j.Load());
  EXPECT_NE(zip32j.GetVersion(), 0);
  EXPECT_EQ(zip32j.CheckArchive("a.zip", 0), 0);
  EXPECT_EQ(zip32j.GetFileCount("a.zip"), -1);
  EXPECT_EQ(zip32j.OpenArchive(nullptr, "a.zip", 0), nullptr);
  // UNBEL32 has no FindNext.
  INDIVIDUALINFO info{};
  EXPECT_EQ(ArchiveTypes::Library(ArchiveTypes::Archiver::UnBel32).FindNext(nullptr, &info), -1);
}

TEST_F(ArchiverBindingTest, VersionsComeFromTheLibrary) {
  standins_.SetControl("UNZIP32", "version", "89");
  EXPECT_EQ(ArchiveTypes::Library(ArchiveTypes::Archiver::UnZip32).GetVersion(), 89);
  // The same bound library is asked twice with a new setting in between, so a version remembered
  // from the first call would fail.
  standins_.SetControl("UNZIP32", "version", "90");
  EXPECT_EQ(ArchiveTypes::Library(ArchiveTypes::Archiver::UnZip32).GetVersion(), 90);
}

}  // namespace
