#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "main_window/folder_walk.h"
#include "main_window/queued_list.h"
#include "main_window/status_panels.h"
#include "common/paths.h"
#include "form1_fixture.h"
#include "viewer/frm_list_viewer.h"

using testing_support::FileExists;
using testing_support::WriteFileBytes;

using testing_support::HostPath;
using testing_support::RunHostProgram;

namespace {

std::wstring Replace(std::wstring text, const std::wstring& from, const std::wstring& to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string Show(const std::wstring& text) { return testing::PrintToString(text); }


// A folder link (reparse point) that the test removes itself: the platform's own removal cannot
// take a host link under Wine, and removing the tree would leave it behind.
class FolderLink {
 public:
  FolderLink(const std::wstring& link, const std::wstring& target) : link_(link) {
    // Wine answers the platform's call with success but makes nothing.
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) || !Made()) {
      const std::wstring parent = HostPath(Module5::GetParentFolder(link));
      hostLink_ = parent + L"/" + Module5::GetFileName(link);
      if (RunHostProgram(L"/bin/ln", L"-s \"" + HostPath(target) + L"\" \"" + hostLink_ + L"\"")) WaitFor(true);
    }
  }
  ~FolderLink() {
    if (!RemoveDirectoryW(link_.c_str()) && !hostLink_.empty() &&
        RunHostProgram(L"/bin/rm", L"\"" + hostLink_ + L"\"")) {
      WaitFor(false);
    }
  }
  bool Made() const {
    const DWORD attributes = GetFileAttributesW(link_.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  }

 private:
  // A host program's end is not always seen by the wait.
  void WaitFor(bool made) const {
    for (int i = 0; i < 100 && Made() != made; ++i) Sleep(50);
  }

  std::wstring link_;
  std::wstring hostLink_;
};

// A shell drop of these paths, as the platform hands it to the list.
HGLOBAL MakeDrop(const std::vector<std::wstring>& files) {
  // Each name ends with a NUL and the list with one more; an empty list is two NULs.
  size_t chars = files.empty() ? 2 : 1;
  for (const std::wstring& file : files) chars += file.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* names = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES));
  for (const std::wstring& file : files) {
    std::copy(file.begin(), file.end(), names);
    names += file.size() + 1;
  }
  GlobalUnlock(memory);
  return memory;
}

class QueuedListTest : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    Load();
    dir_ = Module13::ExpandLongPath(folder_.Path()) + L"\\";
    WriteFileBytes(dir_ + L"a.lzh", "a");
    WriteFileBytes(dir_ + L"b c.zip", "b");
    WriteFileBytes(dir_ + L"d.lzh", "d");
    CreateDirectoryW((dir_ + L"sub").c_str(), nullptr);
    WriteFileBytes(dir_ + L"sub\\e.lzh", "e");
  }

  std::vector<std::wstring> Items() const {
    std::vector<std::wstring> items;
    for (int i = 0; i < form1().List1.ListCount(); ++i) items.push_back(form1().List1.List(i));
    return items;
  }
  std::wstring Panel(int panel) const { return form1().StatusBar1.PanelText(panel); }
  void Add(std::wstring text) { form1().AddArchiveList(text); }
  void Drop(const std::vector<std::wstring>& files) {
    SendMessageW(form1().List1.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
  }
  void AddItems(std::initializer_list<const wchar_t*> items) {
    for (const wchar_t* item : items) form1().List1.AddItem(item);
  }

  std::wstring dir_;  // the program folder in its long form, with a trailing backslash
};

