// Running a console archiver with its standard output captured into a scratch file of the program
// folder, and the one entry-list file "FileList.tmp" that both console adapters list into.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archivers/archiver_dll.h"

namespace ArchiverEXE_RK {

// The outcome of a console archiver's test of an archive.
enum class ToolCheck { Passed = 1, Failed = 2, NoArchive = 3 };

// Runs `program` hidden with `arguments`, its standard output written to MyPath + `outputName`, and
// waits for it, windows working meanwhile; the output path when that file exists afterwards,
// otherwise "". The program is started directly: no command interpreter sees the arguments. A run
// started during the wait of another with the same output name writes to a numbered name of its
// own ("rk.2.chk"); the caller reads and deletes the path it gets back.
std::wstring RunToolToFile(const std::wstring& program, const std::wstring& arguments, const std::wstring& outputName,
                           HWND owner);

// Ends a listing walk and closes its entry file; 0. A handle of -1 (or one already closed) does
// nothing.
int ExeCloseArchive(std::int16_t handle);

// Closes a listing when it leaves scope, so a walk that stops early still closes it.
class ListingScope {
 public:
  explicit ListingScope(std::int16_t handle) : handle_(handle) {}
  ListingScope(const ListingScope&) = delete;
  ListingScope& operator=(const ListingScope&) = delete;
  ~ListingScope() { ExeCloseArchive(handle_); }

 private:
  std::int16_t handle_;
};

}  // namespace ArchiverEXE_RK

// What the rk.exe and yz2dec.exe adapters share: reading the tools' output and the one listing.
namespace ConsoleOutput {

using ArchiverEXE_RK::ToolCheck;

// The lines of a file as bytes in the system code page, without their line ends (CR LF, LF or CR);
// none when the file cannot be read.
std::vector<std::string> ReadLines(const std::wstring& path);
// The same for bytes already read: a last line without a line end still counts.
std::vector<std::string> SplitLines(std::string_view bytes);

// What an entry line of a listing gives: the name, a part of the line, and the unpacked size.
struct ListedEntry {
  DWORD size;
  std::string_view name;
};

// The number of characters of an ANSI text; a double-byte character counts as one.
size_t CharCount(std::string_view ansi);
// The byte offset just after the first `chars` characters (the whole text when it is shorter).
size_t CharOffset(std::string_view ansi, size_t chars);

// A decimal size: blanks around it allowed; nothing when it is not a number. A number beyond
// 32 bits is clamped to the largest one.
std::optional<DWORD> ParseSize(std::string_view text);

// Puts the name (cut to 512 bytes on a character boundary, then a NUL) and the size into the record;
// nothing else of it is touched.
void StoreEntry(ArchiverDLL::INDIVIDUALINFO& info, std::string_view name, DWORD size);

// The version text as both tools' callers want it: without blanks, with the alpha and beta markers
// shortened to "a" and "b".
std::wstring TidyVersion(std::wstring version, std::wstring_view alpha, std::wstring_view beta);

// Runs the tool (see RunToolToFile) and gives the lines of its output, which is then deleted; none
// when it left no output.
std::vector<std::string> RunForLines(const std::wstring& program, const std::wstring& arguments,
                                     const std::wstring& outputName);

// Runs the tool's test of an archive: NoArchive when no file exists at the archive path (the tool
// still runs), else Passed when some output line equals `okLine`, else Failed. The output file is
// deleted.
ToolCheck RunCheck(const std::wstring& program, const std::wstring& arguments, const std::wstring& outputName,
                   const std::wstring& archive, std::string_view okLine);

struct ListingFormat {
  std::wstring program;
  std::wstring arguments;
  std::wstring outputName;
  std::function<bool(std::string_view line)> marksComplete;  // some line of a complete listing
  std::string_view endLine;                                  // ends the entry block, like an empty line
};

// Runs the tool's listing and, when it is complete, copies its entry lines (after 7 header lines)
// into "FileList.tmp" and opens that; the handle, or -1. While a listing is open or being made,
// another gets -1 at once.
std::int16_t OpenListing(const ListingFormat& format);

// The next entry line of an open listing; false at its end or for a handle that is not open.
bool NextLine(std::int16_t handle, std::string& line);

// Walks an open listing on to the next line that `entryLine` reads as an entry named `pattern` ("*":
// any) and stores that entry into `info`: 0. 1 at the listing's end, for a handle that is not open,
// without a record, or for a pattern the code page cannot hold.
int FindNextEntry(std::int16_t handle, const std::wstring& pattern, ArchiverDLL::INDIVIDUALINFO* info,
                  std::optional<ListedEntry> (*entryLine)(std::string_view line));

}  // namespace ConsoleOutput
