#include "common/execute.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

#include "common/file_system.h"
#include "common/handles.h"
#include "common/message_pump.h"
#include "common/paths.h"

namespace {

cExecute::Hook& LaunchHook() {
  static cExecute::Hook hook;
  return hook;
}

std::atomic<bool> waitsAbandoned{false};

constexpr ULONG kShellFlags = SEE_MASK_FLAG_NO_UI;

// The shell's "open" of a document or address, with no error box of the shell's own.
bool AskShell(const std::wstring& file, HWND owner, int windowStyle) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = kShellFlags;
  info.hwnd = owner;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.lpParameters = L"";
  info.lpDirectory = L"";
  info.nShow = windowStyle;
  return ShellExecuteExW(&info) != FALSE;
}

// What the shell's registration is looked up by: a web address's scheme, a document's extension
// (with its dot); "" when there is neither.
std::wstring AssociationKey(const std::wstring& path) {
  if (PathIsURLW(path.c_str())) {
    wchar_t scheme[33] = {};  // the longest scheme the platform takes, and its NUL
    DWORD size = 33;
    return UrlGetPartW(path.c_str(), scheme, &size, URL_PART_SCHEME, 0) == S_OK ? scheme : L"";
  }
  return PathFindExtensionW(path.c_str());
}

// The argument that names `folder` to the file manager: its full form, quoted and ending in "\";
// nothing when it is not named in full, holds a quote or is no folder now.
std::optional<std::wstring> FolderArgument(const std::wstring& folder) {
  // Read against nothing: a relative folder would be the current folder's.
  if (!FileSystem::IsFullPath(folder)) return std::nullopt;
  std::wstring full = FileSystem::FullPath(folder);
  if (full.find(L'"') != std::wstring::npos) return std::nullopt;
  const DWORD attributes = GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  if (full.back() != L'\\') full += L'\\';
  // Always quoted: the file manager reads a comma as the end of a path.
  return L"\"" + full + L"\"";
}

// The file manager, by its full path in the Windows folder.
std::wstring FileManager() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(folder, length) + L"\\explorer.exe" : L"";
}

}  // namespace

cExecute::Hook cExecute::SetHook(Hook hook) { return std::exchange(LaunchHook(), std::move(hook)); }

void cExecute::AbandonWaits(bool abandon) { waitsAbandoned = abandon; }

std::pair<std::wstring, std::wstring> cExecute::SplitCommandLine(const std::wstring& commandLine) {
  size_t programEnd = 0;
  size_t next = 0;
  std::wstring program;
  if (commandLine.starts_with(L'"')) {
    programEnd = std::min(commandLine.find(L'"', 1), commandLine.size());
    program = commandLine.substr(1, programEnd - 1);
    next = programEnd + 1;
  } else {
    programEnd = std::min(commandLine.find(L' '), commandLine.size());
    program = commandLine.substr(0, programEnd);
    next = programEnd;
  }
  if (next < commandLine.size() && commandLine[next] == L' ') ++next;
  return {std::move(program), next < commandLine.size() ? commandLine.substr(next) : L""};
}

bool cExecute::HasRegisteredApplication(const std::wstring& path) {
  const std::wstring key = AssociationKey(path);
  if (key.empty()) return false;
  // The unknown type's "open with" choice counts as none: the shell would refuse without asking.
  for (const ASSOCSTR what : {ASSOCSTR_COMMAND, ASSOCSTR_EXECUTABLE}) {
    wchar_t text[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    const HRESULT result =
        AssocQueryStringW(ASSOCF_INIT_IGNOREUNKNOWN | ASSOCF_NOTRUNCATE, what, key.c_str(), L"open", text, &size);
    // E_POINTER: a text longer than the buffer.
    if ((result == S_OK && text[0] != L'\0') || result == E_POINTER) return true;
  }
  return false;
}

bool cExecute::ShellX(const std::wstring& strCommandLine, int WindowStyle, HWND lngOwnerhWnd, bool blnWait) {
  exitCode_.reset();
  abandoned_ = false;
  const std::wstring program = SplitCommandLine(strCommandLine).first;
  if (const Hook& hook = LaunchHook()) {
    if (std::optional<bool> result = hook({strCommandLine, WindowStyle, lngOwnerhWnd, blnWait, 0, program})) {
      return *result;
    }
  }
  // Only a file named by its full path is run: the platform's own search for anything else tries the
  // current folder first, and the first word of a path with a blank before the whole of it.
  if (!FileSystem::IsFullPath(program) || !FileSystem::FileExists(program)) return false;

  std::wstring line = strCommandLine;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(WindowStyle);
  // A hidden console program gets no console window at all.
  const DWORD creation = WindowStyle == SW_HIDE ? CREATE_NO_WINDOW : 0;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, creation, nullptr, nullptr, &startup,
                      &started)) {
    return false;
  }
  win::KernelHandle process(started.hProcess);
  win::KernelHandle thread(started.hThread);
  if (blnWait) WaitFor(process.Get());
  return true;
}

bool cExecute::OpenFolder(const std::wstring& folder, int WindowStyle, HWND lngOwnerhWnd) {
  const std::optional<std::wstring> argument = FolderArgument(folder);
  const std::wstring fileManager = FileManager();
  if (!argument || fileManager.empty()) return false;
  return ShellX(L"\"" + fileManager + L"\" " + *argument, WindowStyle, lngOwnerhWnd, false);
}

bool cExecute::OpenDocument(const std::wstring& path, int WindowStyle, HWND lngOwnerhWnd) {
  exitCode_.reset();
  abandoned_ = false;
  if (!HasRegisteredApplication(path)) return false;
  if (const Hook& hook = LaunchHook()) {
    if (std::optional<bool> result =
            hook({Module5::QuotePathSpaces(path), WindowStyle, lngOwnerhWnd, false, kShellFlags, path, true})) {
      return *result;
    }
  }
  return AskShell(path, lngOwnerhWnd, WindowStyle);
}

void cExecute::WaitFor(HANDLE process) {
  // At least one pass: a document opened by a program that already runs gives no process to wait
  // for. The windows keep working meanwhile, up to the messages of the last pass.
  exitCode_.reset();
  abandoned_ = false;
  do {
    MessagePump::DispatchWaiting();
    if (waitsAbandoned) break;
    Sleep(100);
  } while (process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT);
  MessagePump::DispatchWaiting();
  if (process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
    abandoned_ = true;
    return;
  }
  DWORD code = 0;
  if (process && GetExitCodeProcess(process, &code)) exitCode_ = code;
}
