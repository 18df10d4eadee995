// The running program's file as the shell entries name it, so that a renamed program is still the
// one that the associations, the right-click entry and the shortcuts start.
#pragma once

#include <string>

namespace ShellRegistry {

// The program folder (with its trailing backslash), the running file's name without its extension,
// and ".exe".
std::wstring RunningProgramFile(const std::wstring& programFolder);

}  // namespace ShellRegistry
