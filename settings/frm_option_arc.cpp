/*
 * Edits the compression settings of the archive formats on thirteen tab pages. One index ties
 * everything together: OptionArc::Settings() describes a setting, SettingControls() gives its
 * control, kPageLines places it on a page, and Load and Save pass its text at the same position.
 * Show calls Load, which creates the frame, tabs, pages and buttons and then has Form_Load fill in
 * the values. OK collects the texts in index order, saves them and unloads; Cancel, Esc and the
 * close box just unload.
 */
#include "settings/frm_option_arc.h"

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "settings/main_icon.h"
#include "settings/option_arc_settings.h"
#include "ui/main_window_link.h"
#include "ui/twips.h"

namespace {

// A setting's control gets kFirstSetting plus its index, so the 24 settings take 3300 to 3323. The
// fixed ids must stay outside that range.
enum ControlId : int {
  kTabStrip = 3201,
  kBtnOK,
  kBtnCancel,
  kFirstSetting = 3300,
};

constexpr int kFormWidth = 4400;
constexpr int kTabLeft = 120, kTabTop = 120, kTabHeight = 5400;
constexpr int kButtonWidth = 1200, kButtonHeight = 375;
// Heights a line adds to the running position on a page: a label 255 twips, a control 345 plus the
// gap of 30 before it.
constexpr int kRowLabel = 255, kRowControl = 345;
constexpr int kMargin = 120;

// Matched to kPageLines by position: a page added, removed or moved must change in both tables and
// in kPages.
const wchar_t* const kTabCaptions[frmOptionArc::kPages] = {
    L"圧縮", L"LZH", L"ZIP", L"ZIP(7zip.dll)", L"CAB", L"7ZIP", L"GZ", L"BZ2", L"BZA", L"GZA", L"RK", L"YZ2", L"PAQAR"};

// One line of a page: a label, or the control of a setting (an index into OptionArc::Settings()).
struct Line {
  // Null marks a line that holds a control; CreatePages tests this field first.
  const wchar_t* label;
  // -1 on a label line, where it is not used as an index.
  int setting;
};
constexpr Line L_(const wchar_t* text) { return {text, -1}; }
constexpr Line S_(int setting) { return {nullptr, setting}; }

// Lines are laid out from top to bottom in this order. Each index from 0 to 23 must appear exactly
// once: a repeated one would create the same control twice, and one left out would have no window
// when Form_Load fills it.
const std::vector<Line> kPageLines[frmOptionArc::kPages] = {
    {S_(0)},
    {L_(L"圧縮レベル[jm]"), S_(1), L_(L"lh0...No Compress"), L_(L"lh1...LHarc Compatible"), L_(L"lh5...Default"),
     L_(L"lh6...LHA Ver 2.6x Compatible"), L_(L"lh7...Highest"),
     L_(L"Auto...Very Slow(lh0-7を総当たりで一番圧縮率が高いものにする)"), L_(L"Huffmanバッファサイズ[je]"), S_(2),
     L_(L"Bytes"), L_(L"デフォルト16384Bytes"), L_(L"Max 32768 - Min 4096")},
    {L_(L"圧縮率・速度設定[#]"), S_(3), L_(L"0...No Compress"), L_(L"1...Fastest(Low)"), L_(L"6...Default"),
     L_(L"9...Slow(High)")},
    {L_(L"圧縮レベル[mx]"), S_(4), L_(L"0...No Compress"), L_(L"1...Fastest(Low)"), L_(L"5...Default"),
     L_(L"9...Slow(High)"), L_(L"圧縮方法[mm]"), S_(5), L_(L"Deflateエンコーダ用メモリ[mfb]"), S_(6), L_(L"MBytes"),
     L_(L"Default 32MBytes"), L_(L"3MBytes - 64MBytes"), L_(L"Deflateエンコーダパス[mpass]"), S_(7), L_(L"Default 1"),
     L_(L"1 - 3")},
    {L_(L"圧縮方式[m]"), S_(8), L_(L"MSZIP...Default(Fastest)"), L_(L"LZX/15...Fast(Low)"),
     L_(L"LZX/21...Slow(Highest)"), L_(L"圧縮率（LZX方式のみ）"), S_(9)},
    {L_(L"圧縮レベル[mx]"), S_(10), L_(L"0...No Compress"), L_(L"1...Fast"), L_(L"5...Normal"), L_(L"9...Ultra"),
     S_(11), S_(12), S_(13), S_(14)},
    {L_(L"圧縮レベル[N]"), S_(15), L_(L"1...Low"), L_(L"6...Default"), L_(L"9...High")},
    {L_(L"圧縮レベル[N]"), S_(16), L_(L"1...Low"), L_(L"9...High(Default)")},
    {L_(L"圧縮レベル[N]"), S_(17), L_(L"1...Low"), L_(L"9...High(Default)")},
    {L_(L"圧縮レベル[N]"), S_(18), L_(L"1...Low"), L_(L"9...High(Default)")},
    {L_(L"圧縮レベル[m]"), S_(19), L_(L"mx1-3...Fast Mode"), L_(L"mn1-3...Normal Mode"), L_(L"mx1-3...Max Mode"),
     L_(L"WAV圧縮レベル[mw]"), S_(20), L_(L"mwf...Fast Mode"), L_(L"mwn...Normal Mode"), L_(L"mwx...Max Mode")},
    {L_(L"圧縮バッファサイズ[--buffer-size]"), S_(21), L_(L"MBytes"), L_(L"Default 8MBytes"),
     L_(L"1MBytes - 255MBytes"), S_(22)},
    {L_(L"圧縮レベル[m]"), S_(23), L_(L"0...Fast"), L_(L"2...Normal(Default)"), L_(L"9...High")},
};

// A unit label ("Bytes", "MBytes") stands beside the text box before it.
bool IsUnit(const wchar_t* label) { return std::wstring(label) == L"Bytes" || std::wstring(label) == L"MBytes"; }

}  // namespace

