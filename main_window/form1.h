// The main window: start-up and shut-down, the queued-file list, the batch commands, the status bar.
// Its members are defined in the form1*.cpp files: form1.cpp (its life, start-up, shut-down and what
// the other windows reach through ui::MainWindowLink), form1_queued_list.cpp, form1_menus.cpp,
// form1_start_command.cpp, form1_batch.cpp (the pre-scan and the batch over List1) and
// form1_status_bar.cpp.
#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/handles.h"
#include "main_window/hand_over.h"
#include "ui/online_manual.h"
#include "common/program_context.h"
#include "common/setting_keys.h"
#include "ui/controls.h"
#include "ui/main_window_link.h"
#include "ui/window.h"

// The four status icons: 1 folder named after the archive, 2 no such folder, 3 stored folders kept,
// 4 stored folders ignored.
class StatusImageList {
 public:
  void Load();
  HICON Picture(int index) const;  // 1-based; null when not loaded

 private:
  std::array<win::Icon, 4> icons_;
};

namespace ExtractBatch {
class RunFolders;
}

class Form1 : public ui::Window, public ui::MainWindowLink {
 public:
  // Tells the program context which window owns the archiver calls, and registers itself as the
  // main window the viewer and the settings windows reach.
  Form1();
  ~Form1() override;

  // --- Public variables, read and written by every window and module ---
  // MyPath, the console archivers' folders and the presence flags are the program context's
  // storage, which the lower folders read.
  ProgramContext& context = programContext();
  std::wstring& MyPath = context.MyPath;  // the program folder, with a trailing backslash
  std::chrono::system_clock::time_point StartTime{};
  std::wstring Tlwk_MODE;                 // "Extract" or "Archive"
  std::wstring MODETYPE;                  // "NORMAL", "DDMODE" or "DDMODE_SETTING"
  std::optional<int32_t> UNZIP32_Status;  // the "ShowResult" value found at start-up, when not 0
  std::wstring &YZ2DECPath = context.YZ2DECPath, &YZ2ENCPath = context.YZ2ENCPath, &RKEXEPath = context.RKEXEPath;
  bool IsListViewer = false;
  bool IsAdhesionMode = false;
  std::wstring OSVersion;
  // Presence flags, in the order of the probe.
  bool &IsBASP21 = context.IsBASP21, &IsUnLha32 = context.IsUnLha32, &IsUnZip32 = context.IsUnZip32,
       &IsZip32J = context.IsZip32J, &IsZip32 = context.IsZip32, &IsCab32 = context.IsCab32,
       &IsUnGCA32 = context.IsUnGCA32, &IsUnRAR32 = context.IsUnRAR32, &Is7Zip32 = context.Is7Zip32,
       &IsYz1 = context.IsYz1, &IsYz2 = context.IsYz2, &IsUnARJ32 = context.IsUnARJ32, &IsTAR32 = context.IsTAR32,
       &IsBGA32 = context.IsBGA32, &IsUnBEL32 = context.IsUnBEL32, &IsUnIMP32 = context.IsUnIMP32,
       &IsKTY32 = context.IsKTY32, &IsUnACEV2 = context.IsUnACEV2, &IsUnACE32 = context.IsUnACE32,
       &IsYz2DEC = context.IsYz2DEC, &IsYz2ENC = context.IsYz2ENC, &IsRKEXE = context.IsRKEXE,
       &IsPaqar32 = context.IsPaqar32, &IsUnHki32 = context.IsUnHki32;

  // --- Controls ---
  ui::Button Btn_Start, Btn_Option, Btn_Close;
  ui::ComboBox cmbArcMethod, cmbTargetPlace, cmbArcType;
  ui::ListBox List1;
  ui::StatusBar StatusBar1;
  ui::Timer Timer1;
  StatusImageList ImageList1;
  // The browser of the online manual, from its first use until the user closes it.
  OnlineManual ie;
  ui::MenuItem FileMenu, MnuStart, MnuFileMinusF1, MnuModeExtract, MnuModeArchive, MnuFileMinusF2, MnuFileLoadFileList,
      MnuFileSaveFileList, MnuFileMinusF3, MnuFiltering, MnuSort, MnuFileMinusF4, MnuQuit, ToolMenu, MnuDLLDown,
      MnuToolMinus, MnuErrorLog, OptionMenu, MnuOptGeneral, MnuOptExtract, MnuOptArchive, HelpMenu, MnuHelp,
      MnuOnlineHelp, MnuMinus, MnuAbout;

