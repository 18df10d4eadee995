#include "common/special_folder.h"

#include <windows.h>
#include <shlobj.h>

#include <memory>

namespace Module8 {
namespace {

struct ItemListFree {
  void operator()(ITEMIDLIST* item) const { CoTaskMemFree(item); }
};

}  // namespace

std::wstring GetSpecialFolder(int csidl) {
  PIDLIST_ABSOLUTE raw = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &raw)) || !raw) return L"";
  const std::unique_ptr<ITEMIDLIST, ItemListFree> item(raw);
  wchar_t path[MAX_PATH] = {};
  if (!SHGetPathFromIDListW(item.get(), path)) return L"";
  // Callers add "\" and a name; some shells end a folder (not a drive root) with one already.
  std::wstring folder = path;
  if (folder.size() > 3 && folder.ends_with(L'\\')) folder.pop_back();
  return folder;
}

}  // namespace Module8
