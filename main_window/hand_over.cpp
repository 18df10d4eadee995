#include "main_window/hand_over.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "common/ansi_path.h"
#include "common/file_system.h"
#include "common/handles.h"
#include "common/message_pump.h"
#include "common/text.h"
#include "main_window/path_list.h"
#include "ui/prompt.h"

namespace HookMsg {

UINT AppMessageId = 0;
UINT HandOverAskId = 0;
UINT HandOverTakenId = 0;

namespace {

constexpr wchar_t kHandOverLockName[] = L"Tallowick.HandOver";
// Far longer than a whole hand-over takes.
constexpr DWORD kHandOverLockWaitMs = 30000;
constexpr DWORD kFirstWindowPollMs = 100;
constexpr DWORD kFirstWindowWaitMs = 5000;
constexpr wchar_t kHandOverFailed[] = L"起動中の Tallowick にファイルを渡せませんでした。";
// A first instance whose window is gone ends within moments.
constexpr DWORD kFirstEndWaitMs = 30000;

std::optional<DWORD>& AnswerWaitOverride() {
  static std::optional<DWORD> waitMs;
  return waitMs;
}

// Held from a sender's begin message to its end message.
class HandOverLock {
 public:
  HandOverLock() : mutex_(CreateMutexW(nullptr, FALSE, kHandOverLockName)) {
    if (!mutex_) return;
    const DWORD wait = WaitForSingleObject(mutex_.Get(), kHandOverLockWaitMs);
    // An abandoned lock is ours: its sender's hand-over never ended, and our begin starts afresh.
    held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  }
  ~HandOverLock() {
    if (held_) ReleaseMutex(mutex_.Get());
  }
  HandOverLock(const HandOverLock&) = delete;
  HandOverLock& operator=(const HandOverLock&) = delete;

  // Without the named object senders cannot take turns, but a lone one still gets through.
  bool MaySend() const { return held_ || !mutex_; }

 private:
  win::KernelHandle mutex_;
  bool held_ = false;
};

// Waits for the answer to a hand-over, the windows of this thread working meanwhile.
HandOverResult AwaitAnswer(HWND first, HANDLE firstThread) {
  bool taken = false;
  const auto answer = [&](const MSG& msg) {
    if (msg.hwnd || msg.message != HandOverTakenId) return false;
    taken = true;
    return true;
  };
  const auto answered = [&] {
    MSG msg;
    while (!taken && PeekMessageW(&msg, reinterpret_cast<HWND>(-1), HandOverTakenId, HandOverTakenId, PM_REMOVE))
      answer(msg);
    return taken;
  };
  // A window that is gone takes nothing more, even while its thread still ends.
  const auto ended = [&] {
    return !IsWindow(first) || (firstThread && WaitForSingleObject(firstThread, 0) == WAIT_OBJECT_0);
  };
  const DWORD waitMs = AnswerWaitOverride().value_or(kFirstEndWaitMs);
  const DWORD start = GetTickCount();
  bool pumping = true;
  for (;;) {
    if (pumping) pumping = MessagePump::DispatchWaiting(answer);
    if (answered()) return HandOverResult::Taken;
    // The answer is posted before the receiver can end: one more look once it has. The instance is
    // claimed once its thread has ended.
    if (ended()) {
      if (answered()) return HandOverResult::Taken;
      if (firstThread) WaitForSingleObject(firstThread, kFirstEndWaitMs);
      return HandOverResult::FirstEnded;
    }
    // Alive but silent: busy, it takes the paths when it gets to its messages.
    if (GetTickCount() - start >= waitMs) return HandOverResult::Taken;
    MsgWaitForMultipleObjects(firstThread ? 1 : 0, &firstThread, FALSE, 50, QS_ALLINPUT);
  }
}

}  // namespace

int GetPlatformId() {
  // Asked once per run.
  static const DWORD platform = [] {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    return GetVersionExA(&version) ? version.dwPlatformId : static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS);
  }();
  return platform == VER_PLATFORM_WIN32_NT ? 2 : 1;
}

void RegisterHandOverMessages() {
  AppMessageId = RegisterAppMessage(L"WM_USER_TLWK_BY_VANTRELL");
  HandOverAskId = RegisterAppMessage(L"Tallowick.HandOverAsk");
  HandOverTakenId = RegisterAppMessage(L"Tallowick.HandOverTaken");
}

void OverrideAnswerWait(std::optional<DWORD> waitMs) { AnswerWaitOverride() = waitMs; }

UINT RegisterAppMessage(const std::wstring& name) {
  if (GetPlatformId() == 2) return RegisterWindowMessageW(name.c_str());
  return RegisterWindowMessageA(text::ToAnsi(name).c_str());
}

bool PostAppMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (GetPlatformId() == 2) return PostMessageW(window, message, wParam, lParam) != FALSE;
  return PostMessageA(window, message, wParam, lParam) != FALSE;
}

// --- The hand-over ---------------------------------------------------------------------------

