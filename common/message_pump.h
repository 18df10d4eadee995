// The windows of this thread go on working while the program waits for something.
#pragma once

#include <windows.h>

#include <functional>

namespace MessagePump {

// Dispatches every message waiting for this thread, except those that `keep` takes for itself.
// False when it met the end of the message loop (WM_QUIT): that is posted again for the main loop
// to see, and nothing after it is taken.
bool DispatchWaiting(const std::function<bool(const MSG&)>& keep = {});

}  // namespace MessagePump
