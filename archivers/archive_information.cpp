#include "archivers/archive_information.h"

#include "archivers/archive_types.h"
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

constexpr int16_t kUsable = 0, kNotPresent = 1, kBroken = 2, kOldUnZip32 = 3, kPassword = 4, kUnlisted = 5,
                  kNoSfx = 6, kUndecided = 999;

// Whether the row's probe accepts the self-extractor.
bool SfxProbeAccepts(const TypeRow& row, const std::wstring& path, const std::string& ansiPath, bool use7Zip) {
  const int mode = row.sfxCheckMode.value_or(row.checkMode);
  switch (row.archiver) {
    case Archiver::UnZip32: {
      // A self-extracting zip always means UNZIP32; while 7-ZIP32 serves zip it is not probed.
      if (use7Zip || !IsPresent(Archiver::UnZip32)) return false;
      ArchiverDLL::Library& unzip = Library(Archiver::UnZip32);
      return unzip.GetVersion() >= kUnZip32Version && unzip.CheckArchive(ansiPath, mode) == 1;
    }
    case Archiver::Yz1: {
      if (!IsPresent(Archiver::Yz1)) return false;
      const int result = Library(Archiver::Yz1).CheckArchive(ansiPath, mode);
      return result == 1 || result == 2;  // 2: protected by a password, still a YZ1 archive
    }
    case Archiver::UnAce32:
      return IsPresent(Archiver::UnAceV2) && IsPresent(Archiver::UnAce32) &&
             Library(Archiver::UnAce32).CheckArchive(ansiPath, mode) == 1;
    case Archiver::RkExe:
      return IsPresent(Archiver::RkExe) && ArchiverEXE_RK::CheckRkArchive(path) == 1;
    default:
      return IsPresent(row.archiver) && Library(row.archiver).CheckArchive(ansiPath, mode) == 1;
  }
}

// The check of an archiver of the common interface: 1 not present, 0 accepted, 2 rejected.
int16_t CheckWithLibrary(Archiver archiver, const std::string& ansiPath, int mode) {
  if (!IsPresent(archiver)) return kNotPresent;
  return Library(archiver).CheckArchive(ansiPath, mode) == 1 ? kUsable : kBroken;
}

}  // namespace

int16_t CheckArchiveByExt(const std::wstring& path) {
  const std::wstring extension = Module5::GetExtension(path);
  if (_wcsicmp(extension.c_str(), L"exe") == 0) return GetSfxArchiveType(path).empty() ? kNoSfx : kUsable;
  const TypeRow* row = ArchiveTypes::FindType(extension);
  if (!row || row->archiver == Archiver::None) return kUnlisted;

  // A path the archivers cannot be given is not theirs to judge.
  const std::optional<std::wstring> usable = AnsiPath::Usable(path);
  if (!usable) return kUndecided;
  const std::string ansiPath = *text::ToAnsiExact(*usable);
  switch (row->archiver) {
    case Archiver::UnZip32: {
      if (ArchiveTypes::ZipRoute() == Archiver::SevenZip32)
        return CheckWithLibrary(Archiver::SevenZip32, ansiPath, row->checkMode);
      if (!IsPresent(Archiver::UnZip32)) return kNotPresent;
      ArchiverDLL::Library& unzip = Library(Archiver::UnZip32);
      if (unzip.GetVersion() < kUnZip32Version) return kOldUnZip32;
      return unzip.CheckArchive(ansiPath, row->checkMode) == 1 ? kUsable : kUndecided;
    }
    case Archiver::Yz1: {
      if (!IsPresent(Archiver::Yz1)) return kNotPresent;
      const int result = Library(Archiver::Yz1).CheckArchive(ansiPath, row->checkMode);
      return result == 1 ? kUsable : result == 2 ? kPassword : kBroken;
    }
    case Archiver::Yz2Dec:
      return IsPresent(Archiver::Yz2Dec) && ArchiverEXE_YZ2::CheckYz2Archive(*usable) == 1 ? kUsable : kNotPresent;
    case Archiver::UnAce32:  // not checked: the extraction library finds out
      return IsPresent(Archiver::UnAce32) && IsPresent(Archiver::UnAceV2) ? kUsable : kNotPresent;
    case Archiver::RkExe:
      return IsPresent(Archiver::RkExe) ? kUsable : kNotPresent;
    case Archiver::UnHki32:
      return IsPresent(Archiver::UnHki32) ? kUsable : kUndecided;
    default:
      return CheckWithLibrary(row->archiver, ansiPath, row->checkMode);
  }
}

std::wstring GetSfxArchiveType(const std::wstring& path) {
  const bool use7Zip = ArchiveTypes::ZipRoute() == Archiver::SevenZip32;
  std::wstring code;
  // A path the archivers cannot be given has no type.
  if (const std::optional<std::wstring> usable = AnsiPath::Usable(path)) {
    const std::string ansiPath = *text::ToAnsiExact(*usable);
    // Every probe runs; the last one that accepts the file wins.
    for (const TypeRow& row : ArchiveTypes::TypeRows()) {
      if (row.sfxCode && SfxProbeAccepts(row, *usable, ansiPath, use7Zip)) code = row.sfxCode;
    }
  }
  programContext().ArchiveType = ArchiveTypes::ConvertArchiveTypeName(code);
  return code;
}

}  // namespace ArchiveInformation
