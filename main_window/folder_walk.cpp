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
// Whether the walk goes on.
bool VisitFolderEntries(const std::wstring& folder, const std::function<bool(const std::wstring&)>& visit) {
  WIN32_FIND_DATAW entry;
  win::FindHandle find(FindFirstFileExW((folder + L"\\*.*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                        nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!find) return true;
  do {
    const wchar_t* name = entry.cFileName;
    if (wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0) continue;
    const std::wstring full = folder + L"\\" + name;
    // A link is not followed: one that leads back up the tree would never end.
    const DWORD attributes = entry.dwFileAttributes;
    const bool goOn = (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                          ? VisitFolderEntries(full, visit)
                          : visit(full);
    if (!goOn) return false;
  } while (FindNextFileW(find.Get(), &entry));
  return true;
}

}  // namespace

void ForEachFolderFile(const std::wstring& path, const std::function<bool(const std::wstring&)>& visit) {
  const std::wstring full = FileSystem::FullPath(path);
  std::wstring folder = Module13::ExpandLongPath(full);
  if (folder.empty()) folder = full;
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();  // "C:\" is walked as "C:"
  VisitFolderEntries(folder, visit);
}

int32_t AddFolderFiles(const std::wstring& path) {
  QueuedList::BulkChange bulk;
  ui::WaitCursor wait;
  int32_t count = 0;
  ForEachFolderFile(path, [&](const std::wstring& file) {
    count += QueuedList::AppendItem(file);
    return !QueuedList::FullRefused();
  });
  return count;
}

}  // namespace Module11
