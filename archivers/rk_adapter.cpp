#include "archivers/rk_adapter.h"

#include <optional>

#include "archivers/console_archivers.h"
#include "common/ansi_path.h"
#include "common/text.h"

namespace ArchiverEXE_RK {
namespace {

using namespace ConsoleOutput;

constexpr size_t kBannerChars = 30;  // the version follows them on the first line
constexpr size_t kSizeChars = 10;    // entry line: unpacked size in characters 1 to 10
constexpr size_t kNameColumn = 30;   // entry line: the name from character 30
constexpr std::string_view kEndOfEntries = "  -------                    -------";
constexpr std::string_view kFinished = "Finished.";

}  // namespace

std::wstring GetRkVersion() {
  // No output gives no lines, which read as "Failed".
  return RkVersionFromLines(
      RunForLines(ConsoleArchivers::RkProgram(), ConsoleArchivers::RkVersionArguments(), L"rk.ver"));
}

std::wstring RkVersionFromLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return L"Failed";
  const std::wstring first = text::FromAnsi(lines.front());
  if (first.size() < kBannerChars + 1) return L"Failed";
  // Characters 31 to the last but one.
  return TidyVersion(first.substr(kBannerChars, first.size() - kBannerChars - 1), L"(alpha)", L"(beta)");
}

std::optional<ListedEntry> RkEntryLine(std::string_view line) {
  if (CharCount(line) < kNameColumn) return std::nullopt;  // no name column: not an entry line
  // A size column that is no number leaves the entry with size 0 rather than losing it.
  return ListedEntry{ParseSize(line.substr(0, CharOffset(line, kSizeChars))).value_or(0),
                     line.substr(CharOffset(line, kNameColumn - 1))};
}

ToolCheck CheckRkArchive(const std::wstring& archive) {
  // rk.exe reads its command line in the code page: a path it cannot be given is not its archive.
  const std::optional<std::wstring> usable = AnsiPath::Usable(archive);
  if (!usable) return ToolCheck::Failed;
  return RunCheck(ConsoleArchivers::RkProgram(), ConsoleArchivers::RkCheckArguments(*usable), L"rk.chk", archive,
                  "Integrity check OK.");
}

std::int32_t GetRkFileCount(const std::wstring& archive) {
  const std::int16_t handle = RkOpenArchive(archive);
  if (handle == -1) return 0;
  ListingScope listing(handle);
  std::int32_t count = 0;
  for (std::string line; NextLine(handle, line);) ++count;
  return count;
}

std::int16_t RkOpenArchive(const std::wstring& archive) {
  const std::optional<std::wstring> usable = AnsiPath::Usable(archive);
  if (!usable) return -1;
  ListingFormat format;
  format.program = ConsoleArchivers::RkProgram();
  format.arguments = ConsoleArchivers::RkListArguments(*usable);
  format.outputName = L"rk.list";
  format.marksComplete = [](std::string_view line) {
    return CharCount(line) >= kFinished.size() + 2 && line.starts_with(kFinished);
  };
  format.endLine = kEndOfEntries;
  return OpenListing(format);
}

int RkFindNext(std::int16_t handle, const std::wstring& pattern, ArchiverDLL::INDIVIDUALINFO* info) {
  return FindNextEntry(handle, pattern, info, RkEntryLine);
}

}  // namespace ArchiverEXE_RK
