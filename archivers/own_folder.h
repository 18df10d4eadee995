// Whether an archive needs a folder of its own when the batch extracts it: true when its top level
// holds more than one item, or when its type cannot be inspected (ArchiverDLL_Inspect).
#pragma once

#include <string>

namespace ArchiverDLL_Inspect {

bool NeedsExtractFolder(const std::wstring& path);
// The same for a self-extracting program, through the archiver GetSfxArchiveType finds.
bool NeedsExtractFolderSfx(const std::wstring& path);

// The scanners: true when the distinct top-level folders and the entries outside any folder number
// two or more together; false also when the archive cannot be opened.
bool HasManyTopItemsLzh(const std::wstring& path);
bool HasManyTopItemsZip(const std::wstring& path);
bool HasManyTopItemsCab(const std::wstring& path);
bool HasManyTopItemsGca(const std::wstring& path);
bool HasManyTopItemsRar(const std::wstring& path);
bool HasManyTopItemsSevenZip(const std::wstring& path);
bool HasManyTopItemsYz1(const std::wstring& path);
bool HasManyTopItemsArj(const std::wstring& path);
bool HasManyTopItemsTar(const std::wstring& path);
bool HasManyTopItemsBga(const std::wstring& path);
bool HasManyTopItemsImp(const std::wstring& path);
bool HasManyTopItemsKty(const std::wstring& path);
bool HasManyTopItemsAce(const std::wstring& path);
bool HasManyTopItemsHki(const std::wstring& path);

}  // namespace ArchiverDLL_Inspect
