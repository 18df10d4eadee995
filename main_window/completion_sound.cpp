/*
 * Sends an MCI command to winmm.dll, loaded on demand, unless a hook is set to take it instead.
 */
#include "main_window/completion_sound.h"

#include <windows.h>
#include <mmsystem.h>

#include <optional>
#include <utility>

#include "common/libraries.h"
#include "common/text.h"

namespace {

MciHook& MciCommandHook() {
  static MciHook hook;
  return hook;
}

}  // namespace

int32_t SendMciCommand(const std::wstring& command) {
  // The hook comes before the conversion, so it also sees text the code page cannot hold.
  if (const MciHook& hook = MciCommandHook()) return hook(command);
  const std::optional<std::string> bytes = text::ToAnsiExact(command);
  if (!bytes) return MCIERR_UNRECOGNIZED_COMMAND;
  const auto send = Libraries::System<decltype(mciSendStringA)>(L"winmm.dll", "mciSendStringA");
  if (!send) return MCIERR_DEVICE_NOT_INSTALLED;
  char returned[] = "1";
  // The reply length is 0, so no reply text is asked for.
  return static_cast<int32_t>(send(bytes->c_str(), returned, 0, nullptr));
}

MciHook SetMciHook(MciHook hook) { return std::exchange(MciCommandHook(), std::move(hook)); }
