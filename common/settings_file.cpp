#include "common/settings_file.h"

#include <windows.h>

#include <limits>

#include "batch/form1.h"
#include "common/text.h"

namespace Module4 {
namespace {

constexpr size_t kBufferChars = 256;

std::wstring FilePath(const std::wstring& fileName) { return form1().MyPath + fileName; }

// A settings file marked hidden or system counts as absent, as a plain directory search would see
// it. The status file is read whatever its attributes: its probe finds it so, and a cache it finds
// but cannot read would be thrown away at every start.
bool IsPresent(const std::wstring& fileName, const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  const DWORD absentIf = fileName == kStatusFile ? FILE_ATTRIBUTE_DIRECTORY
                                                 : FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  return (attributes & absentIf) == 0;
}

std::wstring WithoutLineBreaks(const std::wstring& value) {
  std::wstring result;
  result.reserve(value.size());
  for (wchar_t c : value) {
    if (c != L'\r' && c != L'\n') result += c;
  }
  return result;
}

// The value as the platform returns it (at most 255 bytes), without a half double-byte character.
std::wstring ReadValue(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                       const std::wstring& defaultValue) {
  char buffer[kBufferChars] = {};
  GetPrivateProfileStringA(text::ToAnsi(section).c_str(), text::ToAnsi(key).c_str(),
                           text::ToAnsi(TrimAtNul(defaultValue + L'\0')).c_str(), buffer, kBufferChars,
                           text::ToAnsi(path).c_str());
  const std::string_view stored(buffer);
  return text::FromAnsi(text::CutAnsi(stored, stored.size()));
}

bool FitsInt16(int64_t value) {
  return value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max();
}

int16_t ReadInt(const std::wstring& fileName, const std::wstring& section, const std::wstring& key,
                int32_t defaultValue) {
  const int16_t fallback = FitsInt16(defaultValue) ? static_cast<int16_t>(defaultValue) : 0;
  const std::wstring path = FilePath(fileName);
  if (!IsPresent(fileName, path)) return fallback;
  const int32_t stored = static_cast<int32_t>(GetPrivateProfileIntA(
      text::ToAnsi(section).c_str(), text::ToAnsi(key).c_str(), defaultValue, text::ToAnsi(path).c_str()));
  return FitsInt16(stored) ? static_cast<int16_t>(stored) : fallback;
}

}  // namespace

void WriteIni(const std::wstring& fileName, const std::wstring& section, const std::wstring& key,
              const std::wstring& value) {
  WritePrivateProfileStringA(text::ToAnsi(section).c_str(), text::ToAnsi(key).c_str(),
                             text::ToAnsi(WithoutLineBreaks(TrimAtNul(value + L'\0'))).c_str(),
                             text::ToAnsi(FilePath(fileName)).c_str());
}

std::wstring ReadIniString(const std::wstring& fileName, const std::wstring& section, const std::wstring& key) {
  const std::wstring path = FilePath(fileName);
  if (!IsPresent(fileName, path)) return L"";
  std::wstring value = ReadValue(path, section, key, L"");
  value.resize(std::max(value.size(), kBufferChars), L'\0');
  return value;
}

std::wstring ReadIniStringDef(const std::wstring& fileName, const std::wstring& section, const std::wstring& key,
                              const std::wstring& defaultValue) {
  const std::wstring path = FilePath(fileName);
  if (!IsPresent(fileName, path)) return TrimAtNul(defaultValue + L'\0');
  return ReadValue(path, section, key, defaultValue);
}

int16_t ReadIniInt(const std::wstring& fileName, const std::wstring& section, const std::wstring& key) {
  return ReadInt(fileName, section, key, 0);
}

int16_t ReadIniIntDef(const std::wstring& fileName, const std::wstring& section, const std::wstring& key,
                      int32_t defaultValue) {
  return ReadInt(fileName, section, key, defaultValue);
}

std::wstring TrimAtNul(const std::wstring& text) {
  const size_t nul = text.find(L'\0');
  return nul == std::wstring::npos ? std::wstring() : text.substr(0, nul);
}

}  // namespace Module4
