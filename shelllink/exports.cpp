// The library's entry point and its two exports. Nothing is kept between calls.
#include <type_traits>

#include "shelllink/shell_link.h"

using corvane::ShellLinkInfo;
using corvane::ShellLinkStatus;

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// Without a record there is no file to save or load: the file step is what fails.
ShellLinkStatus WINAPI SetShellLinkStatus(const char* linkPath, const ShellLinkInfo* info) {
  if (!info) return corvane::kLinkFileFailed;
  return corvane::WriteShellLink(linkPath, *info, corvane::CreateSystemShellLink);
}

ShellLinkStatus WINAPI GetShellLinkStatus(const char* linkPath, ShellLinkInfo* info, std::uint32_t pathFlags) {
  if (!info) return corvane::kLinkFileFailed;
  return corvane::ReadShellLink(linkPath, *info, pathFlags, corvane::CreateSystemShellLink);
}

}  // extern "C"

// Callers bind the exports through these types: the calling convention must agree.
static_assert(std::is_same_v<decltype(&SetShellLinkStatus), corvane::SetShellLinkStatusProc>);
static_assert(std::is_same_v<decltype(&GetShellLinkStatus), corvane::GetShellLinkStatusProc>);
