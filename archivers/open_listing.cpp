#include "archivers/open_listing.h"

#include "common/text.h"

namespace ArchiverDLL {

OpenListing::OpenListing(Library& library, HWND owner, const std::wstring& path, DWORD mode)
    : library_(library), handle_(library.OpenArchive(owner, text::ToAnsi(path), mode)) {}

OpenListing::~OpenListing() {
  if (handle_) library_.CloseArchive(handle_);
}

int OpenListing::FindFirst(INDIVIDUALINFO* info) { return library_.FindFirst(handle_, "*", info); }

int OpenListing::FindNext(INDIVIDUALINFO* info) { return library_.FindNext(handle_, info); }

}  // namespace ArchiverDLL
