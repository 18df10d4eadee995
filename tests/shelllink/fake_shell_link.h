// A shell-link object over the system's own that refuses the properties a test names, answers others
// with "success, but" and records what it was given; it counts the live objects so that a test sees
// whether the caller released both interfaces.
#pragma once

#include <windows.h>
#include <shobjidl.h>

#include <string>

#include "shelllink/corvane.h"

namespace fake_link {

// How the next objects behave; the property bits are the status bits (corvane::kPathBit, ...).
struct Behaviour {
  corvane::ShellLinkStatus refused = 0;     // set or get fails with E_FAIL
  corvane::ShellLinkStatus successBut = 0;  // set or get answers S_FALSE
  bool persistFile = true;                  // hands out IPersistFile
};

// What the objects were given.
struct Seen {
  std::string path, arguments, workingDirectory, iconLocation;
  DWORD pathFlags = 0;
};

extern Behaviour behaviour;
extern Seen seen;
int LiveObjects();

// Factories for corvane::WriteShellLink and ReadShellLink.
HRESULT Create(IShellLinkA** link);
HRESULT CreateNone(IShellLinkA** link);  // the class is not registered

}  // namespace fake_link
