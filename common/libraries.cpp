#include "common/libraries.h"

#include <map>
#include <mutex>
#include <string>

#include "common/file_system.h"
#include "common/paths.h"

namespace Libraries {
namespace {

using SetDefaultDllDirectoriesFunction = BOOL WINAPI(DWORD);

// Windows 8 and later, and Windows 7 with its library-search update; Windows 7 without it lacks both
// this call and the search flags that go with it.
SetDefaultDllDirectoriesFunction* SetDefaultDirectories() {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  return kernel ? reinterpret_cast<SetDefaultDllDirectoriesFunction*>(
                      reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
                : nullptr;
}

}  // namespace

void RestrictSearch() {
  SetDllDirectoryW(L"");
  // Under Wine only this takes the current folder out.
  if (SetDefaultDllDirectoriesFunction* restrict = SetDefaultDirectories()) restrict(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

HMODULE LoadFound(const std::wstring& fileName) {
  std::wstring path = fileName;
  if (!FileSystem::IsFullPath(fileName)) {
    std::wstring folder;
    if (fileName.empty() || !Module6::FindFileOnPath(fileName, folder)) return nullptr;
    path = folder + fileName;
  }
  // What the library needs in turn: beside it first, then where the platform searches (without the
  // current folder, by RestrictSearch or by these flags).
  static const DWORD flags = SetDefaultDirectories()
                                 ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
                                 : LOAD_WITH_ALTERED_SEARCH_PATH;
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, flags);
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
