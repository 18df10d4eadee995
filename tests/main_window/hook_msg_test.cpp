#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "main_window/docking.h"
#include "main_window/hook_msg.h"
#include "common/paths.h"
#include "form1_fixture.h"

using testing_support::WriteFileBytes;

namespace {

using Message = std::pair<WPARAM, LPARAM>;

// Codes of double-byte characters, as the sender widens them.
constexpr LPARAM Code(unsigned doubleByte) { return static_cast<int16_t>(static_cast<uint16_t>(doubleByte)); }

std::vector<std::wstring> Items(const ui::ListBox& list) {
  std::vector<std::wstring> items;
  for (int i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
  return items;
}

std::vector<Message> HandOverMessages(const std::wstring& text) {
  std::vector<Message> messages{{HookMsg::kBegin, 0}};
  for (LPARAM code : HookMsg::EncodeHandOver(text)) messages.emplace_back(HookMsg::kCharacter, code);
  messages.emplace_back(HookMsg::kEnd, 0);
  return messages;
}

TEST(HandOverEncoding, CharactersTravelAsTheirCodePageCodes) {
  const struct {
    const wchar_t* text;
    std::vector<LPARAM> codes;
    // clang-format off
  } cases[] = {
      {L"", {}},
      {L"C:\\a b", {'C', ':', '\\', 'a', ' ', 'b'}},
      {L"あ", {Code(0x82A0)}},            // negative once widened: -32096
      {L"表示", {Code(0x955C), Code(0x8EA6)}},  // a trail byte that reads as "\" stays inside its character
      {L"ｱ", {0xB1}},                     // a single-byte katakana stays positive
      {L"é", {'?'}},                       // not in the code page
      {L"¥", {'?'}},                       // would best-fit to "\", changing the path
      {L"😀x", {'?', 'x'}},                // a surrogate pair is one character
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(HookMsg::EncodeHandOver(c.text), c.codes) << testing::PrintToString(std::wstring(c.text));
  }

  const struct {
    LPARAM code;
    const wchar_t* character;
    // clang-format off
  } decoded[] = {
      {'a', L"a"}, {'\\', L"\\"}, {Code(0x82A0), L"あ"}, {0x82A0, L"あ"},  // either widening reads the same
      {Code(0x955C), L"表"}, {0xB1, L"ｱ"}, {'?', L"?"},
  };
  // clang-format on
  for (const auto& d : decoded) EXPECT_EQ(HookMsg::DecodeCharacter(d.code), d.character) << d.code;

  const std::wstring path = L"C:\\データ\\表 ｱｰｶｲﾌﾞ\\a~1.lzh";
  std::wstring roundTrip;
  for (LPARAM code : HookMsg::EncodeHandOver(path)) roundTrip += HookMsg::DecodeCharacter(code);
  EXPECT_EQ(roundTrip, path);
}

TEST(HandOverSending, BeginOneMessagePerCharacterEnd) {
  std::vector<Message> posted;
  const auto record = [&](WPARAM w, LPARAM l) {
    posted.emplace_back(w, l);
    return true;
  };
  EXPECT_TRUE(HookMsg::SendHandOver(L"aあ", record));
  EXPECT_EQ(posted, (std::vector<Message>{{0, 0}, {1, 'a'}, {1, Code(0x82A0)}, {2, 0}}));

  posted.clear();
  EXPECT_TRUE(HookMsg::SendHandOver(L"", record));
  EXPECT_TRUE(posted.empty());
}

TEST(HandOverSending, PathsAreMadeFullInTheSendersCurrentFolder) {
  // {c} is the sender's current folder, {p} its parent, both with a trailing backslash.
  const struct {
    const wchar_t* given;
    const wchar_t* sent;
  } cases[] = {
      {L"a.lzh", L"{c}a.lzh"},
      {L"C:\\x\\a.lzh", L"C:\\x\\a.lzh"},
      {L"C:/x/y.lzh sub/d.lzh", L"C:\\x\\y.lzh {c}sub\\d.lzh"},
      {L"..\\up.lzh", L"{p}up.lzh"},
      {L"\"b c.zip\" a.lzh", L"\"{c}b c.zip\" {c}a.lzh"},
      {L"a.lzh \"表 データ.lzh\"", L"{c}a.lzh \"{c}表 データ.lzh\""},
      {L"\"C:\\x y\\b.zip\"", L"\"C:\\x y\\b.zip\""},
      {L"/DDMODE", L"/DDMODE"},
      {L"*.lzh", L"{c}*.lzh"},
      // The grammar of the queued-file list: a quote never closed, the character after a closing
      // quote dropped, empty tokens and a short remainder left out.
      {L"\"never closed.lzh", L"\"{c}never closed.lzh\""},
      {L"\"b c.zip\"x.lzh", L"\"{c}b c.zip\" {c}.lzh"},
      {L"a.lzh  b.lzh xy", L"{c}a.lzh {c}b.lzh"},
      {L"ab", L""},
      {L"", L""},
  };
  testing_support::TempDir folder;
  wchar_t previousFolder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, previousFolder);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.Path().c_str()));
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  const std::wstring c = std::wstring(current) + L"\\";
  ASSERT_EQ(c.find(L' '), std::wstring::npos) << "the expected texts quote no folder";
  const std::wstring p = c.substr(0, c.rfind(L'\\', c.size() - 2) + 1);
  const auto fill = [&](std::wstring text) {
    for (const auto& [mark, value] : {std::pair<std::wstring, std::wstring>{L"{c}", c}, {L"{p}", p}}) {
      for (size_t at = text.find(mark); at != std::wstring::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
      }
    }
    return text;
  };
  for (const auto& row : cases) {
    EXPECT_EQ(HookMsg::WithFullPaths(row.given), fill(row.sent)) << testing::PrintToString(std::wstring(row.given));
  }
  SetCurrentDirectoryW(previousFolder);
}

