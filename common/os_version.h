// The name of the running operating system (Module12).
#pragma once

#include <string>

namespace Module12 {

// "Windows9x", "WindowsNT", "Windows2000", "WindowsXP", "WindowsVista", "Windows7", or "" for any
// other system.
std::wstring GetOSVersionName();

// The same choice from the version numbers the platform reports.
std::wstring OSVersionName(unsigned platformId, unsigned major, unsigned minor);

}  // namespace Module12
