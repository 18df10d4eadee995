#include "settings/running_program.h"

#include <windows.h>

namespace ShellRegistry {

std::wstring RunningProgramFile(const std::wstring& programFolder) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
  if (const size_t dot = name.find_last_of(L'.'); dot != std::wstring::npos) name.resize(dot);
  return programFolder + name + L".exe";
}

}  // namespace ShellRegistry
