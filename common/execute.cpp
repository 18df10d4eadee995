#include "common/execute.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <atomic>
#include <utility>

#include "common/handles.h"
#include "common/message_pump.h"
#include "common/paths.h"

namespace {

cExecute::Hook& LaunchHook() {
  static cExecute::Hook hook;
  return hook;
}

std::atomic<bool> waitsAbandoned{false};

// The shell's "open" of a file; `process` receives the process started, when the flags ask for it.
bool AskShell(const std::wstring& file, const std::wstring& parameters, ULONG flags, HWND owner, int windowStyle,
              win::KernelHandle& process) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = flags;
  info.hwnd = owner;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = L"";
  info.nShow = windowStyle;
  if (!ShellExecuteExW(&info)) return false;
  process.Attach(info.hProcess);
  return true;
}

}  // namespace

cExecute::Hook cExecute::SetHook(Hook hook) { return std::exchange(LaunchHook(), std::move(hook)); }

void cExecute::AbandonWaits(bool abandon) { waitsAbandoned = abandon; }

std::pair<std::wstring, std::wstring> cExecute::SplitCommandLine(const std::wstring& commandLine, std::wstring* found) {
  if (found) found->clear();
  size_t blank = commandLine.find(L' ');
  while (blank != std::wstring::npos && blank > 0) {
    std::wstring program = commandLine.substr(0, blank);
    std::wstring folder;
    if (Module6::FindFileOnPath(program, folder)) {
      if (found) *found = folder + program;
      return {std::move(program), commandLine.substr(blank + 1)};
    }
    blank = commandLine.find(L' ', blank + 1);
  }
  return {commandLine, L""};
}

bool cExecute::HasRegisteredApplication(const std::wstring& path) {
  const wchar_t* extension = PathFindExtensionW(path.c_str());
  if (*extension == L'\0') return false;
  // The unknown type's "open with" choice counts as none: the shell would refuse without asking.
  for (const ASSOCSTR what : {ASSOCSTR_COMMAND, ASSOCSTR_EXECUTABLE}) {
    wchar_t text[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    const HRESULT result =
        AssocQueryStringW(ASSOCF_INIT_IGNOREUNKNOWN | ASSOCF_NOTRUNCATE, what, extension, L"open", text, &size);
    // E_POINTER: a text longer than the buffer.
    if ((result == S_OK && text[0] != L'\0') || result == E_POINTER) return true;
  }
  return false;
}

bool cExecute::ShellX(const std::wstring& strCommandLine, int WindowStyle, HWND lngOwnerhWnd, bool blnWait) {
  exitCode_.reset();
  abandoned_ = false;
  // The shell shows no error box of its own: a failure falls back to a plain process start.
  const ULONG shellFlags = SEE_MASK_FLAG_NO_UI | (blnWait ? SEE_MASK_NOCLOSEPROCESS : 0);
  std::wstring found;
  const auto [program, parameters] = SplitCommandLine(strCommandLine, &found);
  // The program where the split found it: the shell's own search would try the current folder first.
  const std::wstring& file = found.empty() ? program : found;
  if (const Hook& hook = LaunchHook()) {
    if (std::optional<bool> result = hook({strCommandLine, WindowStyle, lngOwnerhWnd, blnWait, shellFlags, file})) {
      return *result;
    }
  }

  win::KernelHandle process;
  if (AskShell(file, parameters, shellFlags, lngOwnerhWnd, WindowStyle, process)) {
    if (blnWait) WaitFor(process.Get());
    return true;
  }

  // The shell refused: start the whole line as a program, in a normal window with the focus.
  std::wstring line = strCommandLine;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    return false;
  }
  process.Attach(started.hProcess);
  win::KernelHandle thread(started.hThread);
  if (blnWait) WaitFor(process.Get());
  return true;
}

bool cExecute::OpenDocument(const std::wstring& path, int WindowStyle, HWND lngOwnerhWnd) {
  exitCode_.reset();
  abandoned_ = false;
  const ULONG shellFlags = SEE_MASK_FLAG_NO_UI;
  if (const Hook& hook = LaunchHook()) {
    if (std::optional<bool> result =
            hook({Module5::QuotePathSpaces(path), WindowStyle, lngOwnerhWnd, false, shellFlags, path, true})) {
      return *result;
    }
  }
  win::KernelHandle process;
  return AskShell(path, L"", shellFlags, lngOwnerhWnd, WindowStyle, process);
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
