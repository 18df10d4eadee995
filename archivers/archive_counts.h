// How many entries an archive holds and how many bytes they unpack to (ArchiveInformation). Both
// record the viewer's type name as the viewer's ArchiveType (program context).
#pragma once

#include <cstdint>
#include <string>

namespace ArchiveInformation {

// The entry count; 0 when the archive cannot be counted, a library's own -1 passed on.
int32_t GetArchiveFileCount(const std::wstring& path);

// The sum of the entries' unpacked sizes in bytes; 0 when the archive cannot be measured.
double GetArchiveOriginalSize(const std::wstring& path);

// The summers: one walk over the entries through one archiver, without a presence test or a check.
double GetOriginalSizeLzh(const std::wstring& path);
double GetOriginalSizeZip(const std::wstring& path);
double GetOriginalSizeCab(const std::wstring& path);
double GetOriginalSizeGca(const std::wstring& path);
double GetOriginalSizeRar(const std::wstring& path);
double GetOriginalSizeSevenZip(const std::wstring& path);
double GetOriginalSizeYz1(const std::wstring& path);
double GetOriginalSizeArj(const std::wstring& path);
double GetOriginalSizeTar(const std::wstring& path);
double GetOriginalSizeBga(const std::wstring& path);
double GetOriginalSizeBel(const std::wstring& path);
double GetOriginalSizeImp(const std::wstring& path);
double GetOriginalSizeKty(const std::wstring& path);
double GetOriginalSizeAce(const std::wstring& path);
double GetOriginalSizeHki(const std::wstring& path);
double GetOriginalSizeYz2Dec(const std::wstring& path);
double GetOriginalSizeRk(const std::wstring& path);
// A self-extracting program, through the archiver GetSfxArchiveType finds; records that type code
// itself (not its viewer name) as the viewer's ArchiveType (program context).
double GetOriginalSizeExe(const std::wstring& path);

}  // namespace ArchiveInformation
