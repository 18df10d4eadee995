#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "common/handles.h"
#include "common/text.h"
#include "program_run.h"
#include "support/standins.h"

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// Another process's list view, read and driven through buffers in that process: the list view's
// messages carry pointers.
class RemoteListView {
 public:
  explicit RemoteListView(HWND list) : list_(list) {
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    process_.Attach(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
    if (process_) buffer_ = VirtualAllocEx(process_.Get(), nullptr, kBufferSize, MEM_COMMIT, PAGE_READWRITE);
  }
  ~RemoteListView() {
    if (buffer_) VirtualFreeEx(process_.Get(), buffer_, 0, MEM_RELEASE);
  }
  RemoteListView(const RemoteListView&) = delete;
  RemoteListView& operator=(const RemoteListView&) = delete;

  int Count() const { return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)); }

  std::wstring Text(int row, int column) const {
    if (!buffer_) return L"<no buffer>";
    auto* remoteText = static_cast<char*>(buffer_) + sizeof(LVITEMW);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(remoteText);
    item.cchTextMax = kTextChars;
    WriteProcessMemory(process_.Get(), buffer_, &item, sizeof(item), nullptr);
    const auto length = SendMessageW(list_, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(buffer_));
    std::wstring text(static_cast<size_t>(length), L'\0');
    ReadProcessMemory(process_.Get(), remoteText, text.data(), text.size() * sizeof(wchar_t), nullptr);
    return text;
  }

  std::vector<std::vector<std::wstring>> Rows() const {
    std::vector<std::vector<std::wstring>> rows;
    for (int row = 0; row < Count(); ++row) {
      std::vector<std::wstring>& cells = rows.emplace_back();
      for (int column = 0; column < 5; ++column) cells.push_back(Text(row, column));
    }
    return rows;
  }

  // Selects the row whose name is `name` and nothing else; false when there is none.
  bool Select(const std::wstring& name) const {
    for (int row = 0; row < Count(); ++row) {
      if (Text(row, 0) != name) continue;
      SetState(-1, 0);
      SetState(row, LVIS_SELECTED | LVIS_FOCUSED);
      return true;
    }
    return false;
  }

 private:
  static constexpr int kTextChars = 1024;
  static constexpr size_t kBufferSize = sizeof(LVITEMW) + kTextChars * sizeof(wchar_t);

  void SetState(int row, UINT state) const {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = state;
    WriteProcessMemory(process_.Get(), buffer_, &item, sizeof(item), nullptr);
    SendMessageW(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(buffer_));
  }

  HWND list_;
  win::KernelHandle process_;
  void* buffer_ = nullptr;
};

template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs = 15000) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
    if (condition()) return true;
    Sleep(50);
  }
  return condition();
}

// The viewer's "解凍（いつものところへ）" command, as its pop-up menu sends it.
constexpr WPARAM kExtractAlwaysCommand = 204;

TEST(ViewerSystem, ListsTheQueuedArchiveExtractsOneEntryAndDeletesAnother) {
  testing_support::StandinSession standins;  // before the program starts: it inherits the control file
  ProgramRun program;
  ASSERT_TRUE(CopyFileW((testing_support::ProgramFolder() + L"UNLHA32.DLL").c_str(), (program / L"UNLHA32.DLL").c_str(),
                        FALSE));
  const std::wstring out = standins.Folder() / L"out";
  CreateDirectoryW(out.c_str(), nullptr);
  WriteFileBytes(program / L"Tallowick.ini", "[GENERAL]\r\nShowListViewer=1\r\nAlwaysPath=" + text::ToAnsi(out) +
                                                 "\r\nMakeFolder4ListView=0\r\n[EXTRACT_ARCVIEW]\r\nOverWrite=0\r\n");
  standin::Archive archive;
  archive.entries = {standin::File("doc/readme.txt", 1200), standin::File("b.txt", 3000000)};
  archive.entries[1].packed = 1500000;
  archive.entries[1].ratio = 500;
  const std::wstring path = standins.WriteArchive(L"a.lzh", archive);

  ASSERT_TRUE(program.Start(L"\"" + path + L"\""));
  ASSERT_NE(program.WaitForWindow(), nullptr);
  HWND viewer = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (viewer = FindWindowW(L"Tallowick.frmListViewer", path.c_str())) != nullptr; }));
  HWND list = FindWindowExW(viewer, nullptr, WC_LISTVIEWW, nullptr);
  ASSERT_NE(list, nullptr);
  RemoteListView rows(list);
  ASSERT_TRUE(WaitFor([&] { return rows.Count() == 2; }));
  const std::vector<std::vector<std::wstring>> shown = rows.Rows();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0][0], L"doc/readme.txt");
  EXPECT_EQ(shown[1][0], L"b.txt");
  EXPECT_EQ(shown[1][2], L"3,000,000");
  EXPECT_EQ(shown[1][3], L"1,500,000");

  // Extract b.txt through the menu into the usual folder.
  standins.ClearJournal();
  ASSERT_TRUE(rows.Select(L"b.txt"));
  PostMessageW(viewer, WM_COMMAND, kExtractAlwaysCommand, 0);
  EXPECT_TRUE(WaitFor([&] { return FileExists(out + L"\\b.txt"); }));

  // Delete doc/readme.txt with the Delete key: the list comes back with the one entry left.
  ASSERT_TRUE(rows.Select(L"doc/readme.txt"));
  PostMessageW(list, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_TRUE(WaitFor([&] { return rows.Count() == 1 && rows.Text(0, 0) == L"b.txt"; }));
  EXPECT_EQ(ReadFileBytes(path).find("readme.txt"), std::string::npos);

  std::vector<std::string> commands;
  for (const standin::JournalLine& line : standins.Journal()) {
    if (line.function == "Unlha") commands.push_back(line.text);
  }
  const std::string a = text::ToAnsi(path), o = text::ToAnsi(out);
  EXPECT_EQ(commands, (std::vector<std::string>{
                          "e -c1 -m1 -y1  \"" + a + "\" \"" + o + "\\\" b.txt -y -jf0",
                          "d \"" + a + "\" \"doc/readme.txt\"",
                      }));
  EXPECT_TRUE(FileExists(standins.Folder() / L"a.lzh"));
}

}  // namespace
