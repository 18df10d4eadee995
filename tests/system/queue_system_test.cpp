/*
 * Drives the program through one whole session: start with paths on the command line, removals
 * from the list, close, then a check of the status file it leaves. The test acts on the list box
 * by messages and follows the effect in the status bar, polling because posted input is handled
 * later. The components to be found are planted before the start, since the status file is
 * compared as a whole.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <set>
#include <string>
#include <vector>

#include "common/paths.h"
#include "common/text.h"
#include "program_run.h"

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// A status panel's text (numbered from 1) of another process's window: the status bar's text
// messages carry a pointer, so the text is read through a buffer in that process.
std::wstring PanelText(HWND window, int panel) {
  HWND bar = FindWindowExW(window, nullptr, STATUSCLASSNAMEW, nullptr);
  DWORD processId = 0;
  GetWindowThreadProcessId(bar, &processId);
  win::KernelHandle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
  // A missing bar leaves the process id at 0, which cannot be opened, so both failures are caught
  // here. The marker text lets the polling go on and shows up in a failed expectation.
  if (!bar || !process) return L"<no status bar>";
  const size_t length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, panel - 1, 0));
  // The remote buffer has room for the terminator, while the local text takes only the characters:
  // 4 characters need 10 bytes there and 8 here.
  void* remote = VirtualAllocEx(process.Get(), nullptr, (length + 1) * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE);
  if (!remote) return L"<no buffer>";
  SendMessageW(bar, SB_GETTEXTW, panel - 1, reinterpret_cast<LPARAM>(remote));
  std::wstring text(length, L'\0');
  ReadProcessMemory(process.Get(), remote, text.data(), length * sizeof(wchar_t), nullptr);
  VirtualFreeEx(process.Get(), remote, 0, MEM_RELEASE);
  return text;
}

std::wstring WaitForPanelText(HWND window, int panel, const std::wstring& expected) {
  std::wstring text;
  // A hundred tries 50 ms apart give about five seconds. The last text is returned even without a
  // match, so that the expectation can print it.
  for (int i = 0; i < 100; ++i) {
    text = PanelText(window, panel);
    if (text == expected) break;
    Sleep(50);
  }
  return text;
}

std::string Today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char text[16] = {};
  snprintf(text, sizeof(text), "%04u/%02u/%02u", now.wYear, now.wMonth, now.wDay);
  return text;
}

TEST(QueueSystem, CommandLinePathsAreQueuedAndTheProbeWritesItsCache) {
  ProgramRun program;
  // The arguments and the expected items are both built from this one spelling of the folder, as
  // the list is compared by exact text.
  const std::wstring folder = Module13::ExpandLongPath(program.Folder()) + L"\\";
  CreateDirectoryW((folder + L"in").c_str(), nullptr);
  CreateDirectoryW((folder + L"in\\sub").c_str(), nullptr);
  // One file lies in a subfolder to show that a folder argument is searched in depth, and one has
  // no archive extension.
  for (const wchar_t* file : {L"in\\one.lzh", L"in\\sub\\two.zip", L"a b.lzh", L"c.txt"}) {
    WriteFileBytes(folder + file, "x");
  }
  // Installed components: a library in the program folder (one nothing calls at start-up), the two
  // console programs in a folder of the search path (yz2dec.exe counts only in the program folder).
  WriteFileBytes(folder + L"Zip32.DLL", "");
  testing_support::TempDir tools;
  WriteFileBytes(tools / L"rk.exe", "");
  WriteFileBytes(tools / L"yz2dec.exe", "");
  std::vector<wchar_t> path(32767);
  GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size()));
  const std::wstring previousPath = path.data();
  // A child process receives its environment when it is created, so the changed PATH is needed
  // only around Start.
  SetEnvironmentVariableW(L"PATH", (tools.Path() + L";" + previousPath).c_str());
  const std::string dayBefore = Today();
  // c.txt is relative: the program's current folder is its own.
  const bool started = program.Start(L"\"" + folder + L"in\" \"" + folder + L"a b.lzh\" c.txt");
  // Restored before the assertion, which would leave the test at once and pass the changed PATH on
  // to later tests.
  SetEnvironmentVariableW(L"PATH", previousPath.c_str());
  ASSERT_TRUE(started);
  HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);

  // The folder's files in the platform's order, then the two files in the given order.
  const std::vector<std::wstring> items = ListBoxItems(window);
  // Fatal on failure, because the fixed indexes below need four items.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(std::set<std::wstring>(items.begin(), items.begin() + 2),
            (std::set<std::wstring>{folder + L"in\\one.lzh", folder + L"in\\sub\\two.zip"}));
  EXPECT_EQ(items[2], folder + L"a b.lzh");
  EXPECT_EQ(items[3], folder + L"c.txt");

  HWND list = FindWindowExW(window, nullptr, L"ListBox", nullptr);
  // Index 2 is "a b.lzh". The selection is sent, so it is in place before the posted key is
  // handled; removing one of four leaves the 3 expected in the panel.
  SendMessageW(list, LB_SETSEL, TRUE, 2);
  PostMessageW(list, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(WaitForPanelText(window, 1, L"3ファイル登録済み(1消去)"), L"3ファイル登録済み(1消去)");
  // Indexes 0 and 1 are now the two files from the folder, so only c.txt remains. The panel then
  // says 2 removed, not 3: it counts the latest removal, not the total.
  SendMessageW(list, LB_SETSEL, TRUE, 0);
  SendMessageW(list, LB_SETSEL, TRUE, 1);
  PostMessageW(list, WM_RBUTTONUP, 0, 0);
  EXPECT_EQ(WaitForPanelText(window, 1, L"1ファイル登録済み(2消去)"), L"1ファイル登録済み(2消去)");
  EXPECT_EQ(ListBoxItems(window), (std::vector<std::wstring>{folder + L"c.txt"}));

  PostMessageW(window, WM_CLOSE, 0, 0);
  // The file is read only after the program has ended, so it cannot still be changing.
  ASSERT_EQ(program.WaitForExit(), std::optional<DWORD>(0));

  const std::string status = ReadFileBytes(folder + L"DllStatus.ini");
  std::string expected = "[DLLSTATUS]\r\n";
  for (const char* key : {"BASP21", "UNLHA32", "UNZIP32", "ZIP32J"}) expected += std::string(key) + "=False\r\n";
  expected += "ZIP32=True\r\n";
  for (const char* key : {"CAB32", "UNGCA32", "UNRAR32", "7ZIP32", "YZ1", "UNARJ32", "TAR32", "BGA32", "UNBEL32",
                          "UNIMP32", "KTY32", "UNACEV2", "UNACE32"}) {
    expected += std::string(key) + "=False\r\n";
  }
  // YZ2DEC is expected absent although yz2dec.exe lies on the search path, while rk.exe from the
  // same folder counts and has its folder recorded.
  expected += "YZ2DEC=False\r\nYZ2DECPath=\r\nYZ2ENC=False\r\nYZ2ENCPath=\r\n";
  expected += "RKEXE=True\r\nRKEXEPath=" + text::ToAnsi(tools.Path()) + "\r\n";
  expected += "PAQAR32=False\r\nUNHKI32=False\r\n";
  const std::string dayAfter = Today();
  const std::string tail = "[VERSION]\r\nVALUE=128\r\n";
  // The run may pass midnight, so the date taken before the start and the one taken after the exit
  // are both accepted.
  EXPECT_TRUE(status == expected + "[WRITEDAY]\r\nVALUE=" + dayBefore + "\r\n" + tail ||
              status == expected + "[WRITEDAY]\r\nVALUE=" + dayAfter + "\r\n" + tail)
      << status;
}

}  // namespace
