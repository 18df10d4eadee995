// Answers the message boxes of another process, as a user would, and records each one.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AnsweredBox {
  std::wstring title;
  std::wstring text;
  int button;  // IDOK, IDYES, IDNO, ...

  bool operator==(const AnsweredBox&) const = default;
};

class MessageBoxAnswerer {
 public:
  // Chooses the button for a box from its title and text.
  using Rule = std::function<int(const std::wstring& title, const std::wstring& text)>;

  // Watches the process's windows from a thread of its own until destroyed.
  MessageBoxAnswerer(HANDLE process, Rule rule);
  ~MessageBoxAnswerer();
  MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
  MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

  // The boxes answered so far, in the order they came.
  std::vector<AnsweredBox> Answered() const;

 private:
  void Watch();

  DWORD processId_;
  Rule rule_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<AnsweredBox> answered_;
  std::thread thread_;
};
