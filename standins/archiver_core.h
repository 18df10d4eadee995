// The archiver library stand-in: what every library's exported functions do. archiver_dll.cpp is
// built once per library file and forwards its prefixed exports here with the library's name.
#pragma once

#include <windows.h>

#include "standins/individual_info.h"

namespace standin {

struct LibraryId {
  const char* file;    // "UNLHA32.DLL": the journal's first field
  const char* ident;   // "UNLHA32": the control file's section, the name in "sfx" lines
  const char* prefix;  // "Unlha": the command function's name and the other functions' prefix
};

int Command(const LibraryId& library, HWND window, const char* commandLine, char* output, DWORD outputSize);
int CheckArchive(const LibraryId& library, const char* path, int mode);
int GetFileCount(const LibraryId& library, const char* path);
WORD GetVersion(const LibraryId& library, bool sub);
HANDLE OpenArchive(const LibraryId& library, HWND window, const char* path, DWORD mode);
int FindFirst(const LibraryId& library, HANDLE archive, const char* wildName, INDIVIDUALINFO* info);
int FindNext(const LibraryId& library, HANDLE archive, INDIVIDUALINFO* info);
int CloseArchive(const LibraryId& library, HANDLE archive);
// The unpacked size of the entry last reported (UnImpGetOriginalSize, UnHkiGetArcOriginalSize).
int GetEntrySize(const LibraryId& library, HANDLE archive, const char* function);

}  // namespace standin
