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

using Scanner = bool (*)(const std::wstring&);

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
  bool many = false;
  std::string folder;  // the first top-level folder seen; empty while none was
  int rootEntries = 0;
  INDIVIDUALINFO info{};
  listing.ForEachEntry(info, [&](const INDIVIDUALINFO& entry) {
    const std::string name = EntryBytes(entry);
    const size_t slash = name.find('/');
    if (slash == std::string::npos) {
      many = ++rootEntries >= 2;
    } else if (slash > 0) {  // a name beginning with "/" names the empty folder: no item
      const std::string top = name.substr(0, slash);
      if (folder.empty()) folder = top;
      else many = top != folder;
    }
    return !many;
  });
  return many || (!folder.empty() && rootEntries == 1);
}

// The scanner of an archiver; null for one whose archives are not inspected.
Scanner ScannerOf(Archiver archiver) {
  switch (archiver) {
    case Archiver::UnLha32: return HasManyTopItemsLzh;
    case Archiver::UnZip32: return HasManyTopItemsZip;
    case Archiver::Cab32: return HasManyTopItemsCab;
    case Archiver::UnGCA32: return HasManyTopItemsGca;
    case Archiver::UnRAR32: return HasManyTopItemsRar;
    case Archiver::SevenZip32: return HasManyTopItemsSevenZip;
    case Archiver::Yz1: return HasManyTopItemsYz1;
    case Archiver::UnArj32J: return HasManyTopItemsArj;
    case Archiver::Tar32: return HasManyTopItemsTar;
    case Archiver::Bga32: return HasManyTopItemsBga;
    case Archiver::UnImp32: return HasManyTopItemsImp;
    case Archiver::Kty32: return HasManyTopItemsKty;
    case Archiver::UnAce32: return HasManyTopItemsAce;
    case Archiver::UnHki32: return HasManyTopItemsHki;
    default: return nullptr;
  }
}

}  // namespace

bool NeedsExtractFolder(const std::wstring& path) {
  const std::wstring extension = Module5::GetExtension(path);
  if (_wcsicmp(extension.c_str(), L"exe") == 0) return NeedsExtractFolderSfx(path);
  const TypeRow* row = ArchiveTypes::FindType(extension);
  const Archiver archiver = row ? row->archiver : Archiver::None;
  // No presence flag is tested: the check before the batch has vouched for the archiver.
  switch (archiver) {
    case Archiver::UnZip32:
      return ArchiveTypes::ZipRoute() == Archiver::SevenZip32 ? HasManyTopItemsSevenZip(path)
                                                              : HasManyTopItemsZip(path);
    case Archiver::Yz2Dec: return programContext().IsYz2DEC;
    case Archiver::UnBel32:  // one entry at most
      return false;
    default:
      // Archives that are not inspected (rk, pqa and unlisted types) get a folder to be safe.
      if (const Scanner scanner = ScannerOf(archiver)) return scanner(path);
      return true;
  }
}

bool NeedsExtractFolderSfx(const std::wstring& path) {
  const TypeRow* row = ArchiveTypes::FindSfxType(ArchiveInformation::GetSfxArchiveType(path));
  // The zip code means UNZIP32 whatever [GENERAL] Use7Zip says; rk, pqa and none answer false.
  const Scanner scanner = row ? ScannerOf(row->archiver) : nullptr;
  return scanner ? scanner(path) : false;
}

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
