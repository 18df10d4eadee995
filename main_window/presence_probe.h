// Which archivers are installed: the probe Form1::LoadArchiverDLLStatus runs, cached in
// "DllStatus.ini" for 30 days, and the search it makes, replaceable by tests.
#pragma once

#include <functional>
#include <string>

#include "common/program_context.h"

namespace PresenceProbe {

// Sets the context's presence flags and console-archiver folders from the cache, probing (and
// caching) whatever it does not say is present, and every library the program loads whose file the
// search no longer finds: the libraries are loaded from where the search finds them. False when the cache does not read (a program that
// knew other components wrote it): it is deleted, to be rebuilt at the next start, and nothing is
// probed; the flags read before the fault keep their values.
bool Load(ProgramContext& context);

// Looks a file name up on the search path: true and the folder of the hit (with its trailing "\"),
// or false and "". The program uses Module6::FindFileOnPath.
using FileSearch = std::function<bool(const std::wstring& fileName, std::wstring& folder)>;

// Tests decide what the search path holds (an empty search restores the platform's). Returns the
// search that was installed before.
FileSearch OverrideFileSearch(FileSearch search);

}  // namespace PresenceProbe
