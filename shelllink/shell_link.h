// Writing and reading a shortcut file over a shell-link object. The object comes from a factory so
// that tests can hand in one that refuses chosen properties; the exports pass the system's own.
#pragma once

#include <windows.h>
#include <shobjidl.h>

#include "shelllink/corvane.h"

namespace corvane {

using ShellLinkFactory = HRESULT (*)(IShellLinkA** link);

// The system's shell-link object (CLSID_ShellLink, in-process, IShellLinkA).
HRESULT CreateSystemShellLink(IShellLinkA** link) noexcept;

// Each call initialises COM on the calling thread and ends that before it returns.
ShellLinkStatus WriteShellLink(const char* linkPath, const ShellLinkInfo& info, ShellLinkFactory create) noexcept;
ShellLinkStatus ReadShellLink(const char* linkPath, ShellLinkInfo& info, DWORD pathFlags,
                              ShellLinkFactory create) noexcept;

}  // namespace corvane
