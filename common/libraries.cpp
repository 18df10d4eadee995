#include "common/libraries.h"

#include <map>
#include <mutex>
#include <string>

namespace Libraries {

HMODULE LoadQuietly(const std::wstring& fileName) {
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryW(fileName.c_str());
  SetErrorMode(oldMode);
  return module;
}

FARPROC SystemFunction(const wchar_t* module, const char* name) {
  // Loaded once and kept for the life of the process, like a linked library.
  static std::mutex lock;
  static std::map<std::wstring, HMODULE> loaded;
  const std::lock_guard<std::mutex> guard(lock);
  auto it = loaded.find(module);
  if (it == loaded.end()) {
    // By full path: the system's library, never one of the same name in the current folder.
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    HMODULE handle = nullptr;
    if (length > 0 && length < MAX_PATH) handle = LoadLibraryW((std::wstring(folder) + L"\\" + module).c_str());
    it = loaded.emplace(module, handle).first;
  }
  return it->second ? GetProcAddress(it->second, name) : nullptr;
}

}  // namespace Libraries
