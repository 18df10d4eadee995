/*
 * Rebuilds the running program's path from the given folder and its own file name, with the last
 * extension replaced by ".exe".
 */
#include "settings/running_program.h"

#include "common/file_system.h"

namespace ShellRegistry {

std::wstring RunningProgramFile(const std::wstring& programFolder) {
  const std::wstring path = FileSystem::RunningProgramPath();
  std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
  if (const size_t dot = name.find_last_of(L'.'); dot != std::wstring::npos) name.resize(dot);
  return programFolder + name + L".exe";
}

}  // namespace ShellRegistry
