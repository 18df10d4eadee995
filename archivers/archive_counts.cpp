#include "archivers/archive_counts.h"

#include <optional>

#include "archivers/archive_information.h"
#include "archivers/archive_types.h"
#include "archivers/open_listing.h"
#include "archivers/rk_adapter.h"
#include "archivers/yz2_adapter.h"
#include "common/ansi_path.h"
#include "common/paths.h"
#include "common/program_context.h"
#include "common/text.h"

namespace ArchiveInformation {
namespace {

using ArchiveTypes::Archiver;
using ArchiveTypes::IsPresent;
using ArchiveTypes::Library;
using ArchiveTypes::TypeRow;
using ArchiverDLL::INDIVIDUALINFO;

using Summer = double (*)(const std::wstring&);

bool IsExe(const std::wstring& extension) { return _wcsicmp(extension.c_str(), L"exe") == 0; }

// The row an operation works with: zip goes to the 7z row while [GENERAL] Use7Zip says so.
const TypeRow* Routed(const TypeRow* row) {
  if (row && row->archiver == Archiver::UnZip32 && ArchiveTypes::ZipRoute() == Archiver::SevenZip32)
    return ArchiveTypes::FindType(L"7z");
  return row;
}

// A library is given the path only where it takes it whole (AnsiPath::ArchiverBytes); otherwise it
// accepts nothing and counts nothing.
bool Accepts(Archiver archiver, const std::optional<std::string>& libraryPath, int mode) {
  return libraryPath && Library(archiver).CheckArchive(*libraryPath, mode) == 1;
}

int32_t CountOf(Archiver archiver, const std::optional<std::string>& libraryPath) {
  return libraryPath ? Library(archiver).GetFileCount(*libraryPath) : 0;
}

// The walk of a library summer over the archive of the row named by `extension`.
double SumLibraryEntries(const wchar_t* extension, const std::wstring& path) {
  const TypeRow& row = *ArchiveTypes::FindType(extension);
  ArchiverDLL::OpenListing listing(Library(ArchiveTypes::ListingArchiver(row.archiver)), programContext().Owner(), path,
                                   row.openMode.value_or(0));
  if (!listing.IsOpen()) return 0;
  INDIVIDUALINFO info{};
  double sum = 0;  // floating point: sums beyond 4 GiB stay exact
  switch (row.archiver) {
    case Archiver::UnBel32:
      // The library's one entry comes back together with the end of the walk.
      return listing.FindFirst(&info) == -1 ? info.dwOriginalSize : 0.0;
    case Archiver::UnImp32:
    case Archiver::UnHki32:
      // These libraries give the size through a call of their own after each entry.
      listing.ForEachEntry(info, [&](const INDIVIDUALINFO&) {
        ArchiverDLL::Library& library = listing.Functions();
        const int size = row.archiver == Archiver::UnImp32 ? library.GetOriginalSize(listing.Handle())
                                                           : library.GetArcOriginalSize(listing.Handle());
        // -1 is the call's failure; any other answer is an unsigned 32-bit size.
        if (size != -1) sum += static_cast<uint32_t>(size);
        return true;
      });
      return sum;
    default:
      listing.ForEachEntry(info, [&](const INDIVIDUALINFO& entry) {
        sum += entry.dwOriginalSize;
        return true;
      });
      return sum;
  }
}

// Closes a console archiver's listing, whatever ended the walk.
class ConsoleListing {
 public:
  explicit ConsoleListing(int16_t handle) : handle_(handle) {}
  ~ConsoleListing() {
    try {
      ArchiverEXE_RK::ExeCloseArchive(handle_);
    } catch (...) {
    }
  }
  ConsoleListing(const ConsoleListing&) = delete;
  ConsoleListing& operator=(const ConsoleListing&) = delete;

