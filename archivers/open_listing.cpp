/*
 * Keeps one library listing open for an object's lifetime: the constructor opens the archive,
 * FindFirst and then FindNext walk it through the same handle, and the destructor closes it.
 */
#include "archivers/open_listing.h"

#include "common/ansi_path.h"

namespace ArchiverDLL {
namespace {

// A path the library cannot be given whole is never opened.
HARC Open(Library& library, HWND owner, const std::wstring& path, DWORD mode) {
  const std::optional<std::string> bytes = AnsiPath::ArchiverBytes(path);
  return bytes ? library.OpenArchive(owner, *bytes, mode) : nullptr;
}

}  // namespace

OpenListing::OpenListing(Library& library, HWND owner, const std::wstring& path, DWORD mode)
    : library_(library), handle_(Open(library, owner, path, mode)) {}

OpenListing::~OpenListing() {
  // The handle is null when the path had no usable bytes, and then nothing is closed.
  if (handle_) library_.CloseArchive(handle_);
}

int OpenListing::FindFirst(INDIVIDUALINFO* info) { return library_.FindFirst(handle_, "*", info); }

int OpenListing::FindNext(INDIVIDUALINFO* info) { return library_.FindNext(handle_, info); }

}  // namespace ArchiverDLL
