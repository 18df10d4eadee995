// The batch's extraction step for one archive: which archiver serves its type code, and the command
// line it gets. Building the step is kept apart from running it, so the lines can be checked as text.
#pragma once

#include <windows.h>

#include <string>

#include "archivers/archive_types.h"

namespace BatchCommandLines {

// The batch settings the step reads.
struct StepOptions {
  bool flat = false;              // ignore the folders stored in the archive
  bool confirmOverwrite = false;  // ask before overwriting
  ArchiveTypes::Archiver zipRoute = ArchiveTypes::Archiver::UnZip32;
  bool errorSkip = false;
};

struct ExtractionStep {
  enum class Kind {
    Library,      // the library's command function with `commandLine`
    AceLibrary,   // ACEExtract of `archive` into `target`, all entries
    Console,      // rk.exe or yz2dec.exe, `commandLine` run hidden and waited for
    NotRun,       // nothing serves it (no library, unusable self-extractor): a silent failure
    Unsupported,  // no rule for the type code: a failure the user is told of
  };
  Kind kind = Kind::NotRun;
  ArchiveTypes::Archiver archiver = ArchiveTypes::Archiver::None;  // Library, AceLibrary, Console: who runs it
  bool flat = false;             // it writes every entry straight into the target, whatever the setting says
  std::wstring commandLine;      // Library, Console
  std::wstring archive, target;  // AceLibrary
};

// The step for an archive of `typeCode` (its extension in upper case). Reads the presence flags, the
// tool folders and [GENERAL] UseUNACE32 now; a ".exe" is typed by the self-extractor probe.
// `archive` and `target` must be absolute; `target` is used as given (normally without a trailing "\").
ExtractionStep BuildExtraction(const std::wstring& typeCode, const std::wstring& archive, const std::wstring& target,
                               const StepOptions& options);

// Who BuildExtraction gives an archive of `typeCode` to (None when nothing extracts it), and whether
// that route writes the entries flat.
struct Route {
  ArchiveTypes::Archiver archiver = ArchiveTypes::Archiver::None;
  bool flat = false;
};
Route Extractor(const std::wstring& typeCode, const std::wstring& archive, const StepOptions& options);

// What running a step gave. Not extracted, `cause` says why for the error log: the archiver's code,
// or why it did not run (a line's tail after the archive's path).
struct Outcome {
  bool extracted = false;
  std::wstring cause;

  explicit operator bool() const { return extracted; }
};

// Runs a built step with `owner` as the archivers' owner window. A console archiver that ends with a
// non-zero exit code has failed.
Outcome RunExtraction(const ExtractionStep& step, const StepOptions& options, HWND owner);

}  // namespace BatchCommandLines
