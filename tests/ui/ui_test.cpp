#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/twips.h"
#include "ui/window.h"

TEST(Twips, SmokeAt96Dpi) { EXPECT_EQ(ui::TwipsToPixelsX(1440), 96); }

namespace {

// A narrow window with a menu bar of the given top-level captions (ids 100, 101, ...).
class MenuWindow : public ui::Window {
 public:
  explicit MenuWindow(const std::vector<std::wstring>& captions) {
    HMENU bar = CreateMenu();
    for (size_t i = 0; i < captions.size(); ++i) {
      MENUITEMINFOW info{};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_ID | MIIM_STRING;
      info.wID = static_cast<UINT>(100 + i);
      info.dwTypeData = const_cast<wchar_t*>(captions[i].c_str());
      InsertMenuItemW(bar, static_cast<UINT>(i), TRUE, &info);
    }
    CreateFrame(L"Tallowick.MenuTest", L"", WS_OVERLAPPEDWINDOW, 0, nullptr, bar, 0, 0, 3000, 3000);
  }
  ~MenuWindow() override { DestroyFrame(); }
  int ClientHeight() const {
    RECT client{};
    GetClientRect(Handle(), &client);
    return client.bottom;
  }
};

const std::wstring kShort = L"A";
const std::wstring kLong = L"A rather long menu caption";

}  // namespace

// Menu items changed while the window is hidden: the window shows with the bar laid out for them,
// as a window made with that bar from the start (a bar of long captions takes several rows).
TEST(MenuItem, ChangesWhileHiddenShowLaidOut) {
  struct Case {
    const char* name;
    std::vector<std::wstring> before, after;
  } cases[] = {
      {"captions lengthened", {kShort, kShort, kShort}, {kLong, kLong, kLong}},
      {"items hidden", {kLong, kLong, kLong}, {kLong}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuWindow changed(c.before);
    MenuWindow reference(c.after);
    ASSERT_TRUE(changed.IsLoaded() && reference.IsLoaded());
    for (size_t i = 0; i < c.before.size(); ++i) {
      ui::MenuItem item;
      item.Attach(changed.Handle(), static_cast<UINT>(100 + i));
      if (i >= c.after.size()) {
        item.Hide();
      } else {
        item.SetCaption(c.after[i]);
      }
    }
    ShowWindow(changed.Handle(), SW_SHOWNA);
    ShowWindow(reference.Handle(), SW_SHOWNA);
    EXPECT_EQ(changed.ClientHeight(), reference.ClientHeight());
    EXPECT_NE(MenuWindow(c.before).ClientHeight(), reference.ClientHeight());  // the change matters
  }
}
