// The main window's menu commands and the user file lists.
#include <windows.h>

#include <string>
#include <vector>

#include "main_window/file_list.h"
#include "main_window/form1.h"
#include "main_window/frm_filtering.h"
#include "main_window/queued_list.h"
#include "main_window/status_panels.h"
#include "common/execute.h"
#include "common/file_system.h"
#include "common/libraries.h"
#include "common/paths.h"
#include "common/settings_file.h"
#include "res/resource.h"
#include "settings/frm_about.h"
#include "settings/frm_option.h"
#include "settings/frm_option_ex.h"
#include "ui/dialogs.h"
#include "ui/prompt.h"
#include "ui/wait_cursor.h"

namespace {

// Both list dialogs: description and pattern pairs, each followed by a NUL.
const std::wstring kListFilter(
    L"List Files(*.txt,*.csv)\0*.txt;*.csv\0TXT Files(*.txt)\0*.txt\0"
    L"CSV Files(*.csv)\0*.csv\0ALL Files(*.*)\0*.*\0",
    102);

constexpr wchar_t kCancelled[] = L"キャンセルしました。";

std::vector<std::wstring> ListItems(const ui::ListBox& list) {
  std::vector<std::wstring> items;
  items.reserve(static_cast<size_t>(list.ListCount()));
  for (int i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
  return items;
}

// Replaces the list's items without redrawing it item by item.
void ReplaceItems(ui::ListBox& list, const std::vector<std::wstring>& items) {
  SendMessageW(list.Handle(), WM_SETREDRAW, FALSE, 0);
  list.Clear();
  for (const std::wstring& item : items) list.AddItem(item);
  SendMessageW(list.Handle(), WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list.Handle(), nullptr, TRUE);
}

}  // namespace

bool Form1::LoadFileList(const std::wstring& FilePath, const std::wstring& NewOrAdd) {
  const std::optional<std::string> bytes = FileSystem::ReadWholeFile(FilePath);
  if (!bytes) {
    StatusBar1.SetPanelText(StatusPanel::kMessage, L"ファイルリストを読み込めませんでした。" + FilePath);
    return false;
  }
  std::vector<std::wstring> items = NewOrAdd == L"New" ? std::vector<std::wstring>() : ListItems(List1);
  // A line is queued as every other path is: in its full form, never expanded.
  for (const std::wstring& line : FileList::ReadLines(*bytes)) {
    items.push_back(line.empty() ? line : FileSystem::FullPath(line));
  }
  if (items.size() > static_cast<size_t>(QueuedList::kMaxItems)) {
    items.resize(QueuedList::kMaxItems);
    QueuedList::TellListFull();
  }
  ReplaceItems(List1, items);
  return true;
}

bool Form1::SaveFileList(const std::wstring& FilePath) {
  std::wstring refused;
  const std::optional<std::string> bytes = FileList::Bytes(ListItems(List1), &refused);
  if (!bytes) {
    StatusBar1.SetPanelText(StatusPanel::kMessage,
                            L"システムの文字コードで表せないファイル名があるため保存できませんでした。" + refused);
    return false;
  }
  if (!FileSystem::WriteWholeFile(FilePath, *bytes)) {
    StatusBar1.SetPanelText(StatusPanel::kMessage, L"ファイルリストを保存できませんでした。" + FilePath);
    return false;
  }
  return true;
}

UINT Form1::ShortcutCommand(int keyCode, int shift) const {
  constexpr int kCtrl = 2;
  if (shift != kCtrl) return 0;
  const std::pair<int, const ui::MenuItem*> keys[] = {
      {'G', &MnuStart},     {'E', &MnuModeExtract}, {'R', &MnuModeArchive},
      {'F', &MnuFiltering}, {'S', &MnuSort},        {'Q', &MnuQuit},
  };
  for (const auto& [key, item] : keys) {
    // A hidden entry has no shortcut: Ctrl+E stays the list's.
    if (key == keyCode) return item->Visible() ? item->Id() : 0;
  }
  return 0;
}

bool Form1::TranslateShortcut(const MSG& msg) {
  if (!IsLoaded() || (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)) return false;
  if (msg.hwnd != Handle() && !IsChild(Handle(), msg.hwnd)) return false;
  const int shift =
      (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) | (GetKeyState(VK_MENU) < 0 ? 4 : 0);
  const UINT id = ShortcutCommand(static_cast<int>(msg.wParam), shift);
  if (id == 0 || !IsWindowEnabled(Handle())) return false;
  SendMessageW(Handle(), WM_COMMAND, MAKEWPARAM(id, 1), 0);
  return true;
}

void Form1::MnuStart_Click() { Btn_Start_Click(); }
void Form1::MnuModeExtract_Click() { ModeChange(L"Extract"); }
void Form1::MnuModeArchive_Click() { ModeChange(L"Archive"); }
void Form1::MnuQuit_Click() { Unload(); }

void Form1::MnuFileLoadFileList_Click() {
  const std::wstring path = Module4::TrimAtNul(Module2::ShowOpenFileDialog(Handle(), kListFilter, MyPath));
  if (path.empty()) {
    StatusBar1.SetPanelText(StatusPanel::kMessage, kCancelled);
    return;
  }
  if (!LoadFileList(path, L"New")) return;
  // The loaded list is a new start: a later "解除" must not bring back one older than it.
  const std::wstring original = MyPath + L"original.lst";
  if (FileSystem::FileExists(original)) DeleteFileW(original.c_str());
  MnuFiltering.SetChecked(false);
  StatusBar1.SetPanelText(StatusPanel::kMessage, L"ファイルリストを読み込みました。");
}

void Form1::MnuFileSaveFileList_Click() {
  if (List1.ListCount() == 0) {
    ui::Prompt::Message(Handle(), L"登録されているファイルがありません。\r\n中止します。", ui::kProgramName,
                        MB_OK | MB_ICONINFORMATION);
    StatusBar1.SetPanelText(StatusPanel::kMessage, L"中止しました。");
    return;
  }
  const std::wstring chosen = Module4::TrimAtNul(Module2::ShowSaveFileDialog(Handle(), kListFilter, MyPath));
  if (chosen.empty()) {
    StatusBar1.SetPanelText(StatusPanel::kMessage, kCancelled);
    return;
  }
  if (SaveFileList(FileList::SaveName(chosen))) {
    StatusBar1.SetPanelText(StatusPanel::kMessage, L"ファイルリストを保存しました。");
  }
}

void Form1::MnuFiltering_Click() { frmfiltering().ShowModal(); }

void Form1::MnuSort_Click() {
  if (List1.ListCount() == 0) return;
  List1.SetVisible(false);
  {
    ui::WaitCursor wait;
    ReplaceItems(List1, FileList::Sorted(ListItems(List1), Module4::ReadSettingInt(Setting::General::SORT)));
  }
  List1.SetVisible(true);
}

void Form1::MnuDLLDown_Click() {
  // The window takes no command while the installer runs; its result is not looked at.
  SetEnabled(false);
  cExecute().ShellX(Module5::QuotePathSpaces(MyPath + L"caldix.exe"), SW_SHOWNORMAL, Handle(), true);
  SetEnabled(true);
}

void Form1::MnuErrorLog_Click() {
  // By the application registered for text files, and only when there is one. No log: the shell
  // finds nothing to open, and nothing is said.
  cExecute().OpenDocument(MyPath + L"Log.txt", SW_SHOWNORMAL, nullptr);
}

void Form1::MnuOptGeneral_Click() { frmoption().ShowModal(); }

void Form1::MnuOptExtract_Click() { frmoptionex().ShowModal(); }

void Form1::MnuAbout_Click() { frmabout().ShowModal(); }

void Form1::MnuHelp_Click() {
  // From the program folder, whatever the current folder is.
  const std::wstring path = MyPath + L"Manual.chm";
  if (!FileSystem::FileExists(path)) {
    ui::Prompt::Message(Handle(), L"ヘルプファイルが見つかりません。\r\n" + path, ui::kProgramName,
                        MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  using HtmlHelpFunction = HWND WINAPI(HWND, LPCWSTR, UINT, DWORD_PTR);
  auto htmlHelp = Libraries::System<HtmlHelpFunction>(L"hhctrl.ocx", "HtmlHelpW");
  if (htmlHelp) {
    htmlHelp(nullptr, path.c_str(), 0 /* HH_DISPLAY_TOPIC */, 0);
  } else {
    cExecute().OpenDocument(path, SW_SHOWNORMAL, nullptr);  // by its registered application, if any
  }
}

void Form1::MnuOnlineHelp_Click() { ie.Show(); }
