/*
 * Converts text between UTF-16 and the system's ANSI code page, and cuts, trims and changes the
 * case of strings. Both outward conversions share one helper: ToAnsiExact turns its loss flag into
 * an empty optional, ToAnsi ignores it. No state is kept between calls.
 */
#include "common/text.h"

#include <windows.h>

namespace text {

namespace {

// The conversion without best fit; `lost` tells whether the default character stood in.
std::string Convert(std::wstring_view wide, bool& lost) {
  lost = false;
  // Empty text must leave here: the platform call fails on a length of 0, and that would count as
  // a loss.
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  const int bytes =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0, nullptr, &usedDefault);
  if (bytes <= 0) {
    lost = true;
    return {};
  }
  std::string result(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, result.data(), bytes, nullptr, &usedDefault);
  lost = usedDefault != FALSE;
  return result;
}

}  // namespace

std::optional<std::string> ToAnsiExact(std::wstring_view wide) {
  bool lost = false;
  std::string result = Convert(wide, lost);
  if (lost) return std::nullopt;
  return result;
}

std::string ToAnsi(std::wstring_view wide) {
  bool lost = false;
  return Convert(wide, lost);
}

std::wstring FromAnsi(std::string_view ansi) {
  if (ansi.empty()) return {};
  const int length = static_cast<int>(ansi.size());
  const int chars = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
  std::wstring result(static_cast<size_t>(chars), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, result.data(), chars);
  return result;
}

// Tries the whole text strictly first; only when that fails does it go character by character, so
// each bad one costs a single U+FFFD and its neighbours survive.
std::wstring FromAnsiMarked(std::string_view ansi) {
  const auto strict = [](std::string_view bytes, std::wstring& out) {
    const int length = static_cast<int>(bytes.size());
    const int chars = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (chars <= 0) return false;
    const size_t at = out.size();
    // Grown only after the sizing call succeeds, so a failed attempt leaves the output untouched
    // for the fallback.
    out.resize(at + static_cast<size_t>(chars));
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), length, out.data() + at, chars);
    return true;
  };
  std::wstring result;
  if (ansi.empty() || strict(ansi, result)) return result;
  // Character by character: a lead byte takes the byte after it, if there is one.
  for (size_t at = 0; at < ansi.size();) {
    const size_t width = IsDBCSLeadByte(static_cast<BYTE>(ansi[at])) && at + 1 < ansi.size() ? 2 : 1;
    if (!strict(ansi.substr(at, width), result)) result += L'\xFFFD';
    at += width;
  }
  return result;
}

// Walks from the start, because a trail byte cannot be told apart on its own. With a one-byte
// character, then two double-byte ones, and maxBytes 4, end goes 1, 3 and stops: 3 bytes. A lone
// lead byte at the end is dropped too.
std::string_view CutAnsi(std::string_view ansi, size_t maxBytes) {
  size_t end = 0;
  while (end < ansi.size()) {
    const size_t width = IsDBCSLeadByte(static_cast<BYTE>(ansi[end])) ? 2 : 1;
    if (end + width > maxBytes || end + width > ansi.size()) break;
    end += width;
  }
  return ansi.substr(0, end);
}

std::wstring Upper(std::wstring text) {
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

std::wstring Lower(std::wstring text) {
  if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

std::wstring TrimBlanks(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return {};
  // For two blanks, "ab" and a blank: first 2, last 3, so 2 characters. Tabs stay.
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

}  // namespace text
