// The main window's Start command: target choice, pre-scan, batch and the completion actions; the
// Close and Option buttons, the elapsed-time tick, and the hand-overs received meanwhile.
#include "main_window/form1.h"

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <windowsx.h>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "archivers/archive_types.h"
#include "archivers/completion_mail.h"
#include "main_window/completion_sound.h"
#include "main_window/extract_batch.h"
#include "main_window/hook_msg.h"
#include "main_window/path_list.h"
#include "main_window/status_panels.h"
#include "common/ansi_path.h"
#include "ui/dialogs.h"
#include "common/execute.h"
#include "common/paths.h"
#include "common/settings_file.h"
#include "common/libraries.h"
#include "common/message_pump.h"
#include "common/special_folder.h"
#include "common/text.h"
#include "ui/program_end.h"
#include "ui/prompt.h"
#include "ui/twips.h"
#include "ui/window.h"
#include "viewer/frm_list_viewer.h"

namespace {

using ui::kProgramName;
// A hand-over whose begin has come is given this long to end before an easy extraction ends.
constexpr DWORD kHandOverEndWaitMs = 2000;

using Module4::ReadSettingInt;
using Module4::ReadSettingPath;

// Which folder window the end of a batch may open.
enum class OpenFolderKind { ArchiveFolder, ChosenFolder, Desktop, None };

struct Target {
  bool fixed = false;
  std::wstring folder;
  std::wstring folderToOpen;
  OpenFolderKind openKind = OpenFolderKind::None;
};

Target Fixed(const std::wstring& folder, OpenFolderKind kind) { return {true, folder, folder, kind}; }

// Taken before the pre-scan may remove the first entry.
Target ArchiveFolder(const Form1& f) {
  return {false, L"", Module5::GetParentFolder(f.List1.ListCount() > 0 ? f.List1.List(0) : L""),
          OpenFolderKind::ArchiveFolder};
}

// The target by the start mode; nothing when the user cancelled the folder dialog.
std::optional<Target> ChooseTarget(Form1& f) {
  if (f.MODETYPE == L"NORMAL") {
    switch (f.cmbTargetPlace.ListIndex()) {
      case 1: {
        const std::wstring folder = Module4::TrimAtNul(Module2::BrowseForFolder(f.Handle()));
        if (folder.empty()) return std::nullopt;
        return Fixed(folder, OpenFolderKind::ChosenFolder);
      }
      case 2: return Fixed(ReadSettingPath(Setting::General::AlwaysPath), OpenFolderKind::ChosenFolder);
      case 3: return Fixed(Module8::GetSpecialFolder(CSIDL_DESKTOP), OpenFolderKind::Desktop);
      case 4: return Fixed(Module8::GetSpecialFolder(CSIDL_PROGRAM_FILES), OpenFolderKind::ChosenFolder);
      default: return ArchiveFolder(f);
    }
  }
  if (f.MODETYPE == L"DDMODE") {
    switch (ReadSettingInt(Setting::DdMode::ExtractMode)) {
      case 0: return Fixed(Module8::GetSpecialFolder(CSIDL_DESKTOP), OpenFolderKind::Desktop);
      case 1: return ArchiveFolder(f);
      case 2: return Fixed(ReadSettingPath(Setting::DdMode::TargetPath), OpenFolderKind::ChosenFolder);
      default: return Target{};
    }
  }
  return Target{};
}

void SetStatus(Form1& f, const std::wstring& text) { f.StatusBar1.SetPanelText(StatusPanel::kMessage, text); }

void ShowStop(Form1& f, const std::wstring& text) {
  SetStatus(f, L"解凍中止。");
  ui::Prompt::Message(f.Handle(), text, kProgramName, MB_OK | MB_ICONSTOP);
}

void UnloadViewer(const Form1& f) {
  if (f.IsListViewer) frmlistviewer().Unload();
}

// The mail's failure text, if any, goes to status panel 1.
void SendMail(Form1& f, const wchar_t* result) {
  const std::wstring failure = CompletionMail::SendNotifyMail(L"Extract", result);
  if (!failure.empty()) f.StatusBar1.SetPanelText(StatusPanel::kMessage, failure);
}

// The end box: the archives extracted, and those the batch did not extract or kept although deletion
// was asked, whatever error skip said of them one by one. Nothing when nothing was begun.
void ShowEndBox(Form1& f, int32_t successes, const Form1::BatchShortfall& shortfall) {
  const bool anyShort = shortfall.notExtracted > 0 || shortfall.kept > 0;
  if (successes < 1 && !anyShort) return;
  std::wstring text = ExtractBatch::EndText(successes, shortfall.notExtracted, shortfall.kept);
  if (anyShort && shortfall.logged) text += L"\r\n詳細はErrorLogをご覧下さい。";
  const UINT icon = successes < 1 ? MB_ICONSTOP : anyShort ? MB_ICONEXCLAMATION : MB_ICONINFORMATION;
  ui::Prompt::Message(f.Handle(), text, kProgramName, MB_OK | icon);
}

// Mail, sound, folder window and message, in this order; sound and folder window only after a success.
void ReportEnd(Form1& f, const Target& target, int32_t successes, const Form1::BatchShortfall& shortfall) {
  const bool mail = ReadSettingInt(Setting::EMail::Use) == 1 && f.IsBASP21;
  const bool endBox = ReadSettingInt(Setting::General::EndNotice) == 0;
  if (successes < 1) {
    if (mail) SendMail(f, L"FAIL");
    if (endBox) ShowEndBox(f, successes, shortfall);
    return;
  }
  if (mail) SendMail(f, L"SUCCESS");
  if (ReadSettingInt(Setting::General::UseSound) != 0) {
    // The player reads the path in the code page: one it cannot be given is not played at all.
    if (const std::optional<std::wstring> sound = AnsiPath::Usable(ReadSettingPath(Setting::General::SoundFilePath))) {
      SendMciCommand(L"Play \"" + *sound + L"\"");  // plays on meanwhile
    }
  }
  const bool openFolder = target.openKind == OpenFolderKind::ChosenFolder ||
                          (target.openKind == OpenFolderKind::ArchiveFolder && successes == 1);
  if (ReadSettingInt(Setting::General::OpenFolder) != 0 && openFolder) {
    cExecute().OpenFolder(target.folderToOpen, SW_SHOWNORMAL, f.Handle());  // only an existing folder
  }
  if (endBox) ShowEndBox(f, successes, shortfall);
}

// While a batch runs the window takes no new commands: buttons, target list and menus are greyed
// (the list asks whether a batch runs). Everything is put back as it was.
class CommandLock {
 public:
  explicit CommandLock(Form1& f) : form_(f) {
    for (ui::Control* control : Controls()) {
      wasEnabled_.push_back(control->Enabled());
      control->SetEnabled(false);
    }
    if (HMENU bar = GetMenu(f.Handle())) {
      for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        menuStates_.push_back(GetMenuState(bar, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
        EnableMenuItem(bar, static_cast<UINT>(i), MF_BYPOSITION | MF_GRAYED);
      }
      DrawMenuBar(f.Handle());
    }
  }
  ~CommandLock() {
    if (HMENU bar = GetMenu(form_.Handle())) {
      for (size_t i = 0; i < menuStates_.size() && static_cast<int>(i) < GetMenuItemCount(bar); ++i) {
        EnableMenuItem(bar, static_cast<UINT>(i), MF_BYPOSITION | menuStates_[i]);
      }
      DrawMenuBar(form_.Handle());
    }
    const std::vector<ui::Control*> controls = Controls();
    for (size_t i = 0; i < controls.size(); ++i) controls[i]->SetEnabled(wasEnabled_[i]);
  }
  CommandLock(const CommandLock&) = delete;
  CommandLock& operator=(const CommandLock&) = delete;

 private:
  std::vector<ui::Control*> Controls() const {
    return {&form_.Btn_Start, &form_.Btn_Option, &form_.Btn_Close, &form_.cmbTargetPlace};
  }

  Form1& form_;
  std::vector<bool> wasEnabled_;
  std::vector<UINT> menuStates_;
};

template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F action) : action_(std::move(action)) {}
  ~ScopeExit() { action_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F action_;
};

}  // namespace

