/*
 * Builds the extraction settings window, fills it from the settings and writes them back on OK.
 * Load creates the frame, four pages and controls, then runs Form_Load, which reads the settings
 * into loaded_ and copies them to the controls. Clicks arrive in HandleMessage and go to the
 * handler of the control's id. Btn_OK_Click copies the controls back into loaded_, checks the
 * texts, saves and unloads, while Cancel and the close box unload without saving. loaded_ lives
 * through the whole session, because the option groups need the numbers that their buttons cannot
 * show.
 */
#include "settings/frm_option_ex.h"

#include <windows.h>
#include <shlobj.h>
#include <commctrl.h>

#include "common/program_context.h"
#include "common/settings_file.h"
#include "common/special_folder.h"
#include "settings/running_program.h"
#include "settings/shortcuts.h"
#include "settings/storable_texts.h"
#include "ui/dialogs.h"
#include "ui/main_window_link.h"
#include "ui/prompt.h"
#include "ui/twips.h"

namespace {

// A control gets its own id only if HandleMessage reacts to its click. The id comes back in the
// low word of wParam, so it has to fit 16 bits and stay unique among the reacting controls. The
// rest share kOther, which ends in the default branch there.
enum ControlId : int {
  kTabStrip = 4001,
  kChkDeleteArchiveNormal,
  kChkDeleteArchiveDDMODE,
  kOptArcViewActionOpen,
  kOptArcViewActionExtract,
  kBtnFolderDlg,
  kBtnDDMODESelfDecideOpen,
  kBtnARCVIEWSelfDecideOpen,
  kBtnOK,
  kBtnCancel,
  kOther,  // controls the window does not react to
};

constexpr int kCheckHeight = 255;
// Used for creating the frame and again in Form_Load for centring, so that both work with the same
// width.
constexpr int kWidth = 4400;

// The model's group follows what the buttons show: a button the user or a rule cleared writes 0,
// a group never chosen keeps its loaded number.
void TakeChoice(const ui::OptionGroup& shown, ExtractOptions::OptionGroup& model) {
  // Index 0 is a real choice, so the test is for 0 or more; a negative index means that no button
  // is set.
  if (shown.Index() >= 0) {
    model.Choose(shown.Index());
  } else {
    // Clear receives the number the model held, or -1 when it held none. With a loaded number that
    // no button can show, the group looks empty here, yet the model must not mistake that for a
    // choice of the user.
    model.Clear(model.Chosen().value_or(-1));
  }
}

// A model without a choice gives -1, which leaves the group with no button set. The model itself
// is not changed, so a number without a button is still there when TakeChoice runs.
void ShowChoice(ui::OptionGroup& shown, const ExtractOptions::OptionGroup& model) {
  shown.SetIndex(model.Chosen().value_or(-1));
}

}  // namespace

// The one window object is made at the first call and lives until the program ends. Unload
// destroys the frame but not this object, so loaded_ keeps its old content until the next
// Form_Load replaces it.
frmOptionEx& frmoptionex() {
  static frmOptionEx window;
  return window;
}

