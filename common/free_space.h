// The free space of a drive (Module1).
#pragma once

#include <string>

namespace Module1 {

// The bytes available to the user on the drive that holds `path` (a drive letter and colon, or a
// \\server\share, at its start). Throws tallowick::Failure when the path names no drive, or the
// drive does not exist or is not ready.
double GetDriveFreeSpace(const std::wstring& path);

}  // namespace Module1
