// The base of every window: one window procedure that finds the object, keeps exceptions inside,
// and hands each message to the window's own handler.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

namespace ui {

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND Handle() const { return hwnd_; }
  bool IsLoaded() const { return hwnd_ != nullptr; }

  // Outer position and size in twips, like a form's Left, Top, Width and Height.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void Move(int left, int top);
  void SetBounds(int left, int top, int width, int height);
  // Client area in twips (ScaleWidth, ScaleHeight).
  int ScaleWidth() const;
  int ScaleHeight() const;

  std::wstring Caption() const;
  void SetCaption(const std::wstring& caption);
  bool Visible() const;
  void SetVisible(bool visible);
  void SetEnabled(bool enabled);

  // The window procedure every window class of the program registers.
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Gives a message of the main loop to the dialog keys (Tab, Enter, Esc, arrows between option
  // buttons) when it is meant for a window of ours that asks for them; true when they took it.
  static bool TranslateDialogKeys(MSG& msg);

 protected:
  // Registers `className` on first use and creates the window (hidden unless WS_VISIBLE).
  // Positions are in twips.
  bool CreateFrame(const wchar_t* className, const std::wstring& caption, DWORD style, DWORD exStyle, HWND owner,
                   HMENU menu, int left, int top, int width, int height);
  // Destroys the window (no Unload handler runs).
  void DestroyFrame();

  // Shows the loaded window modally over `owner` (disabled meanwhile; may be null) and runs its
  // messages, with the dialog keys, until the window is gone. A quit request met on the way is
  // posted again for the main loop.
  void RunModal(HWND owner, HWND focus = nullptr);
  // Ends a modal window: the owner is enabled before the window goes, so that it takes the focus back.
  void DestroyModalFrame(HWND owner);

  // Every message of the window after WM_NCCREATE. The default passes it to DefWindowProc.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Whether the main loop moves the focus with the dialog keys while the window is modeless.
  virtual bool WantsDialogKeys() const { return false; }
  // Called after WM_NCDESTROY: the handle is gone.
  virtual void OnDestroyed() {}

 private:
  HWND hwnd_ = nullptr;
};

// Shows an unexpected failure that reached a window procedure: a critical message box.
void ReportUnexpectedFailure(HWND owner, const char* what);

// Runs a message's handler at a window procedure's boundary: no exception goes further; it is
// shown, over `owner`, instead.
template <typename Handler>
void Guarded(HWND owner, Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ReportUnexpectedFailure(owner, e.what());
  } catch (...) {
    ReportUnexpectedFailure(owner, "unknown failure");
  }
}

// A window's procedure replaced by one of ours, which hands what it leaves to the one it replaced.
// Every replacement of a window procedure in the program goes through here. A plain replacement:
// the common controls' subclassing looks up a window property on every message, which makes a bulk
// change of a list many times slower.
class ReplacedProcedure {
 public:
  // Puts `ours` in place of the window's procedure and keeps the one it replaces. Nothing happens
  // when `ours` is already in place.
  void Install(HWND hwnd, WNDPROC ours);
  // Puts the kept procedure back while ours is still in place (otherwise ours stays, passing
  // everything on). The kept procedure stays known.
  void PutBack();
  // The procedure ours replaced; null before Install.
  WNDPROC Previous() const { return previous_; }
  // Hands a message to the procedure ours replaced (the default procedure when there is none).
  LRESULT PassOn(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) const;

 private:
  HWND hwnd_ = nullptr;
  WNDPROC ours_ = nullptr;
  WNDPROC previous_ = nullptr;
};

}  // namespace ui
