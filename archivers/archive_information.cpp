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
using ArchiverEXE_RK::ToolCheck;

// Whether the row's probe accepts the self-extractor.
bool SfxProbeAccepts(const TypeRow& row, const std::wstring& path, const std::optional<std::string>& libraryPath,
                     bool use7Zip) {
  if (row.archiver == Archiver::RkExe)
    return IsPresent(Archiver::RkExe) && ArchiverEXE_RK::CheckRkArchive(path) == ToolCheck::Passed;
  if (!libraryPath) return false;
  const std::string& ansiPath = *libraryPath;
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
    default: return IsPresent(row.archiver) && Library(row.archiver).CheckArchive(ansiPath, mode) == 1;
  }
}

// The check of an archiver of the common interface.
CheckStatus CheckWithLibrary(Archiver archiver, const std::string& ansiPath, int mode) {
  if (!IsPresent(archiver)) return CheckStatus::LibraryMissing;
  return Library(archiver).CheckArchive(ansiPath, mode) == 1 ? CheckStatus::Ok : CheckStatus::Broken;
}

}  // namespace

CheckStatus CheckArchiveByExt(const std::wstring& path) {
  const std::wstring extension = Module5::GetExtension(path);
  if (_wcsicmp(extension.c_str(), L"exe") == 0)
    return GetSfxArchiveType(path).empty() ? CheckStatus::NotSelfExtractor : CheckStatus::Ok;
  const TypeRow* row = ArchiveTypes::FindType(extension);
  if (!row || row->archiver == Archiver::None) return CheckStatus::Unlisted;

  // A path the archivers cannot be given is not theirs to judge.
  const std::optional<std::wstring> usable = AnsiPath::Usable(path);
  if (!usable) return CheckStatus::Internal;
  // The checks that ask no library.
  switch (row->archiver) {
    case Archiver::Yz2Dec:
      return IsPresent(Archiver::Yz2Dec) && ArchiverEXE_YZ2::CheckYz2Archive(*usable) == ToolCheck::Passed
                 ? CheckStatus::Ok
                 : CheckStatus::LibraryMissing;
    case Archiver::UnAce32:  // not checked: the extraction library finds out
      return IsPresent(Archiver::UnAce32) && IsPresent(Archiver::UnAceV2) ? CheckStatus::Ok
                                                                          : CheckStatus::LibraryMissing;
    case Archiver::RkExe: return IsPresent(Archiver::RkExe) ? CheckStatus::Ok : CheckStatus::LibraryMissing;
    case Archiver::UnHki32: return IsPresent(Archiver::UnHki32) ? CheckStatus::Ok : CheckStatus::Internal;
    default: break;
  }

  // A library takes the path whole or in its short form, never one its buffer would cut.
  const std::optional<std::string> libraryPath = AnsiPath::ArchiverBytes(path);
  if (!libraryPath) return CheckStatus::Internal;
  const std::string& ansiPath = *libraryPath;
  switch (row->archiver) {
    case Archiver::UnZip32: {
      if (ArchiveTypes::ZipRoute() == Archiver::SevenZip32)
        return CheckWithLibrary(Archiver::SevenZip32, ansiPath, row->checkMode);
      if (!IsPresent(Archiver::UnZip32)) return CheckStatus::LibraryMissing;
      ArchiverDLL::Library& unzip = Library(Archiver::UnZip32);
      if (unzip.GetVersion() < kUnZip32Version) return CheckStatus::OldUnZip32;
      return unzip.CheckArchive(ansiPath, row->checkMode) == 1 ? CheckStatus::Ok : CheckStatus::Internal;
    }
    case Archiver::Yz1: {
      if (!IsPresent(Archiver::Yz1)) return CheckStatus::LibraryMissing;
      const int result = Library(Archiver::Yz1).CheckArchive(ansiPath, row->checkMode);
      return result == 1 ? CheckStatus::Ok : result == 2 ? CheckStatus::Password : CheckStatus::Broken;
    }
    default: return CheckWithLibrary(row->archiver, ansiPath, row->checkMode);
  }
}

std::wstring GetSfxArchiveType(const std::wstring& path) {
  const bool use7Zip = ArchiveTypes::ZipRoute() == Archiver::SevenZip32;
  std::wstring code;
  // A path the archivers cannot be given has no type; one too long for the libraries' buffers is
  // left to rk.exe.
  if (const std::optional<std::wstring> usable = AnsiPath::Usable(path)) {
    const std::optional<std::string> libraryPath = AnsiPath::ArchiverBytes(path);
    // Every probe runs; the last one that accepts the file wins.
    for (const TypeRow& row : ArchiveTypes::TypeRows()) {
      if (row.sfxCode && SfxProbeAccepts(row, *usable, libraryPath, use7Zip)) code = row.sfxCode;
    }
  }
  programContext().ArchiveType = ArchiveTypes::ConvertArchiveTypeName(code);
  return code;
}

}  // namespace ArchiveInformation
