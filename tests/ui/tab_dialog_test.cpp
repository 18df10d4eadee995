#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "ui/form_controls.h"
#include "ui/tab_dialog.h"
#include "ui/window.h"

namespace {

// A form with two tabs: a check box and two option groups on the first page, a text box on the
// second. It counts the clicks that reach it.
class TabForm : public ui::Window {
 public:
  TabForm() {
    CreateFrame(L"Tallowick.TabTest", L"", WS_OVERLAPPEDWINDOW, 0, nullptr, nullptr, 0, 0, 6000, 5000);
    tabs.Create(Handle(), 10, 100, 100, 5000, 4000);
    tabs.AddTab(L"One", L"the first");
    tabs.AddTab(L"Two", L"the second");
    check.Create(tabs.Page(0), 20, L"check", 100, 100, 2000, 300);
    a0.Create(groupA, tabs.Page(0), 30, L"a0", 100, 500, 1000, 300);
    a1.Create(groupA, tabs.Page(0), 31, L"a1", 100, 800, 1000, 300);
    b0.Create(groupB, tabs.Page(0), 40, L"b0", 2000, 500, 1000, 300);
    b1.Create(groupB, tabs.Page(0), 41, L"b1", 2000, 800, 1000, 300);
    text.Create(tabs.Page(1), 50, 100, 100, 2000, 300);
  }
  ~TabForm() override { DestroyFrame(); }

  void Click(const ui::Control& control) { SendMessageW(control.Handle(), BM_CLICK, 0, 0); }

  ui::TabDialog tabs;
  ui::CheckBox check;
  ui::OptionGroup groupA, groupB;
  ui::OptionButton a0, a1, b0, b1;
  ui::TextBox text;
  int clicksSeen = 0;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) ++clicksSeen;
    return DefaultProc(message, wParam, lParam);
  }
};

}  // namespace

TEST(TabDialog, ChosenTabShowsAndEnablesItsPageOnly) {
  TabForm form;
  ASSERT_TRUE(form.IsLoaded());
  EXPECT_EQ(form.tabs.TabCaption(1), L"Two");
  EXPECT_EQ(form.tabs.TabToolTip(1), L"the second");
  EXPECT_EQ(form.tabs.SelectedItem(), 1);
  EXPECT_EQ(form.tabs.ShownPage(), 0);

  // A click on the second tab, as the strip tells its form.
  SendMessageW(form.tabs.Handle(), TCM_SETCURSEL, 1, 0);
  NMHDR change{form.tabs.Handle(), 10, TCN_SELCHANGE};
  EXPECT_TRUE(form.tabs.HandleNotify(reinterpret_cast<LPARAM>(&change)));
  EXPECT_EQ(form.tabs.ShownPage(), 1);
  EXPECT_FALSE(IsWindowEnabled(form.tabs.Page(0)));
  EXPECT_TRUE(IsWindowEnabled(form.tabs.Page(1)));

  form.tabs.Select(1);
  EXPECT_EQ(form.tabs.ShownPage(), 0);
  EXPECT_TRUE(IsWindowEnabled(form.tabs.Page(0)));
  EXPECT_FALSE(IsWindowEnabled(form.tabs.Page(1)));

  // The pages lie inside the strip, below its tabs.
  const RECT area = form.tabs.PageArea();
  EXPECT_GT(area.top, form.tabs.Top());
  EXPECT_LT(area.bottom, form.tabs.Top() + form.tabs.Height());
}

// A stored value the box cannot show survives until the user clicks; clicks move between 0 and 1.
TEST(CheckBox, KeepsAnUnshowableValueUntilClicked) {
  TabForm form;
  struct Case {
    int stored;
    int shown;          // BM_GETCHECK
    int afterOneClick;  // Value()
  } cases[] = {{0, BST_UNCHECKED, 1},
               {1, BST_CHECKED, 0},
               {2, BST_INDETERMINATE, 1},
               {7, BST_UNCHECKED, 1},
               {-3, BST_UNCHECKED, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    form.check.SetValue(c.stored);
    EXPECT_EQ(form.check.Value(), c.stored);
    EXPECT_EQ(SendMessageW(form.check.Handle(), BM_GETCHECK, 0, 0), c.shown);
    const int before = form.clicksSeen;
    form.Click(form.check);
    EXPECT_EQ(form.check.Value(), c.afterOneClick);
    EXPECT_EQ(form.clicksSeen, before + 1);  // the page passed the click on to the form
  }
}

TEST(OptionGroup, OneChoiceAtMostAndGroupsStayApart) {
  TabForm form;
  form.groupA.SetIndex(1);
  form.groupB.SetIndex(5);  // out of range: none chosen
  EXPECT_EQ(form.groupA.Index(), 1);
  EXPECT_EQ(form.groupB.Index(), -1);

  form.Click(form.b0);
  EXPECT_EQ(form.groupB.Index(), 0);
  EXPECT_EQ(form.groupA.Index(), 1);
  form.Click(form.a0);
  EXPECT_EQ(form.groupA.Index(), 0);
  EXPECT_FALSE(form.a1.Value());
  EXPECT_EQ(form.groupB.Index(), 0);
}

TEST(TextBox, ModifiedOnlyByTyping) {
  TabForm form;
  form.text.SetText(L"25");
  EXPECT_FALSE(form.text.Modified());
  SendMessageW(form.text.Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"x"));
  EXPECT_TRUE(form.text.Modified());
  EXPECT_EQ(form.text.Text(), L"x25");
}
