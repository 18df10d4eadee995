/*
 * Reads the general settings into a Values structure and writes them back together with their
 * effects on the Windows shell. Load takes the shortcuts found on the system as a fallback for
 * entries the settings file does not have. Save stores the values and carries out associations,
 * shortcuts and the folder menu through the ShellIntegration it is given; SystemShellIntegration
 * does this on the real registry and folders. Several entries keep numbers or passwords that
 * cannot be shown, so that a load followed by a save does not destroy them.
 */
#include "settings/general_options.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <optional>
#include <utility>

#include "archivers/completion_mail.h"
#include "common/settings_file.h"
#include "common/special_folder.h"
#include "settings/check_values.h"
#include "settings/folder_right_click.h"
#include "settings/running_program.h"
#include "settings/shortcuts.h"

namespace GeneralOptions {
namespace {

using Module4::WriteSetting;
using Setting::Key;
namespace Extension = Setting::Extension;
namespace General = Setting::General;
namespace RightClick = Setting::RightClick;
namespace Mail = Setting::EMail;

int ReadInt(const Key& key) { return Module4::ReadSettingInt(key); }
// Whole: the window writes back what it shows, so a text cut at the read buffer would be stored cut.
std::wstring ReadText(const Key& key) { return Module4::ReadSettingWhole(key); }
// Asks with a control character as the default; getting it back means that the entry does not
// exist. A plain number read could not tell a missing entry from a stored 0.
bool IsMissing(const Key& key) { return Module4::ReadSettingTextDef(key, L"\x1") == L"\x1"; }

// A box that drives a shortcut or the right-click entry: a number beyond the 16-bit read (70000) is
// no more a clear box than 5 is, so it is read whole and kept.
int ReadShellBox(const Key& key) { return Module4::ReadSettingInt32(key); }

// Gives text because these values are edited as text. With L"25" as the fallback, a stored 0 loads
// as "25" and a stored 587 as "587".
std::wstring NumberOr(const Key& key, const wchar_t* whenZero) {
  const int32_t number = Module4::ReadSettingInt32(key);
  return number == 0 ? whenZero : std::to_wstring(number);
}

Password LoadPassword(const Key& key) {
  Password password;
  password.stored = ReadText(key);
  password.shown = CompletionMail::DecodePassword(password.stored);
  // False only if something is stored but decoding gives nothing. An empty stored value counts as
  // decoded, since there is nothing to lose.
  password.decoded = password.stored.empty() || !password.shown.empty();
  return password;
}

// The value to store for a password: the typed text protected when the user edited it or the old
// value decoded; the stored value otherwise, and also when the platform refuses to protect it.
std::wstring SavedPassword(const Password& password, const wchar_t* label, std::wstring& failures) {
  // An unreadable password that nobody edited goes back exactly as it was; encoding the empty
  // shown text would wipe it.
  if (!password.edited && !password.decoded) return password.stored;
  const std::optional<std::wstring> encoded = CompletionMail::EncodePassword(password.shown);
  if (encoded) return *encoded;
  failures += std::wstring(label) + L"のパスワードを保存できませんでした。前の値のままです。\r\n";
  return password.stored;
}

}  // namespace

Values Load(const ShortcutPresence& shortcuts) {
  Values v;
  v.extMode = ReadInt(Extension::Mode);
  v.extModeMissing = IsMissing(Extension::Mode);
  // Without an entry the box shows what is really there: 1 if the shortcut exists, otherwise 0.
  // Once an entry exists, it decides alone. The next two boxes follow the same rule.
  v.useSendTo = IsMissing(General::UseSendTo) ? (shortcuts.sendTo ? 1 : 0) : ReadShellBox(General::UseSendTo);
  v.useDeskTopNormal = IsMissing(General::UseDeskTopNormal) ? (shortcuts.desktopNormal ? 1 : 0)
                                                            : ReadShellBox(General::UseDeskTopNormal);
  v.useRCFolderTlwkAdd = IsMissing(RightClick::UseFolderTlwkAdd) ? (shortcuts.folderRightClick ? 1 : 0)
                                                                 : ReadShellBox(RightClick::UseFolderTlwkAdd);
  v.fontSize = ReadInt(General::FONTSIZE);
  v.fontSizeMissing = IsMissing(General::FONTSIZE);
  v.useSound = ReadInt(General::UseSound);
  v.soundFilePath = Module4::ReadSettingPath(General::SoundFilePath);
  v.endNotice = ReadInt(General::EndNotice);
  const int sort = ReadInt(General::SORT);
  // Only 1 and 2 pass; a stored 3 becomes 0, and Save then writes that 0.
  v.sort = sort == 1 || sort == 2 ? sort : 0;

  v.useEMail = ReadInt(Mail::Use);
  v.smtpServer = ReadText(Mail::SMTPServer);
  v.port = NumberOr(Mail::Port, L"25");
  v.timeOut = NumberOr(Mail::TimeOut, L"120");
  v.useSMTPAUTH = ReadInt(Mail::UseSMTPAUTH);
  v.smtpAuth = ReadInt(Mail::SMTPAUTH);
  v.smtpAuthMissing = IsMissing(Mail::SMTPAUTH);
  v.smtpUserName = ReadText(Mail::SMTPUserName);
  v.smtpPassword = LoadPassword(Mail::SMTPPassword);
  v.mailTo = ReadText(Mail::MailTo);
  v.mailFrom = ReadText(Mail::MailFrom);
  v.subject = ReadText(Mail::Subject);
  v.usePOPBSMTP = ReadInt(Mail::UsePOPBSMTP);
  v.popServer = ReadText(Mail::POPServer);
  v.popUserName = ReadText(Mail::POPUserName);
  v.popPassword = LoadPassword(Mail::POPPassword);
  return v;
}

// The file is derived from the member programFolder_, because the parameter has already been moved
// from. Members are initialised in the order of their declaration, so programFolder_ must stay
// declared before programFile_.
SystemShellIntegration::SystemShellIntegration(std::wstring programFolder, HWND owner)
    : programFolder_(std::move(programFolder)),
      programFile_(ShellRegistry::RunningProgramFile(programFolder_)),
      owner_(owner) {}

std::array<bool, Registry_Link::kTypeCount> SystemShellIntegration::LoadAssociationStates() {
  ShellRegistry::SystemClassesRoot registry;
  return Registry_Link::LoadAssociationStates(registry);
}

ShortcutPresence SystemShellIntegration::Shortcuts() {
  auto present = [](int csidl) {
    const std::wstring folder = Module8::GetSpecialFolder(csidl);
    const std::wstring link = folder + L"\\Tallowick.lnk";
    // The folder test comes first, so an unknown folder counts as no shortcut and the disk is not
    // asked for a path without a folder.
    return !folder.empty() && GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
  };
  ShellRegistry::SystemClassesRoot registry;
  // The values are matched by position: Send To, desktop, folder menu.
  return {present(CSIDL_SENDTO), present(CSIDL_DESKTOP), Resistry_RightClick::HasFolderRightClickMenu(registry)};
}

std::vector<std::wstring> SystemShellIntegration::ApplyFileAssociations(
    const std::array<bool, Registry_Link::kTypeCount>& wanted) {
  ShellRegistry::SystemClassesRoot registry;
  // The mode is read from the settings file and not passed in, so the caller must have written the
  // new mode before this runs.
  const Registry_Link::ProgramTarget target{programFile_, programFolder_, ReadInt(Extension::Mode)};
  return Registry_Link::ApplyFileAssociations(registry, wanted, target);
}

void SystemShellIntegration::UpdateSendToShortcut(bool wanted) {
  Module18::UpdateSendToShortcut(wanted, Module8::GetSpecialFolder(CSIDL_SENDTO), {programFile_, programFolder_, owner_});
}

void SystemShellIntegration::SetDesktopShortcut(bool wanted, const std::wstring& kind) {
  Module18::SetDesktopShortcut(wanted, kind, Module8::GetSpecialFolder(CSIDL_DESKTOP),
                               {programFile_, programFolder_, owner_});
}

bool SystemShellIntegration::ApplyFolderRightClickMenu(bool wanted) {
  ShellRegistry::SystemClassesRoot registry;
  return Resistry_RightClick::ApplyFolderRightClickMenu(registry, wanted, programFile_);
}

// The fields hold pointers into v, so v has to outlive the returned list; do not pass a temporary.
// The passwords are left out, as Save stores them by way of SavedPassword.
std::vector<StorableTexts::Field> TextFields(const Values& v) {
  return {
      {L"その他: 音声ファイル", &v.soundFilePath, true},
      {L"メール通知: 送信元アドレス", &v.mailFrom},
      {L"メール通知: 送信先アドレス", &v.mailTo},
      {L"メール通知: タイトル", &v.subject},
      {L"メール通知: SMTP Server", &v.smtpServer},
      {L"メール通知: Port", &v.port},
      {L"メール通知: TimeOut", &v.timeOut},
      {L"メール通知: UserName (SMTP認証)", &v.smtpUserName},
      {L"メール通知: POP Server", &v.popServer},
      {L"メール通知: UserName (POP Before SMTP)", &v.popUserName},
  };
}

// A missing entry gives -1, so that no button is set, in contrast to a stored 0, which is the
// first choice.
int GroupChoice(int stored, bool missing) { return missing ? -1 : stored; }

// With nothing chosen the loaded number is kept: a loaded 7 without a button stays 7, while
// choosing the first button gives 0.
int GroupValue(int chosenIndex, int loaded) { return chosenIndex >= 0 ? chosenIndex : loaded; }

// The result runs parallel to kTypeCodes: element i belongs to code i. A code without a branch
// below stays disabled, so a new type needs its own line here.
std::array<bool, Registry_Link::kTypeCount> TypeBoxesEnabled(const ProgramContext& f) {
  std::array<bool, Registry_Link::kTypeCount> enabled{};
  for (size_t i = 0; i < Registry_Link::kTypeCount; ++i) {
    const std::wstring code = Registry_Link::kTypeCodes[i];
    bool on = false;
    if (code == L"LZH") on = f.IsUnLha32;
    else if (code == L"ZIP") on = f.IsUnZip32 || f.Is7Zip32;
    else if (code == L"CAB") on = f.IsCab32;
    else if (code == L"GCA") on = f.IsUnGCA32;
    else if (code == L"RAR") on = f.IsUnRAR32;
    else if (code == L"7Z") on = f.Is7Zip32;
    else if (code == L"YZ1") on = f.IsYz1;
    else if (code == L"ARJ") on = f.IsUnARJ32;
    else if (code == L"TAR" || code == L"Z" || code == L"GZ" || code == L"BZ2") on = f.IsTAR32;
    else if (code == L"BZA" || code == L"GZA") on = f.IsBGA32;
    else if (code == L"BEL") on = f.IsUnBEL32;
    else if (code == L"IMP") on = f.IsUnIMP32;
    else if (code == L"KTY") on = f.IsKTY32;
    else if (code == L"ACE") on = f.IsUnACE32;  // the UnACEv2 library's flag plays no part here
    else if (code == L"YZ2" || code == L"YZ2A6") on = f.IsYz2DEC || f.IsYz2;
    else if (code == L"RK") on = f.IsRKEXE;
    else if (code == L"HKI") on = f.IsUnHki32;
    else if (code == L"PQA") on = f.IsPaqar32;
    enabled[i] = on;
  }
  return enabled;
}

// Accepts spaces around the number, a sign, commas after the first digit and before the point, one
// point and an exponent with e or d. " 1,200 " and ".5" pass; an empty text, ",5", "- 5" and "1e"
// do not.
bool IsNumeric(const std::wstring& text) {
  size_t i = 0;
  const size_t n = text.size();
  auto skipSpaces = [&] {
    while (i < n && std::iswspace(text[i])) ++i;
  };
  skipSpaces();
  if (i < n && (text[i] == L'+' || text[i] == L'-')) ++i;
  bool digits = false, point = false;
  for (; i < n; ++i) {
    if (text[i] >= L'0' && text[i] <= L'9') {
      digits = true;
    } else if (text[i] == L',' && digits && !point) {
      // a thousands separator inside the whole part
    } else if (text[i] == L'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Catches texts with no digit at all, such as "+" or ".".
  if (!digits) return false;
  if (i < n && (text[i] == L'e' || text[i] == L'E' || text[i] == L'd' || text[i] == L'D')) {
    ++i;
    if (i < n && (text[i] == L'+' || text[i] == L'-')) ++i;
    const size_t start = i;
    while (i < n && text[i] >= L'0' && text[i] <= L'9') ++i;
    // An exponent letter needs at least one digit after it and its optional sign.
    if (i == start) return false;
  }
  skipSpaces();
  // Whatever is left over makes the text invalid: "12x" stops at the x and "1 2" at the 2.
  return i == n;
}

// A failed step adds a line to the returned text and the rest still runs; nothing is rolled back.
// An empty result means that no step reported a failure.
std::wstring Save(const Values& v, ShellIntegration& shell) {
  std::wstring failures;
  // Must come before the associations, because SystemShellIntegration reads the mode back from the
  // settings file.
  WriteSetting(Extension::Mode, v.extMode);
  const std::vector<std::wstring> failed = shell.ApplyFileAssociations(v.links);
  if (!failed.empty()) {
    std::wstring codes;
    for (const std::wstring& code : failed) codes += (codes.empty() ? L"" : L", ") + code;
    failures += L"次の種類の関連づけを設定できませんでした: " + codes + L"\r\n";
  }

  WriteSetting(General::UseSendTo, v.useSendTo);
  // The number is stored in any case, but the shortcut is touched only if the check box can show
  // that number. A value such as 5 is neither yes nor no, so the existing shortcut stays as it is.
  if (CheckValues::Shown(v.useSendTo)) shell.UpdateSendToShortcut(v.useSendTo != 0);
  WriteSetting(General::UseDeskTopNormal, v.useDeskTopNormal);
  if (CheckValues::Shown(v.useDeskTopNormal)) shell.SetDesktopShortcut(v.useDeskTopNormal != 0, L"Normal");

  WriteSetting(General::FONTSIZE, v.fontSize);
  WriteSetting(General::UseSound, v.useSound);
  WriteSetting(General::SoundFilePath, v.soundFilePath);
  WriteSetting(General::EndNotice, v.endNotice);
  WriteSetting(General::SORT, v.sort);

  WriteSetting(Mail::Use, v.useEMail);
  WriteSetting(Mail::SMTPServer, v.smtpServer);
  WriteSetting(Mail::Port, v.port);
  WriteSetting(Mail::TimeOut, v.timeOut);
  WriteSetting(Mail::UseSMTPAUTH, v.useSMTPAUTH);
  WriteSetting(Mail::SMTPAUTH, v.smtpAuth);
  WriteSetting(Mail::SMTPUserName, v.smtpUserName);
  // If encoding fails, this writes the old stored value again and adds a line to failures. The POP
  // password below is treated alike.
  WriteSetting(Mail::SMTPPassword, SavedPassword(v.smtpPassword, L"SMTP", failures));
  WriteSetting(Mail::MailTo, v.mailTo);
  WriteSetting(Mail::MailFrom, v.mailFrom);
  WriteSetting(Mail::Subject, v.subject);
  WriteSetting(Mail::UsePOPBSMTP, v.usePOPBSMTP);
  WriteSetting(Mail::POPServer, v.popServer);
  WriteSetting(Mail::POPUserName, v.popUserName);
  WriteSetting(Mail::POPPassword, SavedPassword(v.popPassword, L"POP", failures));

  WriteSetting(RightClick::UseFolderTlwkAdd, v.useRCFolderTlwkAdd);
  // The first condition guards the second: for a number the box cannot show, the menu is not
  // touched and no failure is reported.
  if (CheckValues::Shown(v.useRCFolderTlwkAdd) && !shell.ApplyFolderRightClickMenu(v.useRCFolderTlwkAdd != 0)) {
    failures += L"フォルダの右クリックメニューを設定できませんでした。\r\n";
  }
  return failures;
}

}  // namespace GeneralOptions
