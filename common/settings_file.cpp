#include "common/file_system.h"
#include "common/settings_file.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "common/ansi_path.h"
#include "common/program_context.h"
#include "common/text.h"

namespace Module4 {
namespace {

constexpr size_t kBufferChars = 256;
// A text read whole is read up to this: far beyond any path, address list or stored password.
constexpr size_t kLongestValue = 1 << 16;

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

// The whole stored value however long: the buffer grows until the value leaves room to spare (a
// value cut to fit comes back as long as one that just fits).
std::string ReadWhole(const Entry& entry) {
  std::string buffer(kBufferChars, '\0');
  for (;;) {
    const DWORD length = GetPrivateProfileStringA(entry.section.c_str(), entry.key.c_str(), "", buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), entry.file.c_str());
    if (length + 2 < buffer.size() || buffer.size() >= kLongestValue) {
      buffer.resize(std::min<size_t>(length, buffer.size() - 1));
      return buffer;
    }
    buffer.assign(buffer.size() * 2, '\0');
  }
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

// A stored text whole, however long; "" when the key or the file is missing.
std::wstring ReadWholeValue(const std::wstring& fileName, const std::wstring& section, const std::wstring& key) {
  const std::optional<Entry> entry = EntryOf(fileName, section, key);
  if (!entry || !IsPresent(fileName, FilePath(fileName))) return L"";
  const std::string stored = ReadWhole(*entry);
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

// The value as stored, cut at its first NUL and without line breaks: itself when the code page
// holds it; an existing path in its short form when that form is held; otherwise nothing, and the
// entry is left as it was.
std::optional<std::string> StoredForm(const std::wstring& value) {
  const std::wstring line = WithoutLineBreaks(TrimAtNul(value + L'\0'));
  if (std::optional<std::string> exact = text::ToAnsiExact(line)) return exact;
  if (!FileSystem::IsFullPath(line)) return std::nullopt;
  return AnsiPath::Bytes(line);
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
  const std::optional<std::string> stored = StoredForm(value);
  if (!entry || !stored) return;
  WritePrivateProfileStringA(entry->section.c_str(), entry->key.c_str(), stored->c_str(), entry->file.c_str());
}

bool CanStore(const std::wstring& value) { return StoredForm(value).has_value(); }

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

std::wstring ReadSettingPath(const std::wstring& section, const std::wstring& key) {
  return ReadSettingWhole(section, key);
}

std::wstring ReadSettingWhole(const std::wstring& section, const std::wstring& key) {
  return ReadWholeValue(kSettingsFile, section, key);
}

int16_t ReadSettingInt(const std::wstring& section, const std::wstring& key) {
  return ReadIniInt(kSettingsFile, section, key);
}

int32_t ReadSettingInt32(const std::wstring& section, const std::wstring& key) {
  return Int32Of(ReadSettingText(section, key));
}

void WriteSetting(const Setting::Key& key, const std::wstring& value) {
  WriteIni(kSettingsFile, key.section, key.name, value);
}

void WriteSetting(const Setting::Key& key, int value) { WriteSetting(key, std::to_wstring(value)); }

std::wstring ReadSettingText(const Setting::Key& key) { return ReadSettingText(key.section, key.name); }

std::wstring ReadSettingTextDef(const Setting::Key& key, const std::wstring& defaultValue) {
  return ReadIniStringDef(kSettingsFile, key.section, key.name, defaultValue);
}

std::wstring ReadSettingPath(const Setting::Key& key) { return ReadSettingPath(key.section, key.name); }

std::wstring ReadSettingWhole(const Setting::Key& key) { return ReadSettingWhole(key.section, key.name); }

int16_t ReadSettingInt(const Setting::Key& key) { return ReadSettingInt(key.section, key.name); }

int16_t ReadSettingIntDef(const Setting::Key& key, int32_t defaultValue) {
  return ReadIniIntDef(kSettingsFile, key.section, key.name, defaultValue);
}

int32_t ReadSettingInt32(const Setting::Key& key) { return ReadSettingInt32(key.section, key.name); }

void WriteStatus(const DllStatus::Key& key, const std::wstring& value) {
  WriteIni(kStatusFile, key.section, key.name, value);
}

std::wstring ReadStatusText(const DllStatus::Key& key) { return ReadIniText(kStatusFile, key.section, key.name); }

std::wstring ReadStatusPath(const DllStatus::Key& key) { return ReadWholeValue(kStatusFile, key.section, key.name); }

int16_t ReadStatusInt(const DllStatus::Key& key) { return ReadIniInt(kStatusFile, key.section, key.name); }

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
