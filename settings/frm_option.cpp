/*
 * Edits the general settings on three tab pages, moving them between GeneralOptions::Values, the
 * window's controls and the shell. Load creates the frame and controls, then Form_Load reads the
 * stored values into loaded_ and shows them. OK overlays a copy of loaded_ with what the controls
 * hold, checks that the texts can be stored, saves and unloads; Cancel, Esc and the close box
 * unload without saving. MODETYPE decides whether the window has an owner and whether closing it
 * also unloads the main window, so it must be set before Load and stay unchanged until Unload.
 */
#include "settings/frm_option.h"

#include "common/program_context.h"
#include "common/settings_file.h"
#include "settings/storable_texts.h"
#include "ui/dialogs.h"
#include "ui/main_window_link.h"
#include "ui/prompt.h"
#include "ui/twips.h"

namespace {

// The fixed ids belong to controls that HandleMessage has a case for. They must stay below
// kFirstOther, where CreateControls starts counting up for the others; otherwise a control without
// a handler could trigger a button's action.
enum ControlId : int {
  kTabStrip = 100,
  kBtnOK,
  kBtnCancel,
  kBtnExtAllAdd,
  kBtnExtAllDelete,
  kBtnOpenSoundFile,
  kTxtPort,
  kTxtTimeOut,
  kFirstOther = 200,  // controls whose notifications the window does not handle
};

// Twips, like the other positions and sizes given to the controls.
constexpr int kWindowWidth = 4400;
constexpr int kRow = 270;

}  // namespace

// The object is made at the first call and reused. Unload destroys the frame but not the object,
// so MODETYPE and shellIntegration keep their values for the next showing.
frmOption& frmoption() {
  static frmOption window;
  return window;
}

// Association states, enabled flags and the links to save are matched to these boxes by index
// alone. Swapping two entries would tie a box to another type without any error. The order on the
// page is separate: RK is the 21st box there but the last one here.
std::array<ui::CheckBox*, Registry_Link::kTypeCount> frmOption::TypeBoxes() {
  // Registry_Link::kTypeCodes order.
  return {&Link_LZH, &Link_ZIP, &Link_CAB, &Link_GCA,   &Link_RAR, &Link_7ZIP, &Link_YZ1, &Link_ARJ,
          &Link_TAR, &Link_GZ,  &Link_Z,   &Link_BZ2,   &Link_BZA, &Link_GZA,  &Link_BEL, &Link_IMP,
          &Link_KTY, &Link_ACE, &Link_YZ2, &Link_YZ2A6, &Link_HKI, &Link_PQA,  &Link_RK};
}

GeneralOptions::ShellIntegration& frmOption::Shell() {
  // An integration supplied from outside wins and is not owned here. Otherwise the system's one is
  // made at the first call, with this window's handle, so the frame must exist by then.
  if (shellIntegration) return *shellIntegration;
  if (!systemShell_) {
    systemShell_ = std::make_unique<GeneralOptions::SystemShellIntegration>(programContext().MyPath, Handle());
  }
  return *systemShell_;
}