TEST(HandOverSending, NamesTheCodePageCannotHoldTravelInTheirShortForm) {
  testing_support::TempDir folder;
  const std::wstring archive = folder / L"café.lzh";
  testing_support::WriteFileBytes(archive, "x");
  wchar_t shortForm[MAX_PATH] = {};
  ASSERT_NE(GetShortPathNameW(archive.c_str(), shortForm, MAX_PATH), 0u);

  const std::wstring sent = HookMsg::WithFullPaths(L"\"" + archive + L"\"");
  std::wstring received;
  for (const LPARAM code : HookMsg::EncodeHandOver(sent)) received += HookMsg::DecodeCharacter(code);
  EXPECT_EQ(received, shortForm);
  EXPECT_EQ(Module13::ExpandLongPath(received), archive);
}

TEST(HandOverSending, RefusedPostsAreRetriedAndGivenUpAfterABound) {
  const HookMsg::RetryPolicy policy{3, 0, {}};

  // Every post is refused twice before it is taken: nothing is lost.
  std::vector<Message> posted;
  int refusals = 0;
  EXPECT_TRUE(HookMsg::SendHandOver(
      L"ab",
      [&](WPARAM w, LPARAM l) {
        if (++refusals % 3 != 0) return false;
        posted.emplace_back(w, l);
        return true;
      },
      policy));
  EXPECT_EQ(posted, HandOverMessages(L"ab"));

  // From the second character on the queue stays full: three tries, then nothing more, no end.
  posted.clear();
  int attempts = 0;
  EXPECT_FALSE(HookMsg::SendHandOver(
      L"abc",
      [&](WPARAM w, LPARAM l) {
        ++attempts;
        if (posted.size() >= 2) return false;
        posted.emplace_back(w, l);
        return true;
      },
      policy));
  EXPECT_EQ(posted, (std::vector<Message>{{0, 0}, {1, 'a'}}));
  EXPECT_EQ(attempts, 2 + 3);
}

