/*
 * Picks a spelling of a path that survives exact conversion to ANSI: the path itself first, its
 * short form second. A byte limit, when given, is checked against the converted text, not the wide
 * one. Both byte-returning functions go through this same choice and then convert the winner.
 */
#include "common/ansi_path.h"

#include <windows.h>

#include "common/text.h"

namespace AnsiPath {

namespace {

std::optional<std::wstring> ShortForm(const std::wstring& path) {
  const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;  // missing, or no short form to be had
  std::wstring shortForm(size, L'\0');
  const DWORD length = GetShortPathNameW(path.c_str(), shortForm.data(), size);
  // The first call's size counts the closing NUL and this length does not, so a length of at least
  // the size means the name grew in between.
  if (length == 0 || length >= size) return std::nullopt;
  shortForm.resize(length);
  return shortForm;
}

bool Fits(const std::wstring& path, size_t maxBytes) {
  const std::optional<std::string> bytes = text::ToAnsiExact(path);
  return bytes && bytes->size() <= maxBytes;
}

std::optional<std::string> BytesOf(const std::optional<std::wstring>& usable) {
  if (!usable) return std::nullopt;
  return text::ToAnsiExact(*usable);
}

}  // namespace

// No byte count exceeds npos, so only the code page decides here.
std::optional<std::wstring> Usable(const std::wstring& path) { return Usable(path, std::wstring::npos); }

std::optional<std::wstring> Usable(const std::wstring& path, size_t maxBytes) {
  if (Fits(path, maxBytes)) return path;
  std::optional<std::wstring> shortForm = ShortForm(path);
  if (!shortForm || !Fits(*shortForm, maxBytes)) return std::nullopt;
  return shortForm;
}

std::optional<std::string> Bytes(const std::wstring& path) { return BytesOf(Usable(path)); }

std::optional<std::string> ArchiverBytes(const std::wstring& path) { return BytesOf(Usable(path, kArchiverPathBytes)); }

}  // namespace AnsiPath