TEST_F(QueuedListTest, PathGrammarOfTheCommandText) {
  // {d} is the fixture folder, {D} the same in upper case, {d1} the same without its first character.
  const struct {
    const wchar_t* text;
    std::vector<std::wstring> items;
    const wchar_t* left;  // what the text holds afterwards
  } cases[] = {
      {L"\"{d}b c.zip\" {d}a.lzh", {L"{d}b c.zip", L"{d}a.lzh"}, L"{d}a.lzh"},
      {L"{d}a.lzh \"{d}b c.zip\"", {L"{d}a.lzh", L"{d}b c.zip"}, L"\"{d}b c.zip\""},  // the quotes stay
      {L"{d}a.lzh xy", {L"{d}a.lzh"}, L"xy"},  // a remainder of one or two characters is no path
      {L"{d}a.lzh x", {L"{d}a.lzh"}, L"x"},
      {L"ab", {}, L"ab"},
      {L"", {}, L""},
      // The character after a closing quote is dropped, whatever it is.
      {L"\"{d}b c.zip\"x{d}a.lzh", {L"{d}b c.zip", L"{d}a.lzh"}, L"{d}a.lzh"},
      // (":\..." names no file: it is queued in its full form, against the current folder.)
      {L"\"{d}b c.zip\"{d}a.lzh", {L"{d}b c.zip", L"{d}{d1}a.lzh"}, L"{d1}a.lzh"},
      // A quote never closed: the rest is the path.
      {L"\"{d}b c.zip", {L"{d}b c.zip"}, L"\"{d}b c.zip"},
      {L"{d}a.lzh \"{d}b c.zip", {L"{d}a.lzh", L"{d}b c.zip"}, L"\"{d}b c.zip"},
      // Empty tokens are skipped, and the parse goes on.
      {L"{d}a.lzh  {d}d.lzh", {L"{d}a.lzh", L"{d}d.lzh"}, L"{d}d.lzh"},
      {L" {d}a.lzh", {L"{d}a.lzh"}, L"{d}a.lzh"},
      {L"\"\" {d}a.lzh", {L"{d}a.lzh"}, L"{d}a.lzh"},
      // The long form as the file system stores it; what does not exist stays as given.
      {L"{D}A.LZH", {L"{d}a.lzh"}, L"{D}A.LZH"},
      {L"{d}missing.lzh  {d}a.lzh", {L"{d}missing.lzh", L"{d}a.lzh"}, L"{d}a.lzh"},
      // Relative paths are taken from the current folder (the fixture folder here).
      {L"a.lzh sub\\e.lzh", {L"{d}a.lzh", L"{d}sub\\e.lzh"}, L"sub\\e.lzh"},
      {L"nothere.lzh", {L"{d}nothere.lzh"}, L"nothere.lzh"},
      // A folder is walked.
      {L"{d}sub {d}d.lzh", {L"{d}sub\\e.lzh", L"{d}d.lzh"}, L"{d}d.lzh"},
  };
  std::wstring upper = dir_;
  CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  const auto fill = [&](const std::wstring& text) {
    return Replace(Replace(Replace(text, L"{d1}", dir_.substr(1)), L"{d}", dir_), L"{D}", upper);
  };
  wchar_t previousFolder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, previousFolder);
  SetCurrentDirectoryW(dir_.c_str());

  for (const auto& c : cases) {
    form1().List1.Clear();
    WriteFileBytes(dir_ + L"original.lst", "stale");
    std::wstring text = fill(c.text);
    form1().AddArchiveList(text);
    std::vector<std::wstring> expected;
    for (const std::wstring& item : c.items) expected.push_back(fill(item));
    EXPECT_EQ(Items(), expected) << "for " << Show(c.text);
    EXPECT_EQ(text, fill(c.left)) << "for " << Show(c.text);
    EXPECT_FALSE(FileExists(dir_ + L"original.lst")) << "for " << Show(c.text);
  }
  SetCurrentDirectoryW(previousFolder);
}

