/*
 * Reads and writes single registry values, the caller's type code choosing text or a 32-bit
 * number. A write converts whatever the RegValue holds to that type. A read falls back to the
 * caller's default when the key cannot be opened, the query fails or the type is neither of the
 * two.
 */
#include "common/registry.h"

#include <cwchar>

#include "common/handles.h"

namespace Module10 {
namespace {

// Query, set, create subkey, enumerate, notify, create link: a key the user may read but not
// write reads as absent, as it always has.
constexpr REGSAM kAccess = 0x3F;

std::wstring AsText(const RegValue& value) {
  if (const auto* text = std::get_if<std::wstring>(&value)) return *text;
  if (const auto* number = std::get_if<int32_t>(&value)) return std::to_wstring(*number);
  return {};
}

int32_t AsNumber(const RegValue& value) {
  if (const auto* number = std::get_if<int32_t>(&value)) return *number;
  if (const auto* text = std::get_if<std::wstring>(&value)) {
    // Parsing stops at the first character that is no digit: "12abc" gives 12, "abc" gives 0.
    return static_cast<int32_t>(std::wcstol(text->c_str(), nullptr, 10));
  }
  return 0;
}

}  // namespace

bool RegWriteValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName, int type,
                   const RegValue& value) {
  win::RegKey key;
  if (RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, kAccess, nullptr, key.Put(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // Stays in place for a type that is neither text nor number, so the result is false.
  LSTATUS status = ERROR_INVALID_PARAMETER;
  if (type == kRegString) {
    const std::wstring text = AsText(value);
    // The size counts bytes and includes the closing NUL: "abc" is stored as 8 bytes.
    status = RegSetValueExW(key.Get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  } else if (type == kRegDword) {
    const DWORD number = static_cast<DWORD>(AsNumber(value));
    status = RegSetValueExW(key.Get(), valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                            sizeof(number));
  }
  return status == ERROR_SUCCESS;
}

RegValue RegReadValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName, int type,
                      const RegValue& defaultValue) {
  win::RegKey key;
  if (RegOpenKeyExW(root, subKey.c_str(), 0, kAccess, key.Put()) != ERROR_SUCCESS) return defaultValue;
  if (type == kRegString) {
    wchar_t buffer[256] = {};
    // In bytes, 512 here; a longer stored value fails the query and yields the default.
    DWORD size = sizeof(buffer);
    if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS) {
      return defaultValue;
    }
    // A text that fills the buffer without its closing NUL is cut at 255 characters.
    buffer[255] = L'\0';
    return std::wstring(buffer);
  }
  if (type == kRegDword) {
    DWORD number = 0;
    DWORD size = sizeof(number);
    if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) !=
        ERROR_SUCCESS) {
      return defaultValue;
    }
    // Undoes the cast made when writing: -1 is stored as 0xFFFFFFFF and comes back as -1.
    return static_cast<int32_t>(number);
  }
  return defaultValue;
}

}  // namespace Module10
