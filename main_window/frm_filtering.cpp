/*
 * Runs a modal window that removes rows from the main window's List1 by the terms typed in. Load
 * builds the controls and fills both term lists from their history files. Applying saves the
 * unfiltered list if no saved copy exists, removes rows, appends the terms to the histories and
 * ticks the main window's filter menu item; undoing loads the saved list and clears the tick. Each
 * showing builds the controls anew, so what must outlast it is kept in files under MyPath and in
 * that tick.
 */
#include "main_window/frm_filtering.h"

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <vector>

#include "main_window/file_list.h"
#include "main_window/form1.h"
#include "common/file_system.h"
#include "common/handles.h"
#include "common/text.h"
#include "ui/twips.h"

namespace {

// These ids come back in the low word of WM_COMMAND, where HandleMessage also looks for IDCANCEL;
// starting at 3001 keeps them clear of it.
enum ControlId : int {
  kCmbFilterFileName = 3001,
  kCmbFilterExtension,
  kOptInclude,
  kOptNotInclude,
  kBtnExecute,
  kBtnNonExecute,
  kBtnClose,
};

constexpr wchar_t kNameHistory[] = L"FilterName.hst";
constexpr wchar_t kExtensionHistory[] = L"FilterExt.hst";
constexpr wchar_t kOriginalList[] = L"original.lst";

// A history that cannot be read counts as none.
std::string HistoryBytes(const std::wstring& path) { return FileSystem::ReadWholeFile(path).value_or(""); }

}  // namespace

