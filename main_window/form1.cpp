/*
 * Builds and runs the main window, from the program's start to its shut-down. Start calls Load,
 * which creates the frame and the controls and then lets Form_Load choose between handing over to
 * a running instance, a normal start, an immediate extraction and the settings window. Afterwards
 * HandleMessage receives the window's messages and passes commands on through OnCommand.
 * `batchRunning_` holds back commands and closing while a batch works. Shut-down comes through
 * Unload or EndSession, and `shutDown_` keeps the saving and putting back from being done twice.
 */
#include "main_window/form1.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include "archivers/archive_information.h"
#include "main_window/command_line.h"
#include "main_window/hook_msg.h"
#include "main_window/presence_probe.h"
#include "main_window/single_instance.h"
#include "main_window/status_panels.h"
#include "common/execute.h"
#include "common/file_system.h"
#include "common/os_version.h"
#include "common/registry.h"
#include "common/settings_file.h"
#include "res/resource.h"
#include "settings/frm_option.h"
#include "ui/program_end.h"
#include "ui/prompt.h"
#include "ui/resources.h"
#include "ui/twips.h"
#include "viewer/frm_list_viewer.h"

namespace {

constexpr wchar_t kUnzip32Key[] = L"Software\\ArchiverDll\\UNZIP32\\Settings";
// Form_Load sets this value to 0 for the time the program runs, and PutBackStartUpChanges writes
// the remembered number back.
constexpr wchar_t kShowResult[] = L"ShowResult";

// Designed client area of the main window, in twips.
constexpr int kDesignedClientWidth = 4920;
constexpr int kDesignedClientHeight = 5175;
// List1 starts below the buttons and lists; the status bar is counted as 300 high.
constexpr int kListTop = 840;
// 840 above the list plus 300 for the status bar: a client height of 5175 leaves the list 4035.
constexpr int kListHeightAllowance = 1140;

// The controls take consecutive numbers from 2001, which come back in WM_COMMAND and WM_NOTIFY.
// The timer's 1 is compared only with the number in WM_TIMER, so it needs no place in that row.
enum ControlId : int {
  kBtnStart = 2001,
  kBtnOption,
  kBtnClose,
  kCmbArcMethod,
  kCmbTargetPlace,
  kCmbArcType,
  kList1,
  kStatusBar1,
  kTimer1 = 1,
};

bool FitsInt16(int value) { return value >= -32768 && value <= 32767; }

// The modifiers of a mouse message: 1 Shift, 2 Ctrl, 4 Alt, added.
int ShiftState(WPARAM keys) {
  // A mouse message carries Shift and Ctrl in its flags but not Alt, so Alt is asked of the
  // keyboard state, where a negative value means pressed. Shift with Alt gives 1 + 4 = 5.
  return ((keys & MK_SHIFT) ? 1 : 0) | ((keys & MK_CONTROL) ? 2 : 0) | (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

}  // namespace

// The one window object is made at the first call and lives until the program exits; its frame can
// be created and destroyed within that time.
Form1& form1() {
  static Form1 window;
  return window;
}

Form1::Form1() {
  // The handle is looked up when it is asked for, not now: there is no frame yet, and calling
  // form1() from inside its own construction would be undefined.
  context.OwnerWindow = [] { return form1().Handle(); };
  ui::RegisterMainWindow(this);
}

Form1::~Form1() { ui::RegisterMainWindow(nullptr); }

// --- What the viewer and the settings windows reach ---------------------------------------------

void Form1::ShowStatusText(const std::wstring& text) {
  // Text that arrives while there is no window is dropped.
  if (IsLoaded()) StatusBar1.SetPanelText(StatusPanel::kMessage, text);
}

void Form1::HookViewer(HWND viewer) { HookMsg::ViewerProcedure.Install(viewer, HookMsg::ViewerWndProc); }

void Form1::UnhookViewer() { HookMsg::ViewerProcedure.PutBack(); }

void Form1::RefreshFolderIcons() {
  StBarPicMkFldr();
  StBarPicIgnrDir();
}

// --- Presence probe ----------------------------------------------------------------------------

void Form1::LoadArchiverDLLStatus() {
  if (!PresenceProbe::Load(context)) {
    ui::Prompt::Message(Handle(), L"Tallowickの対応DLLが変化しました。\r\nTallowickを再起動して下さい。",
                        ui::kProgramName, MB_OK | MB_ICONERROR);
  }
}

// --- The window's life ----------------------------------------------------------------------

bool Form1::Start() {
  bool failed = false;
  try {
    Load();
  } catch (...) {
    // An exception can come after the frame was created, so IsLoaded alone would not show the
    // failure.
    failed = true;
  }
  if (failed || !IsLoaded()) {
    // Without a window nobody could use or close the program. The claim goes first: a start made
    // while the message is shown runs as the first instance instead of handing its files to nobody.
    StartUp::ReleaseInstance();
    ui::Prompt::Message(nullptr, L"Tallowick を起動できませんでした。", ui::kProgramName, MB_OK | MB_ICONSTOP);
    return false;
  }
  // In the settings mode only the settings window opened by Form_Load is seen; this one stays
  // loaded but hidden.
  if (MODETYPE != L"DDMODE_SETTING") Show();
  return true;
}

void Form1::Load() {
  if (IsLoaded()) return;
  // The same object can be loaded again, so the marks of the last run are cleared. A `shutDown_`
  // left set would make Unload skip Form_Unload, and nothing would be saved.
  shutDown_ = stopRequested_ = sessionEnded_ = closeRequested_ = false;
  easyHandOvers_.clear();
  plainHandOvers_.clear();
  // Takes back the AbandonWaits(true) that CloseAfterBatch may have left behind.
  cExecute::AbandonWaits(false);
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT frame{0, 0, ui::TwipsToPixelsX(kDesignedClientWidth), ui::TwipsToPixelsY(kDesignedClientHeight)};
  // TRUE counts in the menu bar's height. The call moves left and top below zero, so the outer
  // size is right minus left and bottom minus top.
  AdjustWindowRectEx(&frame, style, TRUE, 0);
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_FORM1_MENU));
  if (!CreateFrame(L"Tallowick.Form1", L"", style, 0, nullptr, menu, 0, 0, ui::PixelsToTwipsX(frame.right - frame.left),
                   ui::PixelsToTwipsY(frame.bottom - frame.top))) {
    // A menu is destroyed along with the window it belongs to; without a window it has to be
    // released here.
    if (menu) DestroyMenu(menu);
    return;
  }
  // The controls must exist first: Form_Load fills the list, selects entries and may start a batch
  // straight away.
  CreateControls();
  Form_Load();
}

