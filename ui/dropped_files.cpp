/*
 * Copies each dropped path out of the shell's handle, then releases the handle.
 */
#include "ui/dropped_files.h"

#include <utility>

namespace ui {

std::vector<std::wstring> TakeDroppedFiles(HDROP drop) {
  std::vector<std::wstring> files;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // One more character for the closing NUL, which the length query leaves out; the resize drops
    // it.
    std::wstring file(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    file.resize(DragQueryFileW(drop, i, file.data(), static_cast<UINT>(file.size())));
    files.push_back(std::move(file));
  }
  DragFinish(drop);
  return files;
}

}  // namespace ui
