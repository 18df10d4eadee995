// The pre-scan's replaceable free-space query (Form1::PreScanArchives is the pre-scan itself).
#pragma once

#include <functional>
#include <string>

namespace PreScan {

// The bytes available on the drive that holds a folder; throws tallowick::Failure when it cannot
// be asked. The program uses Module1::GetDriveFreeSpace.
using FreeSpaceQuery = std::function<double(const std::wstring& folder)>;

// Tests decide what a drive holds (an empty query restores the platform's). Returns the previous one.
FreeSpaceQuery OverrideFreeSpace(FreeSpaceQuery query);

}  // namespace PreScan
