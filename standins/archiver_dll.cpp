// One archiver library stand-in. Built once per library file with STANDIN_PREFIX (the function
// prefix), STANDIN_FILE and STANDIN_IDENT; the library's .def file picks the functions it exports.
#include "standins/archiver_core.h"
#include "standins/support.h"

#define STANDIN_CAT2(a, b) a##b
#define STANDIN_CAT(a, b) STANDIN_CAT2(a, b)
#define STANDIN_FN(name) STANDIN_CAT(STANDIN_PREFIX, name)
#define STANDIN_TEXT2(x) #x
#define STANDIN_TEXT(x) STANDIN_TEXT2(x)

namespace {
const standin::LibraryId kSelf{STANDIN_FILE, STANDIN_IDENT, STANDIN_TEXT(STANDIN_PREFIX)};
}

extern "C" {

int WINAPI STANDIN_PREFIX(HWND window, LPCSTR commandLine, LPSTR output, DWORD outputSize) {
  return standin::Command(kSelf, window, commandLine, output, outputSize);
}

int WINAPI STANDIN_FN(CheckArchive)(LPCSTR path, int mode) { return standin::CheckArchive(kSelf, path, mode); }

int WINAPI STANDIN_FN(GetFileCount)(LPCSTR path) { return standin::GetFileCount(kSelf, path); }

WORD WINAPI STANDIN_FN(GetVersion)() { return standin::GetVersion(kSelf, false); }

WORD WINAPI STANDIN_FN(GetSubVersion)() { return standin::GetVersion(kSelf, true); }

HANDLE WINAPI STANDIN_FN(OpenArchive)(HWND window, LPCSTR path, DWORD mode) {
  return standin::OpenArchive(kSelf, window, path, mode);
}

int WINAPI STANDIN_FN(FindFirst)(HANDLE archive, LPCSTR wildName, standin::INDIVIDUALINFO* info) {
  return standin::FindFirst(kSelf, archive, wildName, info);
}

int WINAPI STANDIN_FN(FindNext)(HANDLE archive, standin::INDIVIDUALINFO* info) {
  return standin::FindNext(kSelf, archive, info);
}

int WINAPI STANDIN_FN(CloseArchive)(HANDLE archive) { return standin::CloseArchive(kSelf, archive); }

int WINAPI STANDIN_FN(GetOriginalSize)(HANDLE archive) {
  return standin::GetEntrySize(kSelf, archive, "GetOriginalSize");
}

int WINAPI STANDIN_FN(GetArcOriginalSize)(HANDLE archive) {
  return standin::GetEntrySize(kSelf, archive, "GetArcOriginalSize");
}

// Find calls held back from the journal are written when the library goes, closed or not.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) standin::FlushJournal();
  return TRUE;
}

}  // extern "C"
