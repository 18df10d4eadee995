// The viewer's delete command, decided without a window: which library deletes an entry from an
// archive, and with what command line.
#pragma once

#include <string>

#include "archivers/archive_types.h"

namespace EntryDeletion {

struct Step {
  enum class Kind {
    Library,      // `archiver`'s command function with `commandLine`
    NotRun,       // the library is absent: nothing happens
    Unsupported,  // no library of this type deletes: the user is told
  };
  Kind kind = Kind::NotRun;
  ArchiveTypes::Archiver archiver = ArchiveTypes::Archiver::None;
  std::wstring commandLine;
};

// The step that deletes `entry` (the row's text) from `archive`, whose lower-case extension is
// `extension`. Reads the presence flags.
Step ForExtension(const std::wstring& extension, const std::wstring& archive, const std::wstring& entry, bool use7Zip);

}  // namespace EntryDeletion
