// The information window's list: one row per archiver library and console archiver, with the
// version each reports or "Not Installed". Plain functions, so the texts are tested without a window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct ProgramContext;

namespace LibraryVersions {

// A library's version number (times 100) as "0.00": 255 reads "2.55", 90 "0.90".
std::wstring VersionText(WORD value);

// KTY32 gives its sub-version alone, with one decimal: 123 reads "1.2".
std::wstring KtyVersionText(WORD subVersion);

struct Row {
  std::wstring name;     // the first column, also the row's key
  std::wstring version;  // the "Version" column
};

// The 21 rows in their order. A row's library is loaded and asked only while its presence flag is
// set; a flag still set for a library that is gone or will not load reads "Not Installed". Libraries
// are loaded where the program's search finds them, like every archiver call, or from
// `libraryFolder` when it is given (with its trailing backslash). The console archivers are run
// from their folders in the program context.
std::vector<Row> Rows(const ProgramContext& flags, const std::wstring& libraryFolder = L"");

}  // namespace LibraryVersions
