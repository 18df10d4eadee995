/*
 * Ties each compression option's control to a settings key in one fixed table, and moves the
 * values between the settings file and a plain list of texts. Load and Save both walk that table
 * by index, so a text's position is its only link to its key: callers must hand the texts back in
 * the order they got them. Integer keys are checked and turned into decimal text on loading, while
 * saving writes the texts without a check.
 */
#include "settings/option_arc_settings.h"

#include <string>

#include "common/settings_file.h"

namespace OptionArc {
namespace {

namespace Key = ::Setting;

// Settings copies these lists into its table on its first call, so that call has to come after
// this file's globals are built, not from another file's global initialiser.
const std::vector<const wchar_t*> kDigits = {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"};
const std::vector<const wchar_t*> kOneToNine = {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"};

}  // namespace

// The table is built once, on the first call, and returned by reference, so it stays valid between
// calls. A row marked as integer needs a default that std::stoi can read, because Load converts it
// each time.
const std::vector<Setting>& Settings() {
  static const std::vector<Setting> settings = {
      {L"GENARC_chkUse7zip", Kind::Check, L"ZIPの圧縮に7zip32.dllを使う", Key::GeneralArc::Use7Zip, true, {}},
      {L"LZH_cmbArchiveLevel",
       Kind::List,
       nullptr,
       Key::ArchiveLzh::ArchiveLevel,
       false,
       {L"lh0", L"lh1", L"lh5", L"lh6", L"lh7", L"Auto"}},
      {L"LZH_txtHuffmanBufferSize", Kind::Text, nullptr, Key::ArchiveLzh::HuffmanBufferSize, false, {}},
      {L"ZIP_cmbArchiveLevel", Kind::List, nullptr, Key::ArchiveZip::ArchiveLevel, true, kDigits},
      {L"ZIP_7z_cmbArchiveLevel", Kind::List, nullptr, Key::ArchiveZip::ArchiveLevel_7z, true, kDigits},
      {L"ZIP_7z_cmbArchiveMethod",
       Kind::List,
       nullptr,
       Key::ArchiveZip::ArchiveMethod_7z,
       false,
       {L"Copy", L"Deflate", L"Deflate64", L"BZip2"}},
      {L"ZIP_7z_txtDeflateMem", Kind::Text, nullptr, Key::ArchiveZip::DeflateMem_7z, true, {}},
      {L"ZIP_7z_txtDeflatePass", Kind::Text, nullptr, Key::ArchiveZip::DeflatePass_7z, true, {}},
      {L"CAB_cmbArchiveType",
       Kind::List,
       nullptr,
       Key::ArchiveCab::ArchiveType,
       false,
       {L"MSZIP", L"LZX", L"NoCompress"}},
      {L"CAB_cmbLZXArchiveLevel",
       Kind::List,
       nullptr,
       Key::ArchiveCab::LZXArchiveLevel,
       true,
       {L"15", L"16", L"17", L"18", L"19", L"20", L"21"}},
      {L"SevenZIP_cmbArchiveLevel", Kind::List, nullptr, Key::Archive7z::ArchiveLevel, true, kDigits},
      {L"SevenZIP_chkSolid", Kind::Check, L"ソリッドモード使用[ms]", Key::Archive7z::SolidMode, true, {}},
      {L"SevenZIP_cmbFilter", Kind::Check, L"使用実行可能ファイルのフィルタ使用[mf]", Key::Archive7z::Filter, true, {}},
      {L"SevenZIP_HeaderComp", Kind::Check, L"書庫ヘッダ圧縮[mhc]", Key::Archive7z::HeaderComp, true, {}},
      {L"SevenZIP_CompleteHeaderComp",
       Kind::Check,
       L"完全書庫ヘッダ圧縮[mhcf]",
       Key::Archive7z::CompleteHeaderComp,
       true,
       {}},
      {L"GZ_cmbArchiveLevel", Kind::List, nullptr, Key::ArchiveGz::ArchiveLevel, true, kOneToNine},
      {L"BZ2_cmbArchiveLevel", Kind::List, nullptr, Key::ArchiveBz2::ArchiveLevel, true, kOneToNine},
      {L"BZA_cmbArchiveLevel", Kind::List, nullptr, Key::ArchiveBza::ArchiveLevel, true, kOneToNine},
      {L"GZA_cmbArchiveLevel", Kind::List, nullptr, Key::ArchiveGza::ArchiveLevel, true, kOneToNine},
      {L"RK_cmbArchiveLevel",
       Kind::List,
       nullptr,
       Key::ArchiveRk::ArchiveLevel,
       false,
       {L"mf1", L"mf2", L"mf3", L"mn1", L"mn2", L"mn3", L"mx1", L"mx2", L"mx3"}},
      {L"RK_cmbWAVArchiveLevel", Kind::List, nullptr, Key::ArchiveRk::WAVArchiveLevel, false, {L"mwf", L"mwn", L"mwx"}},
      {L"YZ2_txtBufferSize", Kind::Text, nullptr, Key::ArchiveYz2::BufferSize, true, {}},
      {L"YZ2_chkPPM", Kind::Check, L"PPMアルゴリズムで圧縮する", Key::ArchiveYz2::PPM, true, {}},
      {L"PAQAR_cmbArchiveLevel", Kind::List, nullptr, Key::ArchivePaqar::ArchiveLevel, true, kDigits},
  };
  return settings;
}

std::vector<std::wstring> Load() {
  std::vector<std::wstring> values;
  for (const Setting& s : Settings()) {
    // A text key is passed on without being compared with the row's items, so a stored text that
    // is not in the list still reaches the control.
    if (!s.integer) {
      values.push_back(Module4::ReadSettingTextDef(s.key, s.key.defaultValue));
      continue;
    }
    // The reading gives the default for a number outside its range, so no value reaches a control
    // that it could not show.
    const int defaultValue = std::stoi(s.key.defaultValue);
    int value = Module4::ReadSettingIntDef(s.key, defaultValue);
    // The reading's own range need not match a check box's three states, so a 3 or a -1 that gets
    // through is replaced here. A list's number is not compared with its items.
    if (s.kind == Kind::Check && (value < 0 || value > 2)) value = defaultValue;
    values.push_back(std::to_wstring(value));
  }
  return values;
}

void Save(const std::vector<std::wstring>& values) {
  const std::vector<Setting>& settings = Settings();
  // Stops at the shorter of the two: a short list leaves the remaining keys unwritten, and surplus
  // texts are ignored.
  for (size_t i = 0; i < settings.size() && i < values.size(); ++i) {
    Module4::WriteSetting(settings[i].key, values[i]);
  }
}

}  // namespace OptionArc
