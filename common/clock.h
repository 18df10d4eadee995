// The local date and time, one door for every part that reads the clock, so tests can fix it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace Clock {

// The local date and time now.
SYSTEMTIME LocalNow();

// The user's general date-and-time form of now: short date, blank, time.
std::wstring LocalNowText();

// Tests fix the time (nullopt restores the platform's clock).
void OverrideLocalNow(std::optional<SYSTEMTIME> now);

}  // namespace Clock
