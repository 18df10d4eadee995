/*
 * Joins paths into command-line arguments without escaping anything, so a quote inside a path
 * stays in the text; HasUnsafeCharacters is the test for that.
 */
#include "common/library_line.h"

#include <algorithm>

namespace LibraryLine {

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// Adds its backslash unconditionally: C:\out becomes "C:\out\".
std::wstring QuotedFolder(const std::wstring& folder) { return Quoted(folder + L"\\"); }

std::wstring ArchiveAndFolder(const std::wstring& archive, const std::wstring& folder) {
  return Quoted(archive) + L" " + QuotedFolder(folder);
}

bool HasUnsafeCharacters(const std::wstring& path) {
  return std::any_of(path.begin(), path.end(), [](wchar_t c) { return c == L'"' || c < 0x20; });
}

}  // namespace LibraryLine