  // --- The window's life ---
  // The program's start: loads the window and shows it as the start mode asks. When the window
  // cannot be made (or start-up fails on the way), the instance claim is given up, the user is told,
  // and the result is false: the program ends.
  bool Start();
  // Creates the window and its controls (hidden) and runs Form_Load.
  void Load();
  // The command-line text that Form_Load reads (what follows the program name).
  void SetCommandText(std::wstring text) { commandText_ = std::move(text); }
  // Shows the window (after Load).
  void Show();
  // Runs Form_Unload and destroys the window; the end of the program follows.
  void Unload() override;

  // --- Start-up and shut-down ---
  void Form_Load();
  void Form_Resize();
  void Form_Unload(int& cancel);
  void InitStartUpMode();
  // Empties the scratch folder "tmp"; the folder itself stays.
  void EmptyScratchFolder();

  // --- The end of the Windows session ---
  // Never refused; a running batch stops after the archive in hand.
  void QueryEndSession();
  // `ending`: the process may be ended as soon as this returns, so the steps of a close run now
  // (once), and the window goes unless a batch still has to stop. Otherwise the session goes on.
  void EndSession(bool ending);
  // True from the session's end query on, or from a close during a batch; the batch checks it
  // between archives.
  bool StopRequested() const { return stopRequested_; }
  // The user closes the window while a batch runs: no archive is begun after the one in hand, a
  // console archiver still running is no longer waited for (its archive counts as failed and stays),
  // and the window closes when the batch has stopped.
  void CloseAfterBatch();

  // --- Status bar and mode switch ---
  void StBarPicMkFldr();
  void StBarPicIgnrDir();
  void ModeChange(const std::wstring& MODE);
  void StatusBar1_PanelClick();

  // --- Queued-file list ---
  void AddArchiveList(std::wstring& strCommand);
  // A second start's path list as the hand-over received it. Queued at once, except during an easy
  // extraction, which keeps it for after the round in hand: a list from an easy-extraction start for
  // a round of its own, any other for the normal window the program then stays open with. The text
  // is left as the queue's parse leaves it.
  void HandOverReceived(std::wstring& pathList, HookMsg::HandOverKind kind);
  void List1_DblClick();
  // Files dropped from the shell, in the drop's order.
  void List1_OLEDragDrop(const std::vector<std::wstring>& droppedFiles);
  // Shift: 1 Shift, 2 Ctrl, 4 Alt, added. Button: 1 left, 2 right, 4 middle; x and y in twips.
  void List1_KeyDown(int KeyCode, int Shift);
  void List1_MouseUp(int Button, int Shift, int x, int y);

  // --- Presence probe ---
  void LoadArchiverDLLStatus();

  // --- Start command and menus ---
  void Btn_Start_Click();
  void Btn_Close_Click();
  void MnuOptExtract_Click();
  // --- Menus and user file lists ---
  // Reads a user file list into List1: "New" (exactly) replaces the list, anything else appends.
  // The file is read before the list changes: one that cannot be read leaves the list as it was,
  // says so in panel 1 and gives false.
  bool LoadFileList(const std::wstring& FilePath, const std::wstring& NewOrAdd);
  // Writes every item of List1 as a user file list; false (and panel 1 says so) when it could not.
  bool SaveFileList(const std::wstring& FilePath);
  void MnuStart_Click();
  void MnuModeExtract_Click();
  void MnuModeArchive_Click();
  void MnuFileLoadFileList_Click();
  void MnuFileSaveFileList_Click();
  void MnuFiltering_Click();
  void MnuSort_Click();
  void MnuQuit_Click();
  void MnuDLLDown_Click();
  void MnuErrorLog_Click();
  void MnuOptGeneral_Click();
  void MnuHelp_Click();
  void MnuOnlineHelp_Click();
  void MnuAbout_Click();
  // The menu command of a shortcut key (Ctrl+G, F, S, Q, and the mode entries' keys while those
  // are shown), 0 for none. Shift: 1 Shift, 2 Ctrl, 4 Alt, added.
  UINT ShortcutCommand(int keyCode, int shift) const;
  // Runs the shortcut of a key message meant for this window or one of its controls; true when it
  // took the message. Called by the message loop before a message is dispatched.
  bool TranslateShortcut(const MSG& msg);
  // Button: 1 left, 2 right, 4 middle; x and y in twips.
  void Btn_Option_MouseUp(int Button, int Shift, int x, int y);
  void Timer1_Timer();
  // True while a Start runs its batch: the window takes no new commands then.
  bool BatchRunning() const override { return batchRunning_; }