TEST_F(QueuedListTest, EverySpellingOfAPathQueuesTheFileItNamesOrItselfUnexpanded) {
  // {d} is the fixture folder (the current folder here), {f} the same with forward slashes. The
  // folder holds a.lzh, d.lzh, "b c.zip" and sub\e.lzh: a wildcard could match some of them.
  const struct {
    const wchar_t* given;
    std::vector<std::wstring> items;
  } cases[] = {
      {L"{f}a.lzh", {L"{d}a.lzh"}},
      {L"{f}sub/e.lzh", {L"{d}sub\\e.lzh"}},
      {L"{d}sub/e.lzh", {L"{d}sub\\e.lzh"}},  // mixed
      {L"{f}sub", {L"{d}sub\\e.lzh"}},        // a folder is walked
      {L"{d}sub\\..\\a.lzh", {L"{d}a.lzh"}},
      {L"{d}.\\sub\\.\\e.lzh", {L"{d}sub\\e.lzh"}},
      {L"sub\\..\\a.lzh", {L"{d}a.lzh"}},  // relative
      {L"sub/e.lzh", {L"{d}sub\\e.lzh"}},
      {L"{d}sub\\\\e.lzh", {L"{d}sub\\e.lzh"}},  // doubled
      {L"{f}sub//e.lzh", {L"{d}sub\\e.lzh"}},
      {L"{d}a.lzh\\", {L"{d}a.lzh"}},  // trailing
      {L"{f}a.lzh/", {L"{d}a.lzh"}},
      {L"{f}missing.lzh", {L"{d}missing.lzh"}},
      // A wildcard is never expanded to a file that it matches.
      {L"{d}?.lzh", {L"{d}?.lzh"}},
      {L"{d}*.lzh", {L"{d}*.lzh"}},
      {L"{f}*.lzh", {L"{d}*.lzh"}},
      {L"*.lzh", {L"{d}*.lzh"}},
      {L"{d}*", {L"{d}*"}},
  };
  const std::wstring forward = Replace(dir_, L"\\", L"/");
  const auto fill = [&](const std::wstring& text) { return Replace(Replace(text, L"{f}", forward), L"{d}", dir_); };
  wchar_t previousFolder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, previousFolder);
  SetCurrentDirectoryW(dir_.c_str());

  for (const auto& c : cases) {
    std::vector<std::wstring> expected;
    for (const std::wstring& item : c.items) expected.push_back(fill(item));
    const std::wstring given = fill(c.given);

    form1().List1.Clear();
    Add(L"\"" + given + L"\"");
    EXPECT_EQ(Items(), expected) << "command text " << Show(given);

    form1().List1.Clear();
    Drop({given});
    EXPECT_EQ(Items(), expected) << "drop " << Show(given);
  }

  form1().List1.Clear();
  EXPECT_EQ(Module11::AddFolderFiles(forward + L"sub/"), 1);
  EXPECT_EQ(Module11::AddFolderFiles(L"sub"), 1);
  EXPECT_EQ(Items(), (std::vector<std::wstring>{dir_ + L"sub\\e.lzh", dir_ + L"sub\\e.lzh"}));
  SetCurrentDirectoryW(previousFolder);
}

