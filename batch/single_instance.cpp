#include "batch/single_instance.h"

#include <windows.h>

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

bool CheckMutex() {
  static const bool running = [] {
    HANDLE handle = CreateMutexW(nullptr, FALSE, L"Tallowick.SingleInstance");
    const bool exists = handle && GetLastError() == ERROR_ALREADY_EXISTS;
    InstanceMutex().Attach(handle);
    return exists;
  }();
  return running;
}

}  // namespace

bool AnotherInstanceRunning() {
  if (Override()) return *Override();
  return CheckMutex();
}

void OverrideAnotherInstanceRunning(std::optional<bool> answer) { Override() = answer; }

void ReleaseInstance() { InstanceMutex().Close(); }

}  // namespace StartUp
