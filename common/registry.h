// One registry value written or read (Module10).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <variant>

namespace Module10 {

constexpr int kRegString = 1;  // REG_SZ
constexpr int kRegDword = 4;   // REG_DWORD

// A value of either kind; std::monostate stands for "no value" as a default.
using RegValue = std::variant<std::monostate, std::wstring, int32_t>;

// Stores the value under `subKey` (created with every missing key on the way). Type 1 stores text,
// type 4 a 32-bit number; any other type creates the key, stores nothing and returns false.
// An empty value name addresses the key's default value.
bool RegWriteValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName, int type,
                   const RegValue& value);

// The stored value as text (type 1) or as a 32-bit number (type 4); `defaultValue` whenever the key
// or the value cannot be read, the key cannot be opened for writing too, or a text does not fit
// 255 characters.
RegValue RegReadValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName, int type,
                      const RegValue& defaultValue);

}  // namespace Module10