void Form1::Btn_Start_Click() {
  if (batchRunning_) return;  // a Start reached again while a console archiver is waited for
  if (Tlwk_MODE == L"Extract") {
    batchRunning_ = true;
    const ScopeExit running([this] { batchRunning_ = false; });
    const CommandLock lock(*this);
    const ArchiveTypes::HeldZipRoute zipRoute;  // no setting changes while the batch runs
    // The run begins: no folder is its own yet, and at its end none stays so.
    runFolders_ = std::make_shared<ExtractBatch::RunFolders>();
    const ScopeExit runEnded([this] { runFolders_.reset(); });
    // An easy extraction runs a round of its own for every list an easy-extraction start handed over
    // to it meanwhile, before it ends.
    do {
      // The archives queued are the run's from now, as they are now: one changed before its turn is
      // not deleted. A round's lists were handed over, and seen, earlier.
      for (int i = 0; i < List1.ListCount(); ++i) runFolders_->Queue(List1.List(i));
      const std::optional<Target> target = ChooseTarget(*this);
      if (!target) {
        SetStatus(*this, L"解凍は中止しました。");
        return;
      }
      int32_t successes = 0;
      shortfall_ = {};
      logBlockOpen_ = false;
      if (target->fixed && target->folder.empty()) {
        ShowStop(*this, L"解凍先のフォルダが設定されていないため、解凍を中止します。");
      } else if (target->fixed && ExtractBatch::TargetTooLong(target->folder)) {
        ShowStop(*this, L"解凍先のフォルダのパスが長すぎるため、解凍を中止します。\r\n" + target->folder);
      } else if (ReadSettingInt(Setting::General::PreScan) == 0) {
        int32_t errors = 0;
        if (PreScanArchives(target->fixed, target->folder, errors)) {
          successes = ExtractArchives(target->fixed, target->folder);
          UnloadViewer(*this);
        } else if (!stopRequested_) {
          ShowStop(*this, L"書庫または環境に問題があるため、解凍を中止します。");
        }
        if (errors > 0 && !stopRequested_) {
          SetStatus(*this, L"エラーが" + std::to_wstring(errors) + L"件ありました。");
          ui::Prompt::Message(Handle(),
                              L"エラーが" + std::to_wstring(errors) + L"件ありました。詳細はErrorLogをご覧下さい。",
                              kProgramName, MB_OK | MB_ICONINFORMATION);
        }
      } else {
        successes = ExtractArchives(target->fixed, target->folder);
        UnloadViewer(*this);
      }
      // Cut short by the end of the session: no mail, sound, folder window or message.
      if (stopRequested_) break;
      ReportEnd(*this, *target, successes, shortfall_);
    } while (MODETYPE == L"DDMODE" && NextEasyRound());
    cExecute::AbandonWaits(false);  // a close may have given up a wait; the batch has stopped now
    if (MODETYPE == L"DDMODE" && !stopRequested_ && !plainHandOvers_.empty()) {
      // Paths handed over by starts without the switch were only queued: the program stays open with
      // them as a normal start would, and the user extracts them with the normal settings.
      MODETYPE = L"NORMAL";
      List1.Clear();
      for (std::wstring& pathList : std::exchange(plainHandOvers_, {})) AddArchiveList(pathList);
    }
  }

  if (MODETYPE == L"DDMODE") {
    // The end of an easy extraction: only the window procedure and the UNZIP32 value are put back.
    if (!shutDown_) {
      shutDown_ = true;
      PutBackStartUpChanges();
    }
    ui::EndProgram();
  } else if (sessionEnded_ || closeRequested_) {
    Unload();  // the session's end has taken the steps of a close already; a user's close takes them now
  }
}

