#include "archivers/extraction_entries.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "archivers/open_listing.h"
#include "archivers/own_folder.h"
#include "archivers/rk_adapter.h"
#include "archivers/yz2_adapter.h"
#include "common/platform_segment.h"
#include "common/program_context.h"
#include "common/text.h"

namespace ExtractionEntries {
namespace {

using ArchiveTypes::Archiver;
using ArchiverDLL::INDIVIDUALINFO;
using Listed = std::optional<std::vector<Entry>>;

Entry EntryOf(const INDIVIDUALINFO& info, std::optional<unsigned long long> size) {
  Entry entry{ArchiverDLL::EntryName(info), false, size};
  // The libraries mark a folder by its closing separator, or by "d" in front of its attributes.
  entry.folder =
      (!entry.name.empty() && (entry.name.back() == L'/' || entry.name.back() == L'\\')) || info.szAttribute[0] == 'd';
  return entry;
}

// The type-table row whose open mode lists with `extractor`; null for an archiver without a listing.
const ArchiveTypes::TypeRow* ListingRow(Archiver extractor) {
  const std::vector<ArchiveTypes::TypeRow>& rows = ArchiveTypes::TypeRows();
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const ArchiveTypes::TypeRow& candidate) {
    return candidate.archiver == extractor && candidate.openMode;
  });
  return row == rows.end() ? nullptr : &*row;
}

// A library's walk; complete only when the library says the entries have ended.
Listed LibraryEntries(const std::wstring& archive, Archiver extractor) {
  const ArchiveTypes::TypeRow* row = ListingRow(extractor);
  if (!row) return std::nullopt;
  ArchiverDLL::OpenListing listing(ArchiveTypes::Library(ArchiveTypes::ListingArchiver(extractor)),
                                   programContext().Owner(), archive, *row->openMode);
  if (!listing.IsOpen()) return std::nullopt;
  std::vector<Entry> entries;
  INDIVIDUALINFO info{};
  int result = listing.FindFirst(&info);
  if (extractor == Archiver::UnBel32) {
    // The library's one entry comes back together with the end of the walk.
    if (result != ArchiverDLL::kFindEnd) return std::nullopt;
    return std::vector<Entry>{EntryOf(info, info.dwOriginalSize)};
  }
  for (; result == 0; result = listing.FindNext(&info)) {
    std::optional<unsigned long long> size = info.dwOriginalSize;
    if (extractor == Archiver::UnImp32 || extractor == Archiver::UnHki32) {
      // These libraries give the size through a call of their own; -1 is its failure.
      const int own = extractor == Archiver::UnImp32 ? listing.Functions().GetOriginalSize(listing.Handle())
                                                     : listing.Functions().GetArcOriginalSize(listing.Handle());
      size = own == -1 ? std::nullopt : std::optional<unsigned long long>(static_cast<uint32_t>(own));
    }
    entries.push_back(EntryOf(info, size));
  }
  if (result != ArchiverDLL::kFindEnd) return std::nullopt;
  return entries;
}

// A console archiver's listing; -1 from the open is none (it failed, or was given up).
template <typename Open, typename FindNext>
Listed ConsoleEntries(const std::wstring& archive, Open open, FindNext findNext) {
  try {
    const std::int16_t handle = open(archive);
    if (handle == -1) return std::nullopt;
    ArchiverEXE_RK::ListingScope scope(handle);
    std::vector<Entry> entries;
    INDIVIDUALINFO info{};
    while (findNext(handle, L"*", &info) == 0) entries.push_back(EntryOf(info, info.dwOriginalSize));
    return entries;
  } catch (...) {  // a listing that went wrong on the way tells nothing
    return std::nullopt;
  }
}

// The case-blind form of a place: the platform compares names without case.
std::wstring Folded(const std::wstring& place) { return text::Upper(place); }

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// The place of an entry that may be opened to look at it: none for a name the platform opens as a
// device (a serial port, the console), as nothing of it is written to disk.
std::optional<std::wstring> PlaceToLook(const Entry& entry, bool flat) {
  if (PlatformSegment::AnySegmentNamesDevice(entry.name)) return std::nullopt;
  return PlaceOf(entry.name, flat);
}

std::wstring WithSeparator(const std::wstring& folder) {
  return !folder.empty() && IsSeparator(folder.back()) ? folder : folder + L"\\";
}

}  // namespace

std::optional<std::vector<Entry>> List(const std::wstring& archive, Archiver extractor) {
  if (extractor == Archiver::None || !ArchiveTypes::IsPresent(extractor)) return std::nullopt;
  Listed entries;
  switch (extractor) {
    case Archiver::RkExe:
      entries = ConsoleEntries(archive, ArchiverEXE_RK::RkOpenArchive, ArchiverEXE_RK::RkFindNext);
      break;
    case Archiver::Yz2Dec:
      entries = ConsoleEntries(archive, ArchiverEXE_YZ2::Yz2OpenArchive, ArchiverEXE_YZ2::Yz2FindNext);
      break;
    default: entries = LibraryEntries(archive, extractor); break;
  }
  if (entries && entries->empty()) return std::nullopt;
  return entries;
}

