// Small file-system services of our own: full paths, reading and writing a whole file, removing a
// folder with everything in it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace FileSystem {

// The full form of a path as the platform resolves it against the current folder; the path
// unchanged when the platform cannot resolve it.
std::wstring FullPath(const std::wstring& path);

// Whether the path names its drive's root ("C:\...") or a network share ("\\server\..."): a path
// the platform never reads against the current folder.
bool IsFullPath(const std::wstring& path);

// Whether `path` lies inside `folder`, compared case-blind as the platform's full paths.
bool LiesUnder(const std::wstring& path, const std::wstring& folder);

// The full path of the running program's file, however long.
std::wstring RunningProgramPath();

// Whether a file (not a folder) of any attributes is at the path.
bool FileExists(const std::wstring& path);

// Whether a file is at the path as a plain directory search finds it: neither a folder nor hidden
// nor a system file.
bool PlainFileExists(const std::wstring& path);

// Creates or empties the file and writes the bytes; whether all of them were written.
bool WriteWholeFile(const std::wstring& path, std::string_view bytes);

// All bytes of the file, of any size, read while others may go on reading and writing it; "" for an
// empty file. Nothing when it cannot be opened (missing, a folder, held by another who shares no
// reading) or a read fails: part of a file never passes for the whole.
std::optional<std::string> ReadWholeFile(const std::wstring& path);
// The same for a file already open, from where it stands to its end.
std::optional<std::string> ReadToEnd(HANDLE file);

// Deletes the folder and all it holds, read-only and hidden entries included. A link (reparse
// point) is removed itself and never followed, so nothing outside the folder is touched. Entries
// that cannot be deleted stay; returns whether the folder is gone.
bool DeleteFolderTree(const std::wstring& folder);

}  // namespace FileSystem
