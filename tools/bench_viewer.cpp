// Times listing a stand-in archive of many entries in the viewer against filling a bare list view
// with the same rows (run by tools/bench_viewer.sh). Arguments: a work folder and an empty folder to
// act as the program folder; optionally the number of entries.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "main_window/command_line.h"
#include "main_window/form1.h"
#include "main_window/single_instance.h"
#include "standins/standin_archive.h"
#include "ui/program_end.h"
#include "ui/prompt.h"
#include "viewer/entry_listing.h"
#include "viewer/frm_list_viewer.h"
#include "tools/bench_clock.h"

namespace {

// Answering each prompt at once with IDOK and no text keeps a question raised while loading or
// listing from stalling a timed round.
class QuietPrompts : public ui::PromptResponder {
 public:
  ui::PromptAnswer Answer(const ui::PromptRequest&) override { return {IDOK, L""}; }
};

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  // CREATE_ALWAYS cuts off what an earlier run left, so a rerun with fewer entries keeps no tail
  // of the larger archive.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// Returns as soon as the queue is empty, so leftover paints and posted messages are dealt with
// between timed stretches and not inside the next one.
void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The least any program showing these rows does: a report list of five columns, painting off while
// it is filled, one insert and four texts a row.
void BareFill(HWND list, const std::vector<ArchiverDLL_ListViewer::EntryRow>& rows) {
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  int index = 0;
  for (const auto& row : rows) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(row.fileName.c_str());
    // The insert returns the index the row really got, and the four column texts are sent to that
    // row.
    const int at = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // The order here is the column order: texts[0] fills column 1, as column 0 already holds the
    // file name from the insert.
    const std::wstring* texts[] = {&row.date, &row.originalSize, &row.compressionSize, &row.ratio};
    for (int column = 1; column <= 4; ++column) {
      LVITEMW sub{};
      sub.iSubItem = column;
      sub.pszText = const_cast<wchar_t*>(texts[column - 1]->c_str());
      SendMessageW(list, LVM_SETITEMTEXTW, at, reinterpret_cast<LPARAM>(&sub));
    }
    ++index;
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  // Turning painting back on draws nothing by itself. Invalidating and updating here forces the
  // paint before the function returns, so its cost falls inside the caller's timing.
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
}

constexpr int kRounds = 3;

}  // namespace

// Exits with 2 when the set-up or a row count is wrong and with 0 otherwise; a poor ratio is
// printed but does not change the exit code.
int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    fwprintf(stderr, L"usage: bench_viewer WORK-FOLDER PROGRAM-FOLDER [ENTRIES]\n");
    return 2;
  }
  const std::wstring work = argv[1];
  const int entries = argc > 3 ? _wtoi(argv[3]) : 100000;

  const std::wstring control = work + L"\\standins.ini";
  WriteBytes(control, "[standins]\r\n");
  SetEnvironmentVariableW(L"TLWK_STANDINS", control.c_str());
  standin::Archive archive;
  for (int i = 0; i < entries; ++i) {
    // A thousand entries share a folder: entry 2345 is named folder2\entry2345.txt and gets 1000 +
    // 2345 * 37 = 87765 as its number.
    archive.entries.push_back(
        standin::File("folder" + std::to_string(i / 1000) + "\\entry" + std::to_string(i) + ".txt",
                      static_cast<std::uint32_t>(1000 + i * 37)));
  }
  const std::wstring path = work + L"\\big.lzh";
  WriteBytes(path, standin::Serialize(archive));

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  QuietPrompts prompts;
  ui::Prompt::SetResponder(&prompts);
  ui::SetProgramEndHandler([](unsigned) {});
  // Both overrides go in ahead of form.Load(), so that loading already runs with them.
  StartUp::OverrideProgramFolder(argv[2]);
  StartUp::OverrideAnotherInstanceRunning(false);
  Form1& form = form1();
  form.Load();
  if (!form.IsLoaded() || !form.IsUnLha32) {
    fwprintf(stderr, L"the main window did not load with UNLHA32.DLL beside it\n");
    return 2;
  }
  frmListViewer& viewer = frmlistviewer();
  viewer.Show();
  // Gets the viewer's first paint out of the way before anything is timed.
  Pump();

  // The rows the bare list shows: the same texts, read once beforehand.
  const std::vector<ArchiverDLL_ListViewer::EntryRow> rows = ArchiverDLL_ListViewer::ListEntryRows(path);
  // With rows missing, both sides would do less work than the printed entry count claims, so the
  // run stops here.
  if (static_cast<int>(rows.size()) != entries) {
    fwprintf(stderr, L"the stand-in listed %zu entries, not %d\n", rows.size(), entries);
    return 2;
  }
  HWND bareFrame = CreateWindowExW(WS_EX_TOOLWINDOW, WC_LISTVIEWW, L"", WS_POPUP | WS_VISIBLE | LVS_REPORT, 0, 0, 400,
                                   228, form.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  for (int column = 0; column < 5; ++column) {
    LVCOLUMNW format{};
    format.mask = LVCF_WIDTH | LVCF_FMT;
    format.cx = 80;
    // File name and date are aligned left; the two sizes and the ratio, columns 2 to 4, are
    // aligned right.
    format.fmt = column >= 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    SendMessageW(bareFrame, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&format));
  }

  // Rounds alternate so that both see the same caches; the best of each counts.
  double listed = 1e9, bare = 1e9, walk = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    double start = Seconds();
    // The rows are thrown away: this times reading the archive alone, a cost the viewer's time
    // includes and the bare list's does not.
    ArchiverDLL_ListViewer::ListEntryRows(path);
    walk = std::min(walk, Seconds() - start);
    start = Seconds();
    ArchiverDLL_ListViewer::ListArchiveEntries(path);
    // The viewer's paint is forced inside the timed stretch, to match the UpdateWindow at the end
    // of BareFill.
    UpdateWindow(viewer.Handle());
    listed = std::min(listed, Seconds() - start);
    Pump();
    start = Seconds();
    BareFill(bareFrame, rows);
    bare = std::min(bare, Seconds() - start);
    Pump();
  }
  if (static_cast<int>(viewer.Entries().size()) != entries) {
    fwprintf(stderr, L"the viewer shows %zu rows, not %d\n", viewer.Entries().size(), entries);
    return 2;
  }
  DestroyWindow(bareFrame);
  wprintf(L"entries:                       %d\n", entries);
  wprintf(L"listed in the viewer:          %8.3f s\n", listed);
  wprintf(L"bare list view, same rows:     %8.3f s\n", bare);
  wprintf(L"of which the archive's walk:  %8.3f s\n", walk);
  wprintf(L"ratio:                         %8.2f (aim: 1.5 or less)\n", listed / bare);
  // With 0.9 s listed, 0.3 s of walk and 0.5 s bare, the ratios are 1.80 and 1.20. Each time is
  // the best of its own kind, so the three may come from different rounds.
  wprintf(L"ratio without the walk:        %8.2f\n", (listed - walk) / bare);
  viewer.Unload();
  form.Unload();
  return 0;
}