void frmOption::CreateControls() {
  HWND form = Handle();
  int id = kFirstOther;
  TabStrip1.Create(form, kTabStrip, 60, 60, 4160, 5400);
  // A braced list is evaluated from left to right, so the tabs are added in the written order and
  // pages[0] to pages[2] match them.
  const HWND pages[] = {
      TabStrip1.Page(TabStrip1.AddTab(L"関連づけ", L"関連づけの設定を行います。")),
      TabStrip1.Page(TabStrip1.AddTab(L"その他", L"その他の設定を行います。")),
      TabStrip1.Page(TabStrip1.AddTab(L"メール通知", L"メール通知の設定を行います。")),
  };
  // Must precede the Add calls below, which register each control's text with it.
  ToolTips.Create(form);

  // Page 1: the type boxes in three columns, in the order the user knows them.
  struct TypeBox {
    ui::CheckBox* box;
    const wchar_t* caption;
  } typeBoxes[] = {
      {&Link_LZH, L"LZH"}, {&Link_ZIP, L"ZIP"}, {&Link_CAB, L"CAB"}, {&Link_GCA, L"GCA"}, {&Link_RAR, L"RAR"},
      {&Link_7ZIP, L"7z"}, {&Link_YZ1, L"YZ1"}, {&Link_ARJ, L"ARJ"}, {&Link_TAR, L"TAR"}, {&Link_GZ, L"GZ"},
      {&Link_Z, L"Z"},     {&Link_BZ2, L"BZ2"}, {&Link_BZA, L"BZA"}, {&Link_GZA, L"GZA"}, {&Link_BEL, L"BEL"},
      {&Link_IMP, L"IMP"}, {&Link_KTY, L"KTY"}, {&Link_ACE, L"ACE"}, {&Link_YZ2, L"YZ2"}, {&Link_YZ2A6, L"YZ2A6"},
      {&Link_RK, L"RK"},   {&Link_HKI, L"HKI"}, {&Link_PQA, L"PQA"},
  };
  // Fills columns of eight, top to bottom. For i = 10 (Z) the column is 1 and the row 2, so the
  // box stands at left 60 + 1340 = 1400 and top 60 + 2 * 270 = 600. The 23 boxes make columns of
  // 8, 8 and 7; the eighth row ends at 2190, above the buttons at 2300. A ninth row would run into
  // them.
  for (int i = 0; i < static_cast<int>(std::size(typeBoxes)); ++i) {
    typeBoxes[i].box->Create(pages[0], id++, typeBoxes[i].caption, 60 + (i / 8) * 1340, 60 + (i % 8) * kRow, 1300,
                             kRow - 30);
  }
  Btn_Ext_All_Add.Create(pages[0], kBtnExtAllAdd, 60, 2300, 1900, 360);
  Btn_Ext_All_Add.SetCaption(L"すべて選択");
  Btn_Ext_All_Delete.Create(pages[0], kBtnExtAllDelete, 2060, 2300, 1900, 360);
  Btn_Ext_All_Delete.SetCaption(L"すべて解除");
  // The frame is a sibling of its option buttons, not their parent: they are all children of the
  // page and use its coordinates. The group object passed to Create ties the buttons together, so
  // moving the frame does not move them.
  fraExtMode.Create(pages[0], id++, L"起動方法", 60, 2760, 3900, 700);
  ToolTips.Add(fraExtMode, L"関連づけを利用して起動する場合の起動方法を指定します。");
  optExtMODE_Normal.Create(ExtMode, pages[0], id++, L"通常", 200, 3040, 1600, kRow);
  ToolTips.Add(optExtMODE_Normal, L"通常モードで起動します。");
  optExtMODE_Easy.Create(ExtMode, pages[0], id++, L"簡易解凍", 1900, 3040, 1600, kRow);
  ToolTips.Add(optExtMODE_Easy, L"簡易解凍モードで起動します。");

  // Page 2.
  fraSort.Create(pages[1], id++, L"ソート方法", 60, 60, 3900, 600);
  optSort_FullPath.Create(Sort, pages[1], id++, L"フルパス", 200, 300, 1200, kRow);
  optSort_Path.Create(Sort, pages[1], id++, L"パス", 1400, 300, 1100, kRow);
  optSort_FileName.Create(Sort, pages[1], id++, L"ファイル名", 2600, 300, 1300, kRow);
  chkEndNotice.Create(pages[1], id++, L"完了報告をしない", 60, 740, 3900, kRow);
  ToolTips.Add(chkEndNotice, L"チェックを付けると、完了報告を行いません。");
  chkUseSound.Create(pages[1], id++, L"作業終了時、音声ファイルを再生する", 60, 1040, 3900, kRow);
  ToolTips.Add(chkUseSound, L"解凍終了後、音声ファイルを再生します。");
  txtSoundFilePath.Create(pages[1], id++, 300, 1340, 3200, 300);
  ToolTips.Add(txtSoundFilePath, L"再生する音声ファイルを指定します。");
  BtnOpenSoundFile.Create(pages[1], kBtnOpenSoundFile, 3560, 1340, 400, 300);
  BtnOpenSoundFile.SetCaption(L"...");
  fraFontSize.Create(pages[1], id++, L"画面のFontSize", 60, 1740, 3900, 600);
  ToolTips.Add(
      fraFontSize,
      L"Windowsの画面のプロパティで設定したフォントサイズを指定して下さい。ステータスバーのサイズが調整されます。");
  optFontSize_Normal.Create(FontSize, pages[1], id++, L"Normal", 200, 1980, 1600, kRow);
  ToolTips.Add(optFontSize_Normal, L"通常のサイズ、96DPI");
  optFontSize_Large.Create(FontSize, pages[1], id++, L"Large", 1900, 1980, 1600, kRow);
  ToolTips.Add(optFontSize_Large, L"大きなサイズ、120DPI");
  fraRightClick.Create(pages[1], id++, L"右クリックメニュー", 60, 2440, 3900, 1150);
  chkUseRCFolderTlwkAdd.Create(pages[1], id++, L"フォルダメニューに登録", 200, 2700, 3700, kRow);
  ToolTips.Add(chkUseRCFolderTlwkAdd,
               L"フォルダをクリックした時の右クリックメニューに「Tallowickに追加」を追加します。");
  chkUseDeskTopNormal.Create(pages[1], id++, L"デスクトップにショートカットを作成する", 200, 2990, 3700, kRow);
  ToolTips.Add(chkUseDeskTopNormal, L"デスクトップにTallowickのショートカットを作成します。");
  chkUseSendTo.Create(pages[1], id++, L"「送る」に登録する", 200, 3280, 3700, kRow);
  ToolTips.Add(chkUseSendTo, L"「送る」にTallowickを登録します。");

  // Page 3: a label beside each text box.
  HWND mail = pages[2];
  // Creates a label and, directly to its right, its text box. For the sender's address the box
  // starts at 60 + 1240 = 1300 and ends at 3960, level with the right edge of the server frame.
  // The label sits 30 lower than the box to line up with its text. The counter is captured by
  // reference: an id++ in the arguments is taken before the label's own, so the two ids differ.
  auto labelled = [&](ui::Label& label, const wchar_t* caption, ui::TextBox& box, int boxId, int left, int labelWidth,
                      int top, int boxWidth, bool masked) {
    label.Create(mail, id++, caption, left, top + 30, labelWidth, kRow);
    box.Create(mail, boxId, left + labelWidth, top, boxWidth, 285, masked);
  };
  chkUseEMail.Create(mail, id++, L"E-Mailによる通知機能を使う", 60, 60, 3900, kRow);
  labelled(lblMailFrom, L"送信元アドレス", txtMailFrom, id++, 60, 1240, 380, 2660, false);
  labelled(lblMailTo, L"送信先アドレス", txtMailTo, id++, 60, 1240, 700, 2660, false);
  labelled(lblSubject, L"タイトル", txtSubject, id++, 60, 1240, 1020, 2660, false);
  fraMailServer.Create(mail, id++, L"メールサーバー設定", 60, 1340, 3900, 3460);
  labelled(lblSMTPServer, L"SMTP Server", txtSMTPServer, id++, 200, 1100, 1600, 2560, false);
  // Port and TimeOut get fixed ids instead of counted ones because HandleMessage must recognise
  // their change notifications.
  labelled(lblPort, L"Port", txtPort, kTxtPort, 200, 500, 1920, 1100, false);
  labelled(lblTimeOut, L"TimeOut", txtTimeOut, kTxtTimeOut, 1900, 800, 1920, 1060, false);
  chkSMTPAUTHUse.Create(mail, id++, L"SMTP認証を使う", 200, 2240, 3700, kRow);
  optSMTPA_LOGIN.Create(SMTPAuth, mail, id++, L"LOGIN", 400, 2540, 1000, kRow);
  optSMTPA_PLAIN.Create(SMTPAuth, mail, id++, L"PLAIN", 1500, 2540, 1000, kRow);
  optSMTPA_CRAM.Create(SMTPAuth, mail, id++, L"CRAM-MD5", 2600, 2540, 1300, kRow);
  labelled(lblSMTPUserName, L"UserName", txtSMTPUserName, id++, 400, 1100, 2840, 2360, false);
  labelled(lblSMTPPassword, L"Password", txtSMTPPassword, id++, 400, 1100, 3160, 2360, true);
  chkPOPBSMTPUse.Create(mail, id++, L"POP Before SMTPを使う", 200, 3480, 3700, kRow);
  labelled(lblPOPServer, L"POP Server", txtPOPServer, id++, 400, 1100, 3780, 2360, false);
  labelled(lblPOPUserName, L"UserName", txtPOPUserName, id++, 400, 1100, 4100, 2360, false);
  labelled(lblPOPPassword, L"Password", txtPOPPassword, id++, 400, 1100, 4420, 2360, true);

  // Children of the form rather than of a page, so they stay visible whichever tab is chosen.
  Btn_OK.Create(form, kBtnOK, 1300, 5560, 1350, 375);
  Btn_OK.SetCaption(L"OK");
  Btn_Cancel.Create(form, kBtnCancel, 2750, 5560, 1350, 375);
  Btn_Cancel.SetCaption(L"Cancel");
}

