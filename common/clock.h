// The local date and time, one door for every part that reads the clock, so tests can fix it.
#pragma once

#include <windows.h>

#include <optional>

namespace Clock {

// The local date and time now.
SYSTEMTIME LocalNow();

// Tests fix the time (nullopt restores the platform's clock).
void OverrideLocalNow(std::optional<SYSTEMTIME> now);

}  // namespace Clock
