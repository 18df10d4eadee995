#include <gtest/gtest.h>

#include <variant>

#include "common/registry.h"
#include "common/text.h"
#include "program_run.h"
#include "support/standins.h"

using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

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

// Started from a download folder, as a file association starts it, with a program named rk.exe lying
// there: the probe does not take it for the console archiver, so it is neither cached nor run against
// the queued self-extractor.
TEST(StartUpSystem, AProgramInTheCurrentFolderIsNoConsoleArchiver) {
  testing_support::StandinSession standins;  // first: the program inherits its control file
  ProgramRun program;
  const std::wstring downloads = standins.Folder() / L"downloads";
  ASSERT_TRUE(CreateDirectoryW(downloads.c_str(), nullptr));
  testing_support::CopyOneFile(testing_support::ProgramFolder() + L"rk.exe", downloads + L"\\rk.exe");
  WriteFileBytes(downloads + L"\\setup.exe", "MZ");

  ASSERT_TRUE(program.Start(L"\"" + downloads + L"\\setup.exe\"", downloads));
  HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_EQ(program.WaitForExit(), std::optional<DWORD>(0));

  const std::string status = ReadFileBytes(program / L"DllStatus.ini");
  EXPECT_NE(status.find("RKEXE=False\r\nRKEXEPath=\r\n"), std::string::npos) << status;
  EXPECT_EQ(text::Upper(text::FromAnsi(status)).find(text::Upper(downloads)), std::wstring::npos) << status;
  EXPECT_TRUE(standins.Journal().empty());
}

// Log-off and shut-down of Windows: the same steps as a close, taken before WM_ENDSESSION returns,
// since the system may end the process right after it.
TEST(StartUpSystem, TheEndOfTheSessionTakesTheStepsOfAClose) {
  constexpr wchar_t kUnzip32Key[] = L"Software\\ArchiverDll\\UNZIP32\\Settings";
  const auto showResult = [&] {
    const Module10::RegValue value =
        Module10::RegReadValue(HKEY_CURRENT_USER, kUnzip32Key, L"ShowResult", Module10::kRegDword, -99);
    return std::holds_alternative<int32_t>(value) ? std::get<int32_t>(value) : -99;
  };
  ProgramRun program;
  ASSERT_TRUE(CopyFileW((testing_support::ProgramFolder() + L"UNZIP32.DLL").c_str(), (program / L"UNZIP32.DLL").c_str(),
                        FALSE));
  RegDeleteKeyW(HKEY_CURRENT_USER, kUnzip32Key);
  Module10::RegWriteValue(HKEY_CURRENT_USER, kUnzip32Key, L"ShowResult", Module10::kRegDword, 7);
  CreateDirectoryW((program / L"tmp").c_str(), nullptr);
  WriteFileBytes(program / L"tmp\\scratch.txt", "x");

  ASSERT_TRUE(program.Start());
  HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(showResult(), 0);

  EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  TerminateProcess(program.Process(), 1);  // as the system may
  WaitForSingleObject(program.Process(), 5000);

  EXPECT_EQ(showResult(), 7);
  const std::string settings = ReadFileBytes(program / L"Tallowick.ini");
  EXPECT_NE(settings.find("Left=0\r\nTop=0\r\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("TlwkStartUpMode=Extract"), std::string::npos) << settings;
  EXPECT_FALSE(FileExists(program / L"tmp\\scratch.txt"));
  EXPECT_TRUE(FolderExists(program / L"tmp"));
  RegDeleteKeyW(HKEY_CURRENT_USER, kUnzip32Key);
}

}  // namespace
