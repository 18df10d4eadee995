// The online manual, shown in a browser window of the platform's automation object. The main window
// holds one such browser from the first use until the user closes it; where no browser object can
// be made the address is handed to the shell instead.
#pragma once

#include <functional>
#include <memory>
#include <string>

// The program's online manual page.
inline constexpr wchar_t kOnlineManualAddress[] = L"https://tallowick.example.org/manual/";

class BrowserWindow {
 public:
  virtual ~BrowserWindow() = default;
  // Shows the page in the browser window and makes the window visible; false when it could not.
  virtual bool Navigate(const std::wstring& address) = 0;
};

class OnlineManual {
 public:
  // Makes a browser that calls `quitNotice` when its window is closed; null when none can be made.
  using Factory = std::function<std::unique_ptr<BrowserWindow>(std::function<void()> quitNotice)>;

  ~OnlineManual();

  // Shows the manual, or another page of the program's site: in the browser held (made first when
  // none is), else through the shell.
  void Show(const std::wstring& address = kOnlineManualAddress);
  bool HoldsBrowser() const { return browser_ != nullptr; }
  // Lets go of the browser (the program's end): its window stays open for the user.
  void Release() {
    browser_.reset();
    closed_.reset();
  }

  // Tests replace the platform's browser; an empty factory restores it. Returns the previous one.
  static Factory SetFactory(Factory factory);

 private:
  // The browser's window was closed: it is no longer held. It is released at the next use, not
  // inside its own notice.
  void QuitNotice();

  std::unique_ptr<BrowserWindow> browser_;
  std::unique_ptr<BrowserWindow> closed_;
};