bool HasManyTopItems(const std::vector<Entry>& entries) {
  ArchiverDLL_Inspect::TopItems<wchar_t> items;
  for (const Entry& entry : entries) {
    if (items.See(entry.name)) break;
  }
  return items.Many();
}

std::optional<std::wstring> PlaceOf(std::wstring_view name, bool flat) {
  std::wstring place;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::wstring_view segment = name.substr(start, end - start);
    start = end + 1;
    if (segment.empty() || segment == L".") continue;
    const std::wstring_view trimmed = PlatformSegment::Trimmed(segment);
    if (trimmed.empty()) return std::nullopt;  // ".." climbs out; "..." and " " name nothing
    if (flat || place.empty()) place.assign(trimmed);
    else place.append(L"\\").append(trimmed);
  }
  return place;
}

Shortfall FirstFolding(const std::vector<Entry>& entries, bool flat) {
  // Each place once, with the entry that landed there first.
  std::vector<std::pair<std::wstring, const Entry*>> landed;
  for (const Entry& entry : entries) {
    if (flat && entry.folder) continue;
    const std::optional<std::wstring> place = PlaceOf(entry.name, flat);
    if (!place) continue;  // no place: Check finds it missing
    landed.emplace_back(Folded(*place), &entry);
  }
  std::stable_sort(landed.begin(), landed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The first pair in listing order: of the entries that share a place, the one listed first.
  const Entry* first = nullptr;
  const Entry* second = nullptr;
  for (size_t i = 1; i < landed.size(); ++i) {
    const auto& [place, entry] = landed[i];
    const auto& [before, earlier] = landed[i - 1];
    // Two folders of one place are one folder: nothing is lost.
    if (place != before || (entry->folder && earlier->folder)) continue;
    if (!first || earlier < first) {
      first = earlier;
      second = entry;
    }
  }
  if (!first) return {};
  return {Shortfall::Kind::Folding, first->name, second->name};
}

Before Survey(const std::vector<Entry>& entries, const std::wstring& folder, bool flat) {
  const std::wstring inside = WithSeparator(folder);
  Before found;
  found.reserve(entries.size());
  for (const Entry& entry : entries) {
    const std::optional<std::wstring> place = PlaceToLook(entry, flat);
    found.push_back(place ? FileIdentity::Reached(inside + *place) : std::nullopt);
  }
  return found;
}

Shortfall Check(const std::vector<Entry>& entries, const std::wstring& target, bool flat, const Before& before) {
  if (Shortfall folding = FirstFolding(entries, flat); folding.kind != Shortfall::Kind::None) return folding;
  const std::wstring folder = WithSeparator(target);
  // The file entries by the index of the file at their place: two of one index may be one file.
  std::unordered_map<long long, std::vector<std::pair<const Entry*, std::wstring>>> files;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    if (flat && entry.folder) continue;  // flat extraction writes no folders
    const std::optional<std::wstring> place = PlaceToLook(entry, flat);
    // A file there before is compared with what is there now, times included.
    const bool wasThere = i < before.size() && before[i] && !before[i]->folder;
    const std::optional<FileIdentity::Found> found =
        place ? FileIdentity::Reached(folder + *place, wasThere) : std::nullopt;
    if (!found || found->folder != entry.folder) return {Shortfall::Kind::Missing, entry.name, L""};
    if (entry.folder) continue;
    // The listings give sizes in 32 bits: a file's size is compared in that width.
    if (entry.size && *entry.size != static_cast<uint32_t>(found->state.size))
      return {Shortfall::Kind::OtherSize, entry.name, L""};
    // A file there before that is as it was: the archiver did not write it (declined or skipped).
    if (wasThere && before[i]->state == found->state) return {Shortfall::Kind::Unwritten, entry.name, L""};
    files[found->state.index].emplace_back(&entry, folder + *place);
  }
  // One file under two places: one entry's bytes are gone. The volume completes the identity, and is
  // asked only here.
  const Entry* first = nullptr;
  const Entry* second = nullptr;
  for (const auto& [index, named] : files) {
    for (size_t a = 0; a + 1 < named.size(); ++a) {
      const std::optional<DWORD> volume = FileIdentity::VolumeAt(named[a].second);
      for (size_t b = a + 1; b < named.size(); ++b) {
        if (!volume || volume != FileIdentity::VolumeAt(named[b].second)) continue;
        if (!first || named[a].first < first) {
          first = named[a].first;
          second = named[b].first;
        }
      }
    }
  }
  if (first) return {Shortfall::Kind::OneFile, first->name, second->name};
  return {};
}

}  // namespace ExtractionEntries
