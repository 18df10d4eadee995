// Whether a file is an archive the program can handle, and which archiver accepts a
// self-extracting program (ArchiveInformation).
#pragma once

#include <cstdint>
#include <string>

namespace ArchiveInformation {

// UNZIP32 below this version (the value of UnZipGetVersion) is not trusted with zip archives.
inline constexpr int kUnZip32Version = 90;

// 0 usable, 1 archiver not present, 2 not a valid archive, 3 UNZIP32 older than version 90,
// 4 YZ1 archive with a password, 5 extension not listed, 6 self-extractor nobody accepts,
// 999 no decision.
int16_t CheckArchiveByExt(const std::wstring& path);

// The type code of the last present archiver that accepts the self-extracting program ("LZH",
// "ZIP", ..., "HKI"; "" for none). Records its viewer type name as the
// viewer's ArchiveType in the program context.
std::wstring GetSfxArchiveType(const std::wstring& path);

}  // namespace ArchiveInformation