frmOptionArc& frmoptionarc() {
  static frmOptionArc window;
  return window;
}

// The position here is the setting's index, and the class must fit the setting's kind: CreatePages
// and the text functions cast to CheckBox, EditableList or TextBox by kind, unchecked. Two entries
// of different kinds swapped would be undefined behaviour; two of the same kind would exchange
// their values silently.
std::array<ui::Control*, 24> frmOptionArc::SettingControls() const {
  // Lets the const ControlText share this table with the functions that change the controls.
  auto* self = const_cast<frmOptionArc*>(this);
  return {&self->GENARC_chkUse7zip,
          &self->LZH_cmbArchiveLevel,
          &self->LZH_txtHuffmanBufferSize,
          &self->ZIP_cmbArchiveLevel,
          &self->ZIP_7z_cmbArchiveLevel,
          &self->ZIP_7z_cmbArchiveMethod,
          &self->ZIP_7z_txtDeflateMem,
          &self->ZIP_7z_txtDeflatePass,
          &self->CAB_cmbArchiveType,
          &self->CAB_cmbLZXArchiveLevel,
          &self->SevenZIP_cmbArchiveLevel,
          &self->SevenZIP_chkSolid,
          &self->SevenZIP_cmbFilter,
          &self->SevenZIP_HeaderComp,
          &self->SevenZIP_CompleteHeaderComp,
          &self->GZ_cmbArchiveLevel,
          &self->BZ2_cmbArchiveLevel,
          &self->BZA_cmbArchiveLevel,
          &self->GZA_cmbArchiveLevel,
          &self->RK_cmbArchiveLevel,
          &self->RK_cmbWAVArchiveLevel,
          &self->YZ2_txtBufferSize,
          &self->YZ2_chkPPM,
          &self->PAQAR_cmbArchiveLevel};
}

// Modeless: the call returns at once and the main window is not disabled here.
void frmOptionArc::Show() {
  Load();
  if (IsLoaded()) ShowWindow(Handle(), SW_SHOW);
}