void Form1::HandOverReceived(std::wstring& pathList, HookMsg::HandOverKind kind) {
  if (MODETYPE != L"DDMODE") {
    AddArchiveList(pathList);
    return;
  }
  const bool easy = kind == HookMsg::HandOverKind::Easy;
  (easy ? easyHandOvers_ : plainHandOvers_).push_back(pathList);
  Module13::LongFolderCache folders;
  while (const std::optional<PathList::Token> token = PathList::TakeToken(pathList)) {
    // A list for a round of this run: its archives are the run's from now, as they are now.
    if (easy && runFolders_ && !token->path.empty()) runFolders_->Queue(PathList::QueuedForm(token->path, folders));
    if (token->last) break;
  }
}

void Form1::ReceivePendingHandOvers() {
  const DWORD start = GetTickCount();
  while (MessagePump::DispatchWaiting() && HookMsg::HandOverInProgress() &&
         GetTickCount() - start < kHandOverEndWaitMs) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
}

bool Form1::NextEasyRound() {
  // What was posted before this point is taken; what comes after finds the program ending and is
  // not answered, so its start runs on its own.
  ReceivePendingHandOvers();
  if (easyHandOvers_.empty()) return false;
  List1.Clear();  // what a stopped round left is not taken up again
  for (std::wstring& pathList : std::exchange(easyHandOvers_, {})) AddArchiveList(pathList);
  return true;
}

void Form1::Btn_Close_Click() {
  if (!batchRunning_) Unload();
}

void Form1::Btn_Option_MouseUp(int Button, int, int, int) {
  if (Button != 1 || batchRunning_) return;
  HMENU bar = GetMenu(Handle());
  for (int i = 0; bar && i < GetMenuItemCount(bar); ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_SUBMENU;
    if (GetMenuItemInfoW(bar, static_cast<UINT>(i), TRUE, &info) && info.wID == OptionMenu.Id() && info.hSubMenu) {
      POINT at{};
      GetCursorPos(&at);
      TrackPopupMenu(info.hSubMenu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, Handle(), nullptr);
      return;
    }
  }
}

void Form1::Timer1_Timer() {
  try {
    StatusBar1.SetPanelText(StatusPanel::kTime, ExtractBatch::ElapsedText(StartTime, ExtractBatch::Now()));
  } catch (...) {
    // A missed tick is shown by the next one.
  }
}
