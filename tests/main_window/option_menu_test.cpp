#include <gtest/gtest.h>

#include <windows.h>

#include "main_window/form1.h"
#include "form1_fixture.h"
#include "settings/frm_option.h"

namespace {

// What the settings window looked like while its modal loop ran.
struct Seen {
  bool shown = false, ownedByMain = false, mainDisabled = false;
};

class OptionMenuTest : public Form1Test {
 protected:
  static inline Seen seen_;

  static void CALLBACK WhileOpen(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    frmOption& w = frmoption();
    seen_.shown = w.IsLoaded() && IsWindowVisible(w.Handle());
    seen_.ownedByMain = w.IsLoaded() && GetWindow(w.Handle(), GW_OWNER) == form1().Handle();
    seen_.mainDisabled = !IsWindowEnabled(form1().Handle());
    if (w.IsLoaded()) w.Btn_Cancel_Click();
  }
};

}  // namespace

// The menu item opens the window modally over the main window, which takes input again after it.
TEST_F(OptionMenuTest, TheMenuOpensTheWindowModally) {
  LoadWithOnlyUnLha32();
  seen_ = {};
  SetTimer(nullptr, 0, 10, &OptionMenuTest::WhileOpen);
  form1().MnuOptGeneral_Click();
  EXPECT_TRUE(seen_.shown);
  EXPECT_TRUE(seen_.ownedByMain);
  EXPECT_TRUE(seen_.mainDisabled);
  EXPECT_FALSE(frmoption().IsLoaded());
  EXPECT_TRUE(IsWindowEnabled(form1().Handle()));
}
