// The rk.exe stand-in: version, integrity test and verbose listing in the layout the program
// parses, extraction and adding; journals its raw command line and ends with the archive's code.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "standins/support.h"

namespace {

using namespace standin;

// Thirty characters: the version text starts at character 31 and one character follows it.
constexpr std::string_view kBanner = "RK stand-in archiver, version ";
static_assert(kBanner.size() == 30);
constexpr std::string_view kEndOfEntries = "  -------                    -------";

// Ends in a full stop, the one character that follows the version text: with "1.00" the line
// closes with "version 1.00.".
std::string VersionLine() { return std::string(kBanner) + Ansi(ControlValue(L"RK", L"version", L"1.00")) + "."; }

std::string EntryLine(const Entry& entry) {
  // Unpacked size in characters 1 to 10, date and time in 11 to 29, the name from character 30.
  char columns[64];
  // The DOS date holds years since 1980 above bit 9, the month in four bits and the day in five:
  // 21059 splits into 41, 2 and 3, printed as 2021-02-03. The time 8355 gives 04:05, its seconds
  // being left out. The name is appended outside the buffer, so its length cannot overrun it.
  std::snprintf(columns, sizeof(columns), "%10lu %04d-%02d-%02d %02d:%02d  ", static_cast<unsigned long>(entry.size),
                1980 + (entry.date >> 9), (entry.date >> 5) & 15, entry.date & 31, entry.time >> 11,
                (entry.time >> 5) & 63);
  return columns + entry.path;
}

int Version() {
  if (const auto lines = ControlLines(L"RK", L"versionoutput")) {
    PrintLines(*lines);
  } else {
    PrintLine(VersionLine());
    PrintLine("");
    PrintLine("usage: rk -e|-x [-y] [-O] -D<folder> archive [names] | -a archive @list | -i archive | -va archive");
  }
  return 0;
}

int List(const std::string& path) {
  Archive archive;
  // A returned value means that the run is already over and is its exit code; otherwise `archive`
  // is ready to list.
  if (const std::optional<int> ended = BeginReadingRun(path, "-va", {VersionLine()}, archive)) return *ended;
  PrintLines({"Archive: " + path, "", "Verbose listing", "  Original Date & time        Name",
              "---------- ----------------  ----------------"});
  // Wider than an entry's 32-bit size, so that the sum of several large entries does not wrap.
  unsigned long long total = 0;
  for (const Entry& entry : archive.entries) {
    PrintLine(EntryLine(entry));
    total += entry.size;
  }
  const std::string count = std::to_string(archive.entries.size());
  char totals[64];
  // Same width as the size column of the entry lines, so the total lines up beneath it.
  std::snprintf(totals, sizeof(totals), "%10llu", total);
  PrintLines({std::string(kEndOfEntries), totals + std::string("                    ") + count + " file(s)", "",
              "Finished. " + count + " file(s) listed."});
  return archive.exitCode.value_or(0);
}

// Collects all switches before acting, so their order relative to the names does not matter.
// `operation` is also the caller's output and is set on each path, including "version" and
// "usage". Where several operations are given the last one wins: "-e -x" extracts with folders,
// "-x -e" flat. Unknown switches, among them "-y", are skipped.
int Run(const std::vector<std::string>& args, std::string& operation) {
  bool flat = false, overwrite = false;
  std::string target;
  std::vector<std::string> positional;
  for (const std::string& arg : args) {
    if (arg == "-i") {
      operation = "check";
    } else if (arg == "-va") {
      operation = "list";
    } else if (arg == "-e" || arg == "-x") {
      operation = "extract";
      flat = arg == "-e";
    } else if (arg == "-a") {
      operation = "add";
    } else if (arg == "-O") {
      overwrite = true;
    } else if (arg.starts_with("-D")) {
      // The folder is joined to the switch: "-Dout" gives "out".
      target = arg.substr(2);
    } else if (arg.empty() || arg[0] != '-') {
      positional.push_back(arg);
    }
  }
  // Switches such as "-O" that choose no operation still lead here when no name is given. An
  // operation without an archive, or the reverse, is a usage error with code 1.
  if (operation.empty() && positional.empty()) {
    operation = "version";
    return Version();
  }
  if (operation.empty() || positional.empty()) {
    operation = "usage";
    PrintLine("rk: nothing to do");
    return 1;
  }
  const std::string& path = positional[0];
  if (operation == "check")
    return TestRun(path, "-i", {VersionLine()}, "RK", "Integrity check OK.", "Integrity check failed.");
  if (operation == "list") return List(path);

  Archive archive;
  const LoadResult loaded = LoadArchive(Wide(path), archive);
  // Adding may start from a missing file, with an empty `archive`, but a broken one is refused for
  // adding too.
  if (loaded == LoadResult::Broken || (loaded == LoadResult::Missing && operation != "add")) {
    PrintLine("Cannot open " + path);
    return 1;
  }
  std::vector<std::wstring> names;
  // The first positional argument is the archive itself, so the names start at index 1.
  for (size_t i = 1; i < positional.size(); ++i) names.push_back(Wide(positional[i]));
  int result;
  if (operation == "extract") {
    ExtractRequest request;
    request.target = Wide(target);
    request.patterns = names;
    request.flat = flat;
    request.overwrite = overwrite;
    result = ExtractPrinting(archive, request);
  } else {
    // An add that takes long, as extraction can: the caller's windows live on meanwhile.
    if (archive.sleepMs) Sleep(static_cast<DWORD>(std::max(0, *archive.sleepMs)));
    AddRequest request;
    request.items = names;
    result = AddFiles(archive, request);
    // A failed write replaces the result of the add, so files that were taken in but not saved are
    // reported as a failure.
    if (!SaveArchive(Wide(path), archive)) result = kErrorWrite;
    PrintLine(result == 0 ? "Added." : "Adding failed.");
  }
  // An exit code set in the archive text outranks the real outcome; without one, every nonzero
  // result is reduced to 1.
  return archive.exitCode.value_or(result == 0 ? 0 : 1);
}

}  // namespace

int main() { return ConsoleMain("rk.exe", Run); }
