// Texts and icons from the program's own resources.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

// The string table entry `id`; "" when there is none.
std::wstring LoadResString(int id);

// A 16 by 16 icon resource; the caller owns it.
HICON LoadSmallIcon(int id);

}  // namespace ui
