// The main window's queued-file list: adding paths, dropped files and user lists' items to it,
// removing them, its keys and mouse buttons, and showing an archive of it in the viewer.
#include "main_window/form1.h"

#include <windows.h>

#include <optional>

#include "archivers/archive_counts.h"
#include "main_window/folder_walk.h"
#include "main_window/path_list.h"
#include "main_window/queued_list.h"
#include "main_window/status_panels.h"
#include "common/text.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "ui/dropped_files.h"
#include "ui/prompt.h"
#include "ui/twips.h"
#include "ui/wait_cursor.h"
#include "viewer/entry_listing.h"
#include "viewer/frm_list_viewer.h"

namespace {

void TellIfListFull() {
  if (QueuedList::TakeFullRefusal()) QueuedList::TellListFull();
}

// Queues one path: a plain folder is walked, anything else is one item in its queued form (a path
// that does not exist stays as it is, so that the pre-scan names it).
int32_t AddPath(const std::wstring& given, Module13::LongFolderCache& folders) {
  const std::wstring path = FileSystem::FullPath(given);
  if (GetFileAttributesW(path.c_str()) == FILE_ATTRIBUTE_DIRECTORY) return Module11::AddFolderFiles(path);
  return QueuedList::AppendItem(PathList::QueuedForm(path, folders));
}

void DeletePreFilterList() {
  const std::wstring path = form1().MyPath + L"original.lst";
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) DeleteFileW(path.c_str());
}

std::wstring RegisteredText(int count, int changed, const wchar_t* what) {
  return std::to_wstring(count) + L"ファイル登録済み(" + std::to_wstring(changed) + what + L")";
}

int ShiftState() {
  return (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
         (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

// List1's messages, before the list's own handling. While a batch runs the list takes no commands:
// its keys, right button and double click are kept from it (removal, Start, Close); drops still
// reach it and are queued for later. Otherwise its keys, mouse buttons and drops go to the form's
// handlers first.
LRESULT QueuedListMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  Form1& form = form1();
  if (form.BatchRunning()) {
    switch (message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_CHAR:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_LBUTTONDBLCLK: return 0;
    }
  }
  const HWND list = form.List1.Handle();
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: form.List1_KeyDown(static_cast<int>(wParam), ShiftState()); break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      const int button = message == WM_LBUTTONUP ? 1 : message == WM_RBUTTONUP ? 2 : 4;
      const POINTS at = MAKEPOINTS(lParam);
      form.List1_MouseUp(button, ShiftState(), ui::PixelsToTwipsX(at.x), ui::PixelsToTwipsY(at.y));
      break;
    }
    case WM_DROPFILES: form.List1_OLEDragDrop(ui::TakeDroppedFiles(reinterpret_cast<HDROP>(wParam))); return 0;
  }
  // A handler may have closed the window (Ctrl+Q).
  if (!IsWindow(list)) return 0;
  return form.List1.OwnProcedure(message, wParam, lParam);
}

bool IsListedArchiveExtension(const std::wstring& extension) {
  static const wchar_t* const kExtensions[] = {
      L"lzh", L"zip", L"cab", L"gca", L"rar", L"7z",  L"yz1", L"yz2", L"yz2a6", L"arj", L"tar", L"gz",
      L"z",   L"bz2", L"bza", L"gza", L"bel", L"imp", L"kty", L"ace", L"rk",    L"bh",  L"hki", L"exe",
  };
  for (const wchar_t* listed : kExtensions) {
    if (extension == listed) return true;
  }
  return false;
}

}  // namespace

void Form1::HookQueuedList() { List1.SetMessageHandler(&QueuedListMessage); }

void Form1::AddArchiveList(std::wstring& strCommand) {
  // What is left in the text (the last path, or a remainder too short to be one) stays in it.
  Module13::LongFolderCache folders;
  while (const std::optional<PathList::Token> token = PathList::TakeToken(strCommand)) {
    if (!token->path.empty()) AddPath(token->path, folders);  // two blanks in a row give an empty token
    if (token->last) break;
  }
  DeletePreFilterList();
  TellIfListFull();
}

