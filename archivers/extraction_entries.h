// What an archive holds, listed through the archiver that extracts it, and whether an extraction left
// every entry on disk as itself: the evidence an archive is deleted on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archivers/archive_types.h"
#include "common/file_identity.h"

namespace ExtractionEntries {

struct Entry {
  std::wstring name;                       // as the archiver gives it
  bool folder = false;                     // named with a closing separator, or listed as a folder
  std::optional<unsigned long long> size;  // the unpacked size, where the listing gives one
};

// The entries of `archive` as `extractor` (the archiver that extracts it) lists them, in its order.
// Nothing when they cannot be known: the extractor has no listing (UnACEv2, PAQAR32) or is absent,
// the listing failed or was given up, or it gave no entry.
std::optional<std::vector<Entry>> List(const std::wstring& archive, ArchiveTypes::Archiver extractor);

// Whether the entries' top level holds more than one item, counted as the own-folder scanners count.
bool HasManyTopItems(const std::vector<Entry>& entries);

// The place inside the target that an entry's name gives, as the platform writes it: either
// separator, "." and empty segments dropped, each segment less its trailing dots and blanks, joined
// by "\"; with flat extraction the last segment only. The empty text names the target itself ("./",
// a folder entry of tar archives); nothing when the name gives no place inside the target (a segment
// "..", or one of dots and blanks only).
std::optional<std::wstring> PlaceOf(std::wstring_view name, bool flat);

// What lay at each entry's place inside a folder before an extraction, in listing order: nothing
// where nothing was there, or where the name gives no place.
using Before = std::vector<std::optional<FileIdentity::Found>>;

// Reads what lies at each entry's place inside `folder` now (links followed, as an archiver writing
// there follows them).
Before Survey(const std::vector<Entry>& entries, const std::wstring& folder, bool flat);

// What keeps an archive after its extraction, with the first entry it concerns.
struct Shortfall {
  enum class Kind {
    None,       // every entry is on disk as itself
    Folding,    // `entry` and `other` land on one place: one of them was lost
    Missing,    // `entry` is not at its place, or not as a file (a folder)
    OtherSize,  // `entry` is at its place with another size than listed
    Unwritten,  // `entry`'s place held a file before, and the extraction left it as it was
    OneFile,    // `entry` and `other` are two places of one file (a short name, a link, a hard link)
  };
  Kind kind = Kind::None;
  std::wstring entry, other;
  bool operator==(const Shortfall&) const = default;
};

// Two entries that land on one place (compared without case), known from the listing alone; with
// flat extraction folders are not written and do not count.
Shortfall FirstFolding(const std::vector<Entry>& entries, bool flat);

// The evidence that an extraction into `target` left every entry on disk as itself: no folding pair;
// every file entry a file at its place with its listed size, written by this extraction where
// `before` (the survey of `target` before it, when it was there) found a file, and no two file
// entries one file; every folder entry a folder.
Shortfall Check(const std::vector<Entry>& entries, const std::wstring& target, bool flat, const Before& before = {});

}  // namespace ExtractionEntries
