// The library installer stand-in: journals its start, waits a moment, ends.
#include <windows.h>

#include "standins/support.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  standin::Journal({"caldix.exe", "start", "", "", standin::JournalText(GetCommandLineA()), "0"});
  Sleep(static_cast<DWORD>(standin::ControlInt(L"CALDIX", L"wait", 300)));
  return 0;
}
