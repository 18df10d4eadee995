// Files dropped from the shell on a window that accepts them.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace ui {

// The drop's files in its order, full paths as the shell gives them; the drop is finished (its
// handle is gone) when this returns.
std::vector<std::wstring> TakeDroppedFiles(HDROP drop);

}  // namespace ui