void Form1::Show() {
  if (!IsLoaded()) Load();
  if (IsLoaded()) {
    ShowWindow(Handle(), SW_SHOW);
    UpdateWindow(Handle());
  }
}

void Form1::Unload() {
  // `unloading_` stops a second entry while the first is still saving or destroying the frame.
  if (!IsLoaded() || unloading_) return;
  unloading_ = true;
  int cancel = 0;
  if (!shutDown_) Form_Unload(cancel);  // never cancels; already run when the session's end came first
  DestroyFrame();
  unloading_ = false;
}

void Form1::CreateControls() {
  HWND hwnd = Handle();
  Btn_Start.Create(hwnd, kBtnStart, 40, 40, 1590, 735);
  Btn_Option.Create(hwnd, kBtnOption, 1680, 40, 1575, 455);
  Btn_Close.Create(hwnd, kBtnClose, 3300, 40, 1590, 735);
  cmbArcMethod.Create(hwnd, kCmbArcMethod, 40, 520, 1590, 300);
  cmbTargetPlace.Create(hwnd, kCmbTargetPlace, 1680, 520, 1575, 300);
  cmbArcType.Create(hwnd, kCmbArcType, 3300, 520, 1590, 300);
  List1.Create(hwnd, kList1, 0, kListTop, 4935, 4020);
  // Dropped files are reported to the list's own window, not to the form.
  DragAcceptFiles(List1.Handle(), TRUE);
  HookQueuedList();
  HookOptionButton();
  StatusBar1.Create(hwnd, kStatusBar1, statusBarHeight_);
  ImageList1.Load();
  Timer1.Attach(hwnd, kTimer1);

  // The chosen entries are saved as text and found again by text in RestoreListChoice. After a
  // change of wording, a setting stored with the old words no longer matches and the first entry
  // is taken.
  for (const wchar_t* item :
       {L"書庫のある場所", L"自分で決定", L"いつものところ", L"デスクトップ", L"Program　Files"}) {
    cmbTargetPlace.AddItem(item);
  }
  for (const wchar_t* item :
       {L"LZH", L"ZIP", L"CAB", L"YZ1", L"YZ2", L"TAR", L"GZ", L"BZ2", L"BZA", L"GZA", L"RK", L"7Z", L"PQA"}) {
    cmbArcType.AddItem(item);
  }
  for (const wchar_t* item : {L"個別", L"一括"}) cmbArcMethod.AddItem(item);

  const std::pair<ui::MenuItem*, UINT> menuItems[] = {
      {&FileMenu, ID_FileMenu},
      {&MnuStart, ID_MnuStart},
      {&MnuFileMinusF1, ID_MnuFileMinusF1},
      {&MnuModeExtract, ID_MnuModeExtract},
      {&MnuModeArchive, ID_MnuModeArchive},
      {&MnuFileMinusF2, ID_MnuFileMinusF2},
      {&MnuFileLoadFileList, ID_MnuFileLoadFileList},
      {&MnuFileSaveFileList, ID_MnuFileSaveFileList},
      {&MnuFileMinusF3, ID_MnuFileMinusF3},
      {&MnuFiltering, ID_MnuFiltering},
      {&MnuSort, ID_MnuSort},
      {&MnuFileMinusF4, ID_MnuFileMinusF4},
      {&MnuQuit, ID_MnuQuit},
      {&ToolMenu, ID_ToolMenu},
      {&MnuDLLDown, ID_MnuDLLDown},
      {&MnuToolMinus, ID_MnuToolMinus},
      {&MnuErrorLog, ID_MnuErrorLog},
      {&OptionMenu, ID_OptionMenu},
      {&MnuOptGeneral, ID_MnuOptGeneral},
      {&MnuOptExtract, ID_MnuOptExtract},
      {&MnuOptArchive, ID_MnuOptArchive},
      {&HelpMenu, ID_HelpMenu},
      {&MnuHelp, ID_MnuHelp},
      {&MnuOnlineHelp, ID_MnuOnlineHelp},
      {&MnuMinus, ID_MnuMinus},
      {&MnuAbout, ID_MnuAbout},
  };
  // Captions and hiding act through these attached items, so this has to come before SetCaptions
  // and HideCompressionMenus.
  for (const auto& [item, id] : menuItems) item->Attach(hwnd, id);
  PlaceStatusBar();
  Form_Resize();
}

