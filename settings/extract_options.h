// The extraction settings as the extraction settings window shows and writes them: what it loads
// from "Tallowick.ini", the rules its controls follow, and the writes of its OK, without a window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/storable_texts.h"

namespace ExtractOptions {

// A check box's number: 0 clear, 1 ticked, 2 greyed. Any other stored number is kept as loaded
// until the user clicks the box, so an OK the user did not touch it in writes it back (and, for the
// desktop-shortcut box, leaves the shortcut as it is).
struct CheckValue {
  int value = 0;
};

// An option group: the index of the chosen button, or none. With none chosen it writes back the
// number it was loaded with when that number matched no button (a value the user never touched),
// or 0 for a group that is to write 0 then; a group whose chosen button was cleared by a rule
// writes 0.
class OptionGroup {
 public:
  enum class Unchosen { KeepsStored, WritesZero };

  OptionGroup() = default;
  // The group of `buttons` buttons loaded from a stored number.
  OptionGroup(int stored, int buttons, Unchosen unchosen = Unchosen::KeepsStored);

  std::optional<int> Chosen() const { return chosen_; }
  void Choose(int index) { chosen_ = index; }
  // Clears the button `index` when it is the chosen one.
  void Clear(int index);
  int Written() const { return chosen_ ? *chosen_ : fallback_; }

 private:
  std::optional<int> chosen_;
  int fallback_ = 0;
};

// The index of each button of the viewer's action and place groups.
enum Action { kActionOpen = 0, kActionExtract = 1 };
enum Place { kPlaceOpenOnly = 0, kPlaceOnDemand = 1, kPlaceAlways = 2, kPlaceTemplate = 3 };

struct ExtractSettings {
  // Shared by every batch.
  CheckValue ShowListViewer, ErrorSkip, PreScan, UseSevenZip, OpenFolder;
  bool UseSevenZipEnabled = false;
  // The normal mode.
  CheckValue Directory, OverWriteNormal, DeleteArchiveNormal;
  OptionGroup NormalFileNameFolder;
  std::wstring AlwaysFolder;
  // The easy mode.
  CheckValue UseDesktop, OverWriteDDMODE, DeleteArchiveDDMODE;
  OptionGroup ExtractMode, DDMODEFileNameFolder;
  std::wstring SelfDecide;
  // The viewer's extraction.
  CheckValue OverWriteArcView, MakeFolder4ListView;
  OptionGroup ArcViewAction, ArcViewPlace;
  bool PlaceOpenOnlyEnabled = true, PlaceTemplateEnabled = true;
  std::wstring ArcViewAlwaysFolder, Template;

  // The rule of a chosen action: extracting has no "open only" place, opening has no template.
  void ChooseAction(int action);
};

// Reads every value from the settings file. The ZIP-library box follows the presence flags: with
// both libraries the stored choice, enabled; with 7-ZIP32 alone ticked, enabled; otherwise clear
// and disabled. A missing [DDMODE] UseDesktop starts from whether the easy-extract shortcut exists,
// so that the first OK does not delete a shortcut made elsewhere. The viewer's action and place
// groups write 0 when no button is chosen, whatever number was stored; the other groups write a
// stored number back.
ExtractSettings LoadExtractSettings(bool isUnZip32, bool is7Zip32, bool easyShortcutExists);

// The texts OK writes, by the names the user finds them under.
std::vector<StorableTexts::Field> TextFields(const ExtractSettings& settings);

// Writes every value to the settings file in the window's order. `setDesktopShortcut` brings the
// easy-extract desktop shortcut in line with its box, between [DDMODE] ExtractMode and OverWrite.
void SaveExtractSettings(const ExtractSettings& settings, const std::function<void(bool wanted)>& setDesktopShortcut);

}  // namespace ExtractOptions
