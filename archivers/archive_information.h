// Whether a file is an archive the program can handle (ArchiveInformation).
#pragma once

#include <cstdint>
#include <string>

namespace ArchiveInformation {

// 0 usable, 1 archiver not present, 2 not a valid archive, 3 UNZIP32 older than version 90,
// 4 YZ1 archive with a password, 5 extension not listed, 6 self-extractor nobody accepts,
// 999 no decision.
int16_t CheckArchiveByExt(const std::wstring& path);

}  // namespace ArchiveInformation