void frmOptionEx::Load() {
  // A second call while the window exists must not build the controls again or run Form_Load,
  // which would overwrite what the user has entered.
  if (IsLoaded()) return;
  const ui::Window& main = ui::mainWindow().Frame();
  // The height of 5000 is provisional; Form_Load sets the final one once the buttons are in place.
  if (!CreateFrame(L"Tallowick.frmOptionEx", L"Option-Extract-",
                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DS_MODALFRAME, WS_EX_DLGMODALFRAME,
                   main.Handle(), nullptr, 0, 0, kWidth, 5000)) {
    // Nothing is built without a frame. ShowModal tests IsLoaded after this call to notice the
    // case.
    return;
  }
  HWND hwnd = Handle();
  // The strip and its tabs come first because the controls below are created on the pages that it
  // hands out, with positions relative to their page.
  TabStrip1.Create(hwnd, kTabStrip, 60, 60, 4160, 3840);
  TabStrip1.AddTab(L"解凍", L"通常解凍・簡易解凍共通の設定を行います。");
  TabStrip1.AddTab(L"通常解凍", L"通常解凍の設定を行います。");
  TabStrip1.AddTab(L"簡易解凍", L"簡易解凍モードの設定を行います。");
  TabStrip1.AddTab(L"書庫閲覧", L"書庫閲覧ウィンドウ上での解凍設定を行います。");
  ToolTips.Create(hwnd);

  HWND page = TabStrip1.Page(0);
  chkShowListViewer.Create(page, kOther, L"起動時、書庫閲覧ウィンドウを表示する。", 120, 120, 3900, kCheckHeight);
  chkErrorSkip.Create(page, kOther, L"エラーをスキップする", 120, 480, 3900, kCheckHeight);
  chkPreScan.Create(page, kOther, L"プリスキャン機能をオフにする", 120, 840, 3900, kCheckHeight);
  chkUseSevenZip.Create(page, kOther, L"ZIPの解凍に7-zip32.DLLを使用する", 120, 1200, 3900, kCheckHeight);
  chkOpenFolder.Create(page, kOther, L"解凍先が単一の場合、フォルダを開く", 120, 1560, 3900, kCheckHeight);
  ToolTips.Add(chkErrorSkip, L"書庫ファイルが見つからない場合に、処理をスキップします。");
  ToolTips.Add(chkPreScan, L"書庫の事前チェック機能をオフにします。");
  ToolTips.Add(chkUseSevenZip, L"ZIP書庫の解凍、閲覧に7-zip32.dllを使用します。");
  ToolTips.Add(chkOpenFolder, L"解凍先が１つのフォルダの場合、解凍先フォルダを開きます。");

  page = TabStrip1.Page(1);
  chkDirectory.Create(page, kOther, L"書庫内のディレクトリ無視", 120, 120, 3900, kCheckHeight);
  ToolTips.Add(chkDirectory, L"書庫内のディレクトリを無視して解凍します。");
  chkOverWriteNormal.Create(page, kOther, L"上書き確認を行う", 120, 420, 3900, kCheckHeight);
  ExNormal_FileNameFolder.Create(page, kOther, L"ファイル名でのフォルダの作成", 120, 720, 3900, 600);
  // What ties the three buttons together is the group object passed to each Create. The frame
  // around them is a separate control and is not passed to them, so a new button must be given the
  // same group.
  ExNormal_FileNameFolder_Auto.Create(ExNormal_FileNameFolder_Group, page, kOther, L"自動判別", 240, 990, 1200,
                                      kCheckHeight);
  ExNormal_FileNameFolder_Use.Create(ExNormal_FileNameFolder_Group, page, kOther, L"作成する", 1500, 990, 1200,
                                     kCheckHeight);
  ExNormal_FileNameFolder_NoUse.Create(ExNormal_FileNameFolder_Group, page, kOther, L"作成しない", 2760, 990, 1200,
                                       kCheckHeight);
  chkDeleteArchiveNormal.Create(page, kChkDeleteArchiveNormal, L"解凍後エラーがなければ書庫を削除する", 120, 1440, 3900,
                                kCheckHeight);
  Label1.Create(page, kOther, L"いつもの解凍先", 120, 1800, 3900, kCheckHeight);
  txtAlwaysFolder.Create(page, kOther, 120, 2100, 3360, 300);
  // Stands only until Form_Load, at the end of this method, puts the loaded folder in its place.
  // The same holds for the other two folder boxes.
  txtAlwaysFolder.SetText(L"c:\\");
  Btn_FolderDlg.Create(page, kBtnFolderDlg, 3540, 2100, 480, 300);
  Btn_FolderDlg.SetCaption(L"...");
  ToolTips.Add(txtAlwaysFolder, L"「いつもの解凍先」オプションで解凍時にここに指定したフォルダに解凍します。");
  ToolTips.Add(Btn_FolderDlg, L"いつもの解凍先フォルダを指定します。");

  page = TabStrip1.Page(2);
  ExtractType.Create(page, kOther, L"解凍先", 120, 60, 3900, 1380);
  optDDMODE_ExtDesktop.Create(ExtractType_Group, page, kOther, L"デスクトップ", 240, 330, 3600, kCheckHeight);
  optDDMODE_ExtFileExist.Create(ExtractType_Group, page, kOther, L"ファイルの元あった場所", 240, 600, 3600,
                                kCheckHeight);
  optDDMODE_ExtSelfDecide.Create(ExtractType_Group, page, kOther, L"自分であらかじめ決めた場所", 240, 870, 3600,
                                 kCheckHeight);
  txtDDMODE_SelfDecide.Create(page, kOther, 240, 1110, 3240, 300);
  txtDDMODE_SelfDecide.SetText(L"c:\\");
  Btn_DDMODE_SelfDecideOpen.Create(page, kBtnDDMODESelfDecideOpen, 3540, 1110, 420, 300);
  Btn_DDMODE_SelfDecideOpen.SetCaption(L"...");
  chkUseDesktop.Create(page, kOther, L"デスクトップにショートカットを作成する", 120, 1560, 3900, kCheckHeight);
  chkOverWriteDDMODE.Create(page, kOther, L"上書き確認を行う", 120, 1860, 3900, kCheckHeight);
  ExDDMODE_FileNameFolder.Create(page, kOther, L"ファイル名でのフォルダの作成", 120, 2160, 3900, 600);
  ExDDMODE_FileNameFolder_Auto.Create(ExDDMODE_FileNameFolder_Group, page, kOther, L"自動判別", 240, 2430, 1200,
                                      kCheckHeight);
  ExDDMODE_FileNameFolder_Use.Create(ExDDMODE_FileNameFolder_Group, page, kOther, L"作成する", 1500, 2430, 1200,
                                     kCheckHeight);
  ExDDMODE_FileNameFolder_NoUse.Create(ExDDMODE_FileNameFolder_Group, page, kOther, L"作成しない", 2760, 2430, 1200,
                                       kCheckHeight);
  chkDeleteArchiveDDMODE.Create(page, kChkDeleteArchiveDDMODE, L"解凍後エラーがなければ書庫を削除する", 120, 2880, 3900,
                                kCheckHeight);
  ToolTips.Add(optDDMODE_ExtDesktop, L"デスクトップに解凍します。");
  ToolTips.Add(optDDMODE_ExtFileExist, L"書庫ファイルのある場所に解凍します。");
  ToolTips.Add(optDDMODE_ExtSelfDecide, L"自分であらかじめ決めたところに解凍します。");
  ToolTips.Add(txtDDMODE_SelfDecide,
               L"「自分であらかじめ決めた場所」に解凍するときに、ここに指定したフォルダに解凍します。");
  ToolTips.Add(Btn_DDMODE_SelfDecideOpen, L"いつもの解凍先フォルダを指定します。");
  ToolTips.Add(chkUseDesktop, L"デスクトップにTallowickのショートカットを作成し、簡易解凍モードを有効にします。");

  page = TabStrip1.Page(3);
  chkOverWriteArcView.Create(page, kOther, L"上書き確認を行う", 120, 120, 3900, kCheckHeight);
  Frame1.Create(page, kOther, L"ダブルクリック時動作", 120, 420, 3900, 2280);
  Frame2.Create(page, kOther, L"アクション", 240, 690, 1080, 900);
  // The two action buttons have ids of their own because a click on them changes which places can
  // be chosen. The place buttons below need no reaction and are read when OK is pressed.
  optArcViewAction_Open.Create(ArcViewAction_Group, page, kOptArcViewActionOpen, L"開く", 360, 960, 900, kCheckHeight);
  optArcViewAction_Extract.Create(ArcViewAction_Group, page, kOptArcViewActionExtract, L"解凍", 360, 1230, 900,
                                  kCheckHeight);
  Frame3.Create(page, kOther, L"場所", 1440, 690, 2460, 1920);
  optArcViewPlace_OpenOnly.Create(ArcViewPlace_Group, page, kOther, L"開く動作のみ", 1560, 960, 2220, kCheckHeight);
  optArcViewPlace_OnDemand.Create(ArcViewPlace_Group, page, kOther, L"場所を指定", 1560, 1230, 2220, kCheckHeight);
  optArcViewPlace_Always.Create(ArcViewPlace_Group, page, kOther, L"いつものところへ", 1560, 1500, 2220, kCheckHeight);
  optArcViewPlace_Template.Create(ArcViewPlace_Group, page, kOther, L"テンプレート指定", 1560, 1770, 2220,
                                  kCheckHeight);
  cmbArcViewPlace_Template.Create(page, kOther, 1560, 2040, 2220, 2000);
  // OK takes over the text of this box and not an index, so rewording an item changes what goes
  // into the settings.
  for (const wchar_t* item : {L"マイ ドキュメント", L"デスクトップ", L"システムフォルダ", L"Windows"}) {
    cmbArcViewPlace_Template.AddItem(item);
  }
  txtArcViewPlace_AlwaysFolder.Create(page, kOther, 1560, 2340, 1740, 300);
  txtArcViewPlace_AlwaysFolder.SetText(L"c:\\");
  Btn_ARCVIEW_SelfDecideOpen.Create(page, kBtnARCVIEWSelfDecideOpen, 3360, 2340, 420, 300);
  Btn_ARCVIEW_SelfDecideOpen.SetCaption(L"...");
  chkMakeFolder4ListView.Create(page, kOther, L"書庫閲覧からの解凍時、ファイル名でフォルダを作成する", 120, 2820, 3900,
                                kCheckHeight);
  ToolTips.Add(txtArcViewPlace_AlwaysFolder,
               L"「自分であらかじめ決めた場所」に解凍するときに、ここに指定したフォルダに解凍します。");
  ToolTips.Add(Btn_ARCVIEW_SelfDecideOpen, L"いつもの解凍先フォルダを指定します。");

  // The buttons sit on the window itself and not on a page, so they stay visible whichever tab is
  // chosen. Their position also decides the height of the window.
  Btn_OK.Create(hwnd, kBtnOK, 1560, 4020, 1260, 375);
  Btn_OK.SetCaption(L"OK");
  Btn_Cancel.Create(hwnd, kBtnCancel, 2940, 4020, 1260, 375);
  Btn_Cancel.SetCaption(L"Cancel");
  // Has to come last: it writes to every group of controls created above and measures Btn_OK.
  Form_Load();
}

