// Which archivers are installed (Form1::LoadArchiverDLLStatus, cached in "DllStatus.ini"): the
// search it makes, replaceable by tests.
#pragma once

#include <functional>
#include <string>

namespace PresenceProbe {

// Looks a file name up on the search path: true and the folder of the hit (with its trailing "\"),
// or false and "". The program uses Module6::FindFileOnPath.
using FileSearch = std::function<bool(const std::wstring& fileName, std::wstring& folder)>;

// Tests decide what the search path holds (an empty search restores the platform's). Returns the
// search that was installed before.
FileSearch OverrideFileSearch(FileSearch search);

}  // namespace PresenceProbe
