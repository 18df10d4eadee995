// Brings up Wine's desktop process before the tests run, and with "hold" keeps it up until the Wine
// server is ended. The first program that needs the desktop starts it, and it inherits that program's
// output: started by a test, it would keep the test's output pipe open, and CTest would wait for it
// long after the test has ended. The desktop process also ends a moment after the last program on
// the desktop has gone (64-bit Wine does so between test programs), so one program holds it.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (GetDesktopWindow() == nullptr || GetSystemMetrics(SM_CXSCREEN) <= 0) return 1;
  if (argc > 1 && std::wcscmp(argv[1], L"hold") == 0) {
    for (;;) Sleep(INFINITE);
  }
  return 0;
}