void frmOptionEx::Form_Load() {
  // While this is set, the two delete-archive handlers stay silent, so filling in a stored 1
  // cannot bring up their warning.
  IsLoading = true;
  const ui::Window& main = ui::mainWindow().Frame();
  const ProgramContext& context = programContext();
  const std::wstring desktop = Module8::GetSpecialFolder(CSIDL_DESKTOP);
  // An empty desktop path would leave "\TlwkEasyExtract.lnk", a file in the root of the current
  // drive, so the folder is tested first. The result tells the loader whether the shortcut is
  // really there.
  const bool easyShortcut =
      !desktop.empty() && GetFileAttributesW((desktop + L"\\TlwkEasyExtract.lnk").c_str()) != INVALID_FILE_ATTRIBUTES;
  // Replaces the whole of loaded_, so edits abandoned by Cancel in an earlier session do not come
  // back.
  loaded_ = ExtractOptions::LoadExtractSettings(context.IsUnZip32, context.Is7Zip32, easyShortcut);
  const ExtractOptions::ExtractSettings& s = loaded_;

  chkDirectory.SetValue(s.Directory.value);
  chkErrorSkip.SetValue(s.ErrorSkip.value);
  chkPreScan.SetValue(s.PreScan.value);
  chkOpenFolder.SetValue(s.OpenFolder.value);
  chkUseSevenZip.SetValue(s.UseSevenZip.value);
  chkShowListViewer.SetValue(s.ShowListViewer.value);
  txtAlwaysFolder.SetText(s.AlwaysFolder);
  chkOverWriteNormal.SetValue(s.OverWriteNormal.value);
  // Groups go through ShowChoice because they may hold no choice or a number that has no button;
  // check boxes take their number directly.
  ShowChoice(ExNormal_FileNameFolder_Group, s.NormalFileNameFolder);
  chkDeleteArchiveNormal.SetValue(s.DeleteArchiveNormal.value);
  chkUseDesktop.SetValue(s.UseDesktop.value);
  ShowChoice(ExtractType_Group, s.ExtractMode);
  txtDDMODE_SelfDecide.SetText(s.SelfDecide);
  chkOverWriteDDMODE.SetValue(s.OverWriteDDMODE.value);
  ShowChoice(ExDDMODE_FileNameFolder_Group, s.DDMODEFileNameFolder);
  chkDeleteArchiveDDMODE.SetValue(s.DeleteArchiveDDMODE.value);
  chkOverWriteArcView.SetValue(s.OverWriteArcView.value);
  chkMakeFolder4ListView.SetValue(s.MakeFolder4ListView.value);
  ShowChoice(ArcViewAction_Group, s.ArcViewAction);
  ShowChoice(ArcViewPlace_Group, s.ArcViewPlace);
  // Which places can be chosen depends on the action. The loader has worked out both flags for the
  // loaded action, and the two action handlers renew them after each change.
  optArcViewPlace_OpenOnly.SetEnabled(s.PlaceOpenOnlyEnabled);
  optArcViewPlace_Template.SetEnabled(s.PlaceTemplateEnabled);
  txtArcViewPlace_AlwaysFolder.SetText(s.ArcViewAlwaysFolder);
  cmbArcViewPlace_Template.SetCaption(s.Template);

  // Width fixed; height down to the buttons; centred on the main window.
  const int height = Btn_OK.Top() + Btn_OK.Height() + 560;
  // Half of the difference in size goes to each side: a main window at 1000 with a width of 10400
  // puts this one at 1000 + (10400 - 4400) / 2 = 4000. If the main window is the smaller one, the
  // difference is negative and this window extends evenly past both edges.
  SetBounds(main.Left() + (main.Width() - kWidth) / 2, main.Top() + (main.Height() - height) / 2, kWidth, height);
  TabStrip1.Select(1);
  if (main.IsLoaded()) {
    // The icon is borrowed: WM_SETICON does not take ownership, so the handle must not be
    // destroyed here. A result of 0 means there is none to take over, and the title bar is left as
    // it is.
    const auto icon = SendMessageW(main.Handle(), WM_GETICON, ICON_BIG, 0);
    if (icon) SendMessageW(Handle(), WM_SETICON, ICON_BIG, icon);
  }
  // Disabling the box does not change its value. Btn_OK_Click still reads it, so the stored
  // setting survives when the box cannot be used.
  chkUseSevenZip.SetEnabled(s.UseSevenZipEnabled);
  IsLoading = false;
}

