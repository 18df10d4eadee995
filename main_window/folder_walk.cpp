#include "main_window/folder_walk.h"

#include <windows.h>

#include <cwchar>

#include "common/file_system.h"
#include "common/handles.h"
#include "common/paths.h"
#include "main_window/queued_list.h"
#include "ui/wait_cursor.h"

namespace Module11 {
namespace {

// `folder` is in its long form, without a trailing backslash: the entries' names come in theirs
// with the listing, so no path needs a lookup of its own (each costs a trip to the file system).
int32_t AddFolderEntries(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  win::FindHandle find(FindFirstFileExW((folder + L"\\*.*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                        nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!find) return 0;
  int32_t count = 0;
  do {
    const wchar_t* name = entry.cFileName;
    if (wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0) continue;
    const std::wstring full = folder + L"\\" + name;
    // A link is not followed: one that leads back up the tree would never end.
    const DWORD attributes = entry.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      count += AddFolderEntries(full);
    } else {
      count += QueuedList::AppendItem(full);
    }
  } while (!QueuedList::FullRefused() && FindNextFileW(find.Get(), &entry));
  return count;
}

}  // namespace

int32_t AddFolderFiles(const std::wstring& path) {
  QueuedList::BulkChange bulk;
  ui::WaitCursor wait;
  const std::wstring full = FileSystem::FullPath(path);
  std::wstring folder = Module13::ExpandLongPath(full);
  if (folder.empty()) folder = full;
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();  // "C:\" is walked as "C:"
  return AddFolderEntries(folder);
}

}  // namespace Module11
