#include "archivers/yz2_adapter.h"

#include <optional>

#include "archivers/console_archivers.h"
#include "common/ansi_path.h"
#include "common/text.h"

namespace ArchiverEXE_YZ2 {
namespace {

using namespace ConsoleOutput;

constexpr size_t kVersionColumn = 10;  // third line: the version from character 10 up to "("
constexpr std::string_view kNormalEnd = "--- Normal end ---";

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<ListedEntry> Yz2EntryLine(std::string_view line) {
  size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(blank + 1);
  rest = TrimBlanks(rest.substr(CharOffset(rest, 11)));  // the date and its blank
  blank = rest.find(' ');                                // after the time of day
  if (blank == std::string_view::npos) return std::nullopt;
  rest = TrimBlanks(rest.substr(blank + 1));
  blank = rest.find(' ');  // after the size
  if (blank == std::string_view::npos) return std::nullopt;
  std::string digits(rest.substr(0, blank));
  std::erase(digits, ',');
  // A size that is no number leaves the entry with size 0 rather than losing it.
  return ListedEntry{ParseSize(digits).value_or(0), TrimBlanks(rest.substr(blank + 1))};
}

std::wstring GetYz2DecVersion() {
  // No output gives no lines, which read as "Failed".
  return Yz2VersionFromLines(
      RunForLines(ConsoleArchivers::Yz2DecProgram(), ConsoleArchivers::Yz2VersionArguments(), L"yz2dec.ver"));
}

std::wstring Yz2VersionFromLines(const std::vector<std::string>& lines) {
  if (lines.size() < 3) return L"Failed";
  const std::wstring third = text::FromAnsi(lines[2]);
  const size_t open = third.find(L'(');
  if (open == std::wstring::npos || open < kVersionColumn - 1) return L"Failed";
  return TidyVersion(third.substr(kVersionColumn - 1, open - (kVersionColumn - 1)), L"alpha", L"beta");
}

ToolCheck CheckYz2Archive(const std::wstring& archive) {
  // yz2dec.exe reads its command line in the code page: a path it cannot be given is not its archive.
  const std::optional<std::wstring> usable = AnsiPath::Usable(archive);
  if (!usable) return ToolCheck::Failed;
  return RunCheck(ConsoleArchivers::Yz2DecProgram(), ConsoleArchivers::Yz2CheckArguments(*usable), L"yz2.chk", archive,
                  kNormalEnd);
}

std::int16_t Yz2OpenArchive(const std::wstring& archive) {
  const std::optional<std::wstring> usable = AnsiPath::Usable(archive);
  if (!usable) return -1;
  ListingFormat format;
  format.program = ConsoleArchivers::Yz2DecProgram();
  format.arguments = ConsoleArchivers::Yz2ListArguments(*usable);
  format.outputName = L"yz2.list";
  format.marksComplete = [](std::string_view line) { return line == kNormalEnd; };
  format.endLine = kNormalEnd;
  return OpenListing(format);
}

int Yz2FindNext(std::int16_t handle, const std::wstring& pattern, ArchiverDLL::INDIVIDUALINFO* info) {
  return FindNextEntry(handle, pattern, info, Yz2EntryLine);
}

}  // namespace ArchiverEXE_YZ2
