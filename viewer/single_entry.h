// The viewer's single-entry extraction, decided without a window: whether an entry name may go to
// an archiver at all, the command each archive type gets, and where the entry lands.
#pragma once

#include <optional>
#include <string>

#include "archivers/archive_types.h"

namespace SingleEntry {

// Why an entry name must not reach an archiver's command line, as the user is told; none when it
// may. Names come from the archive, which anyone may have made: a quote, a wildcard or a leading
// switch character changes what the command does, and a rooted or climbing path writes outside
// the target folder.
std::optional<std::wstring> Refusal(const std::wstring& entry);

// Why an entry must not be extracted or opened though its name may reach an archiver: a segment the
// platform opens as a device ("aux.txt", "sub/nul.txt") would be written into the device, not into a
// file. Deleting such an entry from the archive writes nothing outside it and stays possible.
std::optional<std::wstring> DeviceRefusal(const std::wstring& entry);

// Whether the step for an archive of lower-case `type` (an extension, or a self-extractor's code)
// hands the entry's name to the archiver; BEL and the ACE route through UNACE32 extract the whole
// archive and name no entry, so theirs needs no check.
bool NamesEntry(const std::wstring& type, bool useUnace32);

// The target extended by the archive-named subfolder (the archive's file name without its
// extension), with one backslash between; none when that name would not name a folder of its own
// ("", "." or ".."): the entry would land in the target itself or above it.
std::optional<std::wstring> SubfolderTarget(const std::wstring& target, const std::wstring& archive);

// Where the entry is expected after extraction into `target`: with its stored folders, or flat.
std::wstring ExpectedPath(const std::wstring& target, const std::wstring& entry, bool keepsFolders);

struct Options {
  bool keepFolders = false;
  bool confirmOverwrite = false;
  bool use7Zip = false;     // [GENERAL] Use7Zip
  bool useUnace32 = false;  // [GENERAL] UseUNACE32
};

struct Step {
  enum class Kind {
    Library,      // `archiver`'s command function with `commandLine`
    AceLibrary,   // ACEExtract of `entry` from `archive` into `target`
    Rk,           // rk.exe `commandLine`, hidden and waited for; done when the file exists
    NotRun,       // the archiver is absent: a silent failure
    Unsupported,  // no command for the type: the user is told
  };
  Kind kind = Kind::NotRun;
  ArchiveTypes::Archiver archiver = ArchiveTypes::Archiver::None;
  std::wstring commandLine;
  std::wstring archive, entry, target;  // AceLibrary
  bool keepsFolders = false;            // where the entry lands
};

// The step for an archive of lower-case extension `extension` (not "exe"). `target` is the folder
// as chosen; the entry's name is the row's text. Reads the presence flags and RKEXEPath.
Step ForExtension(const std::wstring& extension, const std::wstring& archive, const std::wstring& entry,
                  const std::wstring& target, const Options& options);

// The step for a self-extracting program whose probe gave `code`: always flat and overwriting.
Step ForSfxCode(const std::wstring& code, const std::wstring& archive, const std::wstring& entry,
                const std::wstring& target, const Options& options);

}  // namespace SingleEntry
