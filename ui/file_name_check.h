// The file-name check that tells the user what is wrong (Module5).
#pragma once

#include <string>

namespace Module5 {

// False, after telling the user, when the name holds a character file names may not hold.
bool IsValidFileName(const std::wstring& name);

}  // namespace Module5