TEST(HandOverSending, AFirstWindowStillStartingIsWaitedFor) {
  const std::wstring title = L"hand-over late window " + std::to_wstring(GetCurrentProcessId());
  std::atomic<bool> done{false};
  std::thread late([&] {
    Sleep(400);
    HWND window =
        CreateWindowExW(0, L"STATIC", title.c_str(), WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    while (!done) {
      testing_support::PumpMessages();
      Sleep(10);
    }
    DestroyWindow(window);
  });
  EXPECT_NE(HookMsg::FindFirstWindow(title, 5000), nullptr);
  done = true;
  late.join();

  const DWORD start = GetTickCount();
  EXPECT_EQ(HookMsg::FindFirstWindow(title + L" never", 300), nullptr);
  EXPECT_GE(GetTickCount() - start, 250u);
}

TEST(HandOverSending, PlatformEntryPoints) {
  EXPECT_EQ(HookMsg::GetPlatformId(), 2);  // the NT family
  const UINT id = HookMsg::RegisterAppMessage(L"WM_USER_TLWK_BY_VANTRELL");
  EXPECT_GE(id, 0xC000u);
  EXPECT_EQ(id, RegisterWindowMessageA("WM_USER_TLWK_BY_VANTRELL"));  // the same in every process
}

// The receiver is the running main window.
class HandOverTest : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    ASSERT_EQ(folder_.Path().find(L' '), std::wstring::npos) << "the paths below must need no quotes";
    for (const wchar_t* name : {L"a.lzh", L"b.zip", L"c.rar", L"データ表.lzh"}) WriteFileBytes(folder_ / name, "x");
    Load();
  }

  std::wstring Path(const wchar_t* name) const { return folder_ / name; }

  // Sends each message to the main window; every answer must be 0.
  void Receive(const std::vector<Message>& messages) {
    for (const auto& [w, l] : messages) {
      EXPECT_EQ(SendMessageW(form1().Handle(), HookMsg::AppMessageId, w, l), 0) << "wParam " << w;
    }
  }
};

TEST_F(HandOverTest, ReceiverActsOnBeginCharactersAndEnd) {
  const std::wstring two = Path(L"a.lzh") + L" " + Path(L"b.zip");
  const std::vector<Message> beginOnly{{HookMsg::kBegin, 0}};
  const std::vector<Message> endOnly{{HookMsg::kEnd, 0}};
  auto charactersOf = [](const std::wstring& text) {
    std::vector<Message> messages = HandOverMessages(text);
    return std::vector<Message>(messages.begin() + 1, messages.end() - 1);
  };
  const struct {
    const char* what;
    std::vector<Message> messages;
    std::vector<std::wstring> queued;
  } steps[] = {
      {"a whole hand-over", HandOverMessages(two), {Path(L"a.lzh"), Path(L"b.zip")}},
      {"characters without an end queue nothing", charactersOf(Path(L"c.rar")), {}},
      {"a begin starts afresh", HandOverMessages(Path(L"c.rar")), {Path(L"c.rar")}},
      // The parse leaves the last path in the buffer: an end without a begin queues it again.
      {"end without begin", endOnly, {Path(L"c.rar")}},
      {"an unknown wParam is ignored", {{3, 0}, {0xFFFF, 'x'}}, {}},
      {"a Japanese path", HandOverMessages(Path(L"データ表.lzh")), {Path(L"データ表.lzh")}},
  };
  for (const auto& step : steps) {
    form1().List1.Clear();
    Receive(step.messages);
    EXPECT_EQ(Items(form1().List1), step.queued) << step.what;
  }
  Receive(beginOnly);
  EXPECT_EQ(HookMsg::ReceivedCommand, L"");
}

TEST_F(HandOverTest, SecondStartHandsItsPathsOverAndTellsWhenItCannot) {
  // Posted to our own main window: the same road as from another process.
  const std::wstring text = Path(L"データ表.lzh") + L" " + Path(L"a.lzh");
  HookMsg::HandOverCommandLine(form1().Handle(), text);
  testing_support::PumpMessages();
  EXPECT_EQ(Items(form1().List1), (std::vector<std::wstring>{Path(L"データ表.lzh"), Path(L"a.lzh")}));

  HookMsg::HandOverCommandLine(nullptr, L"");  // nothing to hand over, nobody to tell
  EXPECT_TRUE(prompts_.Seen().empty());

  prompts_.ExpectMessage();
  HookMsg::HandOverCommandLine(nullptr, text);  // no first window showed up
  ASSERT_EQ(prompts_.Seen().size(), 1u);
  EXPECT_EQ(prompts_.Seen()[0].title, L"Tallowick");
  EXPECT_EQ(prompts_.Seen()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
}

// A first instance that ends without answering has not taken the paths: the second start claims
// the instance and runs on its own (or hands over to whoever has claimed it meanwhile). One that
// answers has taken them, and the second start is done.
TEST(HandOverSending, AFirstInstanceThatEndsWithoutAnsweringLeavesThePathsToTheSecondStart) {
  HookMsg::RegisterHandOverMessages();
  const std::wstring title = L"hand-over ending window " + std::to_wstring(GetCurrentProcessId());
  std::atomic<bool> ended{false};
  std::vector<WPARAM> received;
  // Takes the messages until the hand-over's end, then ends its thread, window and all, unanswered.
  std::thread firstInstance([&] {
    HWND window =
        CreateWindowExW(0, L"STATIC", title.c_str(), WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == HookMsg::AppMessageId) received.push_back(msg.wParam);
      if (msg.message == HookMsg::AppMessageId && msg.wParam == HookMsg::kEnd) break;
    }
    DestroyWindow(window);
    ended = true;
  });
  ASSERT_NE(HookMsg::FindFirstWindow(title), nullptr);
  int claims = 0;
  const bool done = HookMsg::HandOverToFirstInstance(title, L"C:\\a.lzh", HookMsg::HandOverKind::Easy, [&] {
    ++claims;
    return ended.load();
  });
  firstInstance.join();
  EXPECT_FALSE(done) << "the second start runs on its own";
  EXPECT_EQ(received.size(), 10u) << "begin, eight characters, end";
  EXPECT_GE(claims, 1);
}

