// What a check box's stored number means to the settings windows.
#pragma once

namespace CheckValues {

// 0 clear, 1 ticked, 2 greyed. Any other number (a hand-edited file) shows clear and is written back
// as it was until the user clicks the box; until then the box drives nothing: what it stands for
// (a shortcut, the right-click entry) is neither created nor deleted.
inline bool Shown(int value) { return value >= 0 && value <= 2; }

}  // namespace CheckValues
