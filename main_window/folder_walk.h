// The walk of a queued folder (Module11): every file below it joins the queued-file list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Module11 {

// Queues every file in the folder and its sub-folders, depth first, in the order the platform lists
// them; returns how many were queued. A linked folder (reparse point) is queued as one item, never
// walked. A folder that cannot be read adds nothing.
int32_t AddFolderFiles(const std::wstring& path);

// The same walk, handing each file's path to `visit`, which answers whether the walk goes on.
void ForEachFolderFile(const std::wstring& path, const std::function<bool(const std::wstring&)>& visit);

}  // namespace Module11
