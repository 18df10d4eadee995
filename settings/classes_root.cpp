/*
 * Carries out the class's registry calls directly on HKEY_CLASSES_ROOT, keeping no state between
 * them. Each read or write opens its own key with just the right it needs. Reading takes two
 * queries, first type and size, then data, and sorts failures into missing and unreadable; the
 * other calls report plain success or failure.
 */
#include "settings/classes_root.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "common/handles.h"

namespace ShellRegistry {
namespace {

// Just these two codes prove absence; anything else, such as access denied, must not look like a
// free place to a caller about to write.
ReadStatus StatusOf(LSTATUS status) {
  return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND ? ReadStatus::Missing
                                                                          : ReadStatus::Unreadable;
}

// A REG_SZ text as stored, without the closing NUL that may or may not be part of the data.
template <typename Char>
std::basic_string<Char> StoredText(std::vector<Char> buffer) {
  while (!buffer.empty() && buffer.back() == 0) buffer.pop_back();
  return std::basic_string<Char>(buffer.begin(), buffer.end());
}

}  // namespace

ReadResult SystemClassesRoot::Read(const std::wstring& key, const std::wstring& valueName) {
  win::RegKey handle;
  // Read rights only: a key the user may read but not change is still read as it is.
  const LSTATUS opened = RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE, handle.Put());
  if (opened != ERROR_SUCCESS) return {StatusOf(opened), {}};
  DWORD type = 0;
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(handle.Get(), valueName.c_str(), nullptr, &type, nullptr, &size);
  if (status != ERROR_SUCCESS) return {StatusOf(status), {}};
  // A number or binary value exists but is no text, so it counts as unreadable rather than
  // missing. REG_EXPAND_SZ comes back with its %variables% unexpanded.
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {ReadStatus::Unreadable, {}};
  // The extra element keeps the buffer non-empty and covers an odd byte count.
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
  status =
      RegQueryValueExW(handle.Get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
  if (status != ERROR_SUCCESS) return {StatusOf(status), {}};
  // `size` now holds the bytes really read: "ZIP" stored with its NUL is 8 bytes, so 4 characters,
  // of which StoredText keeps 3.
  buffer.resize(size / sizeof(wchar_t));
  return {ReadStatus::Value, StoredText(std::move(buffer))};
}

bool SystemClassesRoot::Write(const std::wstring& key, const std::wstring& valueName, const std::wstring& text) {
  win::RegKey handle;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, handle.Put(), nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  return RegSetValueExW(handle.Get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool SystemClassesRoot::DeleteKey(const std::wstring& key) {
  return RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str()) == ERROR_SUCCESS;
}

void SystemClassesRoot::NotifyAssociationsChanged() {
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

}  // namespace ShellRegistry
