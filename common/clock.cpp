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

void OverrideLocalNow(std::optional<SYSTEMTIME> now) { Fixed() = now; }

}  // namespace Clock