void Form1::List1_OLEDragDrop(const std::vector<std::wstring>& droppedFiles) {
  int32_t added = 0;
  {
    ui::WaitCursor wait;
    Module13::LongFolderCache folders;
    for (const std::wstring& file : droppedFiles) {
      if (!file.empty()) added += AddPath(file, folders);
      if (QueuedList::FullRefused()) break;
    }
    DeletePreFilterList();
  }
  StatusBar1.SetPanelText(StatusPanel::kMessage, RegisteredText(List1.ListCount(), added, L"追加"));
  TellIfListFull();
}

void Form1::RemoveSelectedFiles() {
  int removed = 0;
  {
    QueuedList::BulkChange bulk;
    for (int i = List1.ListCount() - 1; i >= 0; --i) {
      if (List1.Selected(i)) {
        List1.RemoveItem(i);
        ++removed;
      }
    }
  }
  StatusBar1.SetPanelText(StatusPanel::kMessage, RegisteredText(List1.ListCount(), removed, L"消去"));
}

void Form1::List1_MouseUp(int Button, int, int, int) {
  if (Button == 2) RemoveSelectedFiles();
}

void Form1::List1_KeyDown(int KeyCode, int Shift) {
  constexpr int kCtrl = 2;
  constexpr int kAlt = 4;
  if (KeyCode == VK_DELETE) {
    RemoveSelectedFiles();  // with any modifier
  } else if (Shift == kCtrl) {
    switch (KeyCode) {
      case 'A':
        if (List1.ListCount() > 0) {
          QueuedList::BulkChange bulk;
          List1.SetSelected(-1, true);  // every item
        }
        break;
      case 'E': Btn_Start_Click(); break;
      case 'O':
        if (Tlwk_MODE == L"Extract") MnuOptExtract_Click();
        break;
      case 'Q': Btn_Close_Click(); break;
    }
  } else if (Shift == kCtrl + kAlt && KeyCode == '0') {
    ui::Prompt::Message(Handle(), L"ｷﾀ━━━━━━(ﾟ∀ﾟ)━━━━━━!!", ui::kProgramName, MB_OK | MB_ICONINFORMATION);
  }
}

void Form1::ShowArchiveSummary(const std::wstring& archive) {
  if (!IsLoaded()) return;
  const int32_t count = archive.empty() ? -1 : ArchiveInformation::GetArchiveFileCount(archive);
  StatusBar1.SetPanelText(StatusPanel::kCount, count == -1 ? L"" : std::to_wstring(count) + L"個");
  StatusBar1.SetPanelText(StatusPanel::kSize,
                          count == -1 ? L"" : UnpackedSizeText(ArchiveInformation::GetArchiveOriginalSize(archive)));
}

void Form1::List1_DblClick() {
  const int current = List1.ListIndex();
  const std::wstring path = List1.ListCount() > 0 && current >= 0 ? List1.List(current) : L"";
  const std::wstring extension = text::Lower(Module5::GetExtension(path));

  frmListViewer& viewer = frmlistviewer();
  // A queued wildcard stays a pattern (it is never expanded): the archivers would read it as one and
  // list whatever it matches, so it is no archive to show.
  const bool pattern = path.find_first_of(L"*?") != std::wstring::npos;
  if (!pattern && IsListedArchiveExtension(extension)) {
    ShowArchiveSummary(path);
    if (!IsListViewer) viewer.Show();
    ArchiverDLL_ListViewer::ListArchiveEntries(path);
    viewer.CurrentFile = path;
    viewer.SetCaption(path);
  } else {
    ShowArchiveSummary(L"");
  }
  // Whatever the last count or size recorded; not cleared here.
  StatusBar1.SetPanelText(StatusPanel::kMessage, viewer.ArchiveType.empty() ? L"" : viewer.ArchiveType + L"書庫");
}
