// Whether an archive needs a folder of its own when the batch extracts it: true when its top level
// holds more than one item, or when its type cannot be inspected (ArchiverDLL_Inspect).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ArchiverDLL_Inspect {

bool NeedsExtractFolder(const std::wstring& path);

// The same for a self-extracting program, through the archiver GetSfxArchiveType finds.
bool NeedsExtractFolderSfx(const std::wstring& path);

// NeedsExtractFolder for a caller that also needs the entries' names: each name the scan walks (in
// the code page, as the library gives it) goes to `seen`. With `wholeWalk` the walk goes on past
// the answer to the last entry.
struct Inspection {
  bool needsFolder = true;
  bool walkedAll = false;  // the archive was opened and every entry it lists went to `seen`
};
using EntrySeen = std::function<void(std::string_view name)>;
Inspection InspectTopItems(const std::wstring& path, bool wholeWalk, const EntrySeen& seen);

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
