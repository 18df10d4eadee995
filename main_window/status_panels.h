// The main window's status-bar panels, numbered from 1 as the status texts name them, and the
// text of the size panel.
#pragma once

#include <string>

namespace StatusPanel {

constexpr int kMessage = 1;  // progress and result texts
// One panel with two uses: the number of queued files at rest, the elapsed time during a batch.
constexpr int kCount = 2;
constexpr int kTime = 2;
constexpr int kSize = 3;       // the queued files' size; the unpacked size after the pre-scan
constexpr int kFolder = 4;     // icon: a folder named after each archive, or none
constexpr int kDirectory = 5;  // icon: the archives' stored folders kept or ignored

}  // namespace StatusPanel

// Status panel 3 for an unpacked size: whole bytes grouped by thousands with the locale's separator
// (no digits at all for 0), then "Bytes".
std::wstring UnpackedSizeText(double bytes);
