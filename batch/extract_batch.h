// Pieces the Start command, the pre-scan and the batch share: the batch clock, and how a queued
// path is looked at before anything is run for it.
#pragma once

#include <chrono>
#include <string>

namespace ExtractBatch {

// The local date and time now, as the batch clock keeps it (StartTime).
std::chrono::system_clock::time_point Now();

// Elapsed time as "hh:nn:ss"; the hours wrap at 24.
std::wstring ElapsedText(std::chrono::system_clock::time_point start, std::chrono::system_clock::time_point now);

// Whether a queued path names a file the batch may take: it exists and is neither a folder nor
// hidden nor a system file.
bool IsQueuedFilePresent(const std::wstring& path);

// The absolute form of a path; a bare drive ("C:") is its root ("C:\"), not the drive's current
// folder. Paths handed to an archiver are made absolute, so none begins with "-".
std::wstring AbsolutePath(const std::wstring& path);

// Whether a path holds a double quote or a control character, either of which would change the
// command line an archiver receives.
bool HasUnsafeCharacters(const std::wstring& path);

}  // namespace ExtractBatch