void frmOption::Load() {
  if (IsLoaded()) return;
  // Ownerless in the settings-only start, where the main window stays hidden.
  HWND owner = MODETYPE == L"DDMODE_SETTING" ? nullptr : ui::mainWindow().Frame().Handle();
  // The height of 7000 is provisional. Form_Load sets it from the OK button: 5560 + 375 + 560 =
  // 6495 twips. That is why the centring below comes after Form_Load.
  if (!CreateFrame(L"Tallowick.frmOption", L"Option", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                   WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, owner, nullptr, 0, 0, kWindowWidth, 7000)) {
    return;
  }
  CreateControls();
  Form_Load();

  // Centred on the owner, or on the screen without one.
  RECT around{};
  // A minimized owner reports a position far off the screen, so it counts as no owner and the work
  // area is used.
  if (!owner || !GetWindowRect(owner, &around) || IsIconic(owner)) {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
  }
  // The window's size is kept in twips while the rectangle and SetWindowPos use pixels. At 96 DPI,
  // 4400 twips are 293 pixels; around an owner from 100 to 1100 the left edge becomes 100 + (1000
  // - 293) / 2 = 453.
  const int width = ui::TwipsToPixelsX(Width()), height = ui::TwipsToPixelsY(Height());
  SetWindowPos(Handle(), nullptr, around.left + (around.right - around.left - width) / 2,
               around.top + (around.bottom - around.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void frmOption::Show() {
  Load();
  if (IsLoaded()) SetVisible(true);
}

void frmOption::ShowModal() {
  Load();
  if (!IsLoaded()) return;
  RunModal(ui::mainWindow().Frame().Handle());
  // OK, Cancel and the close box have already unloaded the window by now; the IsLoaded test makes
  // this call harmless then.
  Unload();
}

void frmOption::Unload() {
  if (!IsLoaded()) return;
  // Runs while the frame still exists; in the settings-only start it unloads the main window.
  Form_Unload();
  // The owner takes the activation back before this window goes.
  ui::Window& main = ui::mainWindow().Frame();
  if (MODETYPE != L"DDMODE_SETTING" && main.IsLoaded()) main.SetEnabled(true);
  DestroyFrame();
  // The integration was made with the handle just destroyed. Dropping it makes the next Load build
  // one for the new frame.
  systemShell_.reset();
}

void frmOption::Form_Load() {
  // An edit control sends EN_CHANGE while its text is being set, before SetText returns. The flag
  // therefore has to be up before the first SetText and may drop only after the last.
  loading_ = true;
  GeneralOptions::ShellIntegration& shell = Shell();
  loaded_ = GeneralOptions::Load(shell.Shortcuts());
  const GeneralOptions::Values& v = loaded_;

  ExtMode.SetIndex(GeneralOptions::GroupChoice(v.extMode, v.extModeMissing));
  // The association states come from the shell, apart from the other values in loaded_. They are
  // in the order of TypeBoxes.
  const std::array<bool, Registry_Link::kTypeCount> states = shell.LoadAssociationStates();
  const auto boxes = TypeBoxes();
  for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->SetValue(states[i] ? 1 : 0);
  chkUseSendTo.SetValue(v.useSendTo);
  chkUseDeskTopNormal.SetValue(v.useDeskTopNormal);
  chkUseRCFolderTlwkAdd.SetValue(v.useRCFolderTlwkAdd);
  FontSize.SetIndex(GeneralOptions::GroupChoice(v.fontSize, v.fontSizeMissing));
  chkUseSound.SetValue(v.useSound);
  txtSoundFilePath.SetText(v.soundFilePath);
  chkEndNotice.SetValue(v.endNotice);
  Sort.SetIndex(v.sort);

  chkUseEMail.SetValue(v.useEMail);
  txtSMTPServer.SetText(v.smtpServer);
  txtPort.SetText(v.port);
  txtTimeOut.SetText(v.timeOut);
  chkSMTPAUTHUse.SetValue(v.useSMTPAUTH);
  SMTPAuth.SetIndex(GeneralOptions::GroupChoice(v.smtpAuth, v.smtpAuthMissing));
  txtSMTPUserName.SetText(v.smtpUserName);
  // Shows the password's display text. Btn_OK_Click hands it back together with the box's Modified
  // flag, so an untouched box can be told from an edited one.
  txtSMTPPassword.SetText(v.smtpPassword.shown);
  txtMailTo.SetText(v.mailTo);
  txtMailFrom.SetText(v.mailFrom);
  txtSubject.SetText(v.subject);
  chkPOPBSMTPUse.SetValue(v.usePOPBSMTP);
  txtPOPServer.SetText(v.popServer);
  txtPOPUserName.SetText(v.popUserName);
  txtPOPPassword.SetText(v.popPassword.shown);

  // The height follows the buttons; the width is fixed.
  SetBounds(Left(), Top(), kWindowWidth, Btn_OK.Top() + Btn_OK.Height() + 560);
  TabStrip1.Select(1);
  // The icon handles are passed on, not copied, so they remain the main window's. Without a main
  // window the step is skipped.
  if (HWND main = ui::mainWindow().Frame().Handle()) {
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, SendMessageW(main, WM_GETICON, ICON_BIG, 0));
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, SendMessageW(main, WM_GETICON, ICON_SMALL, 0));
  }

  const ProgramContext& flags = programContext();
  // Disabling a box does not clear it. OK reads disabled boxes as well, so a stored tick is
  // written back as it was.
  chkUseEMail.SetEnabled(flags.IsBASP21);
  const std::array<bool, Registry_Link::kTypeCount> enabled = GeneralOptions::TypeBoxesEnabled(flags);
  for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->SetEnabled(enabled[i]);
  loading_ = false;
}

// Starts from the values read at load, so anything without a control here is saved as it was read.
// The order matters: the storable check comes before Save so that a refused text leaves the
// settings untouched and the window open for correction.
void frmOption::Btn_OK_Click() {
  GeneralOptions::Values v = loaded_;
  // The second argument is the value read at load, which stands in when no button of the group is
  // chosen.
  v.extMode = GeneralOptions::GroupValue(ExtMode.Index(), loaded_.extMode);
  const auto boxes = TypeBoxes();
  for (size_t i = 0; i < boxes.size(); ++i) v.links[i] = boxes[i]->Value() != 0;
  v.useSendTo = chkUseSendTo.Value();
  v.useDeskTopNormal = chkUseDeskTopNormal.Value();
  v.fontSize = GeneralOptions::GroupValue(FontSize.Index(), loaded_.fontSize);
  v.useSound = chkUseSound.Value();
  v.soundFilePath = txtSoundFilePath.Text();
  v.endNotice = chkEndNotice.Value();
  v.sort = GeneralOptions::GroupValue(Sort.Index(), loaded_.sort);
  v.useEMail = chkUseEMail.Value();
  v.smtpServer = txtSMTPServer.Text();
  v.port = txtPort.Text();
  v.timeOut = txtTimeOut.Text();
  v.useSMTPAUTH = chkSMTPAUTHUse.Value();
  v.smtpAuth = GeneralOptions::GroupValue(SMTPAuth.Index(), loaded_.smtpAuth);
  v.smtpUserName = txtSMTPUserName.Text();
  v.smtpPassword.shown = txtSMTPPassword.Text();
  v.smtpPassword.edited = txtSMTPPassword.Modified();
  v.mailTo = txtMailTo.Text();
  v.mailFrom = txtMailFrom.Text();
  v.subject = txtSubject.Text();
  v.usePOPBSMTP = chkPOPBSMTPUse.Value();
  v.popServer = txtPOPServer.Text();
  v.popUserName = txtPOPUserName.Text();
  v.popPassword.shown = txtPOPPassword.Text();
  v.popPassword.edited = txtPOPPassword.Modified();
  v.useRCFolderTlwkAdd = chkUseRCFolderTlwkAdd.Value();
  if (!StorableTexts::AllStorable(Handle(), GeneralOptions::TextFields(v))) return;  // stays open, nothing written

  const std::wstring failures = GeneralOptions::Save(v, Shell());
  // Failures are reported but do not keep the window open: it closes after the message, with
  // whatever Save managed to write.
  if (!failures.empty()) ui::Prompt::Message(Handle(), failures, ui::kProgramName, MB_OK | MB_ICONEXCLAMATION);
  if (ui::Window& main = ui::mainWindow().Frame(); main.IsLoaded()) main.SetEnabled(true);
  Unload();
}

void frmOption::Btn_Cancel_Click() { Unload(); }

void frmOption::Btn_Ext_All_Add_Click() {
  for (ui::CheckBox* box : TypeBoxes()) {
    // A disabled box is left as it is, so this cannot tick a type the user could not tick by hand.
    if (box->Enabled()) box->SetValue(1);
  }
}

void frmOption::Btn_Ext_All_Delete_Click() {
  // Unlike the select-all button, this clears disabled boxes too.
  for (ui::CheckBox* box : TypeBoxes()) box->SetValue(0);
}

void frmOption::BtnOpenSoundFile_Click() {
  static constexpr wchar_t kFilter[] =
      L"Music Files(*.wav,*.mid)\0*.wav;*.mid\0WAV Files(*.wav)\0*.wav\0MID Files(*.mid)\0*.mid\0ALL Files(*.*)\0*.*\0";
  // The length is given because the filter contains NULs; built from the pointer alone, the string
  // would stop after the first description. The literal's implicit terminator is left out, and the
  // string's own terminator supplies the second NUL that ends the list.
  const std::wstring filter(kFilter, std::size(kFilter) - 1);
  const std::wstring chosen =
      Module4::TrimAtNul(Module2::ShowOpenFileDialog(Handle(), filter, programContext().MyPath));
  // An empty result, as after a cancelled dialog, keeps the path already in the box.
  if (!chosen.empty()) txtSoundFilePath.SetText(chosen);
}

void frmOption::TabStrip1_Click() { TabStrip1.Select(TabStrip1.SelectedItem()); }

// Warns only: the text stays in the box, and OK does not repeat this check. An empty box passes,
// so clearing it to type a new number raises no message.
void frmOption::TextBoxChangeEvent(ui::TextBox& iObj) {
  const std::wstring text = iObj.Text();
  if (!text.empty() && !GeneralOptions::IsNumeric(text)) {
    ui::Prompt::Message(Handle(), L"不正な値が入力されています。", ui::kProgramName, MB_OK | MB_ICONINFORMATION);
  }
}

void frmOption::txtPort_Change() {
  if (!loading_) TextBoxChangeEvent(txtPort);
}

void frmOption::txtTimeOut_Change() {
  if (!loading_) TextBoxChangeEvent(txtTimeOut);
}

void frmOption::Form_Unload() {
  if (MODETYPE == L"DDMODE_SETTING") ui::mainWindow().Unload();
}

LRESULT frmOption::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kBtnOK: Btn_OK_Click(); return 0;
        case kBtnCancel: Btn_Cancel_Click(); return 0;
        case IDCANCEL: Btn_Cancel_Click(); return 0;  // Esc
        case kBtnExtAllAdd: Btn_Ext_All_Add_Click(); return 0;
        case kBtnExtAllDelete: Btn_Ext_All_Delete_Click(); return 0;
        case kBtnOpenSoundFile: BtnOpenSoundFile_Click(); return 0;
        case kTxtPort:
          // Edit controls also report focus changes and repaints under the same id; only a changed
          // text is checked.
          if (HIWORD(wParam) == EN_CHANGE) txtPort_Change();
          return 0;
        case kTxtTimeOut:
          if (HIWORD(wParam) == EN_CHANGE) txtTimeOut_Change();
          return 0;
      }
      break;
    case WM_NOTIFY:
      // HandleNotify decides whether the notification calls for a page change; others, such as
      // those of the tooltips, end here without action.
      if (TabStrip1.HandleNotify(lParam)) TabStrip1_Click();
      return 0;
    case WM_CLOSE:
      Unload();  // the close box writes nothing
      return 0;
  }
  return DefaultProc(message, wParam, lParam);
}
