#include "message_boxes.h"

#include <set>

namespace {

constexpr int kTextId = 0xFFFF;  // the static that holds a message box's text

struct Search {
  DWORD processId;
  std::vector<HWND> boxes;
};

BOOL CALLBACK CollectBoxes(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (owner == search->processId && std::wstring(className) == L"#32770" && IsWindowVisible(window)) {
    search->boxes.push_back(window);
  }
  return TRUE;
}

std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

}  // namespace

MessageBoxAnswerer::MessageBoxAnswerer(HANDLE process, Rule rule)
    : processId_(GetProcessId(process)), rule_(std::move(rule)), thread_([this] { Watch(); }) {}

MessageBoxAnswerer::~MessageBoxAnswerer() {
  stop_ = true;
  thread_.join();
}

std::vector<AnsweredBox> MessageBoxAnswerer::Answered() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return answered_;
}

void MessageBoxAnswerer::Watch() {
  std::set<HWND> done;  // a box stays listed for a moment after its answer was posted
  while (!stop_) {
    Search search{processId_, {}};
    EnumWindows(&CollectBoxes, reinterpret_cast<LPARAM>(&search));
    for (HWND box : search.boxes) {
      if (done.count(box)) continue;
      HWND textControl = GetDlgItem(box, kTextId);
      if (!textControl) continue;  // not a message box
      wchar_t text[2048] = {};
      GetWindowTextW(textControl, text, 2048);
      AnsweredBox answered{TextOf(box), text, IDOK};
      answered.button = rule_(answered.title, answered.text);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        answered_.push_back(answered);
      }
      done.insert(box);
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(answered.button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(box, answered.button)));
    }
    // Forget boxes that are gone, so that a later box given the same handle is answered too.
    for (auto it = done.begin(); it != done.end();) it = IsWindow(*it) ? std::next(it) : done.erase(it);
    Sleep(50);
  }
}
