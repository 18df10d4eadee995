/*
 * Converts the dragged window's pixel rectangle to twips and works out where the other window
 * goes; it moves nothing itself.
 */
#include "main_window/docking.h"

#include <cmath>
#include <cstdlib>

namespace Docking {
namespace {

int ToTwips(LONG pixels, double twipsPerPixel) { return static_cast<int>(std::lround(pixels * twipsPerPixel)); }

}  // namespace

std::optional<Position> ViewerForMainDrag(const RECT& proposed, bool isListViewer, bool isAdhesionMode,
                                          TwipsPerPixel scale) {
  if (!isListViewer || !isAdhesionMode) return std::nullopt;
  return Position{ToTwips(proposed.right, scale.x), ToTwips(proposed.top, scale.y)};
}

ViewerDrag ViewerDragged(const RECT& proposed, int mainLeft, int mainWidth, TwipsPerPixel scale) {
  const int viewerLeft = ToTwips(proposed.left, scale.x);
  ViewerDrag result;
  // With the main window at 1500 and 3000 wide, its right edge is 4500: a viewer at 4590 is 90
  // away and docks, moving the main window to 1590.
  result.isAdhesionMode = std::abs(viewerLeft - (mainLeft + mainWidth)) <= kDockDistance;
  if (result.isAdhesionMode) result.mainWindow = Position{viewerLeft - mainWidth, ToTwips(proposed.top, scale.y)};
  return result;
}

}  // namespace Docking
