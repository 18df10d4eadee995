// The path of a shell special folder (Module8).
#pragma once

#include <string>

namespace Module8 {

// The folder's path for a CSIDL value (0 desktop, 5 documents, 9 SendTo, 0x24 Windows, 0x25 system,
// 0x26 Program Files); "" when the platform does not know the folder or it has no file-system path.
std::wstring GetSpecialFolder(int csidl);

}  // namespace Module8