std::vector<LPARAM> EncodeHandOver(std::wstring_view text) {
  std::vector<LPARAM> codes;
  codes.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // A surrogate pair is one character (and no code page 932 character).
    const size_t length = IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1]) ? 2 : 1;
    char bytes[8];
    BOOL usedDefault = FALSE;
    // No best fit: "¥" would otherwise travel as "\" and change the path it stands in.
    const int count = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data() + i, static_cast<int>(length),
                                          bytes, sizeof(bytes), nullptr, &usedDefault);
    uint16_t code = '?';
    if (!usedDefault && count == 1) code = static_cast<unsigned char>(bytes[0]);
    if (!usedDefault && count == 2) {
      code = static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]));
    }
    codes.push_back(static_cast<int16_t>(code));
    i += length;
  }
  return codes;
}

std::wstring DecodeCharacter(LPARAM code) {
  const auto value = static_cast<uint16_t>(code);
  char bytes[2];
  int count = 0;
  if (value > 0xFF) bytes[count++] = static_cast<char>(value >> 8);
  bytes[count++] = static_cast<char>(value & 0xFF);
  wchar_t wide[4];
  const int chars = MultiByteToWideChar(CP_ACP, 0, bytes, count, wide, 4);
  // One message is one character: a code no sender makes (two single-byte characters, or a NUL that
  // would cut the path short where it is queued) is one that cannot be read.
  if (chars != 1 || wide[0] == L'\0') return L"?";
  return std::wstring(1, wide[0]);
}

bool SendHandOver(std::wstring_view text, const Poster& post, RetryPolicy policy) {
  if (text.empty()) return true;
  const auto send = [&](WPARAM wParam, LPARAM lParam) {
    for (int attempt = 1;; ++attempt) {
      if (post(wParam, lParam)) return true;
      if (attempt >= policy.tries || (policy.hopeless && policy.hopeless())) return false;
      Sleep(policy.delayMs);
    }
  };
  if (!send(kBegin, 0)) return false;
  for (const LPARAM code : EncodeHandOver(text)) {
    if (!send(kCharacter, code)) return false;
  }
  return send(kEnd, 0);
}

HWND FindFirstWindow(const std::wstring& title, DWORD waitMs, const std::function<bool()>& firstEnded) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND window = FindWindowW(nullptr, title.c_str())) return window;
    if (firstEnded && firstEnded()) return nullptr;
    if (GetTickCount() - start >= waitMs) return nullptr;
    Sleep(kFirstWindowPollMs);
  }
}

std::wstring WithFullPaths(const std::wstring& text) {
  std::wstring rest = text;
  std::wstring result;
  while (const std::optional<PathList::Token> token = PathList::TakeToken(rest)) {
    if (!token->path.empty()) {
      std::wstring path = token->path == L"/DDMODE" ? token->path : FileSystem::FullPath(token->path);
      // The message carries code page bytes: a name the code page cannot hold travels in its short
      // form, which the first instance expands again; without one it arrives with "?" and is reported.
      if (std::optional<std::wstring> usable = AnsiPath::Usable(path)) path = std::move(*usable);
      if (path.find(L' ') != std::wstring::npos) path = L'"' + path + L'"';
      if (!result.empty()) result += L' ';
      result += path;
    }
    if (token->last) break;
  }
  return result;
}

HandOverResult HandOverCommandLine(HWND firstWindow, const std::wstring& text, HandOverKind kind) {
  if (text.empty()) return HandOverResult::Taken;
  if (firstWindow && AppMessageId != 0 && HandOverAskId != 0) {
    // The answer comes to this thread's queue, which must exist before it is asked for.
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    const win::KernelHandle firstThread(OpenThread(SYNCHRONIZE, FALSE, GetWindowThreadProcessId(firstWindow, nullptr)));
    bool handedOver = false;
    {
      HandOverLock lock;
      if (lock.MaySend()) {
        RetryPolicy policy;
        policy.hopeless = [firstWindow] { return !IsWindow(firstWindow); };
        handedOver = PostAppMessage(firstWindow, HandOverAskId, static_cast<WPARAM>(kind), GetCurrentThreadId()) &&
                     SendHandOver(
                         WithFullPaths(text),
                         [firstWindow](WPARAM wParam, LPARAM lParam) {
                           return PostAppMessage(firstWindow, AppMessageId, wParam, lParam);
                         },
                         policy);
      }
    }
    if (handedOver) return AwaitAnswer(firstWindow, firstThread.Get());
    if (!IsWindow(firstWindow)) {
      // Its window went while the paths were on their way: the claim is free once its thread ends.
      if (firstThread) WaitForSingleObject(firstThread.Get(), kFirstEndWaitMs);
      return HandOverResult::FirstEnded;
    }
  }
  ui::Prompt::Message(nullptr, kHandOverFailed, ui::kProgramName, MB_OK | MB_ICONSTOP);
  return HandOverResult::Failed;
}

bool HandOverToFirstInstance(const std::wstring& title, const std::wstring& text, HandOverKind kind,
                             const std::function<bool()>& claimInstance) {
  for (;;) {
    bool claimed = false;
    // The first instance may still be starting, or already ending.
    HWND first = FindFirstWindow(title, kFirstWindowWaitMs, [&] { return claimed = claimInstance(); });
    if (claimed) return false;
    if (first) {
      SetForegroundWindow(first);
      if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
    }
    // An empty text only raises the first window.
    if (HandOverCommandLine(first, text, kind) != HandOverResult::FirstEnded) return true;
  }
}

}  // namespace HookMsg
