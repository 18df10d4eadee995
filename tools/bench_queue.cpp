// Times queueing a folder tree through AddArchiveList against a bare FindFirstFile walk of the same
// tree (run by tools/bench_queue.sh). Arguments: the tree, and an empty folder to act as the
// program folder (start-up writes its files there).
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

#include "main_window/command_line.h"
#include "main_window/form1.h"
#include "main_window/single_instance.h"
#include "ui/prompt.h"
#include "tools/bench_clock.h"

namespace {

// Nobody is there to answer.
class QuietPrompts : public ui::PromptResponder {
 public:
  ui::PromptAnswer Answer(const ui::PromptRequest&) override { return {IDOK, L""}; }
};

// What any program listing a tree does at least: every entry once, every full path built.
long long BareWalk(const std::wstring& folder) {
  long long files = 0;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*.*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
    const std::wstring full = folder + L"\\" + entry.cFileName;
    files += (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? BareWalk(full) : 1;
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return files;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    fwprintf(stderr, L"usage: bench_queue TREE PROGRAM-FOLDER\n");
    return 2;
  }
  const std::wstring tree = argv[1];
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  QuietPrompts prompts;
  ui::Prompt::SetResponder(&prompts);
  StartUp::OverrideProgramFolder(argv[2]);
  StartUp::OverrideAnotherInstanceRunning(false);
  Form1& form = form1();
  form.Load();
  if (!form.IsLoaded()) {
    fwprintf(stderr, L"the main window did not load\n");
    return 2;
  }

  BareWalk(tree);  // the first walk fills the caches; both timings then start alike
  double bestWalk = 1e9, bestQueue = 1e9;
  long long files = 0;
  int queued = 0;
  for (int round = 0; round < 3; ++round) {
    double start = Seconds();
    files = BareWalk(tree);
    bestWalk = std::min(bestWalk, Seconds() - start);

    form.List1.Clear();
    std::wstring text = L"\"" + tree + L"\"";
    start = Seconds();
    form.AddArchiveList(text);
    bestQueue = std::min(bestQueue, Seconds() - start);
    queued = form.List1.ListCount();
  }
  wprintf(L"files in the tree: %lld, queued: %d\n", files, queued);
  wprintf(L"bare walk: %.0f ms, queue: %.0f ms (best of 3)\n", bestWalk * 1000, bestQueue * 1000);
  wprintf(L"ratio: %.2f (aim: 2.00 or less)\n", bestQueue / bestWalk);
  form.List1.Clear();
  form.Unload();
  return queued == files ? 0 : 1;
}
