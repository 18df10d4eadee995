// Paths for the outside components that take ANSI bytes (archiver libraries, console archivers,
// the settings files, the sound player). A path goes out exactly as it is when the code page holds
// it, else in its short (8.3) form when that form is held; otherwise it cannot go out at all and
// the caller refuses the operation. A look-alike would name another file.
#pragma once

#include <optional>
#include <string>

namespace AnsiPath {

// The path itself when the code page holds every character; else its short form when the path
// exists and that form is held; else nothing.
std::optional<std::wstring> Usable(const std::wstring& path);

// As above, for a component that takes paths of at most `maxBytes` bytes: the path itself when it
// is held and fits; else its short form when the path exists and that form is held and fits.
std::optional<std::wstring> Usable(const std::wstring& path, size_t maxBytes);

// The bytes of Usable(path).
std::optional<std::string> Bytes(const std::wstring& path);

// The archiver libraries copy a path they are given into a buffer of 260 bytes, its closing NUL
// included.
inline constexpr size_t kArchiverPathBytes = 259;
// A target folder goes out with its closing backslash.
inline constexpr size_t kArchiverFolderBytes = kArchiverPathBytes - 1;

// The bytes of Usable(path, kArchiverPathBytes): a path as an archiver library can take it whole.
std::optional<std::string> ArchiverBytes(const std::wstring& path);

}  // namespace AnsiPath
