// The archiver libraries of the common archiver interface, each bound at the first call of one of its
// functions, from where the program's search finds its file name (Libraries::LoadFound). A library
// or function that is missing gives the failed result.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace ArchiverDLL {

// The entry record a find call fills.
struct INDIVIDUALINFO {
  DWORD dwOriginalSize;
  DWORD dwCompressedSize;
  DWORD dwCRC;
  UINT uFlag;
  UINT uOSType;
  WORD wRatio;
  WORD wDate;
  WORD wTime;
  char szFileName[513];
  char dummy1[3];
  char szAttribute[8];
  char szMode[8];
};
static_assert(sizeof(INDIVIDUALINFO) == 560);
static_assert(offsetof(INDIVIDUALINFO, wRatio) == 20);
static_assert(offsetof(INDIVIDUALINFO, szFileName) == 26);
static_assert(offsetof(INDIVIDUALINFO, szAttribute) == 542);
static_assert(offsetof(INDIVIDUALINFO, szMode) == 550);

using HARC = HANDLE;

// The record's entry name as text: up to its NUL, or, when the name fills all 513 bytes, its first
// 512 bytes cut on a character boundary. A byte the code page does not define reads as U+FFFD,
// which no command takes back: the name the library gave is never passed on as a look-alike.
std::wstring EntryName(const INDIVIDUALINFO& info);

// Results the callers rely on when a library or one of its functions is missing.
constexpr int kCommandFailed = -1;
constexpr int kFindEnd = -1;

class Library {
 public:
  Library(std::wstring fileName, std::string prefix);
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library();

  const std::wstring& FileName() const { return fileName_; }
  const std::string& Prefix() const { return prefix_; }

  // The command function: 0 success, anything else failure. `output` receives the library's text.
  int Command(HWND owner, const std::string& commandLine, std::string* output = nullptr);
  // 1 valid (2 from YZ1 for a password), anything else not valid; 0 when missing.
  int CheckArchive(const std::string& path, int mode);
  // The entry count, -1 on failure.
  int GetFileCount(const std::string& path);
  // Version times 100; 0 when missing.
  WORD GetVersion();
  WORD GetSubVersion();
  // A listing handle, null on failure.
  HARC OpenArchive(HWND owner, const std::string& path, DWORD mode);
  // 0 when the record was filled; anything else (-1 no more entries) ends a walk.
  int FindFirst(HARC archive, const std::string& pattern, INDIVIDUALINFO* info);
  int FindNext(HARC archive, INDIVIDUALINFO* info);
  int CloseArchive(HARC archive);
  // UnImpGetOriginalSize and UnHkiGetArcOriginalSize; -1 when missing.
  int GetOriginalSize(HARC archive);
  int GetArcOriginalSize(HARC archive);

  // Whether the file could be loaded (loads it on first use).
  bool Load();

 private:
  FARPROC Function(const char* name);
  template <typename F>
  F Bind(const char* name);

  std::wstring fileName_;
  std::string prefix_;
  HMODULE module_ = nullptr;
  bool triedLoad_ = false;
  std::map<std::string, FARPROC> functions_;
};

}  // namespace ArchiverDLL