// Copies into loaded_ instead of a fresh structure, so that whatever the controls cannot show is
// kept. The order matters: first all controls are read, then the texts are checked, then the
// settings are saved, and the window is destroyed at the end.
void frmOptionEx::Btn_OK_Click() {
  ExtractOptions::ExtractSettings& s = loaded_;
  s.Directory.value = chkDirectory.Value();
  s.ErrorSkip.value = chkErrorSkip.Value();
  s.PreScan.value = chkPreScan.Value();
  s.UseSevenZip.value = chkUseSevenZip.Value();
  s.OpenFolder.value = chkOpenFolder.Value();
  s.ShowListViewer.value = chkShowListViewer.Value();
  s.AlwaysFolder = txtAlwaysFolder.Text();
  s.OverWriteNormal.value = chkOverWriteNormal.Value();
  TakeChoice(ExNormal_FileNameFolder_Group, s.NormalFileNameFolder);
  s.DeleteArchiveNormal.value = chkDeleteArchiveNormal.Value();
  s.UseDesktop.value = chkUseDesktop.Value();
  s.SelfDecide = txtDDMODE_SelfDecide.Text();
  // Reads the buttons back through the rule in TakeChoice, so a group the user never touched does
  // not lose a loaded number that has no button.
  TakeChoice(ExtractType_Group, s.ExtractMode);
  s.OverWriteDDMODE.value = chkOverWriteDDMODE.Value();
  TakeChoice(ExDDMODE_FileNameFolder_Group, s.DDMODEFileNameFolder);
  s.DeleteArchiveDDMODE.value = chkDeleteArchiveDDMODE.Value();
  s.OverWriteArcView.value = chkOverWriteArcView.Value();
  s.MakeFolder4ListView.value = chkMakeFolder4ListView.Value();
  TakeChoice(ArcViewAction_Group, s.ArcViewAction);
  TakeChoice(ArcViewPlace_Group, s.ArcViewPlace);
  s.ArcViewAlwaysFolder = txtArcViewPlace_AlwaysFolder.Text();
  s.Template = cmbArcViewPlace_Template.Caption();
  if (!StorableTexts::AllStorable(Handle(), ExtractOptions::TextFields(s))) return;  // stays open, nothing written

  // The saver receives the shortcut work as a callback and passes in whether the shortcut is
  // wanted. The callback uses Handle() as the owner window, so saving has to finish before Unload.
  ExtractOptions::SaveExtractSettings(s, [&](bool wanted) {
    const std::wstring& folder = programContext().MyPath;
    const Module18::ShortcutProgram program{ShellRegistry::RunningProgramFile(folder), folder, Handle()};
    Module18::SetDesktopShortcut(wanted, L"DDMode", Module8::GetSpecialFolder(CSIDL_DESKTOP), program);
  });
  // The settings window may run without a loaded main window, in which case there are no icons to
  // refresh.
  if (ui::mainWindow().Frame().IsLoaded()) ui::mainWindow().RefreshFolderIcons();
  Unload();
}

