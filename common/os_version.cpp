/*
 * Turns the platform's reported version numbers into a fixed name, or "" when none matches.
 */
#include "common/os_version.h"

#include <windows.h>

namespace Module12 {

// The platform id is tested first because Windows 9x also reports major version 4. Minor versions
// must match exactly, so 5.2 and 6.2 give "".
std::wstring OSVersionName(unsigned platformId, unsigned major, unsigned minor) {
  if (platformId == VER_PLATFORM_WIN32_WINDOWS) return L"Windows9x";
  if (platformId != VER_PLATFORM_WIN32_NT) return L"";
  if (major == 4) return L"WindowsNT";
  if (major == 5 && minor == 0) return L"Windows2000";
  if (major == 5 && minor == 1) return L"WindowsXP";
  if (major == 6 && minor == 0) return L"WindowsVista";
  if (major == 6 && minor == 1) return L"Windows7";
  return L"";
}

std::wstring GetOSVersionName() {
  OSVERSIONINFOW info{};
  // The call requires the structure's size to be set beforehand.
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExW(&info);  // on failure the fields stay 0 and the name is ""
#pragma GCC diagnostic pop
  return OSVersionName(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
}

}  // namespace Module12
