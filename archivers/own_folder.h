// Whether an archive needs a folder of its own when the batch extracts it: true when its top level
// holds more than one item, or when its type cannot be inspected (ArchiverDLL_Inspect).
#pragma once

#include <string>
#include <string_view>

#include "archivers/archive_types.h"

namespace ArchiverDLL_Inspect {

bool NeedsExtractFolder(const std::wstring& path);

// The same for an archive the caller has listed through `extractor`, the archiver that extracts it:
// where a scan would walk the entries, `manyListed` answers instead (false when the listing gave no
// entries); the other types are answered as above.
bool NeedsExtractFolder(const std::wstring& path, ArchiveTypes::Archiver extractor, bool manyListed);

// The same for a self-extracting program, through the archiver GetSfxArchiveType finds.
bool NeedsExtractFolderSfx(const std::wstring& path);

// The scanners' count over entry names in the order walked: an entry name without "/" is a top-level
// item of its own, one with "/" belongs to the folder before its first "/" (compared exactly), and
// one that begins with "/" counts as no item.
template <typename Char>
class TopItems {
 public:
  // Takes the next name; true once the answer is settled: many items.
  bool See(std::basic_string_view<Char> name) {
    const size_t slash = name.find(Char('/'));
    if (slash == name.npos) {
      many_ = many_ || ++rootEntries_ >= 2;
    } else if (slash > 0) {
      const std::basic_string_view<Char> top = name.substr(0, slash);
      if (folder_.empty()) folder_ = top;
      else many_ = many_ || top != folder_;
    }
    return many_;
  }
  // True when the distinct top-level folders and the root entries number two or more together.
  bool Many() const { return many_ || (!folder_.empty() && rootEntries_ == 1); }

 private:
  std::basic_string<Char> folder_;  // the first top-level folder seen; empty while none was
  int rootEntries_ = 0;
  bool many_ = false;
};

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
