// Taking paths apart and putting them together, making and removing folder chains, finding a
// program on the search path, and the long form of a path. The separator is the backslash; the
// searches for "\" and "." run from the end of the text.
#pragma once

#include <string>

namespace Module5 {

// The text before the last "\"; "c:\" when there is none.
std::wstring GetParentFolder(const std::wstring& path);

// The text after the last "\"; the whole text when there is none.
std::wstring GetFileName(const std::wstring& path);

// The text before the last "."; throws tallowick::Failure (InvalidArgument) when there is none.
std::wstring RemoveExtension(const std::wstring& path);

// The text after the last ".", as it is written; the whole text when there is none.
std::wstring GetExtension(const std::wstring& path);

// Creates every missing folder of the path; the first part (the drive) is taken as existing.
// Throws tallowick::Failure (FileSystem) when a folder cannot be made; folders made stay.
void MakeFolderTree(const std::wstring& path);

// Deletes the files lying directly in base\relative, then removes that folder and its parents
// while they are empty, never climbing above `base`. True when the climb reached `base` itself.
// Failures inside are ignored. A relative folder with a ".." part deletes nothing.
bool RemoveFolderTree(const std::wstring& base, const std::wstring& relative);

// True when the name holds a character file names may not hold (IsValidFileName in ui/ tells the
// user).
bool HasForbiddenFileNameCharacter(const std::wstring& name);

// The path in double quotes when it holds a plain blank, whatever its length; else unchanged. The
// one place a text is quoted for a command line; a caller whose receiver has a limit measures the
// result against it.
std::wstring QuotePathSpaces(const std::wstring& path);

}  // namespace Module5

namespace Module6 {

// Looks the name up in the system's search order less the current folder: the program's folder, the
// system folders, the Windows folder, the PATH variable's folders named in full. On a hit, `folder`
// is the found path without the trailing name as given (so a bare file name gives its folder with a
// trailing "\", and a full path gives ""); otherwise `folder` is "" and the result false.
bool FindFileOnPath(const std::wstring& fileName, std::wstring& folder);

}  // namespace Module6

namespace Module13 {

// The long form of a path: the root (drive or \\server\share) in upper case, every other part as
// the file system stores it, no trailing "\" except after a bare root. "" when a part is missing
// or holds a wildcard ("*", "?"), which would otherwise be answered with some matching file.
std::wstring ExpandLongPath(const std::wstring& path);

// The long form of the folder expanded last, for one operation that expands many paths in the
// same folders (a drop of many files, a long path list): their paths share all but the last part,
// and each part looked up is a trip to the file system. The operation makes one and hands it to
// each of its calls; it is forgotten with the operation, and a plain call keeps nothing.
class LongFolderCache {
 private:
  friend std::wstring ExpandLongPath(const std::wstring& path, LongFolderCache& cache);
  std::wstring given_;  // the folder as given, with its trailing "\"
  std::wstring result_;
};

// As above; the folders of `path` found in `cache` are not looked up again.
std::wstring ExpandLongPath(const std::wstring& path, LongFolderCache& cache);

}  // namespace Module13
