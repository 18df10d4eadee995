/*
 * Rounds a byte count to whole digits and groups them for the user's locale, falling back to the
 * plain digits when formatting fails.
 */
#include "main_window/status_panels.h"

#include <windows.h>

#include <cwchar>

std::wstring UnpackedSizeText(double bytes) {
  std::wstring grouped;
  if (bytes >= 0.5) {
    wchar_t digits[64] = {};
    swprintf(digits, 64, L"%.0f", bytes);
    wchar_t separator[8] = L",";
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator, 8);
    // NUMBERFMTW takes a decimal separator even though no decimals are printed.
    wchar_t decimal[] = L".";
    NUMBERFMTW format{0, 0, 3, decimal, separator, 1};
    wchar_t text[96] = {};
    grouped = GetNumberFormatW(LOCALE_USER_DEFAULT, 0, digits, &format, text, 96) > 0 ? text : digits;
  }
  return grouped + L"Bytes";
}