  // --- Pre-scan and batch (run by Btn_Start_Click) ---
  // Checks every queued archive, logs and removes the unusable ones, compares the unpacked size with
  // the target drive's free space; true when the batch may go on.
  bool PreScanArchives(bool fixedTarget, const std::wstring& targetFolder, int32_t& errorCount);
  // Extracts the queued archives; returns how many were extracted. The folders it uses are the run's:
  // every round of a Start's run sees what the rounds before it used.
  int32_t ExtractArchives(bool fixedTarget, const std::wstring& targetFolder);
  // What the last batch did not do, for the end of its round: archives not extracted, archives kept
  // although deletion was asked, and whether the error log names them.
  struct BatchShortfall {
    size_t notExtracted = 0;
    size_t kept = 0;
    bool logged = false;
  };

  // The status bar's height in twips, as start-up set it.
  int StatusBarHeight() const { return statusBarHeight_; }

  // --- What the viewer and the settings windows reach (ui::MainWindowLink) ---
  ui::Window& Frame() override { return *this; }
  void ShowStatusText(const std::wstring& text) override;
  void ShowArchiveSummary(const std::wstring& archive) override;
  void SetListViewerShown(bool shown) override { IsListViewer = shown; }
  bool AdhesionMode() const override { return IsAdhesionMode; }
  void HookViewer(HWND viewer) override;
  void UnhookViewer() override;
  void RefreshFolderIcons() override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateControls();
  void SetCaptions();
  void HideCompressionMenus();
  void RestoreListChoice(ui::ComboBox& list, const Setting::Key& key);
  void SaveWindowPosition();
  // Shut-down steps 1 and 2, which the end of an easy extraction also takes: the window procedure
  // and the UNZIP32 value put back.
  void PutBackStartUpChanges();
  void PlaceStatusBar();
  void OnCommand(int id, int code);
  // Routes List1's keys, mouse buttons and dropped files to its handlers; while a batch runs, the
  // list's keys, right button and double click go nowhere.
  void HookQueuedList();
  void RemoveSelectedFiles();
  // Routes the Option button's mouse buttons to Btn_Option_MouseUp.
  void HookOptionButton();
  // Receives every hand-over already posted to the window, giving one that has begun a moment to end.
  void ReceivePendingHandOvers();
  // After a round of an easy extraction: the lists handed over by easy-extraction starts meanwhile
  // become the next round's list; false when there are none.
  bool NextEasyRound();

  std::wstring commandText_;
  std::wstring passedOn_;  // the path list that followed the command line's switch
  // Path lists handed over during an easy extraction, by starts with and without the switch.
  std::vector<std::wstring> easyHandOvers_, plainHandOvers_;
  // The folders the run of the current Start made or extracted into.
  std::shared_ptr<ExtractBatch::RunFolders> runFolders_;
  BatchShortfall shortfall_;
  bool logBlockOpen_ = false;  // this round's pre-scan began a block of Log.txt: the batch's lines follow it
  int statusBarHeight_ = 300;
  bool unloading_ = false;
  bool batchRunning_ = false;
  bool shutDown_ = false;       // the steps of the end ran: they run once
  bool stopRequested_ = false;  // the session is ending: the batch stops between archives
  bool sessionEnded_ = false;   // the session ended while a batch ran: its end closes the window
  bool closeRequested_ = false;  // the user closed the window while a batch ran: likewise
};

// The one main window.
Form1& form1();

// The click zone of the status bar for a click at `x` twips from the window's outer left edge of a
// window `width` twips wide: 4 and 5 for the two icon panels, 0 for anywhere else.
int StatusBarClickZone(int width, int x);
