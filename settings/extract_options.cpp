/*
 * Moves the extraction settings between the settings file and an ExtractSettings value. Loading
 * turns stored numbers into check values and option groups, fills in what depends on the installed
 * libraries and the existing shortcut, and applies the viewer's action rule through ChooseAction.
 * Saving writes the values back, asking each option group through Written() for its number, so
 * that a number matching no button survives where the group keeps it.
 */
#include "settings/extract_options.h"

#include "common/settings_file.h"
#include "settings/check_values.h"

namespace ExtractOptions {
namespace {

using Module4::WriteSetting;
using Setting::Key;

CheckValue ReadCheck(const Key& key) { return CheckValue{Module4::ReadSettingInt(key)}; }

// Only a missing key gives back both defaults.
bool KeyExists(const Key& key) {
  // Reads the key with two different defaults: a missing key echoes both, "0" and then "1", while
  // a stored "0" fails the second test and a stored "1" the first.
  return Module4::ReadSettingTextDef(key, L"0") != L"0" || Module4::ReadSettingTextDef(key, L"1") != L"1";
}

OptionGroup ReadGroup(const Key& key, int buttons,
                      OptionGroup::Unchosen unchosen = OptionGroup::Unchosen::KeepsStored) {
  return OptionGroup(Module4::ReadSettingInt(key), buttons, unchosen);
}

}  // namespace

OptionGroup::OptionGroup(int stored, int buttons, Unchosen unchosen) {
  // With 3 buttons, a stored 2 is chosen. A stored 7 chooses nothing and is either kept for
  // writing back or, under WritesZero, dropped, leaving the fallback at 0.
  if (stored >= 0 && stored < buttons) {
    chosen_ = stored;
  } else if (unchosen == Unchosen::KeepsStored) {
    fallback_ = stored;
  }
}

void OptionGroup::Clear(int index) {
  if (chosen_ != index) return;
  chosen_.reset();
  // The number loaded at first may still be here if the user chose a button later; without this
  // reset, clearing that button would bring the old number back into the file.
  fallback_ = 0;
}

void ExtractSettings::ChooseAction(int action) {
  ArcViewAction.Choose(action);
  const bool extract = action == kActionExtract;
  PlaceOpenOnlyEnabled = !extract;
  PlaceTemplateEnabled = extract;
  // Clears just the place that the new action disables; another chosen place stays. Switching to
  // opening while the template (3) is chosen leaves no place chosen, and 0 is written.
  ArcViewPlace.Clear(extract ? kPlaceOpenOnly : kPlaceTemplate);
}

ExtractSettings LoadExtractSettings(bool isUnZip32, bool is7Zip32, bool easyShortcutExists) {
  ExtractSettings s;
  s.Directory = ReadCheck(Setting::General::Directory);
  s.ErrorSkip = ReadCheck(Setting::General::ErrorSkip);
  s.PreScan = ReadCheck(Setting::General::PreScan);
  s.OpenFolder = ReadCheck(Setting::General::OpenFolder);
  if (isUnZip32 && is7Zip32) {
    s.UseSevenZip = ReadCheck(Setting::General::Use7ZIP);
  } else {
    // The stored choice is not consulted here, and a later save writes this derived number in its
    // place.
    s.UseSevenZip.value = is7Zip32 ? 1 : 0;
  }
  s.UseSevenZipEnabled = is7Zip32;
  s.ShowListViewer = ReadCheck(Setting::General::ShowListViewer);
  s.AlwaysFolder = Module4::ReadSettingPath(Setting::General::AlwaysPath);

  s.OverWriteNormal = ReadCheck(Setting::ExtractNormal::OverWrite);
  s.NormalFileNameFolder = ReadGroup(Setting::ExtractNormal::FileNameFolder, 3);
  s.DeleteArchiveNormal = ReadCheck(Setting::ExtractNormal::DeleteArchive);

  // Read whole: a number beyond the 16-bit read (70000) is no more a clear box than 5 is.
  s.UseDesktop =
      CheckValue{KeyExists(Setting::DdMode::UseDesktop) ? Module4::ReadSettingInt32(Setting::DdMode::UseDesktop)
                                                        : (easyShortcutExists ? 1 : 0)};
  s.ExtractMode = ReadGroup(Setting::DdMode::ExtractMode, 3);
  s.SelfDecide = Module4::ReadSettingPath(Setting::DdMode::TargetPath);
  s.OverWriteDDMODE = ReadCheck(Setting::DdMode::OverWrite);

  s.DDMODEFileNameFolder = ReadGroup(Setting::ExtractDdMode::FileNameFolder, 3);
  s.DeleteArchiveDDMODE = ReadCheck(Setting::ExtractDdMode::DeleteArchive);

  s.OverWriteArcView = ReadCheck(Setting::ExtractArcView::OverWrite);
  s.MakeFolder4ListView = ReadCheck(Setting::General::MakeFolder4ListView);

  // The action first: its rule may disable the stored place, which is still shown chosen.
  const OptionGroup action = ReadGroup(Setting::ExtractArcView::Action, 2, OptionGroup::Unchosen::WritesZero);
  s.ArcViewAction = action;
  // With no valid action stored, the rule does not run and both place buttons keep their enabled
  // default.
  if (action.Chosen()) s.ChooseAction(*action.Chosen());
  // Must follow ChooseAction, whose Clear then met a still empty group. A stored action 1 with
  // place 0 thus stays chosen although its button is disabled; loaded earlier, the place would
  // have been cleared.
  s.ArcViewPlace = ReadGroup(Setting::ExtractArcView::TargetPlace, 4, OptionGroup::Unchosen::WritesZero);

  s.ArcViewAlwaysFolder = Module4::ReadSettingPath(Setting::ExtractArcView::AlwaysFolder);
  s.Template = Module4::ReadSettingText(Setting::ExtractArcView::Template);
  return s;
}

// The fields are built from the addresses of members of `s`, so `s` has to outlive the use of the
// result; don't pass a temporary.
std::vector<StorableTexts::Field> TextFields(const ExtractSettings& s) {
  return {
      {L"通常解凍: いつもの解凍先", &s.AlwaysFolder, true},
      {L"簡易解凍: 自分であらかじめ決めた場所", &s.SelfDecide, true},
      {L"書庫閲覧: テンプレート指定", &s.Template},
      {L"書庫閲覧: いつもの解凍先フォルダ", &s.ArcViewAlwaysFolder, true},
  };
}

void SaveExtractSettings(const ExtractSettings& s, const std::function<void(bool wanted)>& setDesktopShortcut) {
  WriteSetting(Setting::General::Directory, s.Directory.value);
  WriteSetting(Setting::General::ErrorSkip, s.ErrorSkip.value);
  WriteSetting(Setting::General::PreScan, s.PreScan.value);
  WriteSetting(Setting::General::Use7ZIP, s.UseSevenZip.value);
  WriteSetting(Setting::General::OpenFolder, s.OpenFolder.value);
  WriteSetting(Setting::General::ShowListViewer, s.ShowListViewer.value);
  WriteSetting(Setting::General::AlwaysPath, s.AlwaysFolder);

  WriteSetting(Setting::ExtractNormal::OverWrite, s.OverWriteNormal.value);
  WriteSetting(Setting::ExtractNormal::FileNameFolder, s.NormalFileNameFolder.Written());
  WriteSetting(Setting::ExtractNormal::DeleteArchive, s.DeleteArchiveNormal.value);

  WriteSetting(Setting::DdMode::UseDesktop, s.UseDesktop.value);
  WriteSetting(Setting::DdMode::TargetPath, s.SelfDecide);
  WriteSetting(Setting::DdMode::ExtractMode, s.ExtractMode.Written());
  // An empty function skips the shortcut step. A greyed box (2) asks for the shortcut just as a
  // ticked one does, while a number such as 5 has been written back above but leaves the shortcut
  // alone.
  if (setDesktopShortcut && CheckValues::Shown(s.UseDesktop.value)) setDesktopShortcut(s.UseDesktop.value != 0);
  WriteSetting(Setting::DdMode::OverWrite, s.OverWriteDDMODE.value);

  WriteSetting(Setting::ExtractDdMode::FileNameFolder, s.DDMODEFileNameFolder.Written());
  WriteSetting(Setting::ExtractDdMode::DeleteArchive, s.DeleteArchiveDDMODE.value);

  WriteSetting(Setting::ExtractArcView::OverWrite, s.OverWriteArcView.value);
  WriteSetting(Setting::General::MakeFolder4ListView, s.MakeFolder4ListView.value);

  WriteSetting(Setting::ExtractArcView::Action, s.ArcViewAction.Written());
  WriteSetting(Setting::ExtractArcView::TargetPlace, s.ArcViewPlace.Written());

  WriteSetting(Setting::ExtractArcView::AlwaysFolder, s.ArcViewAlwaysFolder);
  WriteSetting(Setting::ExtractArcView::Template, s.Template);
}

}  // namespace ExtractOptions
