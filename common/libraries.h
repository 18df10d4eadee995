// Libraries loaded while the program runs rather than linked: the archivers' libraries, bound by
// file name, and the system libraries that only a few commands need (file dialogs, password
// protection, automation, sound). A linked library would be loaded at every start, with the
// libraries it needs in turn.
#pragma once

#include <windows.h>

#include <string>

namespace Libraries {

// Loads a library by file name through the system's search, with no box of the system for a file
// that is there but no library; null when it cannot be loaded.
HMODULE LoadQuietly(const std::wstring& fileName);

// The function `name` of the system library `module` ("comdlg32.dll"), loaded from the system
// folder at its first use and kept; null when either is missing.
FARPROC SystemFunction(const wchar_t* module, const char* name);

// The same, typed: Libraries::System<decltype(GetOpenFileNameW)>(L"comdlg32.dll", "GetOpenFileNameW").
template <typename Function>
Function* System(const wchar_t* module, const char* name) {
  // Through the generic function type: a cast between two specific function types would warn.
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(SystemFunction(module, name)));
}

}  // namespace Libraries
