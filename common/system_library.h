// Functions of the system's own libraries that only a few commands need (file dialogs, password
// protection, automation, sound). Each library linked at start would be loaded at every start, with
// the libraries it needs in turn; these are loaded from the system folder at their first use.
#pragma once

#include <windows.h>

namespace SystemLibrary {

// The function `name` of the system library `module` ("comdlg32.dll"); null when either is missing.
FARPROC Find(const wchar_t* module, const char* name);

// The same, typed: SystemLibrary::Get<decltype(GetOpenFileNameW)>(L"comdlg32.dll", "GetOpenFileNameW").
template <typename Function>
Function* Get(const wchar_t* module, const char* name) {
  // Through the generic function type: a cast between two specific function types would warn.
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(Find(module, name)));
}

}  // namespace SystemLibrary
