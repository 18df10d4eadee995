// Records for the shortcut tests: filling and reading the fixed-width texts, a record with every
// field given, and one filled with a pattern that shows which fields a reader touched.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "common/text.h"
#include "shelllink/corvane.h"

namespace link_records {

using Field = char[corvane::kTextBytes];

inline void Put(Field& field, std::string_view text) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

inline std::string Text(const Field& field) { return std::string(field, strnlen(field, sizeof field)); }

// Every one of the seven fields given; the arguments hold Japanese to cross the code page.
inline corvane::ShellLinkInfo FullRecord(std::string_view target, std::string_view folder) {
  corvane::ShellLinkInfo info{};
  Put(info.Path, target);
  Put(info.Arguments, text::ToAnsi(L"/DDMODE \"C:\\アーカイブ 1\\a.lzh\""));
  Put(info.WorkingDirectory, folder);
  Put(info.IconLocation, "C:\\windows\\system32\\shell32.dll");
  info.IconIndex = 3;
  info.Hotkey = MAKEWORD('T', HOTKEYF_CONTROL | HOTKEYF_ALT);
  info.ShowCmd = SW_SHOWMINNOACTIVE;
  return info;
}

// Every byte 0x5A: texts without a NUL, numbers no call would give.
inline corvane::ShellLinkInfo PatternRecord() {
  corvane::ShellLinkInfo info;
  std::memset(&info, 0x5A, sizeof info);
  return info;
}

}  // namespace link_records
