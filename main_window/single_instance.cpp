#include "main_window/single_instance.h"

#include <windows.h>

#include <utility>

#include "common/handles.h"

namespace StartUp {
namespace {

std::optional<bool>& Override() {
  static std::optional<bool> answer;
  return answer;
}

// Kept open for the life of the process (the system closes it at the end) unless start-up fails.
win::KernelHandle& InstanceMutex() {
  static win::KernelHandle mutex;
  return mutex;
}

bool& Owned() {
  static bool owned = false;
  return owned;
}

// Ownership, not mere existence: a second start holds the mutex open too, and the owner's end
// (even a crash, which abandons it) frees it for the next start.
bool TryToOwn() {
  if (!Owned() && InstanceMutex()) {
    const DWORD wait = WaitForSingleObject(InstanceMutex().Get(), 0);
    Owned() = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  }
  return Owned();
}

bool CheckMutex() {
  static const bool opened = [] {
    InstanceMutex().Attach(CreateMutexW(nullptr, FALSE, L"Tallowick.SingleInstance"));
    return TryToOwn();
  }();
  (void)opened;
  // Without the named object nobody can be found to hand over to: run as the first instance.
  return InstanceMutex() && !Owned();
}

}  // namespace

bool AnotherInstanceRunning() {
  if (Override()) return *Override();
  return CheckMutex();
}

bool ClaimInstance() {
  if (Override()) return false;
  CheckMutex();
  return TryToOwn();
}

void OverrideAnotherInstanceRunning(std::optional<bool> answer) { Override() = answer; }

void ReleaseInstance() {
  if (std::exchange(Owned(), false)) ReleaseMutex(InstanceMutex().Get());
  InstanceMutex().Close();
}

}  // namespace StartUp