// A first instance whose window is gone takes nothing more, even while its thread still ends (a
// large clean-up): the second start waits for that end and runs the paths itself, once.
TEST(HandOverSending, AFirstWindowGoneWhileItsThreadLivesOnLeavesThePathsToTheSecondStart) {
  HookMsg::RegisterHandOverMessages();
  HookMsg::OverrideAnswerWait(1000);  // shorter than the clean-up below
  const std::wstring title = L"hand-over closing window " + std::to_wstring(GetCurrentProcessId());
  std::atomic<bool> ended{false};
  std::thread firstInstance([&] {
    HWND window =
        CreateWindowExW(0, L"STATIC", title.c_str(), WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == HookMsg::AppMessageId && msg.wParam == HookMsg::kEnd) break;
    }
    DestroyWindow(window);
    Sleep(2500);
    ended = true;
  });
  ASSERT_NE(HookMsg::FindFirstWindow(title), nullptr);
  const bool done = HookMsg::HandOverToFirstInstance(title, L"C:\\a.lzh", HookMsg::HandOverKind::Easy,
                                                     [&] { return ended.load(); });
  firstInstance.join();
  HookMsg::OverrideAnswerWait(std::nullopt);
  EXPECT_FALSE(done) << "the second start runs the paths itself";
}

TEST_F(HandOverTest, TwoSendersAtOnceDoNotMixTheirCharacters) {
  // Long lists, so that the two senders overlap in time.
  std::wstring first, second;
  std::vector<std::wstring> firstItems, secondItems;
  for (int i = 0; i < 40; ++i) {
    firstItems.push_back(Path(L"a.lzh"));
    secondItems.push_back(Path(L"b.zip"));
    first += (i ? L" " : L"") + firstItems.back();
    second += (i ? L" " : L"") + secondItems.back();
  }
  HWND main = form1().Handle();
  std::atomic<int> taken{0};
  const auto send = [&](const std::wstring& text) {
    taken += HookMsg::HandOverCommandLine(main, text) == HookMsg::HandOverResult::Taken;
  };
  std::thread one(send, first);
  std::thread two(send, second);
  // Each sender waits for the window's answer: the window works meanwhile.
  for (const DWORD start = GetTickCount(); taken < 2 && GetTickCount() - start < 20000; Sleep(10))
    testing_support::PumpMessages();
  one.join();
  two.join();
  EXPECT_EQ(taken, 2);

  std::vector<std::wstring> oneThenTwo = firstItems, twoThenOne = secondItems;
  oneThenTwo.insert(oneThenTwo.end(), secondItems.begin(), secondItems.end());
  twoThenOne.insert(twoThenOne.end(), firstItems.begin(), firstItems.end());
  const std::vector<std::wstring> items = Items(form1().List1);
  EXPECT_TRUE(items == oneThenTwo || items == twoThenOne) << items.size() << " items";
}

