// One segment of a path (an entry's, a folder's name) as the platform reads it when the path names a
// file: trailing dots and blanks are not part of the name, so ".. " and "..." climb as ".." does.
#pragma once

#include <string_view>

namespace PlatformSegment {

// The segment less its trailing dots and blanks.
inline std::wstring_view Trimmed(std::wstring_view segment) {
  const size_t end = segment.find_last_not_of(L". ");
  return end == std::wstring_view::npos ? std::wstring_view() : segment.substr(0, end + 1);
}

// Whether the segment names the folder above: ".." with any dots and blanks after it.
inline bool ClimbsOut(std::wstring_view segment) { return segment.starts_with(L"..") && Trimmed(segment).empty(); }

// Whether the segment names no file or folder of its own: nothing but dots and blanks.
inline bool NamesNothing(std::wstring_view segment) { return Trimmed(segment).empty(); }

}  // namespace PlatformSegment
