/*
 * Tests reading and writing of INI settings in the folder named by form1().MyPath, which the
 * fixture points at a temporary folder before each of its tests. Most tests either put raw bytes
 * into the file and read them through the settings functions, or write through those functions and
 * check the bytes or the value read back. The expected bytes and length limits hold for system
 * code page 932, which one test checks by itself. MyPath is global state, so a test that changes
 * it affects the reads and writes that follow.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "main_window/form1.h"
#include "common/settings_file.h"
#include "support/test_support.h"

using namespace Module4;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

// The settings functions take a bare file name and find the folder through MyPath, while the
// helpers here use folder_ directly. IniPath() therefore keeps naming the same file when a test
// points MyPath elsewhere.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { form1().MyPath = folder_.Path(); }
  std::wstring IniPath() const { return folder_ / L"Tallowick.ini"; }
  void WriteIniFile(std::string_view bytes) { WriteFileBytes(IniPath(), bytes); }

  // Google Test builds a new fixture object for each test, so each starts with its own folder.
  TempDir folder_;
};

// If this fails, failures in the tests of Japanese text, byte limits and unrepresentable
// characters most likely have the same cause.
TEST(SettingsFileEnvironment, RunsInTheHomeCodePage) { EXPECT_EQ(GetACP(), 932u); }

TEST_F(SettingsFileTest, MissingFileReadsAsDefaultsAndIsCreatedByTheFirstWrite) {
  EXPECT_EQ(ReadIniInt(L"Tallowick.ini", L"GENERAL", L"PreScan"), 0);
  EXPECT_EQ(ReadIniIntDef(L"Tallowick.ini", L"ARCHIVE_ZIP", L"ArchiveLevel", 6), 6);
  EXPECT_EQ(ReadIniString(L"Tallowick.ini", L"GENERAL", L"AlwaysPath"), L"");
  EXPECT_EQ(ReadIniStringDef(L"Tallowick.ini", L"ARCHIVE_LZH", L"ArchiveLevel", L"lh5"), L"lh5");
  // Checked before the write below, because reading must not create the file.
  EXPECT_FALSE(FileExists(IniPath()));

  WriteIni(L"Tallowick.ini", L"GENERAL", L"PreScan", L"1");
  EXPECT_EQ(ReadFileBytes(IniPath()), "[GENERAL]\r\nPreScan=1\r\n");
}

// Results are 16-bit. A stored number outside -32768 to 32767 counts as missing and gives 0 or the
// caller's default; it is not wrapped, which would turn 32768 into -32768.
TEST_F(SettingsFileTest, IntegerReads) {
  struct Case {
    const char* stored;
    int16_t plain;        // ReadIniInt
    int16_t withDefault;  // ReadIniIntDef with the default 77
  };
  // clang-format off
  const Case cases[] = {
      {"-1", -1, -1},          {"32767", 32767, 32767}, {"-32768", -32768, -32768},
      {"32768", 0, 77},        {"99999", 0, 77},        {"-32769", 0, 77},
      {"0", 0, 0},             {"12", 12, 12},
  };
  // clang-format on
  for (const Case& c : cases) {
    WriteIniFile(std::string("[E-Mail]\r\nPort=") + c.stored + "\r\n");
    EXPECT_EQ(ReadIniInt(L"Tallowick.ini", L"E-Mail", L"Port"), c.plain) << c.stored;
    EXPECT_EQ(ReadIniIntDef(L"Tallowick.ini", L"E-Mail", L"Port", 77), c.withDefault) << c.stored;
  }
  // A missing key in a present file takes the caller's default.
  EXPECT_EQ(ReadIniIntDef(L"Tallowick.ini", L"E-Mail", L"TimeOut", 120), 120);
  EXPECT_EQ(ReadIniInt(L"Tallowick.ini", L"E-Mail", L"TimeOut"), 0);
}

TEST_F(SettingsFileTest, TextReads) {
  WriteIniFile("[GENERAL]\r\nUse7ZIP=1\r\nAlwaysPath=C:\\out\r\n");
  // Sections and keys are matched without regard to case.
  EXPECT_EQ(ReadIniInt(L"Tallowick.ini", L"general", L"Use7Zip"), 1);

  // The plain read returns a fixed 256-character buffer: 6 characters of path and 250 NULs. It has
  // to go through TrimAtNul before it is joined with other text.
  const std::wstring padded = ReadIniString(L"Tallowick.ini", L"GENERAL", L"AlwaysPath");
  ASSERT_EQ(padded.size(), 256u);
  EXPECT_EQ(padded.substr(0, 6), L"C:\\out");
  EXPECT_EQ(padded.find_first_not_of(L'\0', 6), std::wstring::npos);
  EXPECT_EQ(TrimAtNul(padded), L"C:\\out");

  EXPECT_EQ(ReadIniStringDef(L"Tallowick.ini", L"ARCHIVE_LZH", L"ArchiveLevel", L"lh5"), L"lh5");
  // The variant with a default returns just the text, without padding, so it is compared directly.
  EXPECT_EQ(ReadIniStringDef(L"Tallowick.ini", L"GENERAL", L"AlwaysPath", L"lh5"), L"C:\\out");
}

TEST_F(SettingsFileTest, JapaneseTextIsStoredInTheSystemCodePage) {
  WriteIni(L"Tallowick.ini", L"E-Mail", L"Subject", L"解凍完了");
  // Each of the four characters takes two bytes in the file, which holds code-page text and not
  // UTF-16.
  EXPECT_EQ(ReadFileBytes(IniPath()), "[E-Mail]\r\nSubject=\x89\xf0\x93\x80\x8a\xae\x97\xb9\r\n");
  EXPECT_EQ(TrimAtNul(ReadIniString(L"Tallowick.ini", L"E-Mail", L"Subject")), L"解凍完了");
}

TEST_F(SettingsFileTest, LongValuesComeBackCutTo255BytesOnACharacterBoundary) {
  WriteIni(L"Tallowick.ini", L"GENERAL", L"AlwaysPath", std::wstring(300, L'a'));
  EXPECT_EQ(TrimAtNul(ReadIniString(L"Tallowick.ini", L"GENERAL", L"AlwaysPath")), std::wstring(255, L'a'));

  // 200 double-byte characters: 127 fit in 255 bytes, and no half character comes back.
  WriteIni(L"Tallowick.ini", L"GENERAL", L"AlwaysPath", std::wstring(200, L'解'));
  // 127 characters take 254 bytes. The 128th would need bytes 255 and 256, so it is dropped whole.
  EXPECT_EQ(ReadIniStringDef(L"Tallowick.ini", L"GENERAL", L"AlwaysPath", L""), std::wstring(127, L'解'));
}

// A path setting is read whole at any length around the buffer sizes the read goes through, double-byte
// characters included; missing, it is "".
TEST_F(SettingsFileTest, APathSettingIsReadWhole) {
  EXPECT_EQ(ReadSettingPath(L"DDMODE", L"TargetPath"), L"");
  // The "C:\" prefix adds 3 bytes. The lengths lie around powers of two for both widths: 509
  // single-byte characters make 512 bytes in all, while 254 double-byte ones make 511 and 255 make
  // 513. The largest lengths lie far beyond the 255-byte cut of the plain reads.
  for (const size_t length : {0u, 1u, 253u, 254u, 255u, 256u, 300u, 509u, 510u, 511u, 1000u, 5000u}) {
    for (const wchar_t c : {L'a', L'解'}) {
      const std::wstring value = L"C:\\" + std::wstring(length, c);
      WriteIni(L"Tallowick.ini", L"DDMODE", L"TargetPath", value);
      EXPECT_EQ(ReadSettingPath(L"DDMODE", L"TargetPath"), value) << length;
    }
  }
  EXPECT_EQ(ReadSettingPath(L"DDMODE", L"NoSuchKey"), L"");
}

TEST_F(SettingsFileTest, LineBreaksInAValueAreNotWritten) {
  // Written as it stands, this text would end the Subject line and open a GENERAL section with
  // PreScan=1. With the breaks removed, it stays one value in its own key.
  WriteIni(L"Tallowick.ini", L"E-Mail", L"Subject", L"done\r\n[GENERAL]\nPreScan=1");
  EXPECT_EQ(ReadIniInt(L"Tallowick.ini", L"GENERAL", L"PreScan"), 0);
  EXPECT_EQ(ReadIniStringDef(L"Tallowick.ini", L"E-Mail", L"Subject", L""), L"done[GENERAL]PreScan=1");
}

TEST_F(SettingsFileTest, HiddenOrSystemFileReadsAsAbsentWhileWritesStillReachIt) {
  for (DWORD attribute : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
    WriteIniFile("[GENERAL]\r\nPreScan=1\r\n");
    // With either attribute set, reads behave as if the file were missing and give the defaults,
    // although the key is there.
    SetFileAttributesW(IniPath().c_str(), attribute);
    EXPECT_EQ(ReadIniInt(L"Tallowick.ini", L"GENERAL", L"PreScan"), 0);
    EXPECT_EQ(ReadIniStringDef(L"Tallowick.ini", L"GENERAL", L"PreScan", L"x"), L"x");

    WriteIni(L"Tallowick.ini", L"GENERAL", L"Directory", L"1");
    // The attribute has to go before the check, since a read would otherwise report the file as
    // absent and hide whether the write arrived.
    SetFileAttributesW(IniPath().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadIniInt(L"Tallowick.ini", L"GENERAL", L"Directory"), 1);
  }
  // Read-only and archive files are present.
  SetFileAttributesW(IniPath().c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  // The PreScan value is still there from the last round of the loop.
  EXPECT_EQ(ReadIniInt(L"Tallowick.ini", L"GENERAL", L"PreScan"), 1);
  // Windows refuses to delete a read-only file, so the attribute must not outlast the check.
  SetFileAttributesW(IniPath().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Text the code page cannot hold is never stored as a look-alike ("cafe" for "café").
TEST_F(SettingsFileTest, AValueTheCodePageCannotHoldIsAPathsShortFormOrNotWritten) {
  const std::wstring folder = folder_ / L"café";
  // The folder has to exist, because only an existing path has a short name. The test also needs a
  // volume that creates short names.
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  WriteIni(L"Tallowick.ini", L"GENERAL", L"AlwaysPath", folder);
  const std::wstring stored = TrimAtNul(ReadIniString(L"Tallowick.ini", L"GENERAL", L"AlwaysPath"));
  wchar_t longForm[MAX_PATH] = {};
  // The stored text may be any spelling of the path, so it is expanded to its long form and
  // compared with the original folder.
  ASSERT_NE(GetLongPathNameW(stored.c_str(), longForm, MAX_PATH), 0u) << ReadFileBytes(IniPath());
  EXPECT_EQ(std::wstring(longForm), folder);

  WriteIni(L"Tallowick.ini", L"E-Mail", L"Subject", L"old");
  // Plain text, a path that does not exist and a yen sign have no short form to fall back on. Such
  // a write is dropped, and the earlier value stays in the file.
  for (const std::wstring& value : {std::wstring(L"done café"), folder_ / L"missing é", std::wstring(L"¥100")}) {
    WriteIni(L"Tallowick.ini", L"E-Mail", L"Subject", value);
    EXPECT_EQ(ReadIniStringDef(L"Tallowick.ini", L"E-Mail", L"Subject", L""), L"old");
  }
  // A default the file could not hold comes back whole, and only for a missing key.
  EXPECT_EQ(ReadIniStringDef(L"Tallowick.ini", L"E-Mail", L"From", L"café"), L"café");
  // Once the key exists, its value wins over the default, even if it is just "0".
  WriteIni(L"Tallowick.ini", L"E-Mail", L"From", L"0");
  EXPECT_EQ(ReadIniStringDef(L"Tallowick.ini", L"E-Mail", L"From", L"café"), L"0");
}

TEST_F(SettingsFileTest, AProgramFolderTheCodePageCannotHoldIsReachedByItsShortFormOrNotAtAll) {
  // Beside each program folder, the folder its best-fit look-alike would name, with other settings.
  const std::wstring own = folder_ / L"café\\", lookAlike = folder_ / L"cafe\\";
  ASSERT_TRUE(CreateDirectoryW(own.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(lookAlike.c_str(), nullptr));
  // The two files hold different PreScan values, so the number that is read shows which folder was
  // reached.
  WriteFileBytes(own + L"Tallowick.ini", "[GENERAL]\r\nPreScan=1\r\n");
  WriteFileBytes(lookAlike + L"Tallowick.ini", "[GENERAL]\r\nPreScan=2\r\n");
  form1().MyPath = own;
  EXPECT_TRUE(ProfilePath(L"Tallowick.ini").has_value());
  EXPECT_EQ(ReadIniInt(L"Tallowick.ini", L"GENERAL", L"PreScan"), 1);
  WriteIni(L"Tallowick.ini", L"GENERAL", L"Directory", L"1");
  EXPECT_EQ(ReadFileBytes(own + L"Tallowick.ini"), "[GENERAL]\r\nPreScan=1\r\nDirectory=1\r\n");

  // A folder without a short form (here: not there at all) gives defaults and takes no writes.
  const std::wstring gone = folder_ / L"gone é\\", goneLookAlike = folder_ / L"gone e\\";
  ASSERT_TRUE(CreateDirectoryW(goneLookAlike.c_str(), nullptr));
  WriteFileBytes(goneLookAlike + L"Tallowick.ini", "[GENERAL]\r\nPreScan=2\r\n");
  form1().MyPath = gone;
  EXPECT_FALSE(ProfilePath(L"Tallowick.ini").has_value());
  EXPECT_EQ(ReadIniIntDef(L"Tallowick.ini", L"GENERAL", L"PreScan", 5), 5);
  EXPECT_EQ(ReadIniStringDef(L"Tallowick.ini", L"GENERAL", L"PreScan", L"x"), L"x");
  WriteIni(L"Tallowick.ini", L"GENERAL", L"Directory", L"1");
  // The unchanged bytes show that the write did not land in the similarly named folder.
  EXPECT_EQ(ReadFileBytes(goneLookAlike + L"Tallowick.ini"), "[GENERAL]\r\nPreScan=2\r\n");
  form1().MyPath = folder_.Path();
}

// Text without a NUL gives an empty string, not the text itself, so the function suits padded
// buffers and not ordinary strings. The explicit lengths in the cases keep the characters behind
// the embedded NUL.
TEST(TrimAtNul, CutsAtTheFirstNul) {
  const struct {
    std::wstring in;
    std::wstring out;
  } cases[] = {
      {std::wstring(L"ab\0cd", 5), L"ab"},
      {L"abcd", L""},
      {L"", L""},
      {std::wstring(L"\0ab", 3), L""},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimAtNul(c.in), c.out);
}

}  // namespace
