#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "common/program_context.h"
#include "common/settings_file.h"
#include "settings/option_arc_settings.h"
#include "support/test_support.h"

using testing_support::TempDir;

namespace {

// Every key with its default, in the order of reading and writing.
constexpr char kDefaultFile[] =
    "[GENERAL_ARC]\r\nUse7Zip=0\r\n"
    "[ARCHIVE_LZH]\r\nArchiveLevel=lh5\r\nHuffmanBufferSize=16384\r\n"
    "[ARCHIVE_ZIP]\r\nArchiveLevel=6\r\nArchiveLevel_7z=5\r\nArchiveMethod_7z=Deflate\r\nDeflateMem_7z=32\r\n"
    "DeflatePass_7z=1\r\n"
    "[ARCHIVE_CAB]\r\nArchiveType=MSZIP\r\nLZXArchiveLevel=15\r\n"
    "[ARCHIVE_7Z]\r\nArchiveLevel=5\r\nSolidMode=1\r\nFilter=1\r\nHeaderComp=1\r\nCompleteHeaderComp=1\r\n"
    "[ARCHIVE_GZ]\r\nArchiveLevel=6\r\n"
    "[ARCHIVE_BZ2]\r\nArchiveLevel=9\r\n"
    "[ARCHIVE_BZA]\r\nArchiveLevel=9\r\n"
    "[ARCHIVE_GZA]\r\nArchiveLevel=9\r\n"
    "[ARCHIVE_RK]\r\nArchiveLevel=mn1\r\nWAVArchiveLevel=mwn\r\n"
    "[ARCHIVE_YZ2]\r\nBufferSize=8\r\nPPM=0\r\n"
    "[ARCHIVE_PAQAR]\r\nArchiveLevel=2\r\n";

class OptionArcSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = programContext().MyPath;
    programContext().MyPath = program_.Path();
  }
  void TearDown() override { programContext().MyPath = saved_; }

  std::wstring SettingsPath() const { return program_ / Module4::kSettingsFile; }
  static size_t IndexOf(const wchar_t* control) {
    const auto& settings = OptionArc::Settings();
    for (size_t i = 0; i < settings.size(); ++i) {
      if (std::wstring(settings[i].control) == control) return i;
    }
    ADD_FAILURE() << "no control";
    return 0;
  }

  TempDir program_;
  std::wstring saved_;
};

TEST_F(OptionArcSettingsTest, NoFileGivesTheDefaultsAndWritesThemInOrder) {
  const std::vector<std::wstring> values = OptionArc::Load();
  ASSERT_EQ(values.size(), OptionArc::Settings().size());
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], OptionArc::Settings()[i].defaultValue) << i;
  EXPECT_FALSE(testing_support::FileExists(SettingsPath()));

  OptionArc::Save(values);
  EXPECT_EQ(testing_support::ReadFileBytes(SettingsPath()), kDefaultFile);
}

TEST_F(OptionArcSettingsTest, StoredValuesAndOnesTheControlsCannotHold) {
  testing_support::WriteFileBytes(
      SettingsPath(),
      "[GENERAL_ARC]\r\nUse7Zip=7\r\n"
      "[ARCHIVE_LZH]\r\nArchiveLevel=lh7\r\nHuffmanBufferSize=big\r\n"
      "[ARCHIVE_ZIP]\r\nArchiveLevel=99999\r\nArchiveLevel_7z=12\r\nDeflateMem_7z=-40000\r\n"
      "[ARCHIVE_7Z]\r\nSolidMode=0\r\nFilter=-1\r\n"
      "[ARCHIVE_YZ2]\r\nBufferSize=65535\r\nPPM=1\r\n");
  const std::vector<std::wstring> values = OptionArc::Load();
  const struct {
    const wchar_t* control;
    const wchar_t* shown;
  } cases[] = {
      {L"GENARC_chkUse7zip", L"0"},                                           // no check box value: the default
      {L"LZH_cmbArchiveLevel", L"lh7"},                                       // a text key as stored
      {L"LZH_txtHuffmanBufferSize", L"big"}, {L"ZIP_cmbArchiveLevel", L"6"},  // beyond the integer reading: the default
      {L"ZIP_7z_cmbArchiveLevel", L"12"},                                     // a number that is no item is still shown
      {L"ZIP_7z_txtDeflateMem", L"32"},      {L"SevenZIP_chkSolid", L"0"},   {L"SevenZIP_cmbFilter", L"1"},
      {L"YZ2_txtBufferSize", L"8"},          {L"YZ2_chkPPM", L"1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(values[IndexOf(c.control)], c.shown) << testing::PrintToString(std::wstring(c.control));
  }
}

TEST_F(OptionArcSettingsTest, TypedTextIsStoredAsTyped) {
  std::vector<std::wstring> values = OptionArc::Load();
  const struct {
    const wchar_t* control;
    const wchar_t* typed;
  } cases[] = {
      {L"LZH_cmbArchiveLevel", L"lh9"},   {L"LZH_txtHuffmanBufferSize", L"abc"}, {L"ZIP_cmbArchiveLevel", L"high"},
      {L"ZIP_7z_txtDeflateMem", L"64MB"}, {L"YZ2_txtBufferSize", L"99999"},      {L"RK_cmbArchiveLevel", L"表"},
  };
  for (const auto& c : cases) values[IndexOf(c.control)] = c.typed;
  OptionArc::Save(values);
  for (const auto& c : cases) {
    const OptionArc::Setting& s = OptionArc::Settings()[IndexOf(c.control)];
    EXPECT_EQ(Module4::ReadIniStringDef(Module4::kSettingsFile, s.section, s.key, L"<none>"), c.typed);
  }
}

}  // namespace
