#include "program_run.h"

#include <gtest/gtest.h>

ProgramRun::ProgramRun() {
  const std::wstring source = testing_support::ProgramFolder() + L"Tallowick.exe";
  EXPECT_TRUE(CopyFileW(source.c_str(), (folder_ / L"Tallowick.exe").c_str(), FALSE)) << "Tallowick.exe not built";
}

ProgramRun::~ProgramRun() {
  if (process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.Get(), 1);
    WaitForSingleObject(process_.Get(), 5000);
  }
}

bool ProgramRun::Start(const std::wstring& arguments) {
  std::wstring commandLine = L"\"" + (folder_ / L"Tallowick.exe") + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.Path().c_str(),
                      &startup, &info)) {
    return false;
  }
  CloseHandle(info.hThread);
  process_.Attach(info.hProcess);
  return true;
}

HWND ProgramRun::WaitForWindow(const std::wstring& title, DWORD timeoutMs) const {
  const DWORD start = GetTickCount();
  do {
    // The title is set early in start-up; the window shows when start-up is over.
    HWND window = FindWindowW(nullptr, title.c_str());
    if (window && IsWindowVisible(window)) return window;
    Sleep(50);
  } while (GetTickCount() - start < timeoutMs);
  return FindWindowW(nullptr, title.c_str());
}

std::optional<DWORD> ProgramRun::WaitForExit(DWORD timeoutMs) const {
  if (!process_ || WaitForSingleObject(process_.Get(), timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.Get(), &code);
  return code;
}
