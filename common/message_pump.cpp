#include "common/message_pump.h"

namespace MessagePump {

bool DispatchWaiting(const std::function<bool(const MSG&)>& keep) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the main loop must still see it
      return false;
    }
    if (keep && keep(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

}  // namespace MessagePump
