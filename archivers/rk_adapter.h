// rk.exe: its version, the integrity test, and the listing walk in the shape of the archiver
// libraries' open / find-next / close.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archivers/archiver_dll.h"
#include "archivers/console_runner.h"

namespace ArchiverEXE_RK {

// The version text rk.exe prints, or "Failed".
std::wstring GetRkVersion();

// Whether rk.exe's integrity test passed.
ToolCheck CheckRkArchive(const std::wstring& archive);

// The number of entries; 0 when there is no listing.
std::int32_t GetRkFileCount(const std::wstring& archive);

// Lists the archive into "FileList.tmp"; the listing handle (1 or more), or -1 for no listing.
std::int16_t RkOpenArchive(const std::wstring& archive);

// Places the next entry matching `pattern` ("*" or an exact name) into `info` (only dwOriginalSize
// and szFileName): 0, or 1 when there are no more entries.
int RkFindNext(std::int16_t handle, const std::wstring& pattern, ArchiverDLL::INDIVIDUALINFO* info);

// What the tool's printed output says, line by line as ConsoleOutput reads it.
// The version from the first line: characters 31 to the last but one, tidied; "Failed" without one.
std::wstring RkVersionFromLines(const std::vector<std::string>& lines);
// An entry line: the name from character 30 to the end, the size from characters 1 to 10 (0 when
// they are no number); nothing for a line too short to hold a name.
std::optional<ConsoleOutput::ListedEntry> RkEntryLine(std::string_view line);

}  // namespace ArchiverEXE_RK
