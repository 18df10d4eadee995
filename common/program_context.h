// What the lower folders need to know of the running program. The main window fills it at start-up
// and whenever the presence probe runs; its public variables of the same names are this storage, so
// there is one value of each.
#pragma once

#include <windows.h>

#include <string>

struct ProgramContext {
  std::wstring MyPath;  // the program folder, with a trailing backslash
  // The folders of the console archivers (with a trailing backslash, or "").
  std::wstring YZ2DECPath, YZ2ENCPath, RKEXEPath;
  // Presence flags, in the order of the probe.
  bool IsBASP21 = false, IsUnLha32 = false, IsUnZip32 = false, IsZip32J = false, IsZip32 = false, IsCab32 = false,
       IsUnGCA32 = false, IsUnRAR32 = false, Is7Zip32 = false, IsYz1 = false, IsYz2 = false, IsUnARJ32 = false,
       IsTAR32 = false, IsBGA32 = false, IsUnBEL32 = false, IsUnIMP32 = false, IsKTY32 = false, IsUnACEV2 = false,
       IsUnACE32 = false, IsYz2DEC = false, IsYz2ENC = false, IsRKEXE = false, IsPaqar32 = false, IsUnHki32 = false;
  // The type name the viewer shows, recorded whenever an archive is detected, counted or sized.
  std::wstring ArchiveType;
  // The window that owns archiver calls and the console archivers' runs; null before it exists.
  HWND (*OwnerWindow)() = nullptr;

  HWND Owner() const { return OwnerWindow ? OwnerWindow() : nullptr; }
};

// The one context of the program.
ProgramContext& programContext();