void frmOptionEx::Btn_Cancel_Click() { Unload(); }

void frmOptionEx::BrowseInto(ui::TextBox& box) {
  // The path is cut at its first NUL so that no leftover characters reach the text box. An empty
  // result leaves the earlier folder in the box.
  const std::wstring folder = Module4::TrimAtNul(Module2::BrowseForFolder(Handle()));
  if (!folder.empty()) box.SetText(folder);
}

void frmOptionEx::Btn_FolderDlg_Click() { BrowseInto(txtAlwaysFolder); }
void frmOptionEx::Btn_DDMODE_SelfDecideOpen_Click() { BrowseInto(txtDDMODE_SelfDecide); }
void frmOptionEx::Btn_ARCVIEW_SelfDecideOpen_Click() { BrowseInto(txtArcViewPlace_AlwaysFolder); }

void frmOptionEx::chkDeleteArchiveNormal_Click() {
  // Only switching the box on warns; clearing it is silent.
  if (!IsLoading && chkDeleteArchiveNormal.Value() == 1) ShowDeleteArchiveWarning();
}

void frmOptionEx::chkDeleteArchiveDDMODE_Click() {
  if (!IsLoading && chkDeleteArchiveDDMODE.Value() == 1) ShowDeleteArchiveWarning();
}

