// yz2dec.exe: its version, the archive test, and the listing walk; the walk is closed with
// ExeCloseArchive like rk.exe's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archivers/archiver_dll.h"
#include "archivers/console_runner.h"

namespace ArchiverEXE_YZ2 {

using ArchiverEXE_RK::ExeCloseArchive;
using ArchiverEXE_RK::ToolCheck;

// The version text yz2dec.exe prints, or "Failed".
std::wstring GetYz2DecVersion();

// Whether yz2dec.exe's test passed.
ToolCheck CheckYz2Archive(const std::wstring& archive);

// Lists the archive into "FileList.tmp"; the listing handle (1 or more), or -1 for no listing.
std::int16_t Yz2OpenArchive(const std::wstring& archive);

// Places the next entry matching `pattern` ("*" or an exact name) into `info` (only dwOriginalSize
// and szFileName): 0, or 1 when there are no more entries.
int Yz2FindNext(std::int16_t handle, const std::wstring& pattern, ArchiverDLL::INDIVIDUALINFO* info);

// What the tool's printed output says, line by line as ConsoleOutput reads it.
// The version from the third line: character 10 up to the "(", tidied; "Failed" without one.
std::wstring Yz2VersionFromLines(const std::vector<std::string>& lines);
// An entry line: leading field, date, time, size with "," separators (0 when it is no number), name
// (blanks around it trimmed); extra blanks before the time, the size and the name are tolerated.
// Nothing for a line that lacks a field.
std::optional<ConsoleOutput::ListedEntry> Yz2EntryLine(std::string_view line);

}  // namespace ArchiverEXE_YZ2
