// The program's shortcuts in the SendTo folder and on the desktop, written by Corvane (Module18),
// and the texts of Corvane's status codes (modShellLink).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

#include "common/handles.h"
#include "shelllink/corvane.h"

namespace modShellLink {

// The message for a status of SetShellLinkStatus.
std::wstring GetShellLinkErrorText(std::int32_t code);

// Corvane.dll (or another file name, for tests), bound by file name at its first use; a binding that
// worked is kept.
class ShellLinkLibrary {
 public:
  explicit ShellLinkLibrary(std::wstring fileName) : fileName_(std::move(fileName)) {}
  ShellLinkLibrary(const ShellLinkLibrary&) = delete;
  ShellLinkLibrary& operator=(const ShellLinkLibrary&) = delete;

  // SetShellLinkStatus; null when the library or its export cannot be had.
  corvane::SetShellLinkStatusProc SetShellLinkStatus();
  const std::wstring& FileName() const { return fileName_; }

 private:
  std::wstring fileName_;
  win::Module module_;
  corvane::SetShellLinkStatusProc set_ = nullptr;
};

// The program's Corvane.dll, loaded where Libraries::LoadFound finds it (the program folder first).
ShellLinkLibrary& Corvane();

}  // namespace modShellLink

namespace Module18 {

struct ShortcutProgram {
  std::wstring programFile;                           // the running program's full path
  std::wstring programFolder;                         // its folder, with a trailing backslash
  HWND owner = nullptr;                               // of the messages
  modShellLink::ShellLinkLibrary* library = nullptr;  // null: Corvane()
};

enum class ShortcutResult { Unchanged, Created, Deleted, Failed };

// Creates the shortcut `folder`\`fileName` when it is wanted and missing, deletes it when it is
// there and not wanted, and otherwise does nothing. A folder of "" (the special folder is unknown)
// does nothing at all. Every failure is shown as a message and the caller goes on.
ShortcutResult ApplyShortcut(bool wanted, const std::wstring& folder, const std::wstring& fileName,
                             const std::wstring& arguments, const ShortcutProgram& program);

// "Tallowick.lnk" in the SendTo folder, without arguments.
ShortcutResult UpdateSendToShortcut(bool wanted, const std::wstring& sendToFolder, const ShortcutProgram& program);

// Kind "Normal" (exact): "Tallowick.lnk" without arguments; any other kind: "TlwkEasyExtract.lnk"
// with "/DDMODE".
ShortcutResult SetDesktopShortcut(bool wanted, const std::wstring& kind, const std::wstring& desktopFolder,
                                  const ShortcutProgram& program);

}  // namespace Module18
