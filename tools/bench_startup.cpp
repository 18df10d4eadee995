// Times two programs from process start to a shown and painted main window, the same way for both:
// an outside observer starts the process, waits for a visible window of it without an owner, then
// for the process to take a message (it has left UpdateWindow and is in its message loop), and ends
// it. The runs alternate between the two programs; the first of each is a warm-up.
//   bench_startup.exe <runs> <program> <baseline>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/bench_clock.h"

namespace {

struct Search {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindShownWindow(HWND hwnd, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner == search->processId && IsWindowVisible(hwnd) && !GetWindow(hwnd, GW_OWNER)) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// Milliseconds from CreateProcess to a painted main window; negative when the program did not get
// there within 30 seconds.
double TimeOneStart(const std::wstring& program) {
  std::wstring commandLine = L"\"" + program + L"\"";
  const std::wstring folder = Folder(program);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const double start = Seconds();
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                      &startup, &process)) {
    return -1;
  }
  Search search{process.dwProcessId, nullptr};
  double elapsed = -1;
  while (Seconds() - start < 30) {
    EnumWindows(&FindShownWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) {
      DWORD_PTR ignored = 0;
      if (SendMessageTimeoutW(search.found, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored)) {
        elapsed = (Seconds() - start) * 1000;
      }
      break;
    }
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
    Sleep(1);
  }
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return elapsed;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Line(const std::vector<double>& values) {
  std::string text;
  char number[32];
  for (double v : values) {
    std::snprintf(number, sizeof(number), " %.0f", v);
    text += number;
  }
  return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_startup <runs> <program> <baseline>\n");
    return 2;
  }
  const int runs = std::max(1, _wtoi(argv[1]));
  const std::wstring program = argv[2];
  const std::wstring baseline = argv[3];

  std::vector<double> programTimes, baselineTimes;
  for (int i = 0; i <= runs; ++i) {
    const double p = TimeOneStart(program);
    const double b = TimeOneStart(baseline);
    if (p < 0 || b < 0) {
      std::fprintf(stderr, "A program did not show its window (run %d)\n", i);
      return 1;
    }
    if (i == 0) continue;  // warm-up
    programTimes.push_back(p);
    baselineTimes.push_back(b);
  }
  const double p = Median(programTimes);
  const double b = Median(baselineTimes);
  std::printf("Tallowick runs (ms):%s\n", Line(programTimes).c_str());
  std::printf("Baseline runs (ms): %s\n", Line(baselineTimes).c_str());
  std::printf("Start to shown window, median of %d: Tallowick %.1f ms, bare program %.1f ms\n", runs, p, b);
  std::printf("Ratio %.2f (aim: 1.25 or less)\n", p / b);
  return 0;
}
