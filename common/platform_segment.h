// One segment of a path (an entry's, a folder's name) as the platform reads it when the path names a
// file: trailing dots and blanks are not part of the name, so ".. " and "..." climb as ".." does.
#pragma once

#include <algorithm>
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

// Whether the platform opens a device for the segment rather than a file or folder: CON, PRN, AUX,
// NUL, COM1-COM9, LPT1-LPT9, CONIN$ and CONOUT$, in any case. The platform reads only the text before
// the first "." (and before a ":"), less its trailing blanks, so "aux.txt", "nul.tar.gz", "com1 .log"
// and "con." are devices too; a leading blank or a character more ("com10", "auxx") is not.
inline bool NamesDevice(std::wstring_view segment) {
  std::wstring_view stem = segment.substr(0, std::min(segment.find_first_of(L".:"), segment.size()));
  stem = stem.substr(0, stem.find_last_not_of(L' ') + 1);  // npos + 1 is 0: nothing but blanks
  const auto sameLetters = [](std::wstring_view text, std::wstring_view upperName) {
    return text.size() == upperName.size() &&
           std::equal(text.begin(), text.end(), upperName.begin(), [](wchar_t a, wchar_t b) {
             return (a >= L'a' && a <= L'z' ? static_cast<wchar_t>(a - L'a' + L'A') : a) == b;
           });
  };
  for (std::wstring_view name : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
    if (sameLetters(stem, name)) return true;
  }
  const bool numbered = stem.size() == 4 && stem[3] >= L'1' && stem[3] <= L'9';
  return numbered && (sameLetters(stem.substr(0, 3), L"COM") || sameLetters(stem.substr(0, 3), L"LPT"));
}

// Whether any segment of a path (either separator) names a device.
inline bool AnySegmentNamesDevice(std::wstring_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find_first_of(L"\\/", start), path.size());
    if (NamesDevice(path.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace PlatformSegment
