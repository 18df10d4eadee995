#include "viewer/entry_listing.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "archivers/archive_information.h"
#include "archivers/archive_types.h"
#include "archivers/open_listing.h"
#include "archivers/rk_adapter.h"
#include "archivers/yz2_adapter.h"
#include "common/paths.h"
#include "common/program_context.h"
#include "common/text.h"
#include "viewer/frm_list_viewer.h"

namespace ArchiverDLL_ListViewer {
namespace {

using ArchiverDLL::INDIVIDUALINFO;
using ArchiveTypes::Archiver;

using ArchiverDLL::EntryName;

// The DOS date and time as "YYYY/MM/DD hh:nn:ss", taken as they are (no time-zone shift); a date or
// time the platform refuses shows the first second of its file-time count.
std::wstring EntryDate(WORD date, WORD time) {
  FILETIME stamp{};
  if (!DosDateTimeToFileTime(date, time, &stamp)) stamp = FILETIME{};
  SYSTEMTIME parts{};
  if (!FileTimeToSystemTime(&stamp, &parts)) return L"";
  wchar_t out[32];
  swprintf(out, std::size(out), L"%04u/%02u/%02u %02u:%02u:%02u", parts.wYear, parts.wMonth, parts.wDay, parts.wHour,
           parts.wMinute, parts.wSecond);
  return out;
}

// Decimal digits grouped by three with ","; a zero gives "" as the "#,#" pattern does.
std::wstring Grouped(std::uint64_t value) {
  if (value == 0) return L"";
  std::wstring digits = std::to_wstring(value);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, L',');
  return digits;
}

std::wstring GroupedOrDash(std::uint32_t value) { return value ? Grouped(value) : L"-"; }

// Tenths as the shortest decimal text: 453 "45.3", 1000 "100", 5 "0.5", -5 "-0.5".
std::wstring Tenths(std::int64_t tenths) {
  const std::wstring sign = tenths < 0 ? L"-" : L"";
  const std::uint64_t magnitude = tenths < 0 ? -tenths : tenths;
  std::wstring out = sign + std::to_wstring(magnitude / 10);
  if (magnitude % 10) out += L"." + std::to_wstring(magnitude % 10);
  return out;
}

// packed / unpacked × 100 with one decimal, an exact half taken away from zero.
std::wstring Percentage(std::uint32_t packed, std::uint32_t unpacked) {
  const std::uint64_t tenths = (std::uint64_t{packed} * 2000 + unpacked) / (std::uint64_t{unpacked} * 2);
  return std::to_wstring(tenths / 10) + L"." + std::to_wstring(tenths % 10) + L"%";
}

// A lister: the archiver that walks the archive, its open mode and the type name of its rows.
struct Lister {
  Archiver archiver;
  unsigned openMode;
  const wchar_t* typeName;
};

// The type name of the rows an archiver lists; null for the archivers without a lister.
const wchar_t* TypeName(Archiver archiver) {
  switch (archiver) {
    case Archiver::UnLha32: return L"LZH";
    case Archiver::UnZip32: return L"ZIP";
    case Archiver::Cab32: return L"CAB";
    case Archiver::UnGCA32: return L"GCA";
    case Archiver::UnRAR32: return L"RAR";
    case Archiver::SevenZip32: return L"7Z";
    case Archiver::Yz1: return L"YZ1";
    case Archiver::Yz2Dec: return L"YZ2DEC";
    case Archiver::UnArj32J: return L"ARJ";
    case Archiver::Tar32: return L"TAR";
    case Archiver::Bga32: return L"BGA";
    case Archiver::UnBel32: return L"BEL";
    case Archiver::UnImp32: return L"IMP";
    case Archiver::Kty32: return L"KTY";
    case Archiver::UnAce32: return L"ACE";
    case Archiver::RkExe: return L"RK";
    case Archiver::UnHki32: return L"HKI";
    default: return nullptr;
  }
}

// The lister of a type-table row, walking with `archiver` (the row's own, or the zip route).
std::optional<Lister> ListerOf(const ArchiveTypes::TypeRow* row, Archiver archiver) {
  if (!row) return std::nullopt;
  const wchar_t* typeName = TypeName(archiver);
  if (!typeName) return std::nullopt;
  const bool console = archiver == Archiver::Yz2Dec || archiver == Archiver::RkExe;
  if (!console && !row->openMode) return std::nullopt;
  return Lister{archiver, row->openMode.value_or(0), typeName};
}

// The lister of a self-extracting program: by the type code of the archive inside it; zip through
// UNZIP32 whatever the zip route says.
std::optional<Lister> SfxLister(const std::wstring& path) {
  const ArchiveTypes::TypeRow* row = ArchiveTypes::FindSfxType(ArchiveInformation::GetSfxArchiveType(path));
  return row ? ListerOf(row, row->archiver) : std::nullopt;
}

// The lister of an archive by its extension (any case).
std::optional<Lister> ListerFor(const std::wstring& path) {
  const std::wstring extension = text::Lower(Module5::GetExtension(path));
  if (extension == L"exe") return SfxLister(path);
  const ArchiveTypes::TypeRow* row = ArchiveTypes::FindType(extension);
  if (!row) return std::nullopt;
  return ListerOf(row, row->archiver == Archiver::UnZip32 ? ArchiveTypes::ZipRoute() : row->archiver);
}

// The walk of a console archiver's listing; -1 from the open is no listing and nothing to close.
template <typename Open, typename FindNext>
void ListConsoleEntries(const std::wstring& path, const wchar_t* typeName, Open open, FindNext findNext,
                        std::vector<EntryRow>& rows) {
  const std::int16_t handle = open(path);
  if (handle == -1) return;
  ArchiverEXE_RK::ListingScope listing(handle);
  INDIVIDUALINFO info{};
  while (findNext(handle, L"*", &info) == 0) rows.push_back(AddEntryRow(info, typeName));
}

// The walk of a library's listing. UNBEL32 reports its one entry with FindFirst's end result.
void ListLibraryEntries(const std::wstring& path, const Lister& lister, std::vector<EntryRow>& rows) {
  ArchiverDLL::OpenListing listing(ArchiveTypes::Library(ArchiveTypes::ListingArchiver(lister.archiver)),
                                   programContext().Owner(), path, lister.openMode);
  if (!listing.IsOpen()) return;
  INDIVIDUALINFO info{};
  if (lister.archiver == Archiver::UnBel32) {
    if (listing.FindFirst(&info) == ArchiverDLL::kFindEnd) rows.push_back(AddEntryRow(info, lister.typeName));
    return;
  }
  listing.ForEachEntry(info, [&](const INDIVIDUALINFO& entry) {
    rows.push_back(AddEntryRow(entry, lister.typeName));
    return true;
  });
}

}  // namespace

