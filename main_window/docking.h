// Where the main window and a docked viewer go while one of them is dragged. Positions are in
// twips; the rectangle the platform proposes for the dragged window is in screen pixels.
#pragma once

#include <windows.h>

#include <optional>

namespace Docking {

// How far the viewer's left edge may lie from the main window's right edge and still dock.
constexpr int kDockDistance = 100;

struct Position {
  int left = 0;
  int top = 0;
  bool operator==(const Position&) const = default;
};

struct TwipsPerPixel {
  double x = 15;
  double y = 15;
};

// The main window is being dragged to `proposed`: an open, docked viewer goes to its right edge
// with the same top. Nothing moves otherwise; dragging the main window never undocks.
std::optional<Position> ViewerForMainDrag(const RECT& proposed, bool isListViewer, bool isAdhesionMode,
                                          TwipsPerPixel scale);

struct ViewerDrag {
  bool isAdhesionMode = false;
  std::optional<Position> mainWindow;  // where the main window goes to meet a docked viewer
  bool operator==(const ViewerDrag&) const = default;
};

// The viewer is being dragged to `proposed`: it docks when its left edge lies within
// kDockDistance twips (either side) of the main window's right edge, and the main window then
// moves to meet it, taking its top; farther away it undocks and the main window stays.
ViewerDrag ViewerDragged(const RECT& proposed, int mainLeft, int mainWidth, TwipsPerPixel scale);

}  // namespace Docking
