// The queued-file list's pieces outside Form1: the folder walk (Module11) and the size panel text.
#pragma once

#include <cstdint>
#include <string>

namespace Module11 {

// Queues every file in the folder and its sub-folders, depth first, in the order the platform lists
// them; returns how many were queued. A linked folder (reparse point) is queued as one item, never
// walked. A folder that cannot be read adds nothing.
int32_t AddFolderFiles(const std::wstring& path);

}  // namespace Module11

// Status panel 3 for an unpacked size: whole bytes grouped by thousands with the locale's separator
// (no digits at all for 0), then "Bytes".
std::wstring UnpackedSizeText(double bytes);