TEST_F(QueuedListTest, FolderWalkQueuesEveryFileOnceAndDoesNotFollowLinks) {
  const std::wstring tree = dir_ + L"tree\\";
  for (const wchar_t* folder : {L"", L"sub", L"sub\\deeper", L"readonly", L"empty"}) {
    CreateDirectoryW((tree + folder).c_str(), nullptr);
  }
  for (const wchar_t* file : {L"a.lzh", L"hidden.txt", L"sub\\b.zip", L"sub\\deeper\\c.txt", L"readonly\\d.lzh"}) {
    WriteFileBytes(tree + file, "x");
  }
  SetFileAttributesW((tree + L"hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW((tree + L"readonly").c_str(), FILE_ATTRIBUTE_READONLY);  // Wine keeps no such bit on folders
  FolderLink up(tree + L"sub\\up", dir_ + L"tree");
  ASSERT_TRUE(up.Made()) << "no folder link could be made";

  const std::set<std::wstring> expected = {
      tree + L"a.lzh",           tree + L"hidden.txt", tree + L"sub\\b.zip", tree + L"sub\\deeper\\c.txt",
      tree + L"readonly\\d.lzh", tree + L"sub\\up",  // the link is queued as one item, not walked
  };
  Add(L"\"" + dir_ + L"tree\"");
  std::vector<std::wstring> items = Items();
  EXPECT_EQ(std::set<std::wstring>(items.begin(), items.end()), expected);
  EXPECT_EQ(items.size(), expected.size());
  EXPECT_TRUE(form1().List1.Visible());

  form1().List1.Clear();
  EXPECT_EQ(Module11::AddFolderFiles(tree), 6);  // a trailing backslash is walked alike
  items = Items();
  EXPECT_EQ(std::set<std::wstring>(items.begin(), items.end()), expected);

  EXPECT_EQ(Module11::AddFolderFiles(dir_ + L"no such folder"), 0);
}

TEST_F(QueuedListTest, OnlyAPlainFolderIsWalked) {
  // A folder with another attribute (read-only, hidden) or a link is queued as one item.
  const std::wstring special = dir_ + L"special";
  CreateDirectoryW(special.c_str(), nullptr);
  WriteFileBytes(special + L"\\inside.lzh", "x");
  SetFileAttributesW(special.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  ASSERT_NE(GetFileAttributesW(special.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  FolderLink link(dir_ + L"linked", dir_ + L"sub");
  ASSERT_TRUE(link.Made());

  Add(L"\"" + special + L"\" " + dir_ + L"linked " + dir_ + L"sub");
  EXPECT_EQ(Items(), (std::vector<std::wstring>{special, dir_ + L"linked", dir_ + L"sub\\e.lzh"}));
  SetFileAttributesW(special.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(QueuedListTest, DroppedFilesAndFoldersAreQueuedAndCounted) {
  WriteFileBytes(dir_ + L"original.lst", "stale");
  Drop({dir_ + L"a.lzh", dir_ + L"a.lzh", dir_ + L"sub"});
  EXPECT_EQ(Items(), (std::vector<std::wstring>{dir_ + L"a.lzh", dir_ + L"a.lzh", dir_ + L"sub\\e.lzh"}));
  EXPECT_EQ(Panel(1), L"3ファイル登録済み(3追加)");
  EXPECT_FALSE(FileExists(dir_ + L"original.lst"));

  WriteFileBytes(dir_ + L"original.lst", "stale");
  Drop({});
  EXPECT_EQ(Panel(1), L"3ファイル登録済み(0追加)");
  EXPECT_FALSE(FileExists(dir_ + L"original.lst"));  // also when the drop carried no files
}

TEST_F(QueuedListTest, TheListHoldsAtMost32767Items) {
  ui::ListBox& list = form1().List1;
  SendMessageW(list.Handle(), LB_INITSTORAGE, 32767, 32767 * 4 * sizeof(wchar_t));
  for (int i = 0; i < 32765; ++i) list.AddItem(L"x");
  prompts_.ExpectMessage();
  Add(dir_ + L"a.lzh " + dir_ + L"sub " + dir_ + L"d.lzh");
  EXPECT_EQ(list.ListCount(), 32767);
  EXPECT_EQ(list.List(32765), dir_ + L"a.lzh");
  EXPECT_EQ(list.List(32766), dir_ + L"sub\\e.lzh");
  ASSERT_EQ(prompts_.Seen().size(), 1u);
  EXPECT_EQ(prompts_.Seen()[0].title, L"Tallowick");
  EXPECT_NE(prompts_.Seen()[0].text.find(L"32767"), std::wstring::npos);

  prompts_.ExpectMessage();
  Drop({dir_ + L"d.lzh"});
  EXPECT_EQ(Panel(1), L"32767ファイル登録済み(0追加)");
}

TEST_F(QueuedListTest, DeleteAndTheRightButtonRemoveTheSelectedItems) {
  Form1& f = form1();
  f.List1_KeyDown(VK_DELETE, 0);  // an empty list
  EXPECT_EQ(Panel(1), L"0ファイル登録済み(0消去)");

  AddItems({L"a", L"b", L"c", L"d"});
  f.List1_KeyDown(VK_DELETE, 0);
  EXPECT_EQ(Panel(1), L"4ファイル登録済み(0消去)");

  f.List1.SetSelected(1, true);
  f.List1.SetSelected(3, true);
  f.List1_KeyDown(VK_DELETE, 1 + 2 + 4);  // any modifiers
  EXPECT_EQ(Items(), (std::vector<std::wstring>{L"a", L"c"}));
  EXPECT_EQ(Panel(1), L"2ファイル登録済み(2消去)");
  EXPECT_TRUE(f.List1.Visible());

  // Through the list's own messages.
  f.List1.SetSelected(0, true);
  SendMessageW(f.List1.Handle(), WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(Items().size(), 2u);
  SendMessageW(f.List1.Handle(), WM_RBUTTONUP, 0, 0);
  EXPECT_EQ(Items(), (std::vector<std::wstring>{L"c"}));
  EXPECT_EQ(Panel(1), L"1ファイル登録済み(1消去)");
  f.List1.SetSelected(0, true);
  SendMessageW(f.List1.Handle(), WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Items().size(), 0u);
}

TEST_F(QueuedListTest, ShortcutKeys) {
  Form1& f = form1();
  f.List1_KeyDown('A', 2);  // nothing to select
  AddItems({L"a", L"b", L"c"});
  const auto selected = [&f] {
    int count = 0;
    for (int i = 0; i < f.List1.ListCount(); ++i) count += f.List1.Selected(i) ? 1 : 0;
    return count;
  };
  f.List1_KeyDown('A', 2 + 1);  // the modifiers must be Ctrl alone
  EXPECT_EQ(selected(), 0);
  f.List1_KeyDown('A', 2);
  EXPECT_EQ(selected(), 3);
  EXPECT_TRUE(f.List1.Visible());

  f.List1_KeyDown('0', 2);  // without Alt
  prompts_.ExpectMessage();
  f.List1_KeyDown('0', 2 + 4);
  ASSERT_EQ(prompts_.Seen().size(), 1u);
  EXPECT_EQ(prompts_.Seen()[0].text, L"ｷﾀ━━━━━━(ﾟ∀ﾟ)━━━━━━!!");
  EXPECT_EQ(prompts_.Seen()[0].title, L"Tallowick");
  EXPECT_EQ(prompts_.Seen()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));

  f.List1_KeyDown('Q', 2);
  EXPECT_FALSE(f.IsLoaded());
}

TEST_F(QueuedListTest, DoubleClickShowsTheArchiveInTheViewer) {
  Form1& f = form1();
  frmListViewer& viewer = frmlistviewer();
  viewer.ArchiveType = L"";
  f.StatusBar1.SetPanelText(2, L"old");
  f.List1_DblClick();  // an empty list
  EXPECT_EQ(Panel(2), L"");
  EXPECT_EQ(Panel(3), L"");
  EXPECT_EQ(Panel(1), L"");
  EXPECT_FALSE(f.IsListViewer);

  f.List1.AddItem(dir_ + L"a.lzh");
  f.List1.AddItem(dir_ + L"B.ZIP");
  f.List1.AddItem(dir_ + L"notes.txt");
  f.List1_DblClick();  // the current item is the first
  EXPECT_EQ(Panel(2), L"0個");
  EXPECT_EQ(Panel(3), L"Bytes");
  ASSERT_TRUE(f.IsListViewer);
  ASSERT_TRUE(viewer.IsLoaded());
  EXPECT_EQ(viewer.CurrentFile, dir_ + L"a.lzh");
  EXPECT_EQ(viewer.Caption(), dir_ + L"a.lzh");

  const HWND shown = viewer.Handle();
  f.List1.SetListIndex(1);  // the extension is compared in lower case
  f.List1_DblClick();
  EXPECT_EQ(viewer.Handle(), shown);
  EXPECT_EQ(viewer.CurrentFile, dir_ + L"B.ZIP");
  EXPECT_EQ(viewer.Caption(), dir_ + L"B.ZIP");

  // Not an archive: the panels are emptied, the viewer stays, panel 1 names the type examined last.
  viewer.ArchiveType = L"ZIP";
  f.List1.SetListIndex(2);
  f.List1_DblClick();
  EXPECT_EQ(Panel(2), L"");
  EXPECT_EQ(Panel(3), L"");
  EXPECT_EQ(Panel(1), L"ZIP書庫");
  EXPECT_EQ(viewer.CurrentFile, dir_ + L"B.ZIP");

  // A queued wildcard is no archive, though its extension is: nothing lists what it would match.
  f.List1.AddItem(dir_ + L"*.lzh");
  f.List1.AddItem(dir_ + L"?.lzh");
  for (int item : {3, 4}) {
    f.List1.SetListIndex(item);
    f.List1_DblClick();
    EXPECT_EQ(Panel(2), L"");
    EXPECT_EQ(viewer.CurrentFile, dir_ + L"B.ZIP");
  }
  viewer.ArchiveType = L"";
}

TEST(UnpackedSizeText, GroupsWholeBytesByThousands) {
  const struct {
    double bytes;
    const wchar_t* text;
    // clang-format off
  } cases[] = {
      {0, L"Bytes"},  {0.4, L"Bytes"}, {1, L"1Bytes"}, {999, L"999Bytes"}, {1000, L"1,000Bytes"},
      {1234567, L"1,234,567Bytes"}, {4294967296.0, L"4,294,967,296Bytes"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(UnpackedSizeText(c.bytes), c.text) << "for " << c.bytes;
}

}  // namespace