void frmOptionArc::Load() {
  if (IsLoaded()) return;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DS_MODALFRAME;
  // The height of 3000 is provisional. The buttons stand at 120 + 5400 + 120 = 5640, and Form_Load
  // makes the window 5640 + 375 + 560 = 6575 twips high.
  if (!CreateFrame(L"Tallowick.frmOptionArc", L"Option-Archive-", style, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT,
                   ui::mainWindow().Frame().Handle(), nullptr, 0, 0, kFormWidth, 3000)) {
    return;
  }
  HWND hwnd = Handle();
  const int clientWidth = ScaleWidth();
  TabStrip1.Create(hwnd, kTabStrip, kTabLeft, kTabTop, clientWidth - 2 * kTabLeft, kTabHeight);
  // The tabs come before CreatePages, which puts its controls on the page of each tab.
  for (int i = 0; i < kPages; ++i) TabStrip1.AddTab(kTabCaptions[i], i == 0 ? L"圧縮の設定を行います。" : L"");
  CreatePages();
  const int buttonTop = kTabTop + kTabHeight + kMargin;
  // Counted from the right edge: Cancel ends one margin from it, and OK ends where Cancel begins.
  Btn_OK.Create(hwnd, kBtnOK, clientWidth - 2 * kButtonWidth - 2 * kMargin, buttonTop, kButtonWidth, kButtonHeight);
  Btn_OK.SetCaption(L"OK");
  Btn_Cancel.Create(hwnd, kBtnCancel, clientWidth - kButtonWidth - kMargin, buttonTop, kButtonWidth, kButtonHeight);
  Btn_Cancel.SetCaption(L"Cancel");
  // Last, because it needs the setting controls for their values and the OK button for the
  // window's height.
  Form_Load();
}

// Walks each page's lines with a running top position y. On the LZH page the first label takes y
// from 120 to 375, the list stands at 405 and moves y to 750, seven labels bring it to 2535, and
// the text box stands at 2565.
void frmOptionArc::CreatePages() {
  const RECT area = TabStrip1.PageArea();
  const int width = area.right - area.left;
  const auto controls = SettingControls();
  const auto& settings = OptionArc::Settings();
  labels_.clear();
  for (int page = 0; page < kPages; ++page) {
    HWND parent = Picture1(page);
    int y = kMargin;
    // Right edge and top of the latest text box; a right edge of 0 means there is none to put a
    // unit beside.
    int lastTextRight = 0, lastTextTop = 0;
    for (const Line& line : kPageLines[page]) {
      if (line.label) {
        auto label = std::make_unique<ui::Label>();
        // The LZH page's "Bytes" goes at left 1320 + 120 = 1440 and top 2565 + 45 = 2610, beside
        // its box. y does not move, so the next label starts at 2910 as if the unit were not
        // there. The match is exact, so a longer text that merely ends in "Bytes" gets a line of
        // its own.
        if (IsUnit(line.label) && lastTextRight) {
          label->Create(parent, 0, line.label, lastTextRight + kMargin, lastTextTop + 45, 900, kRowLabel);
        } else {
          label->Create(parent, 0, line.label, kMargin, y, width - 2 * kMargin, kRowLabel);
          y += kRowLabel;
        }
        // Labels have no member of their own, so labels_ owns them for as long as the window
        // exists.
        labels_.push_back(std::move(label));
        continue;
      }
      const OptionArc::Setting& setting = settings[static_cast<size_t>(line.setting)];
      ui::Control* control = controls[static_cast<size_t>(line.setting)];
      const int id = kFirstSetting + line.setting;
      y += 30;
      // Forgets the previous text box, so that a unit after a check box or list is not placed
      // beside a box further up.
      lastTextRight = 0;
      switch (setting.kind) {
        case OptionArc::Kind::Check:
          static_cast<ui::CheckBox*>(control)->Create(parent, id, setting.caption, kMargin, y, width - 2 * kMargin,
                                                      kRowLabel + 30);
          break;
        case OptionArc::Kind::List: {
          auto* list = static_cast<ui::EditableList*>(control);
          list->Create(parent, id, kMargin, y, 1800, 2400);
          for (const wchar_t* item : setting.items) list->AddItem(item);
          break;
        }
        case OptionArc::Kind::Text:
          static_cast<ui::TextBox*>(control)->Create(parent, id, kMargin, y, 1200, 300);
          lastTextRight = kMargin + 1200;
          lastTextTop = y;
          break;
      }
      y += kRowControl;
    }
  }
}