 private:
  int16_t handle_;
};

// The walk of a console-archiver summer. A failure on the way ends the walk; the sum so far stands.
template <typename Open, typename FindNext>
double SumConsoleEntries(const std::wstring& path, Open open, FindNext findNext) {
  double sum = 0;
  try {
    const int16_t handle = open(path);
    if (handle == -1) return 0;
    ConsoleListing listing(handle);
    INDIVIDUALINFO info{};
    while (findNext(handle, L"*", &info) == 0) sum += info.dwOriginalSize;
  } catch (...) {
  }
  return sum;
}

// The summer of an archiver; null for one whose archives are never enumerated.
Summer SummerOf(Archiver archiver) {
  switch (archiver) {
    case Archiver::UnLha32: return GetOriginalSizeLzh;
    case Archiver::UnZip32: return GetOriginalSizeZip;
    case Archiver::Cab32: return GetOriginalSizeCab;
    case Archiver::UnGCA32: return GetOriginalSizeGca;
    case Archiver::UnRAR32: return GetOriginalSizeRar;
    case Archiver::SevenZip32: return GetOriginalSizeSevenZip;
    case Archiver::Yz1: return GetOriginalSizeYz1;
    case Archiver::UnArj32J: return GetOriginalSizeArj;
    case Archiver::Tar32: return GetOriginalSizeTar;
    case Archiver::Bga32: return GetOriginalSizeBga;
    case Archiver::UnBel32: return GetOriginalSizeBel;
    case Archiver::UnImp32: return GetOriginalSizeImp;
    case Archiver::Kty32: return GetOriginalSizeKty;
    case Archiver::UnAce32: return GetOriginalSizeAce;
    case Archiver::UnHki32: return GetOriginalSizeHki;
    case Archiver::Yz2Dec: return GetOriginalSizeYz2Dec;
    case Archiver::RkExe: return GetOriginalSizeRk;
    default: return nullptr;
  }
}

}  // namespace

int32_t GetArchiveFileCount(const std::wstring& longPath) {
  const std::wstring extension = Module5::GetExtension(longPath);
  // A path the archivers cannot be given has no entries to count.
  const std::optional<std::wstring> usable = AnsiPath::Usable(longPath);
  if (!usable) return 0;
  const std::wstring& path = *usable;
  const std::optional<std::string> ansiPath = AnsiPath::ArchiverBytes(longPath);
  int32_t count = 0;
  if (IsExe(extension)) {
    // The check that found the type stands for the presence test and the check here.
    const std::wstring code = GetSfxArchiveType(path);
    if (const TypeRow* row = ArchiveTypes::FindSfxType(code)) {
      count =
          row->archiver == Archiver::RkExe ? ArchiverEXE_RK::GetRkFileCount(path) : CountOf(row->archiver, ansiPath);
    }
    programContext().ArchiveType = ArchiveTypes::ConvertArchiveTypeName(code);
    return count;
  }

  if (const TypeRow* row = Routed(ArchiveTypes::FindType(extension))) {
    switch (row->archiver) {
      case Archiver::UnZip32:
        if (IsPresent(Archiver::UnZip32)) {
          ArchiverDLL::Library& unzip = Library(Archiver::UnZip32);
          // Above version 90 the library is trusted to count without a check.
          if (unzip.GetVersion() > kUnZip32Version || Accepts(Archiver::UnZip32, ansiPath, row->checkMode))
            count = CountOf(Archiver::UnZip32, ansiPath);
        }
        break;
      case Archiver::Yz1:
        // A password (check result 2) does not keep the entries from being counted.
        if (IsPresent(Archiver::Yz1) && ansiPath && Library(Archiver::Yz1).CheckArchive(*ansiPath, row->checkMode) != 0)
          count = CountOf(Archiver::Yz1, ansiPath);
        break;
      case Archiver::UnAce32:
        if (IsPresent(Archiver::UnAce32) && IsPresent(Archiver::UnAceV2) &&
            Accepts(Archiver::UnAce32, ansiPath, row->checkMode))
          count = CountOf(Archiver::UnAce32, ansiPath);
        break;
      case Archiver::RkExe:
        if (IsPresent(Archiver::RkExe)) count = ArchiverEXE_RK::GetRkFileCount(path);
        break;
      case Archiver::UnHki32:
        if (IsPresent(Archiver::UnHki32)) count = CountOf(Archiver::UnHki32, ansiPath);
        break;
      case Archiver::Yz2Dec:  // yz2dec.exe is not asked for a count
      case Archiver::None: break;
      default:
        if (IsPresent(row->archiver) && Accepts(row->archiver, ansiPath, row->checkMode))
          count = CountOf(row->archiver, ansiPath);
        break;
    }
  }
  programContext().ArchiveType = ArchiveTypes::ConvertArchiveTypeName(extension);
  return count;
}

double GetArchiveOriginalSize(const std::wstring& longPath) {
  const std::wstring extension = Module5::GetExtension(longPath);
  // A path the archivers cannot be given has nothing to measure.
  const std::optional<std::wstring> usable = AnsiPath::Usable(longPath);
  if (!usable) return 0;
  const std::wstring& path = *usable;
  if (IsExe(extension)) return GetOriginalSizeExe(path);

  const std::optional<std::string> ansiPath = AnsiPath::ArchiverBytes(longPath);
  double size = 0;
  if (const TypeRow* row = Routed(ArchiveTypes::FindType(extension))) {
    switch (row->archiver) {
      case Archiver::UnZip32:
        if (IsPresent(Archiver::UnZip32)) {
          // Below version 90 the size is taken without a check.
          if (Library(Archiver::UnZip32).GetVersion() < kUnZip32Version ||
              Accepts(Archiver::UnZip32, ansiPath, row->checkMode))
            size = GetOriginalSizeZip(path);
        }
        break;
      case Archiver::Yz1:
        if (IsPresent(Archiver::Yz1) && ansiPath && Library(Archiver::Yz1).CheckArchive(*ansiPath, row->checkMode) != 0)
          size = GetOriginalSizeYz1(path);
        break;
      case Archiver::UnAce32:
        if (IsPresent(Archiver::UnAce32) && IsPresent(Archiver::UnAceV2) &&
            Accepts(Archiver::UnAce32, ansiPath, row->checkMode))
          size = GetOriginalSizeAce(path);
        break;
      case Archiver::Yz2Dec:
      case Archiver::RkExe:
      case Archiver::UnHki32:
        // Measured without a check.
        if (IsPresent(row->archiver)) size = SummerOf(row->archiver)(path);
        break;
      case Archiver::Paqar32:  // never enumerated
      case Archiver::None: break;
      default:
        if (IsPresent(row->archiver) && Accepts(row->archiver, ansiPath, row->checkMode))
          size = SummerOf(row->archiver)(path);
        break;
    }
  }
  programContext().ArchiveType = ArchiveTypes::ConvertArchiveTypeName(extension);
  return size;
}

double GetOriginalSizeLzh(const std::wstring& path) { return SumLibraryEntries(L"lzh", path); }
double GetOriginalSizeZip(const std::wstring& path) { return SumLibraryEntries(L"zip", path); }
double GetOriginalSizeCab(const std::wstring& path) { return SumLibraryEntries(L"cab", path); }
double GetOriginalSizeGca(const std::wstring& path) { return SumLibraryEntries(L"gca", path); }
double GetOriginalSizeRar(const std::wstring& path) { return SumLibraryEntries(L"rar", path); }
double GetOriginalSizeSevenZip(const std::wstring& path) { return SumLibraryEntries(L"7z", path); }
double GetOriginalSizeYz1(const std::wstring& path) { return SumLibraryEntries(L"yz1", path); }
double GetOriginalSizeArj(const std::wstring& path) { return SumLibraryEntries(L"arj", path); }
double GetOriginalSizeTar(const std::wstring& path) { return SumLibraryEntries(L"tar", path); }
double GetOriginalSizeBga(const std::wstring& path) { return SumLibraryEntries(L"bza", path); }
double GetOriginalSizeBel(const std::wstring& path) { return SumLibraryEntries(L"bel", path); }
double GetOriginalSizeImp(const std::wstring& path) { return SumLibraryEntries(L"imp", path); }
double GetOriginalSizeKty(const std::wstring& path) { return SumLibraryEntries(L"kty", path); }
double GetOriginalSizeAce(const std::wstring& path) { return SumLibraryEntries(L"ace", path); }
double GetOriginalSizeHki(const std::wstring& path) { return SumLibraryEntries(L"hki", path); }

double GetOriginalSizeYz2Dec(const std::wstring& path) {
  return SumConsoleEntries(path, ArchiverEXE_YZ2::Yz2OpenArchive, ArchiverEXE_YZ2::Yz2FindNext);
}

double GetOriginalSizeRk(const std::wstring& path) {
  return SumConsoleEntries(path, ArchiverEXE_RK::RkOpenArchive, ArchiverEXE_RK::RkFindNext);
}

double GetOriginalSizeExe(const std::wstring& path) {
  // The check that found the type stands for the presence test and the check here.
  const std::wstring code = GetSfxArchiveType(path);
  double size = 0;
  if (const TypeRow* row = ArchiveTypes::FindSfxType(code)) {
    if (const Summer summer = SummerOf(row->archiver)) size = summer(path);
  }
  // The code itself, not its viewer name.
  programContext().ArchiveType = code;
  return size;
}

}  // namespace ArchiveInformation