TEST(Docking, DraggingTheViewerDocksWithinOneHundredTwips) {
  // Main window at left 1500, 4500 wide: its right edge is at 6000 twips (400 pixels of 15 twips).
  const Docking::TwipsPerPixel scale{15, 15};
  const struct {
    const char* what;
    RECT viewer;  // proposed, in pixels
    Docking::TwipsPerPixel scale;
    Docking::ViewerDrag expected;
  } cases[] = {
      {"60 twips left of the edge: docks, main moves left 60", {396, 50, 796, 400}, scale, {true, {{1440, 750}}}},
      {"60 twips right of the edge: docks", {404, 50, 804, 400}, scale, {true, {{1560, 750}}}},
      {"a gap of 120 twips: undocks, main stays", {408, 50, 808, 400}, scale, {false, std::nullopt}},
      {"dragged straight down: main follows", {400, 200, 800, 550}, scale, {true, {{1500, 3000}}}},
      {"exactly 100 twips away", {610, 0, 900, 300}, {10, 10}, {true, {{1600, 0}}}},
      {"110 twips away: undocks", {611, 0, 900, 300}, {10, 10}, {false, std::nullopt}},
      {"exactly 100 twips the other side", {590, 0, 900, 300}, {10, 10}, {true, {{1400, 0}}}},
      {"110 twips the other side", {589, 0, 900, 300}, {10, 10}, {false, std::nullopt}},
      {"horizontal and vertical scales apart", {400, 10, 800, 300}, {15, 12}, {true, {{1500, 120}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Docking::ViewerDragged(c.viewer, 1500, 4500, c.scale), c.expected) << c.what;
  }
}

TEST(Docking, DraggingTheMainWindowMovesADockedViewerAndNeverUndocks) {
  const RECT main{100, 40, 400, 440};
  const struct {
    bool isListViewer, isAdhesionMode;
    std::optional<Docking::Position> viewer;
  } cases[] = {
      {true, true, Docking::Position{6000, 600}},  // at the main window's right edge, same top
      {true, false, std::nullopt},
      {false, true, std::nullopt},
      {false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Docking::ViewerForMainDrag(main, c.isListViewer, c.isAdhesionMode, {15, 15}), c.viewer)
        << c.isListViewer << c.isAdhesionMode;
  }
}

TEST_F(Form1Test, WindowProceduresDockTheViewer) {
  Load();
  Form1& f = form1();
  f.Move(1500, 1500);
  const int width = f.Width();
  const RECT before = [&] {
    RECT r{};
    GetWindowRect(f.Handle(), &r);
    return r;
  }();

  // The main window dragged with the viewer closed: nothing else moves, the flag stays.
  for (bool adhesion : {true, false}) {
    f.IsAdhesionMode = adhesion;
    RECT proposed{200, 200, 500, 500};
    EXPECT_EQ(SendMessageW(f.Handle(), WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&proposed)), 0);
    EXPECT_EQ(f.IsAdhesionMode, adhesion);
    EXPECT_EQ(proposed.left, 200);  // the main window moves as proposed
  }

  // A stand-in for the viewer, whose own load handler installs the procedure.
  HWND viewer = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"viewer", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
  HookMsg::ViewerProcedure.Install(viewer, &HookMsg::ViewerWndProc);

  const int edge = (1500 + width) / 15;  // the main window's right edge in pixels
  RECT farAway{edge + 8, 300, edge + 208, 500};
  EXPECT_EQ(SendMessageW(viewer, WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&farAway)), 0);
  EXPECT_FALSE(f.IsAdhesionMode);
  EXPECT_EQ(f.Left(), 1500);
  EXPECT_EQ(f.Top(), 1500);

  RECT nearby{edge - 4, 300, edge + 196, 500};
  SendMessageW(viewer, WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&nearby));
  EXPECT_TRUE(f.IsAdhesionMode);
  EXPECT_EQ(f.Left(), 1500 - 60);
  EXPECT_EQ(f.Top(), 300 * 15);
  RECT after{};
  GetWindowRect(f.Handle(), &after);
  EXPECT_EQ(after.right - after.left, before.right - before.left);  // moved, not resized

  // Everything else reaches the viewer's own procedure.
  SetWindowTextW(viewer, L"listed");
  wchar_t caption[16] = {};
  GetWindowTextW(viewer, caption, 16);
  EXPECT_STREQ(caption, L"listed");

  HookMsg::ViewerProcedure.PutBack();
  DestroyWindow(viewer);
}

}  // namespace
