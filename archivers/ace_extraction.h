// ACE archives are extracted through UnACEv2.dll's ACEExtract, which takes a parameter block
// rather than a command line.
#pragma once

#include <cstdint>
#include <string>

namespace ArchiverDLL_ACEV2 {

// Extracts the entries `fileList` names ("*.*" for all) into `target`, keeping stored paths; the
// result of ACEExtract unchanged (0 success). Fails (non-zero) when the library cannot be used or a
// path cannot be named in the code page or does not fit the library's buffer, not even in its short
// form.
std::int32_t ExtractByUnACEV2(const std::wstring& archive, const std::wstring& fileList, const std::wstring& target);

}  // namespace ArchiverDLL_ACEV2
