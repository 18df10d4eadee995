#include "common/paths.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/failure.h"
#include "common/file_system.h"
#include "common/handles.h"
#include "common/text.h"

namespace Module5 {

std::wstring GetParentFolder(const std::wstring& path) {
  const size_t slash = path.rfind(L'\\');
  if (slash == std::wstring::npos) return L"c:\\";
  return path.substr(0, slash);
}

std::wstring GetFileName(const std::wstring& path) {
  const size_t slash = path.rfind(L'\\');
  if (slash == std::wstring::npos) return path;
  return path.substr(slash + 1);
}

std::wstring RemoveExtension(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos) {
    throw tallowick::Failure(tallowick::FailureKind::InvalidArgument, "no extension to remove: " + text::ToAnsi(path));
  }
  return path.substr(0, dot);
}

std::wstring GetExtension(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos) return path;
  return path.substr(dot + 1);
}

void MakeFolderTree(const std::wstring& path) {
  // The first part is the root and is taken as existing: the drive, or \\server\share.
  size_t end = path.find(L'\\');
  if (path.starts_with(L"\\\\")) {
    end = path.find(L'\\', 2);
    if (end != std::wstring::npos) end = path.find(L'\\', end + 1);
  }
  while (end != std::wstring::npos) {
    const size_t next = path.find(L'\\', end + 1);
    // An empty part (doubled or trailing backslash) names no further folder.
    if (next != end + 1 && end + 1 < path.size()) {
      const std::wstring folder = path.substr(0, next);
      if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES && !CreateDirectoryW(folder.c_str(), nullptr)) {
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS) {
          throw tallowick::Failure(tallowick::FailureKind::FileSystem,
                                   "cannot create the folder " + text::ToAnsi(folder), error);
        }
      }
    }
    end = next;
  }
}

namespace {

// True when a part of the relative folder climbs out of its base ("..", also as ". ." forms that
// the platform shortens to it); the relative folder comes from inside an archive.
bool LeavesBase(const std::wstring& relative) {
  size_t start = 0;
  for (;;) {
    const size_t end = relative.find_first_of(L"\\/", start);
    const std::wstring part = relative.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (part.find_first_not_of(L". ") == std::wstring::npos && part.find(L"..") != std::wstring::npos) return true;
    if (end == std::wstring::npos) return false;
    start = end + 1;
  }
}

}  // namespace

bool RemoveFolderTree(const std::wstring& base, const std::wstring& relative) {
  if (LeavesBase(relative)) return false;
  std::wstring current = base;
  if (!current.ends_with(L'\\')) current += L'\\';
  current += relative;

  const std::wstring folder = current.ends_with(L'\\') ? current : current + L'\\';
  WIN32_FIND_DATAW data;
  win::FindHandle find(FindFirstFileW((folder + L"*.*").c_str(), &data));
  if (find) {
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + data.cFileName).c_str());
    } while (FindNextFileW(find.Get(), &data));
  }
  find.Close();

  // Climb back towards the base, removing each folder on the way when it is empty.
  for (;;) {
    if (current == base) return true;
    const size_t slash = current.rfind(L'\\');
    if (current.size() <= base.size() || slash == std::wstring::npos) return false;
    RemoveDirectoryW(current.c_str());
    current.resize(slash);
  }
}

bool HasForbiddenFileNameCharacter(const std::wstring& name) {
  return name.find_first_of(L"\\/:,;*?\"<>|") != std::wstring::npos;
}

std::wstring QuotePathSpaces(const std::wstring& path) {
  // Quoted whatever its length: the platform's own quoting gives up beyond 260 characters and hands
  // the text back bare, which a command line then splits at its blank.
  const std::wstring text(path, 0, std::min(path.find(L'\0'), path.size()));
  return text.find(L' ') == std::wstring::npos ? text : L"\"" + text + L"\"";
}

}  // namespace Module5

namespace Module6 {
namespace {

// A folder the platform names through one of its folder calls; "" when it names none.
std::wstring PlatformFolder(UINT(WINAPI* get)(LPWSTR, UINT)) {
  std::wstring folder(MAX_PATH, L'\0');
  UINT length = get(folder.data(), static_cast<UINT>(folder.size()));
  if (length >= folder.size()) {
    folder.assign(length, L'\0');
    length = get(folder.data(), static_cast<UINT>(folder.size()));
    if (length >= folder.size()) length = 0;
  }
  folder.resize(length);
  return folder;
}

// Whether a folder of the PATH variable is named in full. A relative one ("", ".", "bin", "C:bin")
// is read against the current folder.
bool IsFullFolder(std::wstring_view folder) {
  return (folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/')) ||
         folder.starts_with(L"\\\\");
}

// The system's search order less the current folder, which may be any folder a file association
// started the program in (a download folder): the program's folder, the system folders, the Windows
// folder, and the PATH variable's folders named in full.
std::wstring SearchFolders() {
  const std::wstring windows = PlatformFolder(GetWindowsDirectoryW);
  std::wstring folders = Module5::GetParentFolder(FileSystem::RunningProgramPath()) + L';' +
                         PlatformFolder(GetSystemDirectoryW) + L';' + windows + L"\\System;" + windows;
  std::wstring path(GetEnvironmentVariableW(L"PATH", nullptr, 0), L'\0');
  const DWORD length = GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size()));
  path.resize(length < path.size() ? length : 0);
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find(L';', start), path.size());
    const std::wstring_view folder = std::wstring_view(path).substr(start, end - start);
    if (IsFullFolder(folder)) (folders += L';') += folder;
    start = end + 1;
  }
  return folders;
}

