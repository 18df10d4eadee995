// What the general settings window reads from "Tallowick.ini" when it opens and writes when the
// user presses OK, apart from the window: the window shows these values and hands them back.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "common/program_context.h"
#include "settings/file_associations.h"
#include "settings/storable_texts.h"

namespace GeneralOptions {

// A mail password as stored and as the user sees it.
struct Password {
  std::wstring stored;  // the settings file's value, whole
  std::wstring shown;   // its decoded text; "" when it could not be decoded
  // Whether the shown text is the password itself: nothing stored, or decoded. A password
  // protected for another user or machine is not, and stays as stored unless the user types one.
  bool decoded = true;
  bool edited = false;  // set by the window when the user changed the box
};

// Option groups hold the index of the chosen button, or the stored number as it was read when it
// chooses no button (the window then shows none chosen and writes the number back unchanged). A
// group whose key is missing chooses no button and is read as 0. Check boxes hold the stored
// number, whatever it is; one that no box can show drives no shortcut or right-click entry.
struct Values {
  int extMode = 0;  // [EXTENSION] Mode
  bool extModeMissing = false, fontSizeMissing = false, smtpAuthMissing = false;
  std::array<bool, Registry_Link::kTypeCount> links{};
  int useSendTo = 0, useDeskTopNormal = 0, useRCFolderTlwkAdd = 0;
  int fontSize = 0;
  int useSound = 0;
  std::wstring soundFilePath;
  int endNotice = 0;
  int sort = 0;
  int useEMail = 0;
  std::wstring smtpServer, port, timeOut;
  int useSMTPAUTH = 0, smtpAuth = 0;
  std::wstring smtpUserName;
  Password smtpPassword;
  std::wstring mailTo, mailFrom, subject;
  int usePOPBSMTP = 0;
  std::wstring popServer, popUserName;
  Password popPassword;
};

// Whether the shortcuts and the program's folder right-click entry exist now, for a key of theirs
// missing from the settings file.
struct ShortcutPresence {
  bool sendTo = false;
  bool desktopNormal = false;
  bool folderRightClick = false;
};

// Reads every value from "Tallowick.ini" (the type boxes are left clear: they come from the
// registry). [GENERAL] SORT other than 1 and 2 reads as 0. Port and TimeOut are read as the 32-bit
// numbers they are, "25" and "120" when they are 0 or absent.
Values Load(const ShortcutPresence& shortcuts);

// The texts OK writes as typed, by the names the user finds them under (the passwords are stored
// protected, which holds any character).
std::vector<StorableTexts::Field> TextFields(const Values& values);

// The button a group chooses at load: -1 for none.
int GroupChoice(int stored, bool missing);
// The index of a group's chosen button, or the number it was loaded with when none is chosen.
int GroupValue(int chosenIndex, int loaded);

// The type boxes the presence flags enable, in Registry_Link::kTypeCodes order.
std::array<bool, Registry_Link::kTypeCount> TypeBoxesEnabled(const ProgramContext& flags);

// The texts the numeric check accepts: a signed decimal number with thousands separators, one
// decimal point and an optional exponent, spaces around it.
bool IsNumeric(const std::wstring& text);

// The shell integration the window reads at load and OK brings in line with the boxes.
class ShellIntegration {
 public:
  virtual ~ShellIntegration() = default;
  // Whether each type (Registry_Link::kTypeCodes order) belongs to the program now.
  virtual std::array<bool, Registry_Link::kTypeCount> LoadAssociationStates() = 0;
  virtual ShortcutPresence Shortcuts() = 0;
  // The codes of the types that could not be set.
  virtual std::vector<std::wstring> ApplyFileAssociations(
      const std::array<bool, Registry_Link::kTypeCount>& wanted) = 0;
  // Shortcut failures are shown by the shortcut operations themselves.
  virtual void UpdateSendToShortcut(bool wanted) = 0;
  virtual void SetDesktopShortcut(bool wanted, const std::wstring& kind) = 0;
  // False when the entry could not be set.
  virtual bool ApplyFolderRightClickMenu(bool wanted) = 0;
};

// The system's registry, the program's shortcuts through Corvane, and the real special folders.
// Messages of the shortcut operations are owned by `owner`.
class SystemShellIntegration : public ShellIntegration {
 public:
  SystemShellIntegration(std::wstring programFolder, HWND owner);
  std::array<bool, Registry_Link::kTypeCount> LoadAssociationStates() override;
  ShortcutPresence Shortcuts() override;
  std::vector<std::wstring> ApplyFileAssociations(const std::array<bool, Registry_Link::kTypeCount>& wanted) override;
  void UpdateSendToShortcut(bool wanted) override;
  void SetDesktopShortcut(bool wanted, const std::wstring& kind) override;
  bool ApplyFolderRightClickMenu(bool wanted) override;

 private:
  std::wstring programFolder_, programFile_;
  HWND owner_;
};

// Writes every key in OK's order and calls the shell integration between the writes (not for a
// box still holding a number it cannot show). Returns the failures to show the user in one message
// ("" when there were none); every key is written either way.
std::wstring Save(const Values& values, ShellIntegration& shell);

}  // namespace GeneralOptions
