// An archive opened through an archiver library for a walk over its entries, closed again on every
// path out of the walk, however it ended.
#pragma once

#include <windows.h>

#include <string>

#include "archivers/archiver_dll.h"

namespace ArchiverDLL {

class OpenListing {
 public:
  // Opens the archive with the library's OpenArchive; IsOpen() tells whether it gave a handle. A path
  // the code page cannot name, or that does not fit the library's buffer, not even in its short
  // form, is not opened.
  OpenListing(Library& library, HWND owner, const std::wstring& path, DWORD mode);
  ~OpenListing();
  OpenListing(const OpenListing&) = delete;
  OpenListing& operator=(const OpenListing&) = delete;

  bool IsOpen() const { return handle_ != nullptr; }
  HARC Handle() const { return handle_; }
  Library& Functions() { return library_; }

  // The find calls of a walk over every entry ("*").
  int FindFirst(INDIVIDUALINFO* info);
  int FindNext(INDIVIDUALINFO* info);

  // Runs FindFirst and FindNext while they give 0, handing each filled record to `visit`; a visit
  // that returns false stops the walk.
  template <typename Visit>
  void ForEachEntry(INDIVIDUALINFO& info, Visit visit) {
    for (int result = FindFirst(&info); result == 0; result = FindNext(&info)) {
      if (!visit(info)) return;
    }
  }

 private:
  Library& library_;
  HARC handle_ = nullptr;
};

}  // namespace ArchiverDLL