void Form1::HookOptionButton() {
  Btn_Option.SetMessageHandler([this](UINT message, WPARAM wParam, LPARAM lParam) {
    // The button's own handling (its click, releasing the mouse) comes first.
    const LRESULT result = Btn_Option.OwnProcedure(message, wParam, lParam);
    // The buttons are numbered 1 left, 2 right and 4 middle; every other message gives 0 and ends
    // with the button's own handling.
    const int button = message == WM_LBUTTONUP ? 1 : message == WM_RBUTTONUP ? 2 : message == WM_MBUTTONUP ? 4 : 0;
    if (button) {
      Btn_Option_MouseUp(button, ShiftState(wParam), ui::PixelsToTwipsX(GET_X_LPARAM(lParam)),
                         ui::PixelsToTwipsY(GET_Y_LPARAM(lParam)));
    }
    return result;
  });
}

LRESULT Form1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      PlaceStatusBar();
      Form_Resize();
      return 0;
    case WM_CLOSE:
      if (batchRunning_) CloseAfterBatch();  // the archive in hand is not cut off
      else Unload();
      return 0;
    // The end of the session is not refused. The batch is only asked to stop, and WM_ENDSESSION
    // tells later whether the session really ends.
    case WM_QUERYENDSESSION: QueryEndSession(); return TRUE;
    case WM_ENDSESSION: EndSession(wParam != FALSE); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_COMMAND:
      if (!batchRunning_) OnCommand(LOWORD(wParam), HIWORD(wParam));  // no new command during a batch
      return 0;
    // Leaves by break, not return, so that DefaultProc sees each notification as well.
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom == kStatusBar1 && header->code == NM_CLICK && !batchRunning_) StatusBar1_PanelClick();
      break;
    }
    case WM_TIMER:
      if (wParam == Timer1.Id()) Timer1_Timer();
      return 0;
  }
  return DefaultProc(message, wParam, lParam);
}

