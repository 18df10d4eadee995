#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ui/list_view.h"
#include "ui/window.h"

namespace {

class Host : public ui::Window {
 public:
  Host() { CreateFrame(L"Tallowick.ListViewTest", L"", WS_OVERLAPPEDWINDOW, 0, nullptr, nullptr, 0, 0, 6000, 4000); }
  ~Host() override { DestroyFrame(); }
};

std::vector<std::wstring> Column(const ui::ListView& list, int column) {
  std::vector<std::wstring> texts;
  for (int row = 0; row < list.ListCount(); ++row) texts.push_back(list.ItemText(row, column));
  return texts;
}

}  // namespace

// Sorting goes by text (sizes with separators sort as text), ignores case, keeps ties in their
// order, and the selection stays on its row.
TEST(ListView, SortsByTextKeepingTiesAndSelection) {
  Host host;
  ui::ListView list;
  ASSERT_TRUE(list.Create(host.Handle(), 1, 0, 0, 5000, 3000));
  list.AddColumn(L"Name", 1500);
  list.AddColumn(L"Size", 900, ui::ColumnAlignment::Right);
  list.AddRows({{L"b", L"9"}, {L"A", L"10,000"}, {L"c", L"9"}, {L"a2", L"100"}});
  list.SetSelectedIndex(2);

  list.Sort(1, false);
  EXPECT_EQ(Column(list, 1), (std::vector<std::wstring>{L"10,000", L"100", L"9", L"9"}));
  EXPECT_EQ(Column(list, 0), (std::vector<std::wstring>{L"A", L"a2", L"b", L"c"}));
  EXPECT_EQ(list.SelectedIndex(), 3);

  list.Sort(0, true);
  EXPECT_EQ(Column(list, 0), (std::vector<std::wstring>{L"c", L"b", L"a2", L"A"}));
  EXPECT_EQ(list.SelectedIndex(), 0);
  EXPECT_EQ(list.GetColumnAlignment(1), ui::ColumnAlignment::Right);
  EXPECT_EQ(list.GetColumnAlignment(0), ui::ColumnAlignment::Left);

  list.Clear();
  EXPECT_EQ(list.ListCount(), 0);
  EXPECT_EQ(list.SelectedIndex(), -1);
}

// A negative width would make the control size the column by itself.
TEST(ListView, NegativeWidthBecomesZero) {
  Host host;
  ui::ListView list;
  ASSERT_TRUE(list.Create(host.Handle(), 1, 0, 0, 5000, 3000));
  list.AddColumn(L"Name", 1500);
  list.AddRows({{L"a rather long entry name that would size the column"}});
  list.SetColumnWidth(0, -300);
  EXPECT_EQ(list.ColumnWidth(0), 0);
}

