// The viewer's entry list, filled from one archive (ArchiverDLL_ListViewer).
#pragma once

#include <string>

namespace ArchiverDLL_ListViewer {

// Fills the viewer's list with the archive's entries.
void ListArchiveEntries(const std::wstring& path);

}  // namespace ArchiverDLL_ListViewer
