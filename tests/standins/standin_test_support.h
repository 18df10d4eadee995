// Shared by the stand-in tests: loading a stand-in library, a temporary folder with its own control
// file and journal, and running a stand-in program with its output captured.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/handles.h"
#include "standins/individual_info.h"
#include "standins/standin_archive.h"
#include "support/standins.h"
#include "support/test_support.h"

namespace standin_tests {

using CommandFn = int(WINAPI*)(HWND, const char*, char*, DWORD);
using CheckFn = int(WINAPI*)(const char*, int);
using CountFn = int(WINAPI*)(const char*);
using VersionFn = WORD(WINAPI*)();
using OpenFn = HANDLE(WINAPI*)(HWND, const char*, DWORD);
using FindFirstFn = int(WINAPI*)(HANDLE, const char*, standin::INDIVIDUALINFO*);
using FindNextFn = int(WINAPI*)(HANDLE, standin::INDIVIDUALINFO*);
using CloseFn = int(WINAPI*)(HANDLE);
using SizeFn = int(WINAPI*)(HANDLE);

// The owner window handed to the libraries; they only journal it ("4660").
inline const HWND kWindow = reinterpret_cast<HWND>(0x1234);

// One stand-in library of the program folder, its functions found by the library's prefix.
class Library {
 public:
  Library(const std::wstring& file, std::string prefix);
  template <typename F>
  F Get(const std::string& name) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_.Get(), (prefix_ + name).c_str())));
  }
  int Command(const std::string& line) const;
  explicit operator bool() const { return static_cast<bool>(module_); }

 private:
  win::Module module_;
  std::string prefix_;
};

struct ProgramRun {
  DWORD exitCode = 0xFFFFFFFF;
  std::string output;
};
// Runs a command line with standard output captured, and waits for the end.
ProgramRun RunProgram(const std::wstring& commandLine);

std::string Ansi(const std::wstring& wide);
std::wstring Bin(const std::wstring& file);  // a file of the program folder

// A temporary folder whose control file names a journal in it; the environment points the
// stand-ins at that control file for the length of the test.
class StandinTest : public ::testing::Test {
 protected:
  // Writes a fixture archive into the temporary folder and answers its path.
  std::wstring WriteArchive(const std::wstring& name, const standin::Archive& archive) {
    return session_.WriteArchive(name, archive);
  }
  void SetControl(const std::string& section, const std::string& key, const std::string& value) {
    session_.SetControl(section, key, value);
  }
  std::vector<standin::JournalLine> Journal() const { return session_.Journal(); }
  // The journal's last line, or an empty one.
  standin::JournalLine LastCall() const { return session_.LastCall(); }
  void ClearJournal() const { session_.ClearJournal(); }

  testing_support::StandinSession session_;
  const testing_support::TempDir& dir_ = session_.Folder();
  const std::wstring& controlPath_ = session_.ControlPath();
  const std::wstring& journalPath_ = session_.JournalPath();
};

}  // namespace standin_tests
