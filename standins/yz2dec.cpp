// The yz2dec.exe stand-in: version, archive test and listing in the layout the program parses, and
// extraction; journals its raw command line and ends with the archive's code.
#include <windows.h>

#include <cstdio>
#include <string>

#include "standins/support.h"

namespace {

using namespace standin;

constexpr std::string_view kNormalEnd = "--- Normal end ---";
constexpr std::string_view kAbnormalEnd = "--- Abnormal end ---";

// The third line holds the version from character 10 up to the "(".
std::vector<std::string> Banner() {
  // "Version: " is nine characters long, so the number starts at character 10, and the suffix
  // supplies the "(" that ends it. The empty second string keeps this text on the third line.
  return {"yz2dec stand-in", "", "Version: " + Ansi(ControlValue(L"YZ2DEC", L"version", L"1.00")) + " (stand-in)"};
}

// Puts a comma wherever the number of digits still to come is a multiple of three: 1234567 gets
// one before the 2 (six left) and one before the 5 (three left), giving 1,234,567.
std::string Grouped(unsigned long value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // Without the test for i > 0, a number such as 123 would begin with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

// Leading field, date, time, size with thousands separators, name; one blank between them.
std::string EntryLine(const Entry& entry) {
  // The lead must be one unbroken word, because blanks separate the fields: an empty attribute
  // becomes "-" and inner blanks become underscores.
  std::string lead = entry.attribute.empty() ? "-" : entry.attribute;
  for (char& c : lead)
    if (c == ' ') c = '_';
  char stamp[32];
  // Unpacks the DOS date and time words. Date 0x58C5 gives 1980 + 44, month 6, day 5; time 0x6DAF
  // gives 13:45 and 15 * 2 = 30 seconds, so the stamp reads 2024/06/05 13:45:30.
  std::snprintf(stamp, sizeof(stamp), "%04d/%02d/%02d %02d:%02d:%02d", 1980 + (entry.date >> 9), (entry.date >> 5) & 15,
                entry.date & 31, entry.time >> 11, (entry.time >> 5) & 63, (entry.time & 31) * 2);
  return lead + " " + stamp + " " + Grouped(entry.size) + " " + entry.path;
}

int Version() {
  if (const auto lines = ControlLines(L"YZ2DEC", L"versionoutput")) PrintLines(*lines);
  else PrintLines(Banner());
  return 0;
}

int List(const std::string& path) {
  Archive archive;
  // A returned value means the run is already over and is the exit code; the archive is read only
  // when there is none.
  if (const std::optional<int> ended = BeginReadingRun(path, "-l", Banner(), archive)) return *ended;
  PrintLines({"Archive: " + path, "Attr  Date       Time     Size Name", "----- ---------- -------- ---- ----"});
  for (const Entry& entry : archive.entries) PrintLine(EntryLine(entry));
  PrintLine(kNormalEnd);
  return archive.exitCode.value_or(0);
}

int Run(const std::vector<std::string>& args, std::string& operation) {
  bool flat = false, overwrite = false;
  std::string target;
  std::vector<std::string> positional;
  for (const std::string& arg : args) {
    // When both -t and -l are given, the later one decides, as each overwrites the operation.
    if (arg == "-t") {
      operation = "check";
    } else if (arg == "-l") {
      operation = "list";
    } else if (arg == "-y") {
      overwrite = true;
    } else if (arg == "-j") {
      flat = true;
    } else if (arg.starts_with("-d")) {
      // The folder is attached to the switch: "-dout" gives "out".
      target = arg.substr(2);
    } else if (arg.empty() || arg[0] != '-') {
      positional.push_back(arg);
    }
  }
  // Switches such as -y do not count here, so a run with nothing else still prints the version.
  // With -t or -l but no archive, the run ends as usage with code 1.
  if (operation.empty() && positional.empty()) {
    operation = "version";
    return Version();
  }
  if (positional.empty()) {
    operation = "usage";
    PrintLine("yz2dec: no archive given");
    return 1;
  }
  const std::string& path = positional[0];
  if (operation == "check") return TestRun(path, "-t", Banner(), "YZ2DEC", kNormalEnd, kAbnormalEnd);
  if (operation == "list") return List(path);

  operation = "extract";
  Archive archive;
  if (LoadArchive(Wide(path), archive) != LoadResult::Ok) {
    PrintLine("Cannot open " + path);
    return 1;
  }
  ExtractRequest request;
  request.target = Wide(target);
  // The first positional argument is the archive; the rest are patterns, and with none the list
  // stays empty.
  for (size_t i = 1; i < positional.size(); ++i) request.patterns.push_back(Wide(positional[i]));
  request.flat = flat;
  request.overwrite = overwrite;
  const int result = ExtractPrinting(archive, request);
  PrintLine(result == 0 ? kNormalEnd : kAbnormalEnd);
  // The end line printed above follows the real outcome, while an exit code stored in the archive
  // overrides the one returned.
  return archive.exitCode.value_or(result == 0 ? 0 : 1);
}

}  // namespace

int main() { return ConsoleMain("yz2dec.exe", Run); }