void Form1::OnCommand(int id, int code) {
  switch (id) {
    case kBtnStart: Btn_Start_Click(); break;
    case kBtnClose: Unload(); break;
    case ID_MnuStart: MnuStart_Click(); break;
    case ID_MnuModeExtract: MnuModeExtract_Click(); break;
    case ID_MnuModeArchive: MnuModeArchive_Click(); break;
    case ID_MnuFileLoadFileList: MnuFileLoadFileList_Click(); break;
    case ID_MnuFileSaveFileList: MnuFileSaveFileList_Click(); break;
    case ID_MnuFiltering: MnuFiltering_Click(); break;
    case ID_MnuSort: MnuSort_Click(); break;
    case ID_MnuQuit: MnuQuit_Click(); break;
    case ID_MnuDLLDown: MnuDLLDown_Click(); break;
    case ID_MnuErrorLog: MnuErrorLog_Click(); break;
    case ID_MnuOptGeneral: MnuOptGeneral_Click(); break;
    case ID_MnuOptExtract: MnuOptExtract_Click(); break;
    case ID_MnuHelp: MnuHelp_Click(); break;
    case ID_MnuOnlineHelp: MnuOnlineHelp_Click(); break;
    case ID_MnuAbout: MnuAbout_Click(); break;
    // The list reports other events under the same number, so the notification code has to be
    // checked; the button and menu cases go by the number alone.
    case kList1:
      if (code == LBN_DBLCLK) List1_DblClick();
      break;
  }
}

void Form1::PlaceStatusBar() {
  // WM_SIZE may arrive before CreateControls has made the bar.
  if (!StatusBar1.Handle()) return;
  RECT client{};
  GetClientRect(Handle(), &client);
  const int height = ui::TwipsToPixelsY(statusBarHeight_);
  MoveWindow(StatusBar1.Handle(), 0, client.bottom - height, client.right, height, TRUE);
  // Panels 4 and 5 end 300 twips before the window's outer right edge (border and size grip).
  const int border = (Width() - ui::PixelsToTwipsX(client.right)) / 2;
  // With a border of 60 twips the last argument is 300 - 60 = 240; a border wider than 300 gives 0
  // instead of a negative number.
  StatusBar1.SetPanelWidths({-1, 1200, 1440, 300, 300}, std::max(0, 300 - border));
}

// --- Start-up -------------------------------------------------------------------------------

