/*
 * Converts between twips and screen pixels by the ratio 1440 / DPI, taken per axis and rounded to
 * the nearest whole number.
 */
#include "ui/twips.h"

#include <windows.h>

#include <cmath>

namespace ui {
namespace {

struct ScreenDpi {
  int x = 96;
  int y = 96;
};

const ScreenDpi& Dpi() {
  // Read once, on first use; later calls share this result.
  static const ScreenDpi dpi = [] {
    ScreenDpi result;
    if (HDC screen = GetDC(nullptr)) {
      result.x = GetDeviceCaps(screen, LOGPIXELSX);
      result.y = GetDeviceCaps(screen, LOGPIXELSY);
      ReleaseDC(nullptr, screen);
    }
    // Keeps the divisor of the ratios above zero.
    if (result.x <= 0) result.x = 96;
    if (result.y <= 0) result.y = 96;
    return result;
  }();
  return dpi;
}

}  // namespace

double TwipsPerPixelX() { return 1440.0 / Dpi().x; }
double TwipsPerPixelY() { return 1440.0 / Dpi().y; }

// Rounding makes round trips inexact: at 96 DPI 100 twips give 7 pixels, which give back 105.
int TwipsToPixelsX(int twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelX())); }
int TwipsToPixelsY(int twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelY())); }
int PixelsToTwipsX(int pixels) { return static_cast<int>(std::lround(pixels * TwipsPerPixelX())); }
int PixelsToTwipsY(int pixels) { return static_cast<int>(std::lround(pixels * TwipsPerPixelY())); }

}  // namespace ui
