// Times building the folder-tree window's tree of a large stand-in archive against the least a
// listing of the same archive does: the same library walk reading every entry's name (run by
// tools/bench_tree.sh). Arguments: a work folder, and an empty folder to act as the program folder.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "archivers/archive_types.h"
#include "archivers/open_listing.h"
#include "main_window/command_line.h"
#include "main_window/form1.h"
#include "main_window/single_instance.h"
#include "common/text.h"
#include "standins/standin_archive.h"
#include "tools/bench_clock.h"
#include "ui/prompt.h"
#include "viewer/frm_tree_view.h"

namespace {

class QuietPrompts : public ui::PromptResponder {
 public:
  ui::PromptAnswer Answer(const ui::PromptRequest&) override { return {IDOK, L""}; }
};

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// Every entry once, its name read into the program's text: what any listing does at least.
size_t BareListing(const std::wstring& path) {
  ArchiverDLL::OpenListing listing(ArchiveTypes::Library(ArchiveTypes::Archiver::UnLha32), form1().Handle(), path,
                                   0x400000);
  size_t names = 0;
  ArchiverDLL::INDIVIDUALINFO info{};
  listing.ForEachEntry(info, [&](const ArchiverDLL::INDIVIDUALINFO& entry) {
    names += text::FromAnsi(std::string_view(entry.szFileName, strnlen(entry.szFileName, 513))).empty() ? 0 : 1;
    return true;
  });
  return names;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    fwprintf(stderr, L"usage: bench_tree WORK-FOLDER PROGRAM-FOLDER\n");
    return 2;
  }
  const std::wstring work = argv[1];
  const std::wstring control = work + L"\\standins.ini";
  WriteBytes(control, "[standins]\r\n");
  SetEnvironmentVariableW(L"TLWK_STANDINS", control.c_str());

  // 100,000 entries in 10,000 folders (100 top folders of 100 each), 10 files a folder.
  standin::Archive archive;
  for (int folder = 0; folder < 10000; ++folder) {
    for (int file = 0; file < 10; ++file) {
      char name[64];
      snprintf(name, sizeof name, "d%d/s%d/f%d.txt", folder / 100, folder % 100, file);
      archive.entries.push_back(standin::File(name, 1));
    }
  }
  const std::wstring path = work + L"\\big.lzh";
  WriteBytes(path, standin::Serialize(archive));

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  QuietPrompts prompts;
  ui::Prompt::SetResponder(&prompts);
  StartUp::OverrideProgramFolder(argv[2]);
  StartUp::OverrideAnotherInstanceRunning(false);
  Form1& form = form1();
  form.Load();
  if (!form.IsLoaded() || !form.IsUnLha32) {
    fwprintf(stderr, L"the main window did not load, or UNLHA32.DLL is not beside the program\n");
    return 2;
  }

  frmTreeView& window = frmtreeview();
  window.Show();
  BareListing(path);  // the first walk loads the library and fills the caches
  double bestListing = 1e9, bestTree = 1e9;
  size_t names = 0;
  for (int round = 0; round < 3; ++round) {
    double start = Seconds();
    names = BareListing(path);
    bestListing = std::min(bestListing, Seconds() - start);
    start = Seconds();
    ArchiverDLL_TreeViewer::LoadArchiveTree(path);
    bestTree = std::min(bestTree, Seconds() - start);
  }
  const int nodes = window.TreeView1.Count();
  wprintf(L"entries: %zu, tree nodes: %d\n", names, nodes);
  wprintf(L"listing: %.0f ms, tree: %.0f ms (best of 3)\n", bestListing * 1000, bestTree * 1000);
  wprintf(L"ratio: %.2f (aim: 1.50 or less)\n", bestTree / bestListing);
  window.Unload();
  form.Unload();
  return nodes == 10101 ? 0 : 1;
}
