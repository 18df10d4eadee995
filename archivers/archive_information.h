// Whether a file is an archive the program can handle, and which archiver accepts a
// self-extracting program (ArchiveInformation).
#pragma once

#include <cstdint>
#include <string>

namespace ArchiveInformation {

// UNZIP32 below this version (the value of UnZipGetVersion) is not trusted with zip archives.
inline constexpr int kUnZip32Version = 90;

// The verdict of an archive check; the numbers are the ones the program has always used.
enum class CheckStatus : int16_t {
  Ok = 0,                // usable
  LibraryMissing = 1,    // its archiver is not present
  Broken = 2,            // not a valid archive
  OldUnZip32 = 3,        // UNZIP32 older than kUnZip32Version
  Password = 4,          // a YZ1 archive with a password
  Unlisted = 5,          // an extension the check does not list
  NotSelfExtractor = 6,  // a program no archiver accepts
  Internal = 999,        // no decision
};

CheckStatus CheckArchiveByExt(const std::wstring& path);

// The type code of the last present archiver that accepts the self-extracting program ("LZH",
// "ZIP", ..., "HKI"; "" for none). Records its viewer type name as the
// viewer's ArchiveType in the program context.
std::wstring GetSfxArchiveType(const std::wstring& path);

}  // namespace ArchiveInformation
