// Brings up Wine's desktop process before the tests run. The first program that needs the desktop
// starts it, and it inherits that program's output: started by a test, it would keep the test's
// output pipe open, and CTest would wait for it long after the test has ended.
#include <windows.h>

int main() { return GetDesktopWindow() != nullptr && GetSystemMetrics(SM_CXSCREEN) > 0 ? 0 : 1; }
