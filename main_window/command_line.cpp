#include "main_window/command_line.h"

#include <windows.h>

#include "common/file_system.h"
#include "common/text.h"
#include "res/version.h"

namespace StartUp {
namespace {

constexpr std::wstring_view kSwitch = L"/DDMODE";

}  // namespace

StartMode ReadCommandLine(const std::wstring& commandText, bool anotherInstanceRunning) {
  const std::wstring trimmed = text::TrimBlanks(commandText);
  if (trimmed.empty()) return {L"NORMAL", L""};
  if (trimmed == kSwitch) return {L"DDMODE_SETTING", trimmed};
  if (trimmed.starts_with(kSwitch)) {
    // The switch and the one character after it (the separating blank) are dropped.
    return {anotherInstanceRunning ? L"NORMAL" : L"DDMODE", trimmed.substr(kSwitch.size() + 1)};
  }
  return {L"NORMAL", trimmed};
}

std::wstring ProgramArguments() {
  // The program's name ends at its closing quote, or at the first blank or tab when unquoted.
  const wchar_t* p = GetCommandLineW();
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') ++p;
    if (*p == L'"') ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

namespace {

std::optional<std::wstring>& FolderOverride() {
  static std::optional<std::wstring> folder;
  return folder;
}

}  // namespace

std::wstring ProgramFolder() {
  if (FolderOverride()) return *FolderOverride();
  const std::wstring path = FileSystem::RunningProgramPath();
  return path.substr(0, path.find_last_of(L'\\'));
}

void OverrideProgramFolder(std::optional<std::wstring> folder) { FolderOverride() = std::move(folder); }

std::wstring ProgramTitle() {
  return L"Tallowick v" TLWK_VERSION_TEXT;
}

}  // namespace StartUp
