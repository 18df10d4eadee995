/*
 * Runs a private copy of the executable and inspects its windows from outside. The constructor
 * fills the program folder, Start and StartAnother both go through Launch, and the handles they
 * store keep each process reachable until the destructor ends it. The free functions then query a
 * window through messages and window searches, since it belongs to another process. Because that
 * process runs on its own schedule, most waiting is done by polling.
 */
#include "program_run.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cwchar>

// program_ is built from folder_, so folder_ must stay declared before it. Failures are recorded
// with EXPECT, as gtest's ASSERT macros cannot be used in a constructor.
ProgramRun::ProgramRun(std::wstring_view subfolder) : program_(folder_.Path()) {
  if (!subfolder.empty()) {
    program_ += std::wstring(subfolder) + L"\\";
    EXPECT_TRUE(CreateDirectoryW(program_.c_str(), nullptr));
  }
  const std::wstring source = testing_support::ProgramFolder() + L"Tallowick.exe";
  EXPECT_TRUE(CopyFileW(source.c_str(), (program_ + L"Tallowick.exe").c_str(), FALSE)) << "Tallowick.exe not built";
}

ProgramRun::~ProgramRun() {
  // Moving the main process in with the others lets one loop end them all. An entry may be null,
  // because StartAnother stores the result of a failed launch too.
  others_.push_back(std::move(process_));
  for (const win::KernelHandle& process : others_) {
    if (process && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT) {
      TerminateProcess(process.Get(), 1);
      // TerminateProcess only requests the end. A running executable's file cannot be deleted, so
      // the exit is awaited before folder_ is destroyed after this body.
      WaitForSingleObject(process.Get(), 5000);
    }
  }
}

bool ProgramRun::Start(const std::wstring& arguments, const std::wstring& currentFolder) {
  process_.Attach(Launch(arguments, currentFolder));
  return static_cast<bool>(process_);
}

// The returned handle stays owned by others_, so the caller must not close it. process_ is
// untouched, and WaitForExit still refers to the process from Start.
HANDLE ProgramRun::StartAnother(const std::wstring& arguments, const std::wstring& currentFolder) {
  others_.emplace_back(Launch(arguments, currentFolder));
  return others_.back().Get();
}

HANDLE ProgramRun::Launch(const std::wstring& arguments, const std::wstring& currentFolder) const {
  std::wstring commandLine = L"\"" + program_ + L"Tallowick.exe\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  const std::wstring& current = currentFolder.empty() ? program_ : currentFolder;
  // With no application name, the program is taken from the command line, hence the quotes around
  // a path that may hold spaces. CreateProcessW may write into that buffer, so it must be a
  // mutable string.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, current.c_str(), &startup,
                      &info)) {
    return nullptr;
  }
  CloseHandle(info.hThread);
  return info.hProcess;
}

HWND ProgramRun::WaitForWindow(const std::wstring& title, DWORD timeoutMs) const {
  const DWORD start = GetTickCount();
  do {
    // The title is set early in start-up; the window shows when start-up is over.
    HWND window = FindWindowW(nullptr, title.c_str());
    if (window && IsWindowVisible(window)) return window;
    // The unsigned subtraction below stays right when the tick count wraps to zero.
    Sleep(50);
  } while (GetTickCount() - start < timeoutMs);
  return FindWindowW(nullptr, title.c_str());
}

std::optional<DWORD> ProgramRun::WaitForExit(DWORD timeoutMs) const {
  return WaitForProcessExit(process_.Get(), timeoutMs);
}

std::optional<DWORD> ProgramRun::WaitForProcessExit(HANDLE process, DWORD timeoutMs) {
  // A null handle gives nullopt just as a timeout does. The exit code is read only once the
  // process has ended; before that it would be STILL_ACTIVE.
  if (!process || WaitForSingleObject(process, timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return code;
}

std::vector<std::wstring> ListBoxItems(HWND window) {
  std::vector<std::wstring> items;
  HWND list = FindWindowExW(window, nullptr, L"ListBox", nullptr);
  if (!list) return items;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, i, 0);
    // LB_ERR is negative: the list may have shrunk since it was counted, and the items read so far
    // are returned.
    if (length < 0) break;
    std::wstring item(static_cast<size_t>(length) + 1, L'\0');
    // The system carries list box text across processes, so a local buffer will do here. For "ab"
    // the length is 2, the buffer holds 3 with the terminator, and the resize brings it back to 2.
    const LRESULT copied = SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    item.resize(copied < 0 ? 0 : static_cast<size_t>(copied));
    items.push_back(item);
  }
  return items;
}

std::wstring StatusBarText(HWND window, int panel) {
  HWND bar = FindWindowExW(window, nullptr, STATUSCLASSNAMEW, nullptr);
  if (!bar) return L"";
  // The status bar writes the text into memory of its own process: a buffer is lent there.
  DWORD processId = 0;
  GetWindowThreadProcessId(bar, &processId);
  win::KernelHandle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
  if (!process) return L"";
  // Panels count from 1 but the messages from 0, so panel 1 is part 0. The low word is the length;
  // the high word holds the drawing style.
  const LRESULT length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, panel - 1, 0));
  const SIZE_T bytes = (static_cast<SIZE_T>(length) + 1) * sizeof(wchar_t);
  void* remote = VirtualAllocEx(process.Get(), nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
  if (!remote) return L"";
  SendMessageW(bar, SB_GETTEXTW, panel - 1, reinterpret_cast<LPARAM>(remote));
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SIZE_T read = 0;
  ReadProcessMemory(process.Get(), remote, text.data(), bytes, &read);
  VirtualFreeEx(process.Get(), remote, 0, MEM_RELEASE);
  // The local buffer starts as zeros, so a failed read gives an empty text, and a text that became
  // shorter meanwhile is cut at its terminator.
  text.resize(wcsnlen(text.c_str(), static_cast<size_t>(length)));
  return text;
}

HWND FindControl(HWND window, const std::wstring& caption) {
  struct Search {
    const std::wstring* caption;
    HWND found;
  } search{&caption, nullptr};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM lParam) WINAPI -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        wchar_t text[256] = {};
        GetWindowTextW(child, text, 256);
        // Only the first 255 characters are fetched, so a longer caption never matches. Returning
        // FALSE below stops the walk at the first match.
        if (*s->caption != text) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool Answers(HWND window, DWORD timeoutMs) {
  DWORD_PTR answer = 0;
  // WM_NULL has no effect, so a nonzero result shows only that the window's thread is handling
  // messages.
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &answer) != 0;
}

HWND WaitForProcessWindow(HANDLE process, const std::wstring& title, bool shownOnly, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitFor(
      [&] {
        // Other processes may own windows of the same title, so the walk goes through every
        // top-level match and compares owners. If several qualify, the last one found wins.
        for (HWND w = FindWindowW(nullptr, title.c_str()); w; w = FindWindowExW(nullptr, w, nullptr, title.c_str())) {
          DWORD owner = 0;
          GetWindowThreadProcessId(w, &owner);
          if (owner == GetProcessId(process) && (!shownOnly || IsWindowVisible(w))) found = w;
        }
        return found != nullptr;
      },
      timeoutMs);
  return found;
}

std::vector<std::wstring> WaitForItems(HWND window, size_t count, DWORD timeoutMs) {
  std::vector<std::wstring> items;
  // Each ask replaces the items, so after a timeout the caller gets the latest list, however
  // short, for its failure message.
  WaitFor([&] { return (items = ListBoxItems(window)).size() >= count; }, timeoutMs);
  return items;
}
