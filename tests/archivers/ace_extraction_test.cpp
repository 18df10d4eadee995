#include <gtest/gtest.h>

#include <windows.h>

#include "archivers/ace_extraction.h"
#include "common/text.h"
#include "support/standins.h"

using ArchiverDLL_ACEV2::ExtractByUnACEV2;
using testing_support::FileExists;

namespace {

TEST(AceExtraction, ParameterBlockReachesTheLibraryAsBuilt) {
  testing_support::StandinSession standins;
  standin::Archive archive;
  archive.entries = {standin::File("dir\\a.txt", 4), standin::File("b.txt", 2)};
  const std::wstring path = standins.WriteArchive(L"書庫.ace", archive);
  const std::wstring target = standins.Folder() / L"展開先";
  ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
  // The platform's code page 932 bytes of the target, spelled out.
  const std::string targetBytes = text::ToAnsi(standins.Folder().Path()) + "\x93\x57\x8a\x4a\x90\xe6";
  // Stops the test if the conversion gives other bytes, since every DestinationDir expectation
  // below is built on them.
  ASSERT_EQ(text::ToAnsi(target), targetBytes);

  const struct {
    const wchar_t* fileList;
    const char* fileListSeen;
    std::vector<const wchar_t*> extracted;  // relative to the target
  } cases[] = {
      {L"*.*", "*.*", {L"dir\\a.txt", L"b.txt"}},  // stored paths kept
      {L"dir\\a.txt", "dir\\a.txt", {L"dir\\a.txt"}},
      {L"", "", {}},  // an empty text, never a null pointer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToAnsi(c.fileList));
    // Files left by the previous case would satisfy the existence checks, so the target starts
    // empty each time. The journal is cleared so that the last call belongs to this case.
    testing_support::RemoveTree(target);
    CreateDirectoryW(target.c_str(), nullptr);
    standins.ClearJournal();

    const std::int32_t result = ExtractByUnACEV2(path, c.fileList, target);
    const standin::JournalLine call = standins.LastCall();
    ASSERT_EQ(call.function, "ACEExtract");
    EXPECT_EQ(call.text, text::ToAnsi(path));
    EXPECT_EQ(call.result, std::to_string(result));
    // The complete list is compared, so an added, missing or reordered field fails too.
    EXPECT_EQ(call.extra, (std::vector<std::string>{"SourceDir=", "FileList=" + std::string(c.fileListSeen),
                                                    "ExcludeList=", "FullMatch=0", "RecurseSubDirs=0",
                                                    "DestinationDir=" + targetBytes, "ExcludePath=0",
                                                    "DecryptPassword=", "Reserved=0"}));
    for (const wchar_t* name : c.extracted) EXPECT_TRUE(FileExists(target + L"\\" + name)) << text::ToAnsi(name);
    // With an empty file list the code is not fixed to a value; it only has to match the
    // journalled one.
    if (!c.extracted.empty()) {
      EXPECT_EQ(result, 0);
    }
  }
}

TEST(AceExtraction, LibraryResultComesBackUnchanged) {
  testing_support::StandinSession standins;
  standin::Archive archive;
  archive.result = 0x1234;
  EXPECT_EQ(ExtractByUnACEV2(standins.WriteArchive(L"a.ace", archive), L"*.*", standins.Folder().Path()), 0x1234);
  // Only failure is required for a missing archive, not a particular code.
  EXPECT_NE(ExtractByUnACEV2(standins.Folder() / L"missing.ace", L"*.*", standins.Folder().Path()), 0);
}

}  // namespace
