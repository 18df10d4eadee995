#include "archivers/own_folder.h"

#include <cstring>

#include "archivers/archive_information.h"
#include "archivers/archive_types.h"
#include "archivers/open_listing.h"
#include "common/paths.h"
#include "common/program_context.h"

namespace ArchiverDLL_Inspect {
namespace {

using ArchiveTypes::Archiver;
using ArchiveTypes::TypeRow;
using ArchiverDLL::INDIVIDUALINFO;

// The entry's name up to its first NUL; a name that fills the whole field without one is empty.
std::string EntryBytes(const INDIVIDUALINFO& info) {
  const void* end = std::memchr(info.szFileName, '\0', sizeof(info.szFileName));
  return end ? std::string(info.szFileName, static_cast<const char*>(end)) : std::string();
}

// The walk of a scanner over the archive of the row named by `extension`. Names are compared as
// the bytes the library gives: "/" never occurs inside a double-byte character.
bool ScanTopItems(const wchar_t* extension, const std::wstring& path) {
  const TypeRow& row = *ArchiveTypes::FindType(extension);
  ArchiverDLL::OpenListing listing(ArchiveTypes::Library(ArchiveTypes::ListingArchiver(row.archiver)),
                                   programContext().Owner(), path, row.ownFolderOpenMode);
  if (!listing.IsOpen()) return false;
  TopItems<char> items;
  INDIVIDUALINFO info{};
  listing.ForEachEntry(info, [&](const INDIVIDUALINFO& entry) { return !items.See(EntryBytes(entry)); });
  return items.Many();
}

// The row whose scanner serves an archiver; null for one whose archives are not inspected.
const wchar_t* ScannedExtension(Archiver archiver) {
  switch (archiver) {
    case Archiver::UnLha32: return L"lzh";
    case Archiver::UnZip32: return L"zip";
    case Archiver::Cab32: return L"cab";
    case Archiver::UnGCA32: return L"gca";
    case Archiver::UnRAR32: return L"rar";
    case Archiver::SevenZip32: return L"7z";
    case Archiver::Yz1: return L"yz1";
    case Archiver::UnArj32J: return L"arj";
    case Archiver::Tar32: return L"tar";
    case Archiver::Bga32: return L"bza";
    case Archiver::UnImp32: return L"imp";
    case Archiver::Kty32: return L"kty";
    case Archiver::UnAce32: return L"ace";
    case Archiver::UnHki32: return L"hki";
    default: return nullptr;
  }
}

bool InspectSfx(const std::wstring& path) {
  const TypeRow* row = ArchiveTypes::FindSfxType(ArchiveInformation::GetSfxArchiveType(path));
  // The zip code means UNZIP32 whatever [GENERAL] Use7Zip says; rk, pqa and none answer false.
  const wchar_t* scanned = row ? ScannedExtension(row->archiver) : nullptr;
  return scanned && ScanTopItems(scanned, path);
}

// The decision by extension: `sfx` answers for a self-extractor, `scan` for a type a scanner serves
// (given the extension of its row).
template <typename Sfx, typename Scan>
bool Decide(const std::wstring& path, Sfx sfx, Scan scan) {
  const std::wstring extension = Module5::GetExtension(path);
  if (_wcsicmp(extension.c_str(), L"exe") == 0) return sfx();
  const TypeRow* row = ArchiveTypes::FindType(extension);
  const Archiver archiver = row ? row->archiver : Archiver::None;
  // No presence flag is tested: the check before the batch has vouched for the archiver.
  switch (archiver) {
    case Archiver::UnZip32: return scan(ArchiveTypes::ZipRoute() == Archiver::SevenZip32 ? L"7z" : L"zip");
    case Archiver::Yz2Dec: return programContext().IsYz2DEC;
    case Archiver::UnBel32:  // one entry at most
      return false;
    default:
      // Archives that are not inspected (rk, pqa and unlisted types) get a folder to be safe.
      if (const wchar_t* scanned = ScannedExtension(archiver)) return scan(scanned);
      return true;
  }
}

}  // namespace

bool NeedsExtractFolder(const std::wstring& path) {
  return Decide(
      path, [&] { return InspectSfx(path); }, [&](const wchar_t* scanned) { return ScanTopItems(scanned, path); });
}

bool NeedsExtractFolder(const std::wstring& path, Archiver extractor, bool manyListed) {
  // A self-extractor that rk.exe extracts answers false, as one of no scanned type does.
  return Decide(
      path, [&] { return extractor != Archiver::RkExe && manyListed; }, [&](const wchar_t*) { return manyListed; });
}

bool NeedsExtractFolderSfx(const std::wstring& path) { return InspectSfx(path); }

bool HasManyTopItemsLzh(const std::wstring& path) { return ScanTopItems(L"lzh", path); }
bool HasManyTopItemsZip(const std::wstring& path) { return ScanTopItems(L"zip", path); }
bool HasManyTopItemsCab(const std::wstring& path) { return ScanTopItems(L"cab", path); }
bool HasManyTopItemsGca(const std::wstring& path) { return ScanTopItems(L"gca", path); }
bool HasManyTopItemsRar(const std::wstring& path) { return ScanTopItems(L"rar", path); }
bool HasManyTopItemsSevenZip(const std::wstring& path) { return ScanTopItems(L"7z", path); }
bool HasManyTopItemsYz1(const std::wstring& path) { return ScanTopItems(L"yz1", path); }
bool HasManyTopItemsArj(const std::wstring& path) { return ScanTopItems(L"arj", path); }
bool HasManyTopItemsTar(const std::wstring& path) { return ScanTopItems(L"tar", path); }
bool HasManyTopItemsBga(const std::wstring& path) { return ScanTopItems(L"bza", path); }
bool HasManyTopItemsImp(const std::wstring& path) { return ScanTopItems(L"imp", path); }
bool HasManyTopItemsKty(const std::wstring& path) { return ScanTopItems(L"kty", path); }
bool HasManyTopItemsAce(const std::wstring& path) { return ScanTopItems(L"ace", path); }
bool HasManyTopItemsHki(const std::wstring& path) { return ScanTopItems(L"hki", path); }

}  // namespace ArchiverDLL_Inspect
