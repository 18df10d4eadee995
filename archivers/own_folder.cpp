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

// What one scan is asked for beyond its answer: the names it walks, and whether to walk them all.
struct ScanRequest {
  bool wholeWalk = false;
  const EntrySeen* seen = nullptr;
};

// The walk of a scanner over the archive of the row named by `extension`. Names are compared as
// the bytes the library gives: "/" never occurs inside a double-byte character.
Inspection ScanTopItems(const wchar_t* extension, const std::wstring& path, const ScanRequest& request = {}) {
  const TypeRow& row = *ArchiveTypes::FindType(extension);
  ArchiverDLL::OpenListing listing(ArchiveTypes::Library(ArchiveTypes::ListingArchiver(row.archiver)),
                                   programContext().Owner(), path, row.ownFolderOpenMode);
  if (!listing.IsOpen()) return {false, false};
  bool many = false;
  bool stopped = false;
  std::string folder;  // the first top-level folder seen; empty while none was
  int rootEntries = 0;
  INDIVIDUALINFO info{};
  listing.ForEachEntry(info, [&](const INDIVIDUALINFO& entry) {
    const std::string name = EntryBytes(entry);
    if (request.seen) (*request.seen)(name);
    if (many) return true;  // only the names are wanted now
    const size_t slash = name.find('/');
    if (slash == std::string::npos) {
      many = ++rootEntries >= 2;
    } else if (slash > 0) {  // a name beginning with "/" names the empty folder: no item
      const std::string top = name.substr(0, slash);
      if (folder.empty()) folder = top;
      else many = top != folder;
    }
    stopped = many && !request.wholeWalk;
    return !stopped;
  });
  return {many || (!folder.empty() && rootEntries == 1), !stopped};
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

Inspection InspectSfx(const std::wstring& path, const ScanRequest& request) {
  const TypeRow* row = ArchiveTypes::FindSfxType(ArchiveInformation::GetSfxArchiveType(path));
  // The zip code means UNZIP32 whatever [GENERAL] Use7Zip says; rk, pqa and none answer false.
  const wchar_t* scanned = row ? ScannedExtension(row->archiver) : nullptr;
  return scanned ? ScanTopItems(scanned, path, request) : Inspection{false, false};
}

// The own-folder decision by extension; the scanners' walks take `request`.
Inspection Inspect(const std::wstring& path, const ScanRequest& request) {
  const std::wstring extension = Module5::GetExtension(path);
  if (_wcsicmp(extension.c_str(), L"exe") == 0) return InspectSfx(path, request);
  const TypeRow* row = ArchiveTypes::FindType(extension);
  const Archiver archiver = row ? row->archiver : Archiver::None;
  // No presence flag is tested: the check before the batch has vouched for the archiver.
  switch (archiver) {
    case Archiver::UnZip32:
      return ScanTopItems(ArchiveTypes::ZipRoute() == Archiver::SevenZip32 ? L"7z" : L"zip", path, request);
    case Archiver::Yz2Dec: return {programContext().IsYz2DEC, false};
    case Archiver::UnBel32:  // one entry at most
      return {false, false};
    default:
      // Archives that are not inspected (rk, pqa and unlisted types) get a folder to be safe.
      if (const wchar_t* scanned = ScannedExtension(archiver)) return ScanTopItems(scanned, path, request);
      return {true, false};
  }
}

}  // namespace

bool NeedsExtractFolder(const std::wstring& path) { return Inspect(path, {}).needsFolder; }

bool NeedsExtractFolderSfx(const std::wstring& path) { return InspectSfx(path, {}).needsFolder; }

Inspection InspectTopItems(const std::wstring& path, bool wholeWalk, const EntrySeen& seen) {
  return Inspect(path, {wholeWalk, &seen});
}

bool HasManyTopItemsLzh(const std::wstring& path) { return ScanTopItems(L"lzh", path).needsFolder; }
bool HasManyTopItemsZip(const std::wstring& path) { return ScanTopItems(L"zip", path).needsFolder; }
bool HasManyTopItemsCab(const std::wstring& path) { return ScanTopItems(L"cab", path).needsFolder; }
bool HasManyTopItemsGca(const std::wstring& path) { return ScanTopItems(L"gca", path).needsFolder; }
bool HasManyTopItemsRar(const std::wstring& path) { return ScanTopItems(L"rar", path).needsFolder; }
bool HasManyTopItemsSevenZip(const std::wstring& path) { return ScanTopItems(L"7z", path).needsFolder; }
bool HasManyTopItemsYz1(const std::wstring& path) { return ScanTopItems(L"yz1", path).needsFolder; }
bool HasManyTopItemsArj(const std::wstring& path) { return ScanTopItems(L"arj", path).needsFolder; }
bool HasManyTopItemsTar(const std::wstring& path) { return ScanTopItems(L"tar", path).needsFolder; }
bool HasManyTopItemsBga(const std::wstring& path) { return ScanTopItems(L"bza", path).needsFolder; }
bool HasManyTopItemsImp(const std::wstring& path) { return ScanTopItems(L"imp", path).needsFolder; }
bool HasManyTopItemsKty(const std::wstring& path) { return ScanTopItems(L"kty", path).needsFolder; }
bool HasManyTopItemsAce(const std::wstring& path) { return ScanTopItems(L"ace", path).needsFolder; }
bool HasManyTopItemsHki(const std::wstring& path) { return ScanTopItems(L"hki", path).needsFolder; }

}  // namespace ArchiverDLL_Inspect
