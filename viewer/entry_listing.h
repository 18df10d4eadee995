// The viewer's entry list, filled from one archive (ArchiverDLL_ListViewer).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "archivers/archiver_dll.h"

namespace ArchiverDLL_ListViewer {

// One row of the entry list: the texts of its five columns. The name is the entry's path inside
// the archive, which the viewer's commands read back.
struct EntryRow {
  std::wstring fileName;
  std::wstring date;
  std::wstring originalSize;
  std::wstring compressionSize;
  std::wstring ratio;
  bool operator==(const EntryRow&) const = default;
};

// The row texts of one entry record for a lister's type name ("LZH", "7Z", "BEL", "RK", ...;
// compared exactly).
EntryRow AddEntryRow(const ArchiverDLL::INDIVIDUALINFO& info, std::wstring_view typeName);

// The rows of the archive's entries in the order the archiver reports them; none when no lister
// serves the archive, its archiver is absent or the archive cannot be opened.
std::vector<EntryRow> ListEntryRows(const std::wstring& path);

// Fills the viewer's list with the archive's entries, replacing what it showed.
void ListArchiveEntries(const std::wstring& path);

}  // namespace ArchiverDLL_ListViewer