void frmOptionArc::Unload() {
  if (!IsLoaded()) return;
  // The label windows go with the frame first, then the objects that stand for them.
  DestroyFrame();
  labels_.clear();
}

std::wstring frmOptionArc::ControlText(size_t setting) const {
  // at() throws for an index out of range, before the unchecked access to Settings() below.
  const ui::Control* control = SettingControls().at(setting);
  if (OptionArc::Settings()[setting].kind == OptionArc::Kind::Check) {
    // A check box is stored as its number in text form, the form SetControlText reads back.
    return std::to_wstring(static_cast<const ui::CheckBox*>(control)->Value());
  }
  return control->Caption();
}

void frmOptionArc::SetControlText(size_t setting, const std::wstring& text) {
  ui::Control* control = SettingControls().at(setting);
  switch (OptionArc::Settings()[setting].kind) {
    case OptionArc::Kind::Check:
      // "1" and "2" are taken as they are; any other text, an empty one included, clears the box.
      static_cast<ui::CheckBox*>(control)->SetValue(text == L"1" ? 1 : text == L"2" ? 2 : 0);
      break;
    case OptionArc::Kind::Text: static_cast<ui::TextBox*>(control)->SetText(text); break;
    case OptionArc::Kind::List: control->SetCaption(text); break;
  }
}

void frmOptionArc::Form_Load() {
  const std::vector<std::wstring> values = OptionArc::Load();
  // The values must come in the order of Settings(); more of them than there are controls would
  // throw in SetControlText.
  for (size_t i = 0; i < values.size(); ++i) SetControlText(i, values[i]);

  // Width 4400 twips; height down to the buttons' bottom and 560 twips more.
  SetBounds(Left(), Top(), kFormWidth, Btn_OK.Top() + Btn_OK.Height() + 560);
  // Centred on the owner (the screen's work area when there is none).
  RECT owner{};
  HWND ownerWindow = GetWindow(Handle(), GW_OWNER);
  if (!ownerWindow || !GetWindowRect(ownerWindow, &owner)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &owner, 0);
  RECT frame{};
  // Read after SetBounds so that the final size is centred. Both rectangles are in pixels, so no
  // conversion from twips is needed.
  GetWindowRect(Handle(), &frame);
  const int x = owner.left + ((owner.right - owner.left) - (frame.right - frame.left)) / 2;
  const int y = owner.top + ((owner.bottom - owner.top) - (frame.bottom - frame.top)) / 2;
  SetWindowPos(Handle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  TabStrip1.Select(1);
  SettingsWindows::TakeMainWindowIcon(Handle());
}

void frmOptionArc::TabStrip1_Click() {
  // The strip has shown the chosen page and disabled the others; nothing else follows a change.
}

void frmOptionArc::Btn_OK_Click() {
  std::vector<std::wstring> values;
  // Every setting is collected, changed or not, because Save takes the whole list by position.
  for (size_t i = 0; i < OptionArc::Settings().size(); ++i) values.push_back(ControlText(i));
  OptionArc::Save(values);
  // Not reached when Save throws: the window then stays open with the user's input.
  Unload();
}

void frmOptionArc::Btn_Cancel_Click() { Unload(); }

LRESULT frmOptionArc::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Edit and list controls send other codes in the high word; those go to default processing.
      // Esc comes as IDCANCEL with zero there, which equals BN_CLICKED.
      if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
          case kBtnOK: ui::Guarded(Handle(), [this] { Btn_OK_Click(); }); return 0;
          case kBtnCancel:
          case IDCANCEL: Btn_Cancel_Click(); return 0;
        }
      }
      break;
    case WM_NOTIFY:
      // Notifications the strip does not claim fall through to default processing.
      if (TabStrip1.HandleNotify(lParam)) {
        TabStrip1_Click();
        return 0;
      }
      break;
    case WM_CLOSE: Btn_Cancel_Click(); return 0;
  }
  return DefaultProc(message, wParam, lParam);
}
