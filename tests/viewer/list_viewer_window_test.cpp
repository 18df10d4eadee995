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
