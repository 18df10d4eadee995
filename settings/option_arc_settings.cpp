#include "settings/option_arc_settings.h"

#include <string>

#include "common/settings_file.h"

namespace OptionArc {
namespace {

using Module4::kSettingsFile;

const std::vector<const wchar_t*> kDigits = {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"};
const std::vector<const wchar_t*> kOneToNine = {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"};

}  // namespace

const std::vector<Setting>& Settings() {
  static const std::vector<Setting> settings = {
      {L"GENARC_chkUse7zip", Kind::Check, L"ZIPの圧縮に7zip32.dllを使う", L"GENERAL_ARC", L"Use7Zip", true, L"0", {}},
      {L"LZH_cmbArchiveLevel",
       Kind::List,
       nullptr,
       L"ARCHIVE_LZH",
       L"ArchiveLevel",
       false,
       L"lh5",
       {L"lh0", L"lh1", L"lh5", L"lh6", L"lh7", L"Auto"}},
      {L"LZH_txtHuffmanBufferSize", Kind::Text, nullptr, L"ARCHIVE_LZH", L"HuffmanBufferSize", false, L"16384", {}},
      {L"ZIP_cmbArchiveLevel", Kind::List, nullptr, L"ARCHIVE_ZIP", L"ArchiveLevel", true, L"6", kDigits},
      {L"ZIP_7z_cmbArchiveLevel", Kind::List, nullptr, L"ARCHIVE_ZIP", L"ArchiveLevel_7z", true, L"5", kDigits},
      {L"ZIP_7z_cmbArchiveMethod",
       Kind::List,
       nullptr,
       L"ARCHIVE_ZIP",
       L"ArchiveMethod_7z",
       false,
       L"Deflate",
       {L"Copy", L"Deflate", L"Deflate64", L"BZip2"}},
      {L"ZIP_7z_txtDeflateMem", Kind::Text, nullptr, L"ARCHIVE_ZIP", L"DeflateMem_7z", true, L"32", {}},
      {L"ZIP_7z_txtDeflatePass", Kind::Text, nullptr, L"ARCHIVE_ZIP", L"DeflatePass_7z", true, L"1", {}},
      {L"CAB_cmbArchiveType",
       Kind::List,
       nullptr,
       L"ARCHIVE_CAB",
       L"ArchiveType",
       false,
       L"MSZIP",
       {L"MSZIP", L"LZX", L"NoCompress"}},
      {L"CAB_cmbLZXArchiveLevel",
       Kind::List,
       nullptr,
       L"ARCHIVE_CAB",
       L"LZXArchiveLevel",
       true,
       L"15",
       {L"15", L"16", L"17", L"18", L"19", L"20", L"21"}},
      {L"SevenZIP_cmbArchiveLevel", Kind::List, nullptr, L"ARCHIVE_7Z", L"ArchiveLevel", true, L"5", kDigits},
      {L"SevenZIP_chkSolid", Kind::Check, L"ソリッドモード使用[ms]", L"ARCHIVE_7Z", L"SolidMode", true, L"1", {}},
      {L"SevenZIP_cmbFilter",
       Kind::Check,
       L"使用実行可能ファイルのフィルタ使用[mf]",
       L"ARCHIVE_7Z",
       L"Filter",
       true,
       L"1",
       {}},
      {L"SevenZIP_HeaderComp", Kind::Check, L"書庫ヘッダ圧縮[mhc]", L"ARCHIVE_7Z", L"HeaderComp", true, L"1", {}},
      {L"SevenZIP_CompleteHeaderComp",
       Kind::Check,
       L"完全書庫ヘッダ圧縮[mhcf]",
       L"ARCHIVE_7Z",
       L"CompleteHeaderComp",
       true,
       L"1",
       {}},
      {L"GZ_cmbArchiveLevel", Kind::List, nullptr, L"ARCHIVE_GZ", L"ArchiveLevel", true, L"6", kOneToNine},
      {L"BZ2_cmbArchiveLevel", Kind::List, nullptr, L"ARCHIVE_BZ2", L"ArchiveLevel", true, L"9", kOneToNine},
      {L"BZA_cmbArchiveLevel", Kind::List, nullptr, L"ARCHIVE_BZA", L"ArchiveLevel", true, L"9", kOneToNine},
      {L"GZA_cmbArchiveLevel", Kind::List, nullptr, L"ARCHIVE_GZA", L"ArchiveLevel", true, L"9", kOneToNine},
      {L"RK_cmbArchiveLevel",
       Kind::List,
       nullptr,
       L"ARCHIVE_RK",
       L"ArchiveLevel",
       false,
       L"mn1",
       {L"mf1", L"mf2", L"mf3", L"mn1", L"mn2", L"mn3", L"mx1", L"mx2", L"mx3"}},
      {L"RK_cmbWAVArchiveLevel",
       Kind::List,
       nullptr,
       L"ARCHIVE_RK",
       L"WAVArchiveLevel",
       false,
       L"mwn",
       {L"mwf", L"mwn", L"mwx"}},
      {L"YZ2_txtBufferSize", Kind::Text, nullptr, L"ARCHIVE_YZ2", L"BufferSize", true, L"8", {}},
      {L"YZ2_chkPPM", Kind::Check, L"PPMアルゴリズムで圧縮する", L"ARCHIVE_YZ2", L"PPM", true, L"0", {}},
      {L"PAQAR_cmbArchiveLevel", Kind::List, nullptr, L"ARCHIVE_PAQAR", L"ArchiveLevel", true, L"2", kDigits},
  };
  return settings;
}

std::vector<std::wstring> Load() {
  std::vector<std::wstring> values;
  for (const Setting& s : Settings()) {
    if (!s.integer) {
      values.push_back(Module4::ReadIniStringDef(kSettingsFile, s.section, s.key, s.defaultValue));
      continue;
    }
    // The reading gives the default for a number outside its range, so no value reaches a control
    // that it could not show.
    const int defaultValue = std::stoi(s.defaultValue);
    int value = Module4::ReadIniIntDef(kSettingsFile, s.section, s.key, defaultValue);
    if (s.kind == Kind::Check && (value < 0 || value > 2)) value = defaultValue;
    values.push_back(std::to_wstring(value));
  }
  return values;
}

void Save(const std::vector<std::wstring>& values) {
  const std::vector<Setting>& settings = Settings();
  for (size_t i = 0; i < settings.size() && i < values.size(); ++i) {
    Module4::WriteIni(kSettingsFile, settings[i].section, settings[i].key, values[i]);
  }
}

}  // namespace OptionArc
