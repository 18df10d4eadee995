/*
 * Builds, fills and runs a modal window that lists library names with their versions and links to
 * a support page. ShowModal drives one pass: Load creates the frame and its child controls and
 * ends in Form_Load, RunModal then handles input, and Unload tears the window down. HandleMessage
 * turns clicks, Esc and the close box into calls of the handlers. Load and Unload each test
 * IsLoaded first, so a second call does nothing. The one window object outlives its frame and can
 * be shown again.
 */
#include "settings/frm_about.h"

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "common/program_context.h"
#include "res/version.h"
#include "settings/library_versions.h"
#include "settings/main_icon.h"
#include "ui/main_window_link.h"
#include "ui/prompt.h"
#include "ui/twips.h"
#include "ui/wait_cursor.h"

namespace {

// Just the controls that HandleMessage tells apart get an id; the others are created with id 0.
enum ControlId : int {
  kLblURL = 3101,
  kCmdOK,
};

// Sizes and positions in this window are twips, converted to pixels where Win32 is called
// directly.
constexpr int kClientWidth = 5520;
constexpr int kClientHeight = 5880;
constexpr int kListLeft = 240, kListTop = 1290, kListWidth = 5040, kListHeight = 2490;
constexpr int kFileColumnWidth = 1800;

void AddColumn(HWND list, int index, const wchar_t* caption, int widthTwips, int format) {
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
  column.fmt = format;
  column.cx = ui::TwipsToPixelsX(widthTwips);
  // The structure's text pointer is not const because it also serves for reading a column back; an
  // insert does not write through it.
  column.pszText = const_cast<wchar_t*>(caption);
  column.iSubItem = index;
  SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

}  // namespace

frmAbout& frmabout() {
  static frmAbout window;
  return window;
}

void frmAbout::Load() {
  if (IsLoaded()) return;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  // CreateFrame gets the outer size, so the client area is first widened by caption and border. At
  // 96 DPI, 5520 x 5880 twips are 368 x 392 pixels before that. The style and extended style here
  // must be those given to CreateFrame, or the client area comes out a different size.
  RECT frame{0, 0, ui::TwipsToPixelsX(kClientWidth), ui::TwipsToPixelsY(kClientHeight)};
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
  const ui::Window& main = ui::mainWindow().Frame();
  if (!CreateFrame(L"Tallowick.frmAbout", L"", style, WS_EX_DLGMODALFRAME, main.Handle(), nullptr, main.Left() + 300,
                   main.Top() + 300, ui::PixelsToTwipsX(frame.right - frame.left),
                   ui::PixelsToTwipsY(frame.bottom - frame.top))) {
    return;
  }
  HWND hwnd = Handle();
  picIcon.CreateChild(hwnd, 0, WC_STATICW, L"", WS_VISIBLE | SS_ICON, 0, 240, 240, 480, 480);
  lblTitle.CreateChild(hwnd, 0, WC_STATICW, L"", WS_VISIBLE, 0, 960, 240, 4320, 300);
  lblVersion.CreateChild(hwnd, 0, WC_STATICW, L"", WS_VISIBLE, 0, 960, 600, 4320, 255);
  Frame1.CreateChild(hwnd, 0, WC_BUTTONW, L"アプリケーションが使用するDLLのバージョン", WS_VISIBLE | BS_GROUPBOX, 0,
                     120, 1020, 5280, 2880);
  LVDllList.CreateChild(hwnd, 0, WC_LISTVIEWW, L"",
                        WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                        WS_EX_CLIENTEDGE, kListLeft, kListTop, kListWidth, kListHeight);
  // Mask and value are the same bit, so the list's other extended styles stay as they are.
  SendMessageW(LVDllList.Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  Label4.CreateChild(hwnd, 0, WC_STATICW, L"サポートホームページ", WS_VISIBLE, 0, 240, 4080, 1800, 255);
  // A static control sends STN_CLICKED only with SS_NOTIFY; without it the link would not react.
  lblURL.CreateChild(hwnd, kLblURL, WC_STATICW, kSupportAddress, WS_VISIBLE | SS_NOTIFY, 0, 2040, 4080, 3360, 255);
  Label21.CreateChild(hwnd, 0, WC_STATICW, L"Copyright (C) Tallowick developers. All rights reserved.", WS_VISIBLE, 0,
                      240, 4440, 5160, 255);
  lblDisclaimer.CreateChild(hwnd, 0, WC_STATICW,
                            L"このソフトウェアの著作権は作者が保有します。このソフトウェアを使用したことによって"
                            L"生じたいかなる損害についても、作者は一切の責任を負いません。",
                            WS_VISIBLE, 0, 240, 4740, 5160, 540);
  cmdOK.Create(hwnd, kCmdOK, 4200, 5400, 1200, 375);
  cmdOK.SetCaption(L"OK");
  // Runs last because it writes into the title, version, icon and list controls created above.
  Form_Load();
}

void frmAbout::Unload() {
  if (!IsLoaded()) return;
  // The browser's window stays open for the user; let go of it while the platform's objects still
  // live, not at the program's very end.
  ie.Release();
  DestroyModalFrame(ui::mainWindow().Frame().Handle());
}

// The OK handler calls Unload itself; the call at the end covers a modal loop that ends in another
// way.
void frmAbout::ShowModal() {
  Load();
  if (!IsLoaded()) return;
  RunModal(ui::mainWindow().Frame().Handle(), cmdOK.Handle());
  Unload();
}

void frmAbout::Form_Load() {
  // Asking every library and running the console archivers takes a moment; the cursor comes back
  // however the reading ends.
  const ui::WaitCursor wait;
  TakeMainIcon();
  SetCaption(std::wstring(ui::kProgramName) + L"のﾊﾞｰｼﾞｮﾝ情報");
  lblVersion.SetCaption(L"Version " TLWK_VERSION_TEXT);
  lblTitle.SetCaption(ui::kProgramName);
  FillList();
  TakeMainIcon();
}

void frmAbout::TakeMainIcon() {
  SettingsWindows::TakeMainWindowIcon(Handle());
  // STM_SETICON works on a static control with the SS_ICON style, which picIcon was created with.
  SendMessageW(picIcon.Handle(), STM_SETICON, reinterpret_cast<WPARAM>(SettingsWindows::MainWindowIcon()), 0);
}

void frmAbout::FillList() {
  HWND list = LVDllList.Handle();
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  // Deletes column 0 until the message fails, so a second fill does not add its columns beside the
  // old ones.
  while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
  }
  AddColumn(list, 0, L"DLL File", kFileColumnWidth, LVCFMT_LEFT);
  // With the list 5040 wide this gives 5040 - 1800 - 100 - 240 = 2900 twips, leaving 340 free at
  // the right.
  AddColumn(list, 1, L"Version", LVDllList.Width() - kFileColumnWidth - 100 - 240, LVCFMT_RIGHT);

  const std::vector<LibraryVersions::Row> rows = LibraryVersions::Rows(programContext());
  int index = 0;
  for (const LibraryVersions::Row& row : rows) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(row.name.c_str());
    // The list view copies the text during the call, so the pointers into rows need not outlive
    // the loop.
    const int added = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // A failed insert returns -1. The row is skipped and index stays, so the next row takes its
    // place without a gap.
    if (added < 0) continue;
    LVITEMW sub{};
    sub.iSubItem = 1;
    sub.pszText = const_cast<wchar_t*>(row.version.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(added), reinterpret_cast<LPARAM>(&sub));
    ++index;
  }
}

void frmAbout::cmdOK_Click() { Unload(); }

void frmAbout::lblURL_Click() { ie.Show(kSupportAddress); }

LRESULT frmAbout::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kLblURL:
          if (HIWORD(wParam) == STN_CLICKED) ui::Guarded(Handle(), [this] { lblURL_Click(); });
          return 0;
        case kCmdOK:
        case IDCANCEL:
          // Esc arrives as IDCANCEL with a zero high word, which equals BN_CLICKED, so it passes
          // this test as a button click does.
          if (HIWORD(wParam) == BN_CLICKED) cmdOK_Click();
          return 0;
      }
      break;
    case WM_SETCURSOR:
      // The link shows the hand, as links do.
      if (reinterpret_cast<HWND>(wParam) == lblURL.Handle()) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        // TRUE ends the cursor handling; default processing would set the arrow again.
        return TRUE;
      }
      break;
    case WM_CLOSE: cmdOK_Click(); return 0;
  }
  return DefaultProc(message, wParam, lParam);
}
