// Removing a folder with everything in it.
#pragma once

#include <string>

namespace FileSystem {

// Deletes the folder and all it holds, read-only and hidden entries included. A link (reparse
// point) is removed itself and never followed, so nothing outside the folder is touched. Entries
// that cannot be deleted stay; returns whether the folder is gone.
bool DeleteFolderTree(const std::wstring& folder);

}  // namespace FileSystem
