/*
 * File, process, registry and environment helpers shared by the tests. The scoped types change
 * process-wide or registry state in the constructor and undo it in the destructor, so nested ones
 * must end in reverse order. Reading a file that cannot be opened gives empty bytes, whereas
 * failing to open one for writing, or to copy one, fails the test.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "archivers/archive_types.h"
#include "common/file_system.h"
#include "common/program_context.h"
#include "common/handles.h"
#include "common/text.h"

namespace testing_support {

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  wchar_t base[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, base);
  for (;;) {
    // The process id separates test programs running at once, and the counter separates folders
    // made within the same tick: tlwk-1200-50000-0, then tlwk-1200-50000-1.
    std::wstring candidate = std::wstring(base) + L"tlwk-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(counter++);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate + L"\\";
      return;
    }
    // Only a name already taken is worth another round, which brings the next counter value; with
    // another error the loop might never end.
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      ADD_FAILURE() << "cannot create a temporary folder";
      path_ = candidate + L"\\";
      return;
    }
  }
}

TempDir::~TempDir() { RemoveTree(path_); }

void RemoveTree(const std::wstring& folder) { FileSystem::DeleteFolderTree(folder); }

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so without the first
  // test a missing path would count as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// `folder` stays the root through the recursion and only `relative` grows, so it serves both as
// search path and as key: "docs\\" first, then "docs\\a.txt".
void CollectTree(const std::wstring& folder, const std::wstring& relative, std::map<std::wstring, std::string>& out) {
  WIN32_FIND_DATAW found;
  win::FindHandle find(FindFirstFileW((folder + relative + L"*").c_str(), &found));
  if (!find) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Indexing alone creates the entry with no bytes, which is how empty folders get recorded
      // too.
      out[relative + name + L"\\"];
      CollectTree(folder, relative + name + L"\\", out);
    } else {
      out[relative + name] = ReadFileBytes(folder + relative + name);
    }
  } while (FindNextFileW(find.Get(), &found));
}

}  // namespace

std::map<std::wstring, std::string> TreeContents(const std::wstring& folder) {
  std::map<std::wstring, std::string> contents;
  std::wstring root = folder;
  // CollectTree joins the parts without a separator. An empty root stays empty, since a lone
  // backslash would mean the root of the current drive.
  if (!root.empty() && root.back() != L'\\') root += L'\\';
  CollectTree(root, L"", contents);
  return contents;
}

void CopyOneFile(const std::wstring& from, const std::wstring& to) {
  if (!CopyFileW(from.c_str(), to.c_str(), FALSE))
    ADD_FAILURE() << "cannot copy " << text::ToAnsi(from) << " (error " << GetLastError() << ")";
}

bool RunHostProgram(const std::wstring& program, const std::wstring& arguments) {
  std::wstring commandLine = program + L" " + arguments;
  // Wine by default maps drive Z: to the host's root, so "/bin/ln" is started as "Z:\\bin\\ln"
  // while the command line keeps the host form.
  std::wstring windowsName = L"Z:" + program;
  std::replace(windowsName.begin(), windowsName.end(), L'/', L'\\');
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(windowsName.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return false;
  }
  WaitForSingleObject(info.hProcess, 10000);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

std::wstring HostPath(const std::wstring& path) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  // Only Wine's kernel32 exports this function, so a failed lookup means real Windows.
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (!unixName) return L"";
  char* name = unixName(path.c_str());
  if (!name) return L"";
  const int chars = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
  // The count includes the terminating null: "/tmp" gives 5 and a string of 4. A failed conversion
  // gives 0, which max raises to 1 for an empty result.
  std::wstring result(static_cast<size_t>(std::max(chars, 1)) - 1, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name, -1, result.data(), chars);
  // Wine allocates the name on the process heap and leaves freeing it to the caller.
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

std::wstring RealFixture(std::wstring_view relative) {
  return text::FromAnsi(TLWK_REAL_FIXTURES) + L"\\" + std::wstring(relative);
}

std::string ReadFileBytes(const std::wstring& path) {
  win::FileHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return {};
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
  return bytes;
}

void WriteFileBytes(const std::wstring& path, std::string_view bytes) {
  win::FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  // ASSERT_TRUE leaves only this function; the calling test runs on, marked as failed.
  ASSERT_TRUE(file) << "cannot write a fixture file";
  DWORD written = 0;
  WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  // The + 1 keeps the backslash: "C:\\t\\a.exe" gives "C:\\t\\".
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The handler holds `this`, so it must be replaced before the recorder goes. The counters are
// declared ahead of previous_ and are therefore set before the handler is installed.
ProgramEndRecorder::ProgramEndRecorder()
    : previous_(ui::SetProgramEndHandler([this](unsigned code) {
        ++count_;
        lastCode_ = code;
      })) {}

ProgramEndRecorder::~ProgramEndRecorder() { ui::SetProgramEndHandler(std::move(previous_)); }

ScopedCurrentFolder::ScopedCurrentFolder(const std::wstring& folder) {
  // The measuring call counts the terminating null and the filling call does not, so the second
  // resize trims it: for "C:\\t", 5 and then 4.
  previous_.resize(GetCurrentDirectoryW(0, nullptr));
  previous_.resize(GetCurrentDirectoryW(static_cast<DWORD>(previous_.size()), previous_.data()));
  EXPECT_TRUE(SetCurrentDirectoryW(folder.c_str())) << "cannot enter " << text::ToAnsi(folder);
}

ScopedCurrentFolder::~ScopedCurrentFolder() { SetCurrentDirectoryW(previous_.c_str()); }

ScopedPathFolder::ScopedPathFolder(const std::wstring& folder) {
  previous_.resize(GetEnvironmentVariableW(L"PATH", nullptr, 0));
  previous_.resize(GetEnvironmentVariableW(L"PATH", previous_.data(), static_cast<DWORD>(previous_.size())));
  SetEnvironmentVariableW(L"PATH", (folder + L";" + previous_).c_str());
}

ScopedPathFolder::~ScopedPathFolder() { SetEnvironmentVariableW(L"PATH", previous_.c_str()); }

RegisteredOpenCommand::RegisteredOpenCommand(const std::wstring& extension) {
  HKEY existing = nullptr;
  // Returning here leaves extension_ empty, which tells the destructor that nothing was made and
  // nothing may be deleted.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, extension.c_str(), 0, KEY_READ, &existing) == ERROR_SUCCESS) {
    RegCloseKey(existing);
    return;
  }
  // A scheme's key holds its command itself; an extension names a class that does.
  const bool scheme = !extension.starts_with(L'.');
  const std::wstring className = scheme ? extension : L"TallowickTest" + extension;
  const std::wstring command = L"notepad.exe \"%1\"";
  // For ".abc", the key ".abc" names the class "TallowickTest.abc", and the command goes under
  // that class. The sizes are in bytes and include the terminating null, as REG_SZ data requires.
  const bool made =
      (scheme || RegSetKeyValueW(HKEY_CLASSES_ROOT, extension.c_str(), nullptr, REG_SZ, className.c_str(),
                                 static_cast<DWORD>((className.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS) &&
      RegSetKeyValueW(HKEY_CLASSES_ROOT, (className + L"\\shell\\open\\command").c_str(), nullptr, REG_SZ,
                      command.c_str(), static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  // Kept even when a write failed, so that the destructor clears a half-made registration.
  extension_ = extension;
  className_ = className;
  EXPECT_TRUE(made) << "cannot register an application for " << text::ToAnsi(extension);
}

RegisteredOpenCommand::~RegisteredOpenCommand() {
  if (extension_.empty()) return;
  RegDeleteTreeW(HKEY_CLASSES_ROOT, extension_.c_str());
  // For a scheme both names are the same key, so this second call finds nothing left.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, className_.c_str());
}

void SetEveryPresenceFlag(bool present) {
  for (int a = 1; a < static_cast<int>(ArchiveTypes::Archiver::Count); ++a) {
    // presenceFlag is a pointer to a member of the program context; archivers whose pointer is
    // null are passed over.
    if (const auto flag = ArchiveTypes::Info(static_cast<ArchiveTypes::Archiver>(a)).presenceFlag) {
      programContext().*flag = present;
    }
  }
}

}  // namespace testing_support
