// The interface of Corvane.dll: the shortcut record, the status codes and the two exports, for the
// library itself and for callers that bind it by name.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace corvane {

inline constexpr int kTextBytes = 260;

// Crosses the library boundary: the layout is fixed. Texts are ANSI in the system code page.
struct ShellLinkInfo {
  char Path[kTextBytes];
  char Arguments[kTextBytes];
  char WorkingDirectory[kTextBytes];
  char IconLocation[kTextBytes];
  std::int32_t IconIndex;
  std::uint16_t Hotkey;  // virtual key in the low byte, HOTKEYF_ flags in the high byte
  std::uint16_t Reserved;
  std::int32_t ShowCmd;  // SW_ value
};
static_assert(sizeof(ShellLinkInfo) == 1052);
static_assert(offsetof(ShellLinkInfo, Path) == 0);
static_assert(offsetof(ShellLinkInfo, Arguments) == 260);
static_assert(offsetof(ShellLinkInfo, WorkingDirectory) == 520);
static_assert(offsetof(ShellLinkInfo, IconLocation) == 780);
static_assert(offsetof(ShellLinkInfo, IconIndex) == 1040);
static_assert(offsetof(ShellLinkInfo, Hotkey) == 1044);
static_assert(offsetof(ShellLinkInfo, ShowCmd) == 1048);

// 0, one of the failed steps 2 to 5 alone, or a sum of property bits.
using ShellLinkStatus = std::int32_t;
inline constexpr ShellLinkStatus kLinkOk = 0;
inline constexpr ShellLinkStatus kLinkCreateFailed = 2;   // the shell-link object
inline constexpr ShellLinkStatus kLinkQueryFailed = 3;    // its IPersistFile
inline constexpr ShellLinkStatus kLinkFileFailed = 4;     // saving or loading the file
inline constexpr ShellLinkStatus kLinkConvertFailed = 5;  // the shortcut path to UTF-16
inline constexpr ShellLinkStatus kPathBit = 8;
inline constexpr ShellLinkStatus kArgumentsBit = 16;
inline constexpr ShellLinkStatus kWorkingDirectoryBit = 32;
inline constexpr ShellLinkStatus kIconLocationBit = 128;
inline constexpr ShellLinkStatus kHotkeyBit = 256;
inline constexpr ShellLinkStatus kShowCmdBit = 512;

// The exports, stdcall, as GetProcAddress hands them out.
using SetShellLinkStatusProc = ShellLinkStatus(WINAPI*)(const char* linkPath, const ShellLinkInfo* info);
using GetShellLinkStatusProc = ShellLinkStatus(WINAPI*)(const char* linkPath, ShellLinkInfo* info,
                                                        std::uint32_t pathFlags);

}  // namespace corvane
