// The base of every window: one window procedure that finds the object, keeps exceptions inside,
// and hands each message to the window's own handler.
#pragma once

#include <windows.h>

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

 protected:
  // Registers `className` on first use and creates the window (hidden unless WS_VISIBLE).
  // Positions are in twips.
  bool CreateFrame(const wchar_t* className, const std::wstring& caption, DWORD style, DWORD exStyle,
                   HWND owner, HMENU menu, int left, int top, int width, int height);
  // Destroys the window (no Unload handler runs).
  void DestroyFrame();

  // Every message of the window after WM_NCCREATE. The default passes it to DefWindowProc.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Called after WM_NCDESTROY: the handle is gone.
  virtual void OnDestroyed() {}

 private:
  HWND hwnd_ = nullptr;
};

// Shows an unexpected failure that reached a window procedure: a critical message box.
void ReportUnexpectedFailure(HWND owner, const char* what);

}  // namespace ui
