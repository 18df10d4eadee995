#include <gtest/gtest.h>

#include "program_run.h"

using testing_support::FolderExists;
using testing_support::ReadFileBytes;

namespace {

TEST(StartUpSystem, FirstStartOpensTheWindowAndShutDownSavesItsSettings) {
  ProgramRun program;
  ASSERT_TRUE(program.Start());
  HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr) << "no window titled \"Tallowick v1.4.9\"";
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(FolderExists(program / L"tmp"));

  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_EQ(program.WaitForExit(), std::optional<DWORD>(0));

  // Texts in code page 932: 書庫のある場所, 個別.
  EXPECT_EQ(ReadFileBytes(program / L"Tallowick.ini"),
            "[EXTRACT_NORMAL]\r\n"
            "TargetPlace=\x8f\x91\x8c\xc9\x82\xcc\x82\xa0\x82\xe9\x8f\xea\x8f\x8a\r\n"
            "[ARCHIVE_NORMAL]\r\n"
            "ArchiveMethod=\x8c\xc2\x95\xca\r\n"
            "ArchiveType=LZH\r\n"
            "[GENERAL]\r\n"
            "TlwkStartUpMode=Extract\r\n"
            "Left=0\r\n"
            "Top=0\r\n");
  EXPECT_TRUE(FolderExists(program / L"tmp"));
}

}  // namespace
