/*
 * Serves a fixed time while one is set, otherwise the system's; the text form draws on the same
 * source.
 */
#include "common/clock.h"

namespace Clock {
namespace {

std::optional<SYSTEMTIME>& Fixed() {
  static std::optional<SYSTEMTIME> fixed;
  return fixed;
}

}  // namespace

SYSTEMTIME LocalNow() {
  if (Fixed()) return *Fixed();
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now;
}

std::wstring LocalNowText() {
  // Read once, so date and time cannot fall on two sides of midnight.
  const SYSTEMTIME now = LocalNow();
  wchar_t date[128] = {}, time[128] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, 128);
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &now, nullptr, time, 128);
  return std::wstring(date) + L" " + time;
}

void OverrideLocalNow(std::optional<SYSTEMTIME> now) { Fixed() = now; }

}  // namespace Clock
