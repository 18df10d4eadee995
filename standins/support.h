// What every stand-in shares: the control file, the journal, command-line splitting, and reading,
// extracting, adding to and deleting from archives in our text format.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/standin_archive.h"

namespace standin {

// Failure results of our own; callers only tell 0 from the rest.
enum : int {
  kErrorArchive = 0x8101,  // missing, unreadable or not in our format
  kErrorCommand = 0x8102,  // a command line or argument we cannot make sense of
  kErrorRefused = 0x8103,  // an entry path that would leave the target folder
  kErrorWrite = 0x8104,    // a file or folder could not be written
  kErrorNoMatch = 0x8105,  // nothing matched, or a file to add was missing
  kErrorHandle = 0x8106,   // an unknown archive handle
  kErrorData = 0x8107,     // a real archive's member is cut short or fails its check
  kErrorDiskFull = 0x8108, // the "diskfull" option: the target's disk is full
};

std::wstring Wide(std::string_view ansi);
std::string Ansi(std::wstring_view wide);

// Values of the control file (see standin_archive.h).
std::wstring ControlValue(const wchar_t* section, const wchar_t* key, const wchar_t* fallback);
int ControlInt(const wchar_t* section, const wchar_t* key, int fallback);

// A text for the journal: bytes as they are, TAB/CR/LF written as <09>/<0D>/<0A>, null as <null>.
std::string JournalText(const char* text);
// Appends one line to the journal named by the control file; nothing when none is named.
void Journal(const std::vector<std::string>& fields);
// Holds a line back for the next write to the journal, which puts it first: a walk's many find
// calls then cost no file access each. The journal's content and order stay as if written at once.
void JournalLater(const std::vector<std::string>& fields);
// Writes the held lines now (a walk's end, the library's unloading).
void FlushJournal();

// Splits a command line as the archiver libraries do: blanks separate, double quotes toggle, a
// backslash is an ordinary character.
std::vector<std::string> SplitCommandLine(std::string_view line);
// The arguments of this console program's own command line, without the program part, split by the
// C runtime's rules as the real console archivers read theirs.
std::vector<std::string> ProgramArguments();

// The whole of a console stand-in's main: `run` over the program's arguments (it names the
// operation it took), then one journal line with the raw command line, the operation, the exit code
// and the arguments as read. A failure that escapes `run` ends the program with exit code 1.
int ConsoleMain(const char* program, int (*run)(const std::vector<std::string>& args, std::string& operation));

bool EndsWithSeparator(std::string_view ansiPath);
// The part after the last "\" or "/".
std::wstring FileNameOf(const std::wstring& path);

enum class LoadResult { Ok, Missing, Broken };
LoadResult LoadArchive(const std::wstring& path, Archive& archive);
bool SaveArchive(const std::wstring& path, const Archive& archive);
// Whether the named library or tool accepts the file in its check (the "sfx" rule).
bool Accepts(const Archive& archive, const std::wstring& path, std::string_view ident);
// Whether an entry path matches one of the patterns; no pattern, "*" and "*.*" match every path.
bool MatchesAny(const std::string& entryPath, const std::vector<std::wstring>& patterns);

struct ExtractRequest {
  std::wstring target;
  std::vector<std::wstring> patterns;
  bool flat = false;
  bool overwrite = true;  // false: an existing file is kept, as if the user declined
};
struct ExtractSummary {
  int result = 0;
  std::vector<std::string> written;  // entry paths written
};
ExtractSummary ExtractEntries(const Archive& archive, const ExtractRequest& request);
// The same for a console program, which prints "Extracting <path>" for each entry written; the result.
int ExtractPrinting(const Archive& archive, const ExtractRequest& request);

struct AddRequest {
  std::wstring base;                // folder that relative names start from; "" for none
  std::string storedPrefix;         // folder inside the archive, "" for the root
  std::vector<std::wstring> items;  // "@list file", a pattern (with -r: recursive), or one file
  bool recurse = false;
};
int AddFiles(Archive& archive, const AddRequest& request);
int DeleteEntries(Archive& archive, const std::vector<std::wstring>& patterns);

// Lines to standard output, each ended by CR LF.
void PrintLine(std::string_view line);
void PrintLines(const std::vector<std::string>& lines);
// The start of a console program's reading run (check or listing): loads the archive; when the
// archive carries its own output for `option`, prints that and answers the exit code; otherwise
// prints the banner and, for an archive that cannot be read, "Cannot open" and answers 1.
// Nothing: the run goes on with `archive`.
std::optional<int> BeginReadingRun(const std::string& path, const std::string& option,
                                   const std::vector<std::string>& banner, Archive& archive);

// A console program's test of an archive: the reading run's start, then the archive's check delay,
// "Testing <path>" and `passedLine` or `failedLine` as the tool `ident` accepts the archive; the
// archive's exit code, else 0 or 1.
int TestRun(const std::string& path, const std::string& option, const std::vector<std::string>& banner,
            std::string_view ident, std::string_view passedLine, std::string_view failedLine);

// A control value holding several lines joined by the two characters \n; nothing when the key is
// absent (an empty value is one empty line).
std::optional<std::vector<std::string>> ControlLines(const wchar_t* section, const wchar_t* key);

}  // namespace standin
