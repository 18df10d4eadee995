// The settings file "Tallowick.ini" and the status file "DllStatus.ini" in the program folder
// (Module4). Nothing is cached: every call goes to the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/setting_keys.h"

namespace Module4 {

// The settings file in the program folder, and the archivers' status file, the other file these
// routines serve. Reads take a settings file marked hidden or system as absent; the status file is
// read whatever its attributes.
inline constexpr wchar_t kSettingsFile[] = L"Tallowick.ini";
inline constexpr wchar_t kStatusFile[] = L"DllStatus.ini";

// The path of a file of the program folder as the ANSI profile calls take it: the folder as it is
// or in its short form. Nothing when the code page cannot name the folder either way; then every
// read gives its default and every write does nothing, so no other folder's file is ever used.
std::optional<std::string> ProfilePath(const std::wstring& fileName);

// Writes the entry, creating the file, the section and the key as needed. Line breaks in the value
// are dropped: they would add lines to the file. A value the code page cannot hold is stored as the
// short form of the path it names, or not at all. A refused write is not reported.
void WriteIni(const std::wstring& fileName, const std::wstring& section, const std::wstring& key,
              const std::wstring& value);

// Whether WriteIni can store the value: the code page holds it, or it names an existing path whose
// short form the code page holds. A window checks its texts with this before it writes any of them.
bool CanStore(const std::wstring& value);

// The stored value followed by NULs up to the 256 characters of the read buffer; "" when the file
// is absent. Callers cut it with TrimAtNul.
std::wstring ReadIniString(const std::wstring& fileName, const std::wstring& section, const std::wstring& key);

// The stored value, cut at its first NUL, or the default when the key or the file is missing.
std::wstring ReadIniStringDef(const std::wstring& fileName, const std::wstring& section, const std::wstring& key,
                              const std::wstring& defaultValue);

// The stored integer; 0 when the key or the file is missing, and also when the stored number lies
// outside -32768..32767.
int16_t ReadIniInt(const std::wstring& fileName, const std::wstring& section, const std::wstring& key);

// The stored integer, or the default when the key or the file is missing or the stored number
// lies outside -32768..32767.
int16_t ReadIniIntDef(const std::wstring& fileName, const std::wstring& section, const std::wstring& key,
                      int32_t defaultValue);

// The stored value cut at its first NUL: what most readers want of ReadIniString.
std::wstring ReadIniText(const std::wstring& fileName, const std::wstring& section, const std::wstring& key);

// Reads of the settings file "Tallowick.ini", the file nearly every reader asks.
std::wstring ReadSettingText(const std::wstring& section, const std::wstring& key);
// A folder or file the program goes to (a target, the sound file): the stored text whole, not cut
// at the read buffer, so that a long path is never taken for a shorter one.
std::wstring ReadSettingPath(const std::wstring& section, const std::wstring& key);
// The stored text whole, however long: a text that is used or written back as it is (a recipient
// list, a stored password) must not lose its end to the read buffer.
std::wstring ReadSettingWhole(const std::wstring& section, const std::wstring& key);
int16_t ReadSettingInt(const std::wstring& section, const std::wstring& key);
// A value stored as typed and read as a 32-bit number (a port such as 50025, which the 16-bit read
// would not hold): leading decimal digits with an optional sign, as the platform's integer read
// takes them, held within 32 bits; 0 for anything else.
int32_t ReadSettingInt32(const std::wstring& section, const std::wstring& key);
// The number ReadSettingInt32 takes from a stored value, by the rule above: blanks and tabs before
// it skipped, a magnitude beyond 2147483647 held at 2147483647.
int32_t Int32Of(std::wstring_view value);

// The reads and writes above by a key of common/setting_keys.h, which holds every section and key
// name: callers name a key, so a mistyped one does not build.
void WriteSetting(const Setting::Key& key, const std::wstring& value);
// A number, written in decimal.
void WriteSetting(const Setting::Key& key, int value);
std::wstring ReadSettingText(const Setting::Key& key);
std::wstring ReadSettingTextDef(const Setting::Key& key, const std::wstring& defaultValue);
std::wstring ReadSettingPath(const Setting::Key& key);
std::wstring ReadSettingWhole(const Setting::Key& key);
int16_t ReadSettingInt(const Setting::Key& key);
int16_t ReadSettingIntDef(const Setting::Key& key, int32_t defaultValue);
int32_t ReadSettingInt32(const Setting::Key& key);
void WriteStatus(const DllStatus::Key& key, const std::wstring& value);
std::wstring ReadStatusText(const DllStatus::Key& key);
// A folder of the status file, whole as ReadSettingPath reads one.
std::wstring ReadStatusPath(const DllStatus::Key& key);
int16_t ReadStatusInt(const DllStatus::Key& key);

// The characters before the first NUL; "" when there is none.
std::wstring TrimAtNul(const std::wstring& text);

}  // namespace Module4
