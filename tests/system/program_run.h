// Tallowick.exe started in a temporary program folder, as a user would start it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "common/handles.h"
#include "support/test_support.h"

class ProgramRun {
 public:
  // Copies Tallowick.exe into a fresh program folder, or into a folder of that name inside it.
  explicit ProgramRun(std::wstring_view subfolder = {});
  ~ProgramRun();  // ends the program if it still runs

  const std::wstring& Folder() const { return program_; }
  std::wstring operator/(std::wstring_view name) const { return program_ + std::wstring(name); }

  // Starts the program with this command-line text, in the program folder or the folder given (as
  // a file association starts it, in the folder of the file).
  bool Start(const std::wstring& arguments = L"", const std::wstring& currentFolder = L"");
  // The top-level window with exactly this title, waiting up to `timeoutMs` for it to show (a
  // window that never shows is returned at the end of the wait).
  HWND WaitForWindow(const std::wstring& title = L"Tallowick v1.4.9", DWORD timeoutMs = 15000) const;
  // Waits for the program to end; its exit code, or nullopt when it still runs.
  std::optional<DWORD> WaitForExit(DWORD timeoutMs = 15000) const;
  // The process started by Start (null before).
  HANDLE Process() const { return process_.Get(); }

  // Starts one more process of the program from the same folder, as a second start from the shell
  // would be; the destructor ends it too if it still runs. Null when it could not start. Its current
  // folder is the program folder unless one is given.
  HANDLE StartAnother(const std::wstring& arguments = L"", const std::wstring& currentFolder = L"");
  static std::optional<DWORD> WaitForProcessExit(HANDLE process, DWORD timeoutMs = 15000);

 private:
  HANDLE Launch(const std::wstring& arguments, const std::wstring& currentFolder = L"") const;

  testing_support::TempDir folder_;
  std::wstring program_;  // the program folder, with a trailing backslash
  win::KernelHandle process_;
  std::vector<win::KernelHandle> others_;
};

// Asks `condition` every 50 ms until it holds or `timeoutMs` have passed; its last answer.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs = 15000) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
    if (condition()) return true;
    Sleep(50);
  }
  return condition();
}

// Whether a window (another process's too) answers a message within `timeoutMs`.
bool Answers(HWND window, DWORD timeoutMs = 5000);

// The top-level window of `process` titled `title`, shown or, when `shownOnly` is false, hidden too;
// null when none comes within `timeoutMs`.
HWND WaitForProcessWindow(HANDLE process, const std::wstring& title, bool shownOnly = true, DWORD timeoutMs = 10000);

// The control of a window (another process's too) whose text is `caption`, at any depth; null when
// there is none.
HWND FindControl(HWND window, const std::wstring& caption);

// The items of the first list box among a window's children; the window may be another process's.
std::vector<std::wstring> ListBoxItems(HWND window);
// Those items once there are `count` of them, or when `timeoutMs` have passed.
std::vector<std::wstring> WaitForItems(HWND window, size_t count, DWORD timeoutMs = 15000);

// The text of a panel (from 1) of the first status bar among a window's children; the window may be
// another process's.
std::wstring StatusBarText(HWND window, int panel);