// Informs and nothing more: the message has just an OK button, so the box stays checked after it.
void frmOptionEx::ShowDeleteArchiveWarning() {
  ui::Prompt::Message(
      Handle(),
      L"このオプション有効時、解凍後に削除された書庫(圧縮ファイル)は、永久に削除されます(ごみ箱には入りません)。"
      L"\r\nよって、このオプションを有効にしたことによるいかなる損害も補償できません。自己責任でお願い致します。",
      ui::kProgramName, MB_OK | MB_ICONINFORMATION);
}

void frmOptionEx::optArcViewAction_Open_Click() {
  // The place buttons may have changed since loading, and ChooseAction works on the model alone.
  // Without this step ShowChoice would put back the older place and discard the user's pick.
  TakeChoice(ArcViewPlace_Group, loaded_.ArcViewPlace);
  loaded_.ChooseAction(ExtractOptions::kActionOpen);
  // Shows what the model holds after the change of action, then renews the enabled state of the
  // two places that depend on it.
  ShowChoice(ArcViewPlace_Group, loaded_.ArcViewPlace);
  optArcViewPlace_OpenOnly.SetEnabled(loaded_.PlaceOpenOnlyEnabled);
  optArcViewPlace_Template.SetEnabled(loaded_.PlaceTemplateEnabled);
}