// The platform's search of one folder: the path of the hit, file or folder.
std::optional<std::wstring> SearchOneFolder(const std::wstring& folder, const std::wstring& fileName) {
  std::wstring buffer(261, L'\0');
  DWORD length =
      SearchPathW(folder.c_str(), fileName.c_str(), nullptr, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  // A hit longer than the buffer: the platform gives the room it needs, so ask once more.
  if (length >= buffer.size()) {
    buffer.assign(length, L'\0');
    length = SearchPathW(folder.c_str(), fileName.c_str(), nullptr, static_cast<DWORD>(buffer.size()), buffer.data(),
                         nullptr);
    if (length >= buffer.size()) length = 0;
  }
  if (length == 0) return std::nullopt;
  buffer.resize(length);
  return buffer;
}

}  // namespace

bool FindFileOnPath(const std::wstring& fileName, std::wstring& folder) {
  folder.clear();
  // Folder by folder: a folder of the name (one named like the program, beside it) is no hit, and
  // the search goes on past it.
  const std::wstring folders = SearchFolders();
  for (size_t start = 0; start <= folders.size();) {
    const size_t end = std::min(folders.find(L';', start), folders.size());
    const std::wstring one = folders.substr(start, end - start);
    start = end + 1;
    if (one.empty()) continue;  // the platform would read it as its own search, current folder first
    const std::optional<std::wstring> hit = SearchOneFolder(one, fileName);
    if (!hit || !FileSystem::FileExists(*hit)) continue;
    if (hit->size() > fileName.size()) folder = hit->substr(0, hit->size() - fileName.size());
    return true;
  }
  return false;
}

}  // namespace Module6

namespace Module13 {
namespace {

bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

std::wstring ExpandLongPath(const std::wstring& path) {
  LongFolderCache none;  // met by nothing and forgotten: a plain call stands alone
  return ExpandLongPath(path, none);
}

std::wstring ExpandLongPath(const std::wstring& path, LongFolderCache& cache) {
  const size_t first = path.find_first_not_of(L' ');
  if (first == std::wstring::npos) return L"";
  // The parts are looked up as given: the lookup ignores case anyway, and a name in its stored
  // case is found without reading the whole folder.
  std::wstring given = path.substr(first, path.find_last_not_of(L' ') - first + 1);
  const std::wstring text = ::text::Upper(given);

  // The root: \\server\share for a network path, else the drive and its colon, else nothing.
  std::wstring root;
  if (text.size() >= 2 && IsSlash(text[0]) && IsSlash(text[1])) {
    const size_t serverEnd = text.find(L'\\', 2);
    if (serverEnd == std::wstring::npos) return L"";
    const size_t shareEnd = text.find(L'\\', serverEnd + 1);
    if (shareEnd == std::wstring::npos) return L"";
    root = text.substr(0, shareEnd);
  } else if (const size_t colon = text.find(L':'); colon != std::wstring::npos) {
    root = text.substr(0, colon + 1);
  }
  if (root.size() + 1 >= text.size()) return root + L'\\';
  // A part holding a wildcard names no file: the search below would answer with whatever matches.
  if (given.find_first_of(L"*?", root.size()) != std::wstring::npos) return L"";
  if (!given.ends_with(L'\\')) given += L'\\';

  std::wstring result = root;
  size_t from = root.size() + 1;
  // A relative path depends on the current folder, so only full paths share the cache.
  const bool full = !root.empty() && given[root.size()] == L'\\';
  if (full && !cache.given_.empty() && given.size() > cache.given_.size() && given.starts_with(cache.given_)) {
    result = cache.result_;
    from = cache.given_.size();
  }

  // Each further part as the file system stores it; the short name is not needed.
  const size_t folderEnd = given.rfind(L'\\', given.size() - 2);
  std::wstring folderResult;
  WIN32_FIND_DATAW data;
  for (size_t slash = given.find(L'\\', from); slash != std::wstring::npos; slash = given.find(L'\\', slash + 1)) {
    given[slash] = L'\0';
    win::FindHandle find(FindFirstFileExW(given.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
    given[slash] = L'\\';
    if (!find) return L"";
    result += L'\\';
    result += data.cFileName;
    if (slash == folderEnd) folderResult = result;
  }
  if (full && folderEnd != std::wstring::npos && folderEnd >= from) {
    cache.given_ = given.substr(0, folderEnd + 1);
    cache.result_ = std::move(folderResult);
  }
  return result;
}

}  // namespace Module13