// However a bulk change ends, the list is shown and paints again.
TEST(ListView, FillLeavesTheListVisibleWhenItFails) {
  Host host;
  ui::ListView list;
  ASSERT_TRUE(list.Create(host.Handle(), 1, 0, 0, 5000, 3000));
  list.AddColumn(L"Name", 1500);
  try {
    ui::ListFill fill(list);
    EXPECT_FALSE(list.Visible());
    throw std::runtime_error("listing failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(list.Visible());
  EXPECT_TRUE(GetWindowLongW(list.Handle(), GWL_STYLE) & WS_VISIBLE);
}

// --- The viewer window ---

#include <shlobj.h>

#include "main_window/command_line.h"
#include "main_window/form1.h"
#include "main_window/single_instance.h"
#include "main_window/status_panels.h"
#include "common/text.h"
#include "support/scripted_prompts.h"
#include "support/test_support.h"
#include "ui/twips.h"
#include "viewer/frm_list_viewer.h"
#include "viewer/frm_tree_view.h"

namespace {

using testing_support::PumpMessages;

class ViewerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring folder = folder_.Path();
    folder.pop_back();
    StartUp::OverrideProgramFolder(folder);
    StartUp::OverrideAnotherInstanceRunning(false);
    form1().MyPath = folder_.Path();
    form1().Load();
    PumpMessages();
    form1().IsAdhesionMode = true;
  }
  void TearDown() override {
    frmlistviewer().Unload();
    form1().Unload();
    PumpMessages();
    StartUp::OverrideProgramFolder(std::nullopt);
    StartUp::OverrideAnotherInstanceRunning(std::nullopt);
  }

  frmListViewer& ShowViewer() {
    frmListViewer& viewer = frmlistviewer();
    viewer.Show();
    PumpMessages();
    return viewer;
  }
  static HWND List() { return FindWindowExW(frmlistviewer().Handle(), nullptr, WC_LISTVIEWW, nullptr); }
  static int ColumnWidthTwips(int column) {
    return ui::PixelsToTwipsX(static_cast<int>(SendMessageW(List(), LVM_GETCOLUMNWIDTH, column, 0)));
  }
  // Makes the viewer's client area this wide, in twips.
  static void SetClientWidth(int twips) {
    frmListViewer& viewer = frmlistviewer();
    viewer.SetBounds(viewer.Left(), viewer.Top(), viewer.Width() - viewer.ScaleWidth() + twips, viewer.Height());
    PumpMessages();
  }
  static std::vector<std::wstring> FirstColumn() {
    std::vector<std::wstring> names;
    for (const auto& row : frmlistviewer().Entries()) names.push_back(row.fileName);
    return names;
  }
  static void ClickHeader(int position) {
    NMLISTVIEW click{};
    click.hdr = {List(), static_cast<UINT_PTR>(GetDlgCtrlID(List())), static_cast<UINT>(LVN_COLUMNCLICK)};
    click.iItem = -1;
    click.iSubItem = position - 1;
    SendMessageW(frmlistviewer().Handle(), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
  }

  testing_support::TempDir folder_;
  testing_support::ProgramEndRecorder ends_;
  testing_support::ScriptedPrompts prompts_;
};

ArchiverDLL_ListViewer::EntryRow Row(const std::wstring& name, const std::wstring& size) {
  return {name, L"2003/01/02 03:04:05", size, size, L"50.0%"};
}

}  // namespace

// Shown docked at the main window's right edge with its five columns; column 1 takes the room the
// others leave, never a negative width.
TEST_F(ViewerWindowTest, DocksWithItsColumnsAndWidensTheFirst) {
  Form1& main = form1();
  main.SetBounds(300, 450, 7000, 5000);
  PumpMessages();
  frmListViewer& viewer = ShowViewer();
  EXPECT_TRUE(main.IsListViewer);
  EXPECT_NEAR(viewer.Left(), main.Left() + main.Width(), 15);
  EXPECT_NEAR(viewer.Top(), main.Top(), 15);
  EXPECT_NEAR(viewer.Height(), main.Height(), 15);

  const wchar_t* headers[] = {L"FileName", L"Date", L"OriginalSize", L"CompressionSize", L"Ratio"};
  const int formats[] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_RIGHT, LVCFMT_RIGHT};
  for (int i = 0; i < 5; ++i) {
    wchar_t text[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = text;
    column.cchTextMax = 64;
    ASSERT_TRUE(SendMessageW(List(), LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(text, headers[i]);
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, formats[i]) << i;
  }

  SetClientWidth(6985);
  const int others = ColumnWidthTwips(1) + ColumnWidthTwips(2) + ColumnWidthTwips(3) + ColumnWidthTwips(4);
  EXPECT_NEAR(ColumnWidthTwips(0), 6985 - others - 60, 30);
  SetClientWidth(5984 - 15);
  EXPECT_NEAR(ColumnWidthTwips(0), 6985 - others - 60, 30);  // narrower than designed: no change

  // Other columns widened past the list: column 1 shrinks to nothing instead of sizing itself.
  SendMessageW(List(), LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(ui::TwipsToPixelsX(9000), 0));
  SetClientWidth(6000);
  EXPECT_EQ(ColumnWidthTwips(0), 0);
}

// While docked, resizing the viewer gives the main window its top and height, and resizing the
// main window brings the viewer along; neither resize feeds the other without end.
TEST_F(ViewerWindowTest, DockedResizeFollowsBothWays) {
  Form1& main = form1();
  main.SetBounds(300, 450, 7000, 5000);
  frmListViewer& viewer = ShowViewer();
  viewer.SetBounds(viewer.Left(), 900, viewer.Width(), 6000);
  PumpMessages();
  EXPECT_NEAR(main.Top(), 900, 15);
  EXPECT_NEAR(main.Height(), 6000, 15);
  main.SetBounds(600, 300, 7000, 4500);
  PumpMessages();
  EXPECT_NEAR(viewer.Top(), 300, 15);
  EXPECT_NEAR(viewer.Height(), 4500, 15);
  EXPECT_NEAR(viewer.Left(), 7600, 15);
}

// However the window goes, the main window knows it is closed, and a later show docks it again.
TEST_F(ViewerWindowTest, IsListViewerFollowsEveryClose) {
  struct Case {
    const char* name;
    void (*close)();
  } cases[] = {
      {"close box", [] { SendMessageW(frmlistviewer().Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Esc", [] { SendMessageW(List(), WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"destroyed", [] { DestroyWindow(frmlistviewer().Handle()); }},
      {"unloaded", [] { frmlistviewer().Unload(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frmListViewer& viewer = ShowViewer();
    ASSERT_TRUE(form1().IsListViewer);
    c.close();
    PumpMessages();
    EXPECT_FALSE(viewer.IsLoaded());
    EXPECT_FALSE(form1().IsListViewer);
  }
  form1().Move(0, 0);
  PumpMessages();
  frmListViewer& viewer = ShowViewer();
  EXPECT_TRUE(IsWindowVisible(viewer.Handle()));
  EXPECT_NEAR(viewer.Left(), form1().Width(), 15);
}

// Header clicks sort by the shown text and flip the order every time, whichever header.
TEST_F(ViewerWindowTest, HeaderClicksFlipTheOrder) {
  frmListViewer& viewer = ShowViewer();
  viewer.ShowEntries({Row(L"b.txt", L"9"), Row(L"a.txt", L"10,000"), Row(L"c.txt", L"100")});
  EXPECT_TRUE(IsWindowVisible(List()));
  ClickHeader(3);
  EXPECT_EQ(FirstColumn(), (std::vector<std::wstring>{L"b.txt", L"c.txt", L"a.txt"}));
  ClickHeader(3);
  EXPECT_EQ(FirstColumn(), (std::vector<std::wstring>{L"a.txt", L"c.txt", L"b.txt"}));
  ClickHeader(1);
  EXPECT_EQ(FirstColumn(), (std::vector<std::wstring>{L"c.txt", L"b.txt", L"a.txt"}));
  viewer.SelectRow(1);
  EXPECT_EQ(viewer.SelectedEntry(), L"b.txt");
}

// The control itself shows the rows in their sorted order (what paints, and what another program
// reads from it), and typing a name's first letters finds its row.
TEST_F(ViewerWindowTest, TheControlShowsAndFindsTheSortedRows) {
  frmListViewer& viewer = ShowViewer();
  viewer.ShowEntries({Row(L"b.txt", L"9"), Row(L"a.txt", L"10,000"), Row(L"Cab.txt", L"100")});
  // The direction of the first click depends on the clicks before; the descending order is wanted.
  ClickHeader(1);
  if (FirstColumn().front() != L"Cab.txt") ClickHeader(1);
  ASSERT_EQ(FirstColumn(), (std::vector<std::wstring>{L"Cab.txt", L"b.txt", L"a.txt"}));
  const auto shown = [](int row, int column) {
    wchar_t text[64] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(List(), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return std::wstring(text);
  };
  EXPECT_EQ(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(shown(0, 0), L"Cab.txt");
  EXPECT_EQ(shown(2, 0), L"a.txt");
  EXPECT_EQ(shown(2, 2), L"10,000");

  const auto find = [](const wchar_t* typed, int from) {
    LVFINDINFOW info{};
    info.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
    info.psz = typed;
    return static_cast<int>(SendMessageW(List(), LVM_FINDITEMW, from, reinterpret_cast<LPARAM>(&info)));
  };
  EXPECT_EQ(find(L"ca", -1), 0);
  EXPECT_EQ(find(L"A", 0), 2);
  EXPECT_EQ(find(L"d", -1), -1);
}

// Only Ctrl+Alt+0 shows the joke; Ctrl+Shift+0 and a plain 0 do nothing.
TEST_F(ViewerWindowTest, CtrlAltZeroAlone) {
  frmListViewer& viewer = ShowViewer();
  prompts_.ExpectMessage();
  viewer.List1_KeyDown('0', 2 + 4);
  ASSERT_EQ(prompts_.Seen().size(), 1u);
  EXPECT_EQ(prompts_.Seen()[0].text, L"(つД｀) ﾊﾞﾚﾀ");
  EXPECT_EQ(prompts_.Seen()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
  viewer.List1_KeyDown('0', 2 + 1);
  viewer.List1_KeyDown('0', 0);
  viewer.List1_KeyDown('0', 1 + 2 + 4);
  EXPECT_EQ(prompts_.Seen().size(), 1u);
}

// Only MakeFolder4ListView 1 marks the item at load; a click flips it.
TEST_F(ViewerWindowTest, MakeFolderMarkFromSettings) {
  struct Case {
    const char* value;
    bool checked;
  } cases[] = {{"1", true}, {"2", false}, {"0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    testing_support::WriteFileBytes(folder_ / L"Tallowick.ini",
                                    std::string("[GENERAL]\r\nMakeFolder4ListView=") + c.value + "\r\n");
    frmListViewer& viewer = ShowViewer();
    EXPECT_EQ(viewer.MakeFolderChecked(), c.checked);
    viewer.mnuOptMakeFolder_Click();
    EXPECT_EQ(viewer.MakeFolderChecked(), !c.checked);
    viewer.Unload();
  }
}

namespace {

// A shell drop of these paths, as the platform hands it over.
HDROP BuildDrop(const std::vector<std::wstring>& paths) {
  size_t chars = 1;
  for (const auto& path : paths) chars += path.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(header + 1);
  for (const auto& path : paths) {
    std::copy(path.begin(), path.end(), text);
    text += path.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

}  // namespace

// A drop writes one quoted line per item in the code page; only the folder-tree archives go on,
// others are told so. A name the code page cannot hold (and without a short form) refuses the drop.
TEST_F(ViewerWindowTest, DropWritesTheAddList) {
  const std::wstring first = folder_ / L"日本語.txt";
  const std::wstring second = folder_ / L"b c.txt";
  testing_support::WriteFileBytes(first, "1");
  testing_support::WriteFileBytes(second, "2");
  std::string expected;
  for (const auto& path : {first, second}) expected.append("\"").append(text::ToAnsi(path)).append("\"\r\n");
  const std::wstring list = folder_ / L"addlist.tmp";
  const std::wstring unsupported = L"対応していない書庫です。";
  frmListViewer& viewer = ShowViewer();
  Form1& main = form1();

  viewer.CurrentFile = folder_ / L"x.LZH";
  main.StatusBar1.SetPanelText(StatusPanel::kMessage, L"");
  SendMessageW(frmlistviewer().Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(BuildDrop({first, second})), 0);
  EXPECT_EQ(testing_support::ReadFileBytes(list), expected);
  EXPECT_EQ(main.StatusBar1.PanelText(StatusPanel::kMessage), L"");
  EXPECT_TRUE(frmtreeview().IsLoaded());
  frmtreeview().Unload();

  viewer.CurrentFile = folder_ / L"x.rar";
  testing_support::WriteFileBytes(list, "old");
  SendMessageW(frmlistviewer().Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(BuildDrop({first, second})), 0);
  EXPECT_EQ(testing_support::ReadFileBytes(list), expected);
  EXPECT_EQ(main.StatusBar1.PanelText(StatusPanel::kMessage), unsupported);
  EXPECT_FALSE(frmtreeview().IsLoaded());

  // Two files of one name from different folders: refused with the name, the window stays shut.
  const std::wstring sub = folder_ / L"sub";
  CreateDirectoryW(sub.c_str(), nullptr);
  testing_support::WriteFileBytes(sub + L"\\B C.TXT", "3");
  viewer.CurrentFile = folder_ / L"x.zip";
  prompts_.ExpectMessage();
  SendMessageW(frmlistviewer().Handle(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(BuildDrop({first, second, sub + L"\\B C.TXT"})), 0);
  ASSERT_EQ(prompts_.Seen().size(), 1u);
  EXPECT_EQ(prompts_.Seen()[0].text, L"同じ名前のファイルが複数あるため、追加できません。\r\nB C.TXT");
  EXPECT_FALSE(frmtreeview().IsLoaded());

  viewer.CurrentFile = folder_ / L"x.lzh";
  main.StatusBar1.SetPanelText(StatusPanel::kMessage, L"");
  prompts_.ExpectMessage();
  SendMessageW(frmlistviewer().Handle(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(BuildDrop({first, folder_ / L"\u0109\u0444.txt"})), 0);
  EXPECT_EQ(prompts_.Seen().size(), 2u);
  EXPECT_EQ(testing_support::ReadFileBytes(list), "");
  EXPECT_FALSE(frmtreeview().IsLoaded());
}
