#include "settings/extract_options.h"

#include "common/settings_file.h"
#include "settings/check_values.h"

namespace ExtractOptions {
namespace {

using Module4::kSettingsFile;

CheckValue ReadCheck(const wchar_t* section, const wchar_t* key) {
  return CheckValue{Module4::ReadSettingInt(section, key)};
}

// Only a missing key gives back both defaults.
bool KeyExists(const wchar_t* section, const wchar_t* key) {
  return Module4::ReadIniStringDef(kSettingsFile, section, key, L"0") != L"0" ||
         Module4::ReadIniStringDef(kSettingsFile, section, key, L"1") != L"1";
}

OptionGroup ReadGroup(const wchar_t* section, const wchar_t* key, int buttons,
                      OptionGroup::Unchosen unchosen = OptionGroup::Unchosen::KeepsStored) {
  return OptionGroup(Module4::ReadSettingInt(section, key), buttons, unchosen);
}

void Write(const wchar_t* section, const wchar_t* key, int value) {
  Module4::WriteIni(kSettingsFile, section, key, std::to_wstring(value));
}

void Write(const wchar_t* section, const wchar_t* key, const std::wstring& text) {
  Module4::WriteIni(kSettingsFile, section, key, text);
}

}  // namespace

OptionGroup::OptionGroup(int stored, int buttons, Unchosen unchosen) {
  if (stored >= 0 && stored < buttons) {
    chosen_ = stored;
  } else if (unchosen == Unchosen::KeepsStored) {
    fallback_ = stored;
  }
}

void OptionGroup::Clear(int index) {
  if (chosen_ != index) return;
  chosen_.reset();
  fallback_ = 0;
}

void ExtractSettings::ChooseAction(int action) {
  ArcViewAction.Choose(action);
  const bool extract = action == kActionExtract;
  PlaceOpenOnlyEnabled = !extract;
  PlaceTemplateEnabled = extract;
  ArcViewPlace.Clear(extract ? kPlaceOpenOnly : kPlaceTemplate);
}

ExtractSettings LoadExtractSettings(bool isUnZip32, bool is7Zip32, bool easyShortcutExists) {
  ExtractSettings s;
  s.Directory = ReadCheck(L"GENERAL", L"Directory");
  s.ErrorSkip = ReadCheck(L"GENERAL", L"ErrorSkip");
  s.PreScan = ReadCheck(L"GENERAL", L"PreScan");
  s.OpenFolder = ReadCheck(L"GENERAL", L"OpenFolder");
  if (isUnZip32 && is7Zip32) {
    s.UseSevenZip = ReadCheck(L"GENERAL", L"Use7ZIP");
  } else {
    s.UseSevenZip.value = is7Zip32 ? 1 : 0;
  }
  s.UseSevenZipEnabled = is7Zip32;
  s.ShowListViewer = ReadCheck(L"GENERAL", L"ShowListViewer");
  s.AlwaysFolder = Module4::ReadSettingPath(L"GENERAL", L"AlwaysPath");

  s.OverWriteNormal = ReadCheck(L"EXTRACT_NORMAL", L"OverWrite");
  s.NormalFileNameFolder = ReadGroup(L"EXTRACT_NORMAL", L"FileNameFolder", 3);
  s.DeleteArchiveNormal = ReadCheck(L"EXTRACT_NORMAL", L"DeleteArchive");

  // Read whole: a number beyond the 16-bit read (70000) is no more a clear box than 5 is.
  s.UseDesktop = CheckValue{KeyExists(L"DDMODE", L"UseDesktop") ? Module4::ReadSettingInt32(L"DDMODE", L"UseDesktop")
                                                                : (easyShortcutExists ? 1 : 0)};
  s.ExtractMode = ReadGroup(L"DDMODE", L"ExtractMode", 3);
  s.SelfDecide = Module4::ReadSettingPath(L"DDMODE", L"TargetPath");
  s.OverWriteDDMODE = ReadCheck(L"DDMODE", L"OverWrite");

  s.DDMODEFileNameFolder = ReadGroup(L"EXTRACT_DDMODE", L"FileNameFolder", 3);
  s.DeleteArchiveDDMODE = ReadCheck(L"EXTRACT_DDMODE", L"DeleteArchive");

  s.OverWriteArcView = ReadCheck(L"EXTRACT_ARCVIEW", L"OverWrite");
  s.MakeFolder4ListView = ReadCheck(L"GENERAL", L"MakeFolder4ListView");

  // The action first: its rule may disable the stored place, which is still shown chosen.
  const OptionGroup action = ReadGroup(L"EXTRACT_ARCVIEW", L"Action", 2, OptionGroup::Unchosen::WritesZero);
  s.ArcViewAction = action;
  if (action.Chosen()) s.ChooseAction(*action.Chosen());
  s.ArcViewPlace = ReadGroup(L"EXTRACT_ARCVIEW", L"TargetPlace", 4, OptionGroup::Unchosen::WritesZero);

  s.ArcViewAlwaysFolder = Module4::ReadSettingPath(L"EXTRACT_ARCVIEW", L"AlwaysFolder");
  s.Template = Module4::ReadSettingText(L"EXTRACT_ARCVIEW", L"Template");
  return s;
}

std::vector<StorableTexts::Field> TextFields(const ExtractSettings& s) {
  return {
      {L"通常解凍: いつもの解凍先", &s.AlwaysFolder, true},
      {L"簡易解凍: 自分であらかじめ決めた場所", &s.SelfDecide, true},
      {L"書庫閲覧: テンプレート指定", &s.Template},
      {L"書庫閲覧: いつもの解凍先フォルダ", &s.ArcViewAlwaysFolder, true},
  };
}

void SaveExtractSettings(const ExtractSettings& s, const std::function<void(bool wanted)>& setDesktopShortcut) {
  Write(L"GENERAL", L"Directory", s.Directory.value);
  Write(L"GENERAL", L"ErrorSkip", s.ErrorSkip.value);
  Write(L"GENERAL", L"PreScan", s.PreScan.value);
  Write(L"GENERAL", L"Use7ZIP", s.UseSevenZip.value);
  Write(L"GENERAL", L"OpenFolder", s.OpenFolder.value);
  Write(L"GENERAL", L"ShowListViewer", s.ShowListViewer.value);
  Write(L"GENERAL", L"AlwaysPath", s.AlwaysFolder);

  Write(L"EXTRACT_NORMAL", L"OverWrite", s.OverWriteNormal.value);
  Write(L"EXTRACT_NORMAL", L"FileNameFolder", s.NormalFileNameFolder.Written());
  Write(L"EXTRACT_NORMAL", L"DeleteArchive", s.DeleteArchiveNormal.value);

  Write(L"DDMODE", L"UseDesktop", s.UseDesktop.value);
  Write(L"DDMODE", L"TargetPath", s.SelfDecide);
  Write(L"DDMODE", L"ExtractMode", s.ExtractMode.Written());
  if (setDesktopShortcut && CheckValues::Shown(s.UseDesktop.value)) setDesktopShortcut(s.UseDesktop.value != 0);
  Write(L"DDMODE", L"OverWrite", s.OverWriteDDMODE.value);

  Write(L"EXTRACT_DDMODE", L"FileNameFolder", s.DDMODEFileNameFolder.Written());
  Write(L"EXTRACT_DDMODE", L"DeleteArchive", s.DeleteArchiveDDMODE.value);

  Write(L"EXTRACT_ARCVIEW", L"OverWrite", s.OverWriteArcView.value);
  Write(L"GENERAL", L"MakeFolder4ListView", s.MakeFolder4ListView.value);

  Write(L"EXTRACT_ARCVIEW", L"Action", s.ArcViewAction.Written());
  Write(L"EXTRACT_ARCVIEW", L"TargetPlace", s.ArcViewPlace.Written());

  Write(L"EXTRACT_ARCVIEW", L"AlwaysFolder", s.ArcViewAlwaysFolder);
  Write(L"EXTRACT_ARCVIEW", L"Template", s.Template);
}

}  // namespace ExtractOptions
