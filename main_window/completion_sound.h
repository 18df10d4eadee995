// The completion sound's MCI command, which the end of a batch sends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Passes an MCI command string to the platform (in the system code page); the platform's result,
// 0 for success.
int32_t SendMciCommand(const std::wstring& command);

// Tests observe the commands instead of playing them (an empty hook restores the platform).
// Returns the previous hook.
using MciHook = std::function<int32_t(const std::wstring& command)>;
MciHook SetMciHook(MciHook hook);