bool FilteringControl::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
void FilteringControl::SetChecked(bool checked) {
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// One object serves every showing: it is constructed at the first call, and Unload takes down its
// window, not the object.
frmFiltering& frmfiltering() {
  static frmFiltering window;
  return window;
}

void frmFiltering::Load() {
  if (IsLoaded()) return;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  // 4560 by 2280 twips is the client area the control positions below are laid out for.
  // AdjustWindowRectEx adds caption and border, which can make left and top negative, so the outer
  // size is taken as right minus left and bottom minus top.
  RECT frame{0, 0, ui::TwipsToPixelsX(4560), ui::TwipsToPixelsY(2280)};
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
  const Form1& main = form1();
  if (!CreateFrame(L"Tallowick.frmFiltering", L"Filtering", style, WS_EX_DLGMODALFRAME, main.Handle(), nullptr,
                   main.Left() + 300, main.Top() + 600, ui::PixelsToTwipsX(frame.right - frame.left),
                   ui::PixelsToTwipsY(frame.bottom - frame.top))) {
    return;
  }
  HWND hwnd = Handle();
  Label1.CreateChild(hwnd, 0, WC_STATICW, L"ファイル名", WS_VISIBLE, 0, 120, 150, 960, 255);
  cmbFilterFileName.Create(hwnd, kCmbFilterFileName, 1140, 120, 3300, 2000);
  Label2.CreateChild(hwnd, 0, WC_STATICW, L"拡張子", WS_VISIBLE, 0, 120, 570, 960, 255);
  cmbFilterExtension.Create(hwnd, kCmbFilterExtension, 1140, 540, 3300, 2000);
  Frame1.CreateChild(hwnd, 0, WC_BUTTONW, L"上の条件に一致するものを", WS_VISIBLE | BS_GROUPBOX, 0, 120, 960, 4320,
                     615);
  // WS_GROUP starts the radio group here; the next button goes without it and so belongs to the
  // same group, which lets the two clear each other.
  optInclude.CreateChild(hwnd, kOptInclude, WC_BUTTONW, L"含む",
                         WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 360, 1230, 1500, 255);
  optNotInclude.CreateChild(hwnd, kOptNotInclude, WC_BUTTONW, L"含まない", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 2160,
                            1230, 1800, 255);
  Btn_Execute.Create(hwnd, kBtnExecute, 120, 1740, 1380, 375);
  Btn_NonExecute.Create(hwnd, kBtnNonExecute, 1590, 1740, 1380, 375);
  Btn_Close.Create(hwnd, kBtnClose, 3060, 1740, 1380, 375);
  Btn_Execute.SetCaption(L"適用");
  Btn_NonExecute.SetCaption(L"解除");
  Btn_Close.SetCaption(L"閉じる");
  optInclude.SetChecked(true);
  Form_Load();
}

void frmFiltering::Unload() {
  if (!IsLoaded()) return;
  DestroyModalFrame(form1().Handle());
}

// Load can fail to create the frame, hence the second test. The button handlers unload the window
// themselves; the last Unload then finds nothing loaded and returns.
void frmFiltering::ShowModal() {
  Load();
  if (!IsLoaded()) return;
  RunModal(form1().Handle(), cmbFilterFileName.Handle());
  Unload();
}

void frmFiltering::Form_Load() {
  // Undo is offered only while the main window's menu item says a filter is in force.
  Btn_NonExecute.SetEnabled(form1().MnuFiltering.Checked());
  LoadFilterHistory(cmbFilterFileName, form1().MyPath + kNameHistory);
  LoadFilterHistory(cmbFilterExtension, form1().MyPath + kExtensionHistory);
}

void frmFiltering::LoadFilterHistory(ui::EditableList& combo, const std::wstring& historyPath) {
  for (const std::wstring& line : FileList::ReadLines(HistoryBytes(historyPath))) combo.AddItem(line);
}

// Adds the typed text as one line at the end of the file, leaving earlier lines untouched. The
// file is read again here, so the test for a new entry sees its present content.
void frmFiltering::SaveFilterHistory(const ui::EditableList& combo, const std::wstring& historyPath) {
  const std::wstring entry = combo.Caption();
  const std::string history = HistoryBytes(historyPath);
  if (!Filtering::AddsToHistory(FileList::ReadLines(history), entry)) return;
  // A text the code page cannot hold is not remembered: it would come back as another text.
  const std::optional<std::string> bytes = text::ToAnsiExact(entry);
  if (!bytes) return;
  // OPEN_ALWAYS creates the history on first use, and FILE_APPEND_DATA puts the write at the end
  // without a seek.
  win::FileHandle file(CreateFileW(historyPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  // A last line written without its line end (by hand, or cut short) must not take the text in.
  const bool endsLine = history.empty() || history.back() == '\r' || history.ends_with("\r\n");
  // With "abc" as an unended last line and "txt" typed, "\r\ntxt\r\n" is written, so the file
  // reads "abc" and "txt" on separate lines.
  const std::string line = (endsLine ? "" : "\r\n") + *bytes + "\r\n";
  DWORD written = 0;
  WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void frmFiltering::ApplyFilter() {
  ui::ListBox& list = form1().List1;
  const std::vector<std::wstring> names = Filtering::Terms(cmbFilterFileName.Caption());
  const std::vector<std::wstring> extensions = Filtering::Terms(cmbFilterExtension.Caption());
  const bool include = optInclude.Checked();
  // Drawing is held back so that the list is not repainted for each removed row. Turning it on
  // again does not repaint by itself, hence the InvalidateRect after the loop.
  SendMessageW(list.Handle(), WM_SETREDRAW, FALSE, 0);
  // From the end: a removal does not move the items still to be tested.
  for (int i = list.ListCount() - 1; i >= 0; --i) {
    // A row stays when its match result equals the chosen option: with "include" a row that does
    // not match goes, with the other option a row that matches goes.
    if (Filtering::Matches(list.List(i), names, extensions) != include) list.RemoveItem(i);
  }
  SendMessageW(list.Handle(), WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list.Handle(), nullptr, TRUE);
}

// The terms are read from the controls, so filtering and saving the histories must both come
// before Unload. A second filter works on the rows the first one left.
void frmFiltering::Btn_Execute_Click() {
  Form1& main = form1();
  const std::wstring original = main.MyPath + kOriginalList;
  // Kept after later filters: it holds the list from before the first one. Without it the filter
  // could not be undone, so none is applied.
  if (!FileSystem::FileExists(original) && !main.SaveFileList(original)) {
    Unload();
    return;
  }
  ApplyFilter();
  SaveFilterHistory(cmbFilterFileName, main.MyPath + kNameHistory);
  SaveFilterHistory(cmbFilterExtension, main.MyPath + kExtensionHistory);
  main.MnuFiltering.SetChecked(true);
  Unload();
}

void frmFiltering::Btn_NonExecute_Click() {
  Form1& main = form1();
  // Without "original.lst" the list stays as it is, and so does the check mark.
  if (main.LoadFileList(main.MyPath + kOriginalList, L"New")) main.MnuFiltering.SetChecked(false);
  Unload();
}

void frmFiltering::Btn_Close_Click() { Unload(); }

LRESULT frmFiltering::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
          case kBtnExecute: ui::Guarded(Handle(), [this] { Btn_Execute_Click(); }); return 0;
          case kBtnNonExecute: ui::Guarded(Handle(), [this] { Btn_NonExecute_Click(); }); return 0;
          case kBtnClose:
          // IDCANCEL is what the Windows dialog keyboard handling sends for Esc; its high word is
          // 0, the same as BN_CLICKED, so it passes the test above.
          case IDCANCEL: Btn_Close_Click(); return 0;
        }
      }
      break;
    // Answered here, so the close box takes the same path through Unload as the button and does
    // not reach the default handling.
    case WM_CLOSE: Btn_Close_Click(); return 0;
  }
  return DefaultProc(message, wParam, lParam);
}
