// Small helpers for the test programs: temporary folders, whole-file reads and writes, message
// pumping and an observer of the program's end.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <string_view>

#include "ui/program_end.h"

namespace testing_support {

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder with a trailing backslash.
  const std::wstring& Path() const { return path_; }
  std::wstring operator/(std::wstring_view name) const { return path_ + std::wstring(name); }

 private:
  std::wstring path_;
};

// Removes a folder tree, read-only and hidden entries included; links are removed, not followed.
void RemoveTree(const std::wstring& folder);

bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
std::string ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, std::string_view bytes);

// Every file below `folder` by its path relative to it ("docs\\a.txt"), with its bytes; folders as
// their path and a trailing backslash, with no bytes.
std::map<std::wstring, std::string> TreeContents(const std::wstring& folder);
// Copies one file; a failed copy fails the test.
void CopyOneFile(const std::wstring& from, const std::wstring& to);

// Runs a program of the host system by its host path ("/bin/ln") and waits for it up to 10 s:
// Wine starts host programs. False when it could not start.
bool RunHostProgram(const std::wstring& program, const std::wstring& arguments);
// The host's name of a Windows path under Wine; "" elsewhere.
std::wstring HostPath(const std::wstring& path);

// The real archives made at test time by Debian's archivers ("system\\one.zip" -> its full path);
// a test program that reads them says tlwk_use_real_fixtures in its CMakeLists.
std::wstring RealFixture(std::wstring_view relative);

// Dispatches the window messages waiting on this thread.
void PumpMessages();

// The folder of the running test program (with a trailing backslash).
std::wstring ProgramFolder();

// Replaces the end of the program while it lives, and counts the ends.
class ProgramEndRecorder {
 public:
  ProgramEndRecorder();
  ~ProgramEndRecorder();
  int Count() const { return count_; }
  unsigned LastCode() const { return lastCode_; }

 private:
  int count_ = 0;
  unsigned lastCode_ = 0;
  ui::ProgramEndHandler previous_;
};

// While it lives, the process's current folder is `folder`.
class ScopedCurrentFolder {
 public:
  explicit ScopedCurrentFolder(const std::wstring& folder);
  ~ScopedCurrentFolder();
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

 private:
  std::wstring previous_;
};

// While it lives, the PATH variable begins with `folder` (programs started meanwhile inherit it).
class ScopedPathFolder {
 public:
  explicit ScopedPathFolder(const std::wstring& folder);
  ~ScopedPathFolder();
  ScopedPathFolder(const ScopedPathFolder&) = delete;
  ScopedPathFolder& operator=(const ScopedPathFolder&) = delete;

 private:
  std::wstring previous_;
};

// An application registered under HKEY_CLASSES_ROOT to open files of one extension (".txt"), or web
// addresses of one scheme ("tlwkweb", without a dot), while it lives (a fresh test prefix has none);
// a test program that makes one holds the CTest lock "classes_root". An extension or scheme that
// already has a key is left as it is.
class RegisteredOpenCommand {
 public:
  explicit RegisteredOpenCommand(const std::wstring& extension);
  ~RegisteredOpenCommand();
  RegisteredOpenCommand(const RegisteredOpenCommand&) = delete;
  RegisteredOpenCommand& operator=(const RegisteredOpenCommand&) = delete;

 private:
  std::wstring extension_, className_;  // what was made: removed at the end
};

// Sets the presence flag of every archiver library and console archiver.
void SetEveryPresenceFlag(bool present);

}  // namespace testing_support
