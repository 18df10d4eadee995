// The folder tree of an archive (ArchiverDLL_TreeViewer): the folders of its entries as nodes below
// one root, kept apart from the control that shows them so the decisions can be checked alone.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ArchiverDLL_TreeViewer {

inline constexpr wchar_t kRootKey[] = L"<ROOT>";

// The first part of a path and everything after its first separator. A "/" is looked for first,
// then a "\"; a path without either gives ("", "").
std::pair<std::wstring, std::wstring> SplitFirstPathPart(const std::wstring& path);

// The nodes of the tree in the order they were added; node 0 is the root.
class FolderTree {
 public:
  struct Node {
    std::wstring key;
    std::wstring text;
    size_t parent;  // the root's parent is itself
  };

  FolderTree();

  // Back to the root alone.
  void Clear();
  const std::vector<Node>& Nodes() const { return nodes_; }
  // The node of a key, or npos.
  size_t Find(const std::wstring& key) const;
  // The texts from the root down joined by "\" ("<ROOT>\a\b").
  std::wstring FullPath(size_t node) const;

  // Adds the missing folder nodes of `path`; the last part (after the last separator) is a file
  // and adds nothing. Answers the nodes added, in order.
  std::vector<size_t> AddFolderNodes(const std::wstring& path);

  static constexpr size_t npos = static_cast<size_t>(-1);

 private:
  std::vector<Node> nodes_;
  std::unordered_map<std::wstring, size_t> index_;
};

// Whether a folder name may become a node, or be typed as a new folder: not empty, not "." or "..",
// not a drive ("C:"), and no separator.
bool IsUsableFolderName(const std::wstring& name);

// Which walk builds the tree of an archive.
enum class TreeEnumerator { RootOnly, Lzh, Zip, SevenZip, Bga };

// The walk for an archive path from its extension, the presence flags and [GENERAL] Use7Zip.
TreeEnumerator ChooseTreeEnumerator(const std::wstring& path);

// Walks the archive's entries through the enumerator's library into `tree` (the root is kept;
// the tree is not cleared). A library that is absent, or an archive that does not open, adds nothing.
void AddTreeFolders(TreeEnumerator enumerator, const std::wstring& path, FolderTree& tree);

// The root, then every folder of the archive's entries.
void BuildArchiveTree(const std::wstring& path, FolderTree& tree);

}  // namespace ArchiverDLL_TreeViewer
