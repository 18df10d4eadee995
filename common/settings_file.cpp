#include "common/file_system.h"
#include "common/settings_file.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "common/ansi_path.h"
#include "common/handles.h"
#include "common/program_context.h"
#include "common/text.h"

namespace Module4 {
namespace {

constexpr size_t kBufferChars = 256;

std::wstring FilePath(const std::wstring& fileName) { return programContext().MyPath + fileName; }

// A settings file marked hidden or system counts as absent, as a plain directory search would see
// it. The status file is read whatever its attributes: its probe finds it so, and a cache it finds
// but cannot read would be thrown away at every start.
bool IsPresent(const std::wstring& fileName, const std::wstring& path) {
  return fileName == kStatusFile ? FileSystem::FileExists(path) : FileSystem::PlainFileExists(path);
}

std::wstring WithoutLineBreaks(const std::wstring& value) {
  std::wstring result;
  result.reserve(value.size());
  for (wchar_t c : value) {
    if (c != L'\r' && c != L'\n') result += c;
  }
  return result;
}

// The section, the key and the file as the profile calls take them; nothing when one of them
// cannot be named exactly, and then reads give their defaults and writes do nothing.
struct Entry {
  std::string section, key, file;
};

std::optional<Entry> EntryOf(const std::wstring& fileName, const std::wstring& section, const std::wstring& key) {
  std::optional<std::string> file = ProfilePath(fileName);
  std::optional<std::string> sectionBytes = text::ToAnsiExact(section);
  std::optional<std::string> keyBytes = text::ToAnsiExact(key);
  if (!file || !sectionBytes || !keyBytes) return std::nullopt;
  return Entry{std::move(*sectionBytes), std::move(*keyBytes), std::move(*file)};
}

std::string Read(const Entry& entry, const char* defaultValue) {
  char buffer[kBufferChars] = {};
  GetPrivateProfileStringA(entry.section.c_str(), entry.key.c_str(), defaultValue, buffer, kBufferChars,
                           entry.file.c_str());
  return buffer;
}

// The value as the platform returns it (at most 255 bytes), without a half double-byte character.
std::wstring ReadValue(const Entry& entry, const std::wstring& defaultValue) {
  std::string stored;
  if (const std::optional<std::string> fallback = text::ToAnsiExact(TrimAtNul(defaultValue + L'\0'))) {
    stored = Read(entry, fallback->c_str());
  } else {
    // A default the code page cannot hold never goes through the file: it would come back as
    // another text. A key that gives both "0" and "1" as its value is missing.
    stored = Read(entry, "0");
    if (stored == "0" && Read(entry, "1") == "1") return TrimAtNul(defaultValue + L'\0');
  }
  return text::FromAnsi(text::CutAnsi(stored, stored.size()));
}

bool FitsInt16(int64_t value) {
  return value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max();
}

int16_t ReadInt(const std::wstring& fileName, const std::wstring& section, const std::wstring& key,
                int32_t defaultValue) {
  const int16_t fallback = FitsInt16(defaultValue) ? static_cast<int16_t>(defaultValue) : 0;
  const std::optional<Entry> entry = EntryOf(fileName, section, key);
  if (!entry || !IsPresent(fileName, FilePath(fileName))) return fallback;
  const int32_t stored = static_cast<int32_t>(
      GetPrivateProfileIntA(entry->section.c_str(), entry->key.c_str(), defaultValue, entry->file.c_str()));
  return FitsInt16(stored) ? static_cast<int16_t>(stored) : fallback;
}

bool IsAbsolute(const std::wstring& path) {
  return (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') || path.starts_with(L"\\\\");
}

// The value as stored: itself when the code page holds it; an existing path in its short form when
// that form is held; otherwise nothing, and the entry is left as it was.
std::optional<std::string> StoredForm(const std::wstring& value) {
  if (std::optional<std::string> exact = text::ToAnsiExact(value)) return exact;
  if (!IsAbsolute(value)) return std::nullopt;
  return AnsiPath::Bytes(value);
}

// --- Writing one entry and nothing else ---------------------------------------------------------
// The platform's write rebuilds the whole file from what it understood of it: blank lines, spaces,
// line ends and bytes the code page does not hold are lost in every other entry. The entry is
// edited here instead, found by the rules the platform's reads use: lines end at CR or LF, a
// section runs from "[name]" to the next header, a key is the trimmed text before the first "=",
// names match in any case, and the first match counts.

// The platform's blanks: ASCII white space and ^Z, never a wide space.
bool IsBlank(wchar_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x1A; }

std::wstring_view Trimmed(std::wstring_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::wstring_view name, const std::wstring& wanted) {
  name = name.substr(0, name.find(L'\0'));  // the platform's names end at a NUL
  return CompareStringOrdinal(name.data(), static_cast<int>(name.size()), wanted.data(),
                              static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL;
}

// A line of the file in its own units (bytes, or UTF-16 units): its text runs from `start` to
// `end`, its line end (CR LF, CR or LF) from `end` to `next`.
struct Line {
  size_t start, end, next;
};

// The unit after the character at `at`. The platform converts the whole file before it looks for
// line ends, and a lead byte of the code page takes the byte after it whatever that is, a CR or an
// LF included: a damaged double-byte character hides a line end from the reads.
template <typename Char>
size_t NextUnit(const std::basic_string<Char>& text, size_t at, UINT codePage) {
  if constexpr (sizeof(Char) == 1) {
    if (codePage == CP_ACP && at + 1 < text.size() && IsDBCSLeadByte(static_cast<BYTE>(text[at]))) return at + 2;
  }
  return at + 1;
}

template <typename Char>
std::vector<Line> LinesOf(const std::basic_string<Char>& text, size_t from, UINT codePage) {
  std::vector<Line> lines;
  for (size_t at = from; at < text.size();) {
    size_t end = at;
    while (end < text.size() && text[end] != Char('\r') && text[end] != Char('\n')) {
      end = NextUnit(text, end, codePage);
    }
    end = std::min(end, text.size());
    size_t next = end;
    if (next < text.size()) {
      next += text[next] == Char('\r') && next + 1 < text.size() && text[next + 1] == Char('\n') ? 2 : 1;
    }
    lines.push_back({at, end, next});
    at = next;
  }
  return lines;
}

// The units as the platform's reads see them.
template <typename Char>
std::wstring Wide(std::basic_string_view<Char> units, UINT codePage) {
  if constexpr (sizeof(Char) == sizeof(wchar_t)) {
    (void)codePage;
    return std::wstring(units.begin(), units.end());
  } else {
    if (units.empty()) return {};
    const int length = static_cast<int>(units.size());
    std::wstring wide(static_cast<size_t>(MultiByteToWideChar(codePage, 0, units.data(), length, nullptr, 0)), L'\0');
    MultiByteToWideChar(codePage, 0, units.data(), length, wide.data(), static_cast<int>(wide.size()));
    return wide;
  }
}

// The text with the entry set, or nothing when it holds that value already. `from` skips a
// byte-order mark.
template <typename Char>
std::optional<std::basic_string<Char>> WithEntry(std::basic_string<Char> text, size_t from, UINT codePage,
                                                 const std::wstring& section, const std::wstring& key,
                                                 const std::basic_string<Char>& sectionUnits,
                                                 const std::basic_string<Char>& keyUnits,
                                                 const std::basic_string<Char>& value) {
  const std::basic_string<Char> crlf{Char('\r'), Char('\n')};
  bool inSection = false;
  std::optional<Line> last;  // the section's last line that is not blank
  const std::vector<Line> lines = LinesOf(text, from, codePage);
  for (const Line& line : lines) {
    const std::basic_string_view<Char> units(text.data() + line.start, line.end - line.start);
    const std::wstring wide = Wide(units, codePage);
    const std::wstring_view content = Trimmed(wide);
    if (content.empty()) continue;
    const size_t close = content.rfind(L']');
    if (content.front() == L'[' && close != std::wstring_view::npos) {
      if (inSection) break;
      inSection = SameName(Trimmed(content.substr(1, close - 1)), section);
      if (inSection) last = line;
      continue;
    }
    if (!inSection) continue;
    last = line;
    const size_t equal = content.find(L'=');
    if (!SameName(Trimmed(content.substr(0, equal)), key)) continue;
    if (equal == std::wstring_view::npos) {
      text.insert(line.end, Char('=') + value);
      return text;
    }
    if (Trimmed(content.substr(equal + 1)) == Wide(std::basic_string_view<Char>(value), codePage)) return std::nullopt;
    size_t valueStart = line.start;
    while (text[valueStart] != Char('=')) valueStart = NextUnit(text, valueStart, codePage);
    ++valueStart;
    text.replace(valueStart, line.end - valueStart, value);
    return text;
  }
  const std::basic_string<Char> entry = keyUnits + Char('=') + value;
  if (last) {
    // After the section's last line, ended as that line is.
    const std::basic_string<Char> end = text.substr(last->end, last->next - last->end);
    if (end.empty()) {
      text.insert(last->end, crlf + entry);
    } else {
      text.insert(last->next, entry + end);
    }
    return text;
  }
  if (!lines.empty() && lines.back().next == lines.back().end) text += crlf;
  text += Char('[') + sectionUnits + Char(']') + crlf + entry + crlf;
  return text;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  std::string bytes(
      static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
  return bytes;
}

// Sets the entry in the file, in the file's own encoding (the system code page, or UTF-8 or UTF-16
// after their byte-order marks). False when the file cannot be edited so: the platform writes it.
bool EditEntry(const Entry& entry, const std::string& value) {
  win::FileHandle file(CreateFileA(entry.file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return true;  // a refused write is not reported
  std::string bytes;
  char buffer[16384];
  DWORD read = 0;
  while (ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);

  const std::wstring section = text::FromAnsi(entry.section), key = text::FromAnsi(entry.key);
  std::optional<std::string> edited;
  if (bytes.starts_with("\xFF\xFE")) {
    if (bytes.size() % 2 != 0) return false;
    std::wstring units((bytes.size() - 2) / 2, L'\0');
    std::memcpy(units.data(), bytes.data() + 2, units.size() * sizeof(wchar_t));
    const std::optional<std::wstring> result =
        WithEntry<wchar_t>(L'\xFEFF' + units, 1, CP_ACP, section, key, section, key, text::FromAnsi(value));
    if (result) {
      edited.emplace("\xFF\xFE");
      edited->append(reinterpret_cast<const char*>(result->data() + 1), (result->size() - 1) * sizeof(wchar_t));
    }
  } else if (bytes.starts_with("\xFE\xFF")) {
    return false;
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    edited = WithEntry<char>(bytes, 3, CP_UTF8, section, key, Utf8(section), Utf8(key), Utf8(text::FromAnsi(value)));
  } else {
    edited = WithEntry<char>(bytes, 0, CP_ACP, section, key, entry.section, entry.key, value);
  }
  if (!edited) return true;
  DWORD written = 0;
  if (SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN) == 0 &&
      WriteFile(file.Get(), edited->data(), static_cast<DWORD>(edited->size()), &written, nullptr)) {
    SetEndOfFile(file.Get());
  }
  file = win::FileHandle();
  // Reads that kept the file's earlier text read it again.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, entry.file.c_str());
  return true;
}

}  // namespace

std::optional<std::string> ProfilePath(const std::wstring& fileName) {
  const std::optional<std::wstring> folder = AnsiPath::Usable(programContext().MyPath);
  if (!folder) return std::nullopt;
  return text::ToAnsiExact(*folder + fileName);
}

void WriteIni(const std::wstring& fileName, const std::wstring& section, const std::wstring& key,
              const std::wstring& value) {
  const std::optional<Entry> entry = EntryOf(fileName, section, key);
  const std::optional<std::string> stored = StoredForm(WithoutLineBreaks(TrimAtNul(value + L'\0')));
  if (!entry || !stored) return;
  if (!EditEntry(*entry, *stored)) {
    WritePrivateProfileStringA(entry->section.c_str(), entry->key.c_str(), stored->c_str(), entry->file.c_str());
  }
}

std::wstring ReadIniString(const std::wstring& fileName, const std::wstring& section, const std::wstring& key) {
  const std::optional<Entry> entry = EntryOf(fileName, section, key);
  if (!entry || !IsPresent(fileName, FilePath(fileName))) return L"";
  std::wstring value = ReadValue(*entry, L"");
  value.resize(std::max(value.size(), kBufferChars), L'\0');
  return value;
}

std::wstring ReadIniStringDef(const std::wstring& fileName, const std::wstring& section, const std::wstring& key,
                              const std::wstring& defaultValue) {
  const std::optional<Entry> entry = EntryOf(fileName, section, key);
  if (!entry || !IsPresent(fileName, FilePath(fileName))) return TrimAtNul(defaultValue + L'\0');
  return ReadValue(*entry, defaultValue);
}

int16_t ReadIniInt(const std::wstring& fileName, const std::wstring& section, const std::wstring& key) {
  return ReadInt(fileName, section, key, 0);
}

int16_t ReadIniIntDef(const std::wstring& fileName, const std::wstring& section, const std::wstring& key,
                      int32_t defaultValue) {
  return ReadInt(fileName, section, key, defaultValue);
}

std::wstring ReadIniText(const std::wstring& fileName, const std::wstring& section, const std::wstring& key) {
  return TrimAtNul(ReadIniString(fileName, section, key));
}

std::wstring ReadSettingText(const std::wstring& section, const std::wstring& key) {
  return ReadIniText(kSettingsFile, section, key);
}

int16_t ReadSettingInt(const std::wstring& section, const std::wstring& key) {
  return ReadIniInt(kSettingsFile, section, key);
}

int32_t ReadSettingInt32(const std::wstring& section, const std::wstring& key) {
  return Int32Of(ReadSettingText(section, key));
}

int32_t Int32Of(std::wstring_view value) {
  size_t i = value.find_first_not_of(L" \t");
  if (i == std::wstring_view::npos) return 0;
  const bool negative = value[i] == L'-';
  if (value[i] == L'-' || value[i] == L'+') ++i;
  int64_t number = 0;
  for (; i < value.size() && value[i] >= L'0' && value[i] <= L'9'; ++i) {
    number = std::min<int64_t>(number * 10 + (value[i] - L'0'), std::numeric_limits<int32_t>::max());
  }
  return static_cast<int32_t>(negative ? -number : number);
}

std::wstring TrimAtNul(const std::wstring& text) {
  const size_t nul = text.find(L'\0');
  return nul == std::wstring::npos ? std::wstring() : text.substr(0, nul);
}

}  // namespace Module4