void frmOptionEx::optArcViewAction_Extract_Click() {
  // Follows the same order as the handler for opening: take the shown place, change the action,
  // show the result. Keep both handlers alike when changing one.
  TakeChoice(ArcViewPlace_Group, loaded_.ArcViewPlace);
  loaded_.ChooseAction(ExtractOptions::kActionExtract);
  ShowChoice(ArcViewPlace_Group, loaded_.ArcViewPlace);
  optArcViewPlace_OpenOnly.SetEnabled(loaded_.PlaceOpenOnlyEnabled);
  optArcViewPlace_Template.SetEnabled(loaded_.PlaceTemplateEnabled);
}

// The strip itself shows and enables the chosen tab's page and disables the others.
void frmOptionEx::TabStrip1_Click() {}

void frmOptionEx::Unload() {
  // Makes a second call harmless. This happens in normal use, as OK and Cancel unload the window
  // and ShowModal calls Unload again after its loop.
  if (!IsLoaded()) return;
  DestroyModalFrame(ui::mainWindow().Frame().Handle());
}

void frmOptionEx::ShowModal() {
  Load();
  if (!IsLoaded()) return;
  // Returns once the modal loop has ended. The Unload after it covers a loop that ended with the
  // window still standing.
  RunModal(ui::mainWindow().Frame().Handle());
  Unload();
}

LRESULT frmOptionEx::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Only controls that sit directly on the window, such as OK and Cancel, are notified here.
    // Doing it for controls on a page as well would make them react twice to one command.
    case WM_COMMAND:
      // A page has already let its own controls react.
      if (GetParent(reinterpret_cast<HWND>(lParam)) == Handle()) ui::NotifyCommandControl(wParam, lParam);
      if (HIWORD(wParam) == BN_CLICKED) {
        // The handlers run inside Guarded with this window as the owner. A handler may destroy the
        // window, as OK and Cancel do, so nothing after the switch touches the controls.
        ui::Guarded(Handle(), [&] {
          switch (LOWORD(wParam)) {
            case kBtnOK: Btn_OK_Click(); break;
            case kBtnCancel: Btn_Cancel_Click(); break;
            case kBtnFolderDlg: Btn_FolderDlg_Click(); break;
            case kBtnDDMODESelfDecideOpen: Btn_DDMODE_SelfDecideOpen_Click(); break;
            case kBtnARCVIEWSelfDecideOpen: Btn_ARCVIEW_SelfDecideOpen_Click(); break;
            case kChkDeleteArchiveNormal: chkDeleteArchiveNormal_Click(); break;
            case kChkDeleteArchiveDDMODE: chkDeleteArchiveDDMODE_Click(); break;
            case kOptArcViewActionOpen: optArcViewAction_Open_Click(); break;
            case kOptArcViewActionExtract: optArcViewAction_Extract_Click(); break;
            default: break;
          }
        });
      }
      return 0;
    case WM_NOTIFY:
      // A notification counts as a tab click only if the strip reports it as one; others are
      // dropped.
      if (TabStrip1.HandleNotify(lParam)) ui::Guarded(Handle(), [this] { TabStrip1_Click(); });
      return 0;
    case WM_CLOSE:
      Unload();  // the close box writes nothing
      return 0;
    default: return DefaultProc(message, wParam, lParam);
  }
}