void Form1::Form_Load() {
  // 1 to 3: the hand-over message, the program folder, the window procedure.
  HookMsg::RegisterHandOverMessages();
  MyPath = StartUp::ProgramFolder();
  // The closing backslash is relied on later, where "tmp" is appended to MyPath directly.
  if (MyPath.empty() || MyPath.back() != L'\\') MyPath += L'\\';
  HookMsg::MainWindowProcedure.Install(Handle(), &HookMsg::MainWndProc);

  // 4 to 6: the start mode, the title, and the hand-over to a running instance.
  const std::wstring title = StartUp::ProgramTitle();
  if (StartUp::AnotherInstanceRunning()) {
    const StartUp::StartMode handed = StartUp::ReadCommandLine(commandText_, true);
    MODETYPE = handed.modeType;
    passedOn_ = handed.passedOn;
    // A second start never shows the plain title, not even for a moment, so that the search (its
    // own, or a third start's) finds the first window and not this one.
    SetCaption(title + L"_");
    const HookMsg::HandOverKind kind = StartUp::ReadCommandLine(commandText_, false).modeType == L"DDMODE"
                                           ? HookMsg::HandOverKind::Easy
                                           : HookMsg::HandOverKind::Plain;
    if (HookMsg::HandOverToFirstInstance(title, passedOn_, kind, &StartUp::ClaimInstance)) {
      ui::EndProgram();
      return;
    }
    // The first instance ended without taking the paths: this start runs as the first one.
  }
  // Reached by a first start and by one whose hand-over failed. The mode and the paths are read
  // afresh, replacing those read for the hand-over, and the plain title replaces the one with "_".
  const StartUp::StartMode mode = StartUp::ReadCommandLine(commandText_, false);
  MODETYPE = mode.modeType;
  passedOn_ = mode.passedOn;
  SetCaption(title);
  // Settings in another folder's file would be worse than none: the program runs on its defaults.
  if (!Module4::ProfilePath(Module4::kSettingsFile)) {
    ui::Prompt::Message(Handle(),
                        L"プログラムのフォルダ名にシステムの文字コードで表せない文字が含まれているため、"
                        L"設定を読み書きできません。既定の設定で動作します。\r\n" +
                            MyPath,
                        ui::kProgramName, MB_OK | MB_ICONEXCLAMATION);
  }

  // 7 to 10: the system, the timer, the archivers, the UNZIP32 result dialog.
  OSVersion = Module12::GetOSVersionName();
  Timer1.SetEnabled(false);
  Timer1.SetInterval(1000);
  LoadArchiverDLLStatus();
  if (IsUnZip32) {
    const auto value = Module10::RegReadValue(HKEY_CURRENT_USER, kUnzip32Key, kShowResult, Module10::kRegDword, -1);
    // Anything that is not a 32-bit number counts as -1, a mark that PutBackStartUpChanges never
    // writes back.
    const int32_t showResult = std::holds_alternative<int32_t>(value) ? std::get<int32_t>(value) : -1;
    if (showResult != 0) {
      // The old number has to be remembered before it is overwritten: a 1 is kept here, 0 is
      // written, and shut-down writes the 1 again. A value that is 0 already is left alone and
      // nothing is remembered.
      UNZIP32_Status = showResult;
      Module10::RegWriteValue(HKEY_CURRENT_USER, kUnzip32Key, kShowResult, Module10::kRegDword, 0);
    }
  }

  // 11 and 12: the start mode's own action.
  Tlwk_MODE = L"Extract";
  // These come before the start mode's action because an easy start runs its batch right below,
  // ahead of the stored list choices: it finds the first target place selected.
  IsListViewer = false;
  IsAdhesionMode = true;
  cmbTargetPlace.SetListIndex(0);
  if (MODETYPE == L"NORMAL") {
    AddArchiveList(passedOn_);
    if (Module4::ReadSettingInt(Setting::General::ShowListViewer) == 1 && List1.ListCount() > 0) List1_DblClick();
  } else if (MODETYPE == L"DDMODE") {
    AddArchiveList(passedOn_);
    Btn_Start_Click();  // ends the program when the batch is over
    // The batch may have closed the window; the steps below would then work on controls that are
    // gone.
    if (!IsLoaded()) return;
  } else if (MODETYPE == L"DDMODE_SETTING") {
    // The mode is handed over before Show, so the settings window has it when it appears.
    frmoption().MODETYPE = L"DDMODE_SETTING";
    frmoption().Show();
    SetVisible(false);
  }

  // 13 to 17: status bar, list choices, captions, program mode.
  StBarPicMkFldr();
  StBarPicIgnrDir();
  // The bar was created with the earlier height; PlaceStatusBar has to follow for the new one to
  // take effect.
  statusBarHeight_ = Module4::ReadSettingInt(Setting::General::FONTSIZE) == 1 ? 240 : 300;
  PlaceStatusBar();
  RestoreListChoice(cmbTargetPlace, Setting::ExtractNormal::TargetPlace);
  RestoreListChoice(cmbArcMethod, Setting::ArchiveNormal::ArchiveMethod);
  RestoreListChoice(cmbArcType, Setting::ArchiveNormal::ArchiveType);
  SetCaptions();
  InitStartUpMode();

  // 18 to 20: from here on a failing step does not stop start-up.
  Move(Module4::ReadSettingInt(Setting::General::Left), Module4::ReadSettingInt(Setting::General::Top));
  HideCompressionMenus();
  const std::wstring scratch = MyPath + L"tmp";
  // Shut-down empties this folder but does not remove it, so it is created only when nothing of
  // that name exists.
  if (GetFileAttributesW(scratch.c_str()) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(scratch.c_str(), nullptr);
}

void Form1::RestoreListChoice(ui::ComboBox& list, const Setting::Key& key) {
  // The stored text must equal an entry exactly. An unknown or empty text finds none, and `chosen`
  // stays at 0, the first entry.
  const std::wstring stored = Module4::ReadSettingText(key);
  int chosen = 0;
  for (int i = 0; i < list.ListCount(); ++i) {
    if (list.List(i) == stored) {
      chosen = i;
      break;
    }
  }
  list.SetListIndex(chosen);
}

void Form1::SetCaptions() {
  // clang-format off
  const std::pair<ui::MenuItem*, int> captions[] = {
      {&FileMenu, 1},          {&MnuQuit, 2},      {&MnuModeExtract, 3}, {&MnuModeArchive, 4},
      {&MnuFileLoadFileList, 6}, {&MnuFileSaveFileList, 7}, {&MnuFiltering, 8}, {&MnuSort, 9},
      {&MnuStart, 5},          {&ToolMenu, 11},    {&MnuDLLDown, 12},    {&OptionMenu, 13},
      {&MnuOptGeneral, 14},    {&MnuOptExtract, 15}, {&MnuOptArchive, 16}, {&MnuErrorLog, 17},
      {&HelpMenu, 21},         {&MnuHelp, 22},     {&MnuOnlineHelp, 23}, {&MnuAbout, 24},
  };
  // clang-format on
  for (const auto& [item, offset] : captions) item->SetCaption(ui::LoadResString(IDS_CAPTION_BASE + offset));
  // The shortcut keys are shown beside their entries (TranslateShortcut runs them).
  const std::pair<ui::MenuItem*, const wchar_t*> shortcuts[] = {
      {&MnuStart, L"\tCtrl+G"},     {&MnuModeExtract, L"\tCtrl+E"}, {&MnuModeArchive, L"\tCtrl+R"},
      {&MnuFiltering, L"\tCtrl+F"}, {&MnuSort, L"\tCtrl+S"},        {&MnuQuit, L"\tCtrl+Q"},
  };
  // The tab sets the key text in a column of its own at the right. It is added after the loop
  // above because SetCaption replaces the whole text; calling SetCaptions again starts from the
  // resource and does not double it.
  for (const auto& [item, keys] : shortcuts) item->SetCaption(item->Caption() + keys);
  Btn_Start.SetCaption(ui::LoadResString(IDS_CAPTION_BASE + (Tlwk_MODE == L"Extract" ? 31 : 41)));
  Btn_Option.SetCaption(ui::LoadResString(IDS_CAPTION_BASE + 32));
  Btn_Close.SetCaption(ui::LoadResString(IDS_CAPTION_BASE + 2));
}

void Form1::InitStartUpMode() {
  if (MODETYPE != L"NORMAL") {
    Tlwk_MODE = L"Extract";
  } else {
    const std::wstring stored = Module4::ReadSettingText(Setting::General::TlwkStartUpMode);
    Tlwk_MODE = stored;
    // Only the first queued item is tested: if it passes as an archive, extraction wins over the
    // stored mode.
    if (List1.ListCount() > 0 &&
        ArchiveInformation::CheckArchiveByExt(List1.List(0)) == ArchiveInformation::CheckStatus::Ok)
      Tlwk_MODE = L"Extract";
    // Without a stored mode an empty list means extraction. With items queued and the first not an
    // archive, the empty text goes on to ModeChange.
    if (stored.empty() && List1.ListCount() == 0) Tlwk_MODE = L"Extract";
  }
  ModeChange(Tlwk_MODE);
}

void Form1::HideCompressionMenus() {
  MnuModeArchive.Hide();
  MnuModeExtract.Hide();
  MnuFileMinusF1.Hide();
  MnuOptArchive.Hide();
}

// --- Layout ---------------------------------------------------------------------------------

void Form1::Form_Resize() {
  if (!List1.Handle()) return;
  const int listHeight = ScaleHeight() - kListHeightAllowance;
  // A client height of 1440 gives a list 300 high; one of 1000 would give -140, so the list keeps
  // the height it had.
  List1.Move(0, kListTop, ScaleWidth(), listHeight >= 0 ? listHeight : List1.Height());
  // An attached viewer sits at the window's right edge and follows its top and height, but keeps
  // its own width.
  if (IsListViewer && IsAdhesionMode && frmlistviewer().IsLoaded()) {
    frmlistviewer().SetBounds(Left() + Width(), Top(), frmlistviewer().Width(), Height());
  }
}

// --- Shut-down ------------------------------------------------------------------------------

void Form1::Form_Unload(int& cancel) {
  cancel = 0;
  // Set before the work, so that Unload and EndSession find it done and do not run it again.
  shutDown_ = true;
  PutBackStartUpChanges();
  // The texts and the position are read from living windows, so all of this has to run before
  // DestroyFrame.
  Module4::WriteSetting(Setting::ExtractNormal::TargetPlace, cmbTargetPlace.Text());
  Module4::WriteSetting(Setting::ArchiveNormal::ArchiveMethod, cmbArcMethod.Text());
  Module4::WriteSetting(Setting::ArchiveNormal::ArchiveType, cmbArcType.Text());
  // Other start modes force extraction; saving that would overwrite the mode kept from a normal
  // start.
  if (MODETYPE == L"NORMAL") Module4::WriteSetting(Setting::General::TlwkStartUpMode, Tlwk_MODE);
  if (frmlistviewer().IsLoaded()) frmlistviewer().Unload();
  ie.Release();
  SaveWindowPosition();
  EmptyScratchFolder();
}

void Form1::PutBackStartUpChanges() {
  HookMsg::MainWindowProcedure.PutBack();
  // UNZIP32_Status holds a number only if Form_Load changed the registry value. Neither -1, which
  // stands for no usable number, nor 0 is written back.
  if (IsUnZip32 && UNZIP32_Status && *UNZIP32_Status != -1 && *UNZIP32_Status != 0) {
    Module10::RegWriteValue(HKEY_CURRENT_USER, kUnzip32Key, kShowResult, Module10::kRegDword, *UNZIP32_Status);
  }
}

void Form1::QueryEndSession() { stopRequested_ = true; }

// The window stays open for now: the flags and the abandoned waits only ask the running batch to
// come to an end.
void Form1::CloseAfterBatch() {
  stopRequested_ = true;
  closeRequested_ = true;
  cExecute::AbandonWaits(true);
}

void Form1::EndSession(bool ending) {
  if (!ending) {
    stopRequested_ = false;  // the end was called off: the next Start runs whole
    return;
  }
  stopRequested_ = true;
  // Done even while a batch runs: once WM_ENDSESSION has been answered the system may end the
  // process at any moment, so saving cannot wait for the batch.
  if (!shutDown_) {
    if (MODETYPE == L"DDMODE") {
      // An easy extraction ends as it always does, without saving anything.
      shutDown_ = true;
      PutBackStartUpChanges();
    } else {
      int cancel = 0;
      Form_Unload(cancel);
    }
  }
  if (batchRunning_) {
    sessionEnded_ = true;  // the batch stops at the next archive and ends the program then
  } else if (MODETYPE == L"DDMODE") {
    ui::EndProgram();
  } else {
    // `shutDown_` is set by now, so Unload just destroys the frame.
    Unload();
  }
}

void Form1::SaveWindowPosition() {
  // Start-up reads them back as 16-bit numbers.
  const int left = Left();
  const int top = Top();
  // Each coordinate is judged alone: with a left of 40000 and a top of 600, the stored left stays
  // as it was and the top is written.
  if (FitsInt16(left)) Module4::WriteSetting(Setting::General::Left, left);
  if (FitsInt16(top)) Module4::WriteSetting(Setting::General::Top, top);
}

void Form1::EmptyScratchFolder() {
  // A file still in use stays and is tried again at the next shut-down.
  const std::wstring scratch = MyPath + L"tmp\\";
  WIN32_FIND_DATAW entry;
  win::FindHandle find(FindFirstFileW((scratch + L"*").c_str(), &entry));
  if (!find) return;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = scratch + name;
    if (entry.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) {
      // A read-only entry cannot be deleted until that attribute is gone. `entry` still holds the
      // attributes as listed, so the folder test below is not affected.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      FileSystem::DeleteFolderTree(path);
    } else {
      DeleteFileW(path.c_str());
    }
  } while (FindNextFileW(find.Get(), &entry));
}

// --- Status images --------------------------------------------------------------------------

void StatusImageList::Load() {
  const int ids[] = {IDI_STATUS_MKFOLDER, IDI_STATUS_NOFOLDER, IDI_STATUS_KEEPDIRS, IDI_STATUS_IGNOREDIRS};
  // The loop runs over `icons_`, so `ids` needs an entry for each of its places, in the order in
  // which Picture numbers them.
  for (size_t i = 0; i < icons_.size(); ++i) icons_[i].Attach(ui::LoadSmallIcon(ids[i]));
}

HICON StatusImageList::Picture(int index) const {
  // Pictures are counted from 1: index 1 gives `icons_[0]`, while 0, a negative index or one past
  // the end gives no icon.
  return index >= 1 && index <= static_cast<int>(icons_.size()) ? icons_[static_cast<size_t>(index - 1)].Get()
                                                                : nullptr;
}
