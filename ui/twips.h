// Window positions are designed in twips (1/1440 inch); the platform works in pixels.
#pragma once

namespace ui {

// Twips per screen pixel, horizontally and vertically (15 at 96 DPI).
double TwipsPerPixelX();
double TwipsPerPixelY();

int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

}  // namespace ui
