#include "viewer/archive_tree.h"

#include <windows.h>

#include <cstring>
#include <tuple>

#include "archivers/archive_types.h"
#include "archivers/open_listing.h"
#include "common/paths.h"
#include "common/program_context.h"
#include "common/settings_file.h"
#include "common/text.h"
#include "common/platform_segment.h"

namespace ArchiverDLL_TreeViewer {
namespace {

using ArchiveTypes::Archiver;

// Between the names of a key. A name never holds "/" (it splits first), so "a/bc" and "ab/c"
// keep two keys, and "a\b" as one name differs from a and b as two.
constexpr wchar_t kKeySeparator = L'/';

}  // namespace

std::pair<std::wstring, std::wstring> SplitFirstPathPart(const std::wstring& path) {
  size_t at = path.find(L'/');
  if (at == std::wstring::npos) at = path.find(L'\\');
  if (at == std::wstring::npos) return {L"", L""};
  return {path.substr(0, at), path.substr(at + 1)};
}

bool IsUsableFolderName(const std::wstring& name) {
  // A name read with "/" as the separator may hold "\": each of its parts must be usable too,
  // since the chosen folder is later taken apart at "\".
  size_t start = 0;
  while (true) {
    const size_t end = name.find(L'\\', start);
    const std::wstring part = name.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    // ".", ".." and the names the platform reads as them.
    if (PlatformSegment::NamesNothing(part)) return false;
    if (part.find_first_of(L"/:*?\"<>|") != std::wstring::npos) return false;
    if (end == std::wstring::npos) return true;
    start = end + 1;
  }
}

FolderTree::FolderTree() { Clear(); }

void FolderTree::Clear() {
  nodes_.assign(1, Node{kRootKey, kRootKey, 0});
  index_.clear();
  index_.emplace(kRootKey, 0);
}

size_t FolderTree::Find(const std::wstring& key) const {
  const auto found = index_.find(key);
  return found == index_.end() ? npos : found->second;
}

std::wstring FolderTree::FullPath(size_t node) const {
  std::vector<size_t> chain{node};
  while (chain.back() != 0) chain.push_back(nodes_[chain.back()].parent);
  std::wstring path;
  for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
    if (!path.empty()) path += L'\\';
    path += nodes_[*at].text;
  }
  return path;
}

std::vector<size_t> FolderTree::AddFolderNodes(const std::wstring& path) {
  std::vector<size_t> added;
  std::wstring key = kRootKey;
  size_t parent = 0;
  auto [head, rest] = SplitFirstPathPart(path);
  // An empty part ends the walk, and so does a part that names no folder of its own ("..", "C:"):
  // a node for it would let files be staged outside the staging folder.
  while (!head.empty() && IsUsableFolderName(head)) {
    key += kKeySeparator;
    key += head;
    size_t node = Find(key);
    if (node == npos) {
      node = nodes_.size();
      nodes_.push_back(Node{key, head, parent});
      index_.emplace(key, node);
      added.push_back(node);
    }
    parent = node;
    std::tie(head, rest) = SplitFirstPathPart(rest);
  }
  return added;
}

TreeEnumerator ChooseTreeEnumerator(const std::wstring& path) {
  const ProgramContext& context = programContext();
  const std::wstring extension = text::Lower(Module5::GetExtension(path));
  if (extension == L"lzh") return context.IsUnLha32 ? TreeEnumerator::Lzh : TreeEnumerator::RootOnly;
  if (extension == L"zip") {
    const bool use7Zip = Module4::ReadSettingInt(Setting::General::Use7Zip) != 0;
    if (!use7Zip && context.IsZip32J && context.IsZip32) return TreeEnumerator::Zip;
    return context.Is7Zip32 ? TreeEnumerator::SevenZip : TreeEnumerator::RootOnly;
  }
  if (extension == L"7z") return context.Is7Zip32 ? TreeEnumerator::SevenZip : TreeEnumerator::RootOnly;
  if (extension == L"bza" || extension == L"gza") {
    return context.IsBGA32 ? TreeEnumerator::Bga : TreeEnumerator::RootOnly;
  }
  return TreeEnumerator::RootOnly;
}

void AddTreeFolders(TreeEnumerator enumerator, const std::wstring& path, FolderTree& tree) {
  Archiver archiver;
  DWORD mode = 0x400000;
  switch (enumerator) {
    case TreeEnumerator::Lzh: archiver = Archiver::UnLha32; break;
    // The zip libraries that add have no listing of their own: UNZIP32 reads the entries.
    case TreeEnumerator::Zip: archiver = Archiver::UnZip32; break;
    case TreeEnumerator::SevenZip: archiver = Archiver::SevenZip32; break;
    case TreeEnumerator::Bga:
      archiver = Archiver::Bga32;
      mode = 0x200;
      break;
    default: return;
  }
  ArchiverDLL::OpenListing listing(ArchiveTypes::Library(archiver), programContext().Owner(), path, mode);
  if (!listing.IsOpen()) return;
  ArchiverDLL::INDIVIDUALINFO info{};
  // Archives list their entries folder by folder. Only the part before the last separator makes
  // folders, so an entry whose part equals the one before adds nothing new.
  std::wstring lastFolder;
  listing.ForEachEntry(info, [&](const ArchiverDLL::INDIVIDUALINFO& entry) {
    const std::wstring name = EntryName(entry);
    const size_t last = name.find_last_of(L"/\\");
    if (last == std::wstring::npos) return true;
    if (name.compare(0, last + 1, lastFolder) != 0) {
      lastFolder.assign(name, 0, last + 1);
      tree.AddFolderNodes(name);
    }
    return true;
  });
}

void BuildArchiveTree(const std::wstring& path, FolderTree& tree) {
  tree.Clear();
  AddTreeFolders(ChooseTreeEnumerator(path), path, tree);
}

}  // namespace ArchiverDLL_TreeViewer