EntryRow AddEntryRow(const INDIVIDUALINFO& info, std::wstring_view typeName) {
  EntryRow row;
  if (typeName == L"BEL") {
    row.fileName = row.date = L"-";
  } else {
    row.fileName = EntryName(info);
    row.date = typeName == L"YZ2DEC" || typeName == L"RK" ? L"-" : EntryDate(info.wDate, info.wTime);
  }
  row.originalSize = GroupedOrDash(info.dwOriginalSize);

  if (typeName == L"CAB" || typeName == L"TAR" || typeName == L"IMP" || typeName == L"YZ1") {
    row.compressionSize = row.ratio = L"-";
  } else if (typeName == L"BEL") {
    row.compressionSize = Grouped(info.dwCompressedSize);
    row.ratio = Tenths(1000 - std::int64_t{info.wRatio}) + L"%";
  } else if (typeName == L"KTY" || typeName == L"ACE") {
    row.compressionSize = GroupedOrDash(info.dwCompressedSize);
    row.ratio =
        info.dwCompressedSize && info.dwOriginalSize ? Percentage(info.dwCompressedSize, info.dwOriginalSize) : L"-";
  } else {
    row.compressionSize = GroupedOrDash(info.dwCompressedSize);
    row.ratio = info.dwCompressedSize || info.wRatio ? Tenths(info.wRatio) + L"%" : L"-";
  }
  return row;
}

std::vector<EntryRow> ListEntryRows(const std::wstring& path) {
  std::vector<EntryRow> rows;
  const std::optional<Lister> lister = ListerFor(path);
  if (!lister || !ArchiveTypes::IsPresent(lister->archiver)) return rows;
  switch (lister->archiver) {
    case Archiver::Yz2Dec:
      ListConsoleEntries(path, lister->typeName, ArchiverEXE_YZ2::Yz2OpenArchive, ArchiverEXE_YZ2::Yz2FindNext, rows);
      break;
    case Archiver::RkExe:
      ListConsoleEntries(path, lister->typeName, ArchiverEXE_RK::RkOpenArchive, ArchiverEXE_RK::RkFindNext, rows);
      break;
    default: ListLibraryEntries(path, *lister, rows); break;
  }
  return rows;
}

void ListArchiveEntries(const std::wstring& path) { frmlistviewer().ShowEntries(ListEntryRows(path)); }

}  // namespace ArchiverDLL_ListViewer
