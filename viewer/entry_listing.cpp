#include "viewer/entry_listing.h"

namespace ArchiverDLL_ListViewer {

void ListArchiveEntries(const std::wstring&) {
  // Placeholder until the entry listing lands: the list stays empty.
}

}  // namespace ArchiverDLL_ListViewer
