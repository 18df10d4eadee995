// The path of a shell special folder (Module8).
#pragma once

#include <string>

namespace Module8 {

// The folder's path for a CSIDL value of the platform (CSIDL_DESKTOP, CSIDL_PERSONAL, CSIDL_SENDTO,
// CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_PROGRAM_FILES...); "" when the platform does not know the folder
// or it has no file-system path.
std::wstring GetSpecialFolder(int csidl);

}  // namespace Module8
