#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/scripted_prompts.h"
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

namespace {

// A list box on a plain top-level window; the list's LB_ADDSTRING shows whether a message reached
// the control itself (it adds an item) and what the control answered (the item's index).
class ControlHandlerTest : public testing::Test {
 protected:
  void SetUp() override {
    parent_ =
        CreateWindowExW(0, L"STATIC", L"parent", WS_OVERLAPPED, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent_);
    ASSERT_TRUE(list_.Create(parent_, 1, 0, 0, 2000, 2000));
  }
  void TearDown() override { DestroyWindow(parent_); }

  LRESULT Add(const wchar_t* item) {
    return SendMessageW(list_.Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }

  HWND parent_ = nullptr;
  ui::ListBox list_;
  testing_support::ScriptedPrompts prompts_;
};

// What a handler does with LB_ADDSTRING, and what must come of it.
enum class Handling { PassOn, Keep, FailBefore, FailAfter, FailAfterAnInnerMessage };

TEST_F(ControlHandlerTest, TheHandlerDecidesWhatReachesTheControlAndFailuresStopAtTheBoundary) {
  struct Case {
    Handling handling;
    bool reported;
    LRESULT result;  // of the message; the control's own answer is the new item's index
    int items;       // in the list afterwards
  };
  const Case cases[] = {
      {Handling::PassOn, false, 0, 1},
      {Handling::Keep, false, 77, 0},
      // A handler that fails before passing the message on: the control still gets it, once.
      {Handling::FailBefore, true, 0, 1},
      // Failing after: the control's answer stands, and it does not get the message twice.
      {Handling::FailAfter, true, 0, 1},
      // A message the handler sends the control on the way is delivered on its own.
      {Handling::FailAfterAnInnerMessage, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.handling));
    SendMessageW(list_.Handle(), LB_RESETCONTENT, 0, 0);
    list_.SetMessageHandler([&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (message != LB_ADDSTRING) return list_.OwnProcedure(message, wParam, lParam);
      switch (c.handling) {
        case Handling::PassOn: return list_.OwnProcedure(message, wParam, lParam);
        case Handling::Keep: return 77;
        case Handling::FailBefore: throw std::runtime_error("before");
        case Handling::FailAfter: list_.OwnProcedure(message, wParam, lParam); throw std::runtime_error("after");
        case Handling::FailAfterAnInnerMessage:
          SendMessageW(list_.Handle(), LB_GETCOUNT, 0, 0);
          throw std::runtime_error("inner");
      }
      return 0;
    });
    if (c.reported) prompts_.ExpectMessage();
    EXPECT_EQ(Add(L"item"), c.result);
    EXPECT_EQ(list_.ListCount(), c.items);
    EXPECT_EQ(prompts_.Pending(), 0u);
  }
  // The last failure was shown over the control's parent.
  ASSERT_FALSE(prompts_.Seen().empty());
  EXPECT_EQ(prompts_.Seen().back().owner, parent_);
  EXPECT_NE(prompts_.Seen().back().text.find(L"inner"), std::wstring::npos);
}

TEST_F(ControlHandlerTest, AHandlerSetAgainReplacesTheFirstAndTheControlGoesWithoutIt) {
  int first = 0, second = 0;
  list_.SetMessageHandler([&](UINT message, WPARAM wParam, LPARAM lParam) {
    ++first;
    return list_.OwnProcedure(message, wParam, lParam);
  });
  list_.SetMessageHandler([&](UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) ADD_FAILURE() << "the last message goes to the control alone";
    ++second;
    return list_.OwnProcedure(message, wParam, lParam);
  });
  EXPECT_EQ(Add(L"a"), 0);  // one handler, once: not the first, and no loop through ourselves
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(list_.ListCount(), 1);
  const HWND list = list_.Handle();
  EXPECT_TRUE(DestroyWindow(list));
  EXPECT_FALSE(IsWindow(list));
}

LRESULT CALLBACK CaptionKeeper(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Outer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
ui::ReplacedProcedure captionKeeper, outer;

// Keeps every new caption from the window.
LRESULT CALLBACK CaptionKeeper(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) return TRUE;
  return captionKeeper.PassOn(hwnd, message, wParam, lParam);
}
LRESULT CALLBACK Outer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return outer.PassOn(hwnd, message, wParam, lParam);
}

std::wstring CaptionOf(HWND hwnd) {
  wchar_t text[32] = {};
  GetWindowTextW(hwnd, text, 32);
  return text;
}

TEST(ReplacedProcedure, PutBackOnlyWhileOursIsInPlace) {
  HWND window =
      CreateWindowExW(0, L"STATIC", L"start", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  const LONG_PTR own = GetWindowLongPtrW(window, GWLP_WNDPROC);
  captionKeeper.Install(window, &CaptionKeeper);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(captionKeeper.Previous()), own);
  SetWindowTextW(window, L"kept");
  EXPECT_EQ(CaptionOf(window), L"start");  // WM_SETTEXT kept; WM_GETTEXT passed on

  // Another procedure on top: putting ours back would cut it out, so ours stays and passes on.
  outer.Install(window, &Outer);
  captionKeeper.PutBack();
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Outer));
  SetWindowTextW(window, L"kept");
  EXPECT_EQ(CaptionOf(window), L"start");

  outer.PutBack();
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&CaptionKeeper));
  DestroyWindow(window);

  // On a fresh window ours is put back, and the procedure it replaced stays known.
  window = CreateWindowExW(0, L"STATIC", L"start", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  captionKeeper.Install(window, &CaptionKeeper);
  captionKeeper.PutBack();
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), own);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(captionKeeper.Previous()), own);
  SetWindowTextW(window, L"changed");
  EXPECT_EQ(CaptionOf(window), L"changed");
  DestroyWindow(window);
}

// A window of two buttons, asking for the dialog keys or not.
class TwoButtons : public ui::Window {
 public:
  explicit TwoButtons(bool dialogKeys) : dialogKeys_(dialogKeys) {
    CreateFrame(L"Tallowick.DialogKeysTest", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, nullptr, 0, 0, 3000,
                3000);
    first.Create(Handle(), 10, 100, 100, 1000, 400);
    second.Create(Handle(), 11, 100, 600, 1000, 400);
  }
  ~TwoButtons() override { DestroyFrame(); }
  ui::Button first, second;

 protected:
  bool WantsDialogKeys() const override { return dialogKeys_; }

 private:
  bool dialogKeys_;
};

TEST(DialogKeys, TabMovesTheFocusOnlyInAWindowThatAsksForIt) {
  for (const bool asks : {true, false}) {
    TwoButtons window(asks);
    SetForegroundWindow(window.Handle());
    SetFocus(window.first.Handle());
    MSG tab{window.first.Handle(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_EQ(ui::Window::TranslateDialogKeys(tab), asks);
    EXPECT_EQ(GetFocus(), asks ? window.second.Handle() : window.first.Handle()) << asks;
  }
  // Not a window of ours: left to the loop.
  HWND other =
      CreateWindowExW(0, L"BUTTON", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  MSG tab{other, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_FALSE(ui::Window::TranslateDialogKeys(tab));
  DestroyWindow(other);
}

}  // namespace
