// The hand-over of a second start's path list to the first instance: the registered messages that
// carry it, their encoding, the sender's side with its retries, lock and wait for the answer
// (HookMsg). The first instance's side is in hook_msg.h.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The platform defines PostAppMessage as a macro for PostThreadMessage; the name is ours here.
#undef PostAppMessage

namespace HookMsg {

// The id of the registered message, set at start-up.
extern UINT AppMessageId;
// Two more registered messages around a hand-over, set at start-up with it; the hand-over itself
// keeps its form. Before its begin a sender posts the ask to the main window (wParam its kind,
// lParam the sender's thread id); the receiver posts the answer to that thread once the end
// message has been acted on, so the sender knows its paths were taken.
extern UINT HandOverAskId;
extern UINT HandOverTakenId;
// wParam of the registered message.
enum HandOverCode : WPARAM { kBegin = 0, kCharacter = 1, kEnd = 2 };

// Who hands over: a start without the easy-extraction switch, or one with it. A hand-over without an
// ask is a plain one.
enum class HandOverKind : WPARAM { Plain = 1, Easy = 2 };

// What became of a second start's paths.
enum class HandOverResult {
  Taken,       // the first instance took them (or, busy, will take them when it gets to them)
  FirstEnded,  // the first instance ended without taking them
  Failed,      // they could not be handed over, and the user was told
};

// Registers the message name and returns its id; the same name gives the same id in every process.
UINT RegisterAppMessage(const std::wstring& name);
// Sets AppMessageId and the ids of the ask and the answer.
void RegisterHandOverMessages();
// Posts without waiting; true when the platform took the message.
bool PostAppMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// 1 for the 9x family, 2 for the NT family; asked once, 1 when the question fails.
int GetPlatformId();

// --- The hand-over ---

// One code per character: the character's code in the system's ANSI code page (a double-byte
// character's lead byte in the high byte) as a signed 16-bit value widened to 32 bits; a character
// the code page cannot hold exactly travels as "?".
std::vector<LPARAM> EncodeHandOver(std::wstring_view text);
// The character a code stands for, by the same code page.
std::wstring DecodeCharacter(LPARAM code);

// One post of the hand-over (wParam, lParam); true when the platform took it.
using Poster = std::function<bool(WPARAM wParam, LPARAM lParam)>;
struct RetryPolicy {
  int tries = 50;       // per message
  DWORD delayMs = 100;  // between tries: lets the receiver empty a full queue
  std::function<bool()> hopeless;  // when it says so, a refused post is not tried again
};
// Posts begin, one message per character, end; nothing for an empty text. A refused post is tried
// again; when it is given up, nothing more is posted (without its end message the receiver queues
// nothing of it) and the result is false.
bool SendHandOver(std::wstring_view text, const Poster& post, RetryPolicy policy = {});

// The first instance's main window by its exact title, waiting up to `waitMs` for an instance
// that is still starting; null when none showed up, or as soon as `firstEnded` says there is no
// first instance any more.
HWND FindFirstWindow(const std::wstring& title, DWORD waitMs = 5000, const std::function<bool()>& firstEnded = {});

// A second start's path list as the first instance must read it: the first resolves paths in its
// own current folder, so every path is made full here, in the current folder of the start that
// was given it. Same grammar as the queued-file list; a path holding blanks is quoted, the switch
// "/DDMODE" stays as it is, empty tokens and a remainder too short to be a path are dropped.
std::wstring WithFullPaths(const std::wstring& text);

// Hands a second start's path list, its paths made full, to the first instance's window (null
// when none was found) and waits for the answer; an empty text posts nothing. Senders take turns
// through a system-wide lock, so two second starts at once do not mix their characters. Without an
// answer the wait ends when the window's thread ends (FirstEnded), or after a bound while it still
// runs: a busy instance takes the paths when it gets to its messages. The user is told when the
// paths could not be handed over.
HandOverResult HandOverCommandLine(HWND firstWindow, const std::wstring& text,
                                   HandOverKind kind = HandOverKind::Plain);

// A second start's turn: raises the first instance's window and hands the path list over. When
// the first instance ends without taking it, `claimInstance` is asked (and the next window taken,
// should another start have become the first): false means this start owns the claim now and runs
// as the first instance. True when this start is done.
bool HandOverToFirstInstance(const std::wstring& title, const std::wstring& text, HandOverKind kind,
                             const std::function<bool()>& claimInstance);

// Tests shorten the wait for an answer from a window that gives none (nullopt restores it).
void OverrideAnswerWait(std::optional<DWORD> waitMs);

}  // namespace HookMsg
