#include "common/ansi_path.h"

#include <windows.h>

#include "common/text.h"

namespace AnsiPath {

std::optional<std::wstring> Usable(const std::wstring& path) {
  if (text::ToAnsiExact(path)) return path;
  const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;  // missing, or no short form to be had
  std::wstring shortForm(size, L'\0');
  const DWORD length = GetShortPathNameW(path.c_str(), shortForm.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  shortForm.resize(length);
  if (!text::ToAnsiExact(shortForm)) return std::nullopt;
  return shortForm;
}

std::optional<std::string> Bytes(const std::wstring& path) {
  const std::optional<std::wstring> usable = Usable(path);
  if (!usable) return std::nullopt;
  return text::ToAnsiExact(*usable);
}

}  // namespace AnsiPath
