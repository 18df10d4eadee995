// Libraries loaded while the program runs rather than linked: the archivers' libraries and the
// shortcut library, bound by file name, and the system libraries that only a few commands need (file
// dialogs, password protection, automation, sound). A linked library would be loaded at every start,
// with the libraries it needs in turn.
#pragma once

#include <windows.h>

#include <string>

namespace Libraries {

// Takes the current folder out of the platform's library search for the rest of the run, and, where
// the platform can, limits the search to the program's folder and the system folder: the current
// folder may be the folder of a downloaded archive, and a library beside it must never be loaded.
// Called once at start-up, before anything is loaded.
void RestrictSearch();

// Loads a library where the program's own search finds the name (Module6::FindFileOnPath: the
// program's folder, the system folders, the PATH folders named in full; never the current folder),
// by the full path found; a full path is loaded as it is. The libraries it needs in turn are looked
// for beside it first. No box of the system for a file that is there but no library; null when it
// is not found or cannot be loaded.
HMODULE LoadFound(const std::wstring& fileName);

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
