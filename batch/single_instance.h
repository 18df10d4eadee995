// Whether another instance of the program runs in this session: a named mutex, created once at the
// very start of the process and held until it ends.
#pragma once

#include <optional>

namespace StartUp {

// The first call creates the mutex; every call returns what that first call found.
bool AnotherInstanceRunning();

// Gives the claim up before the process ends, so that the next start runs as the first instance.
void ReleaseInstance();

// Tests running beside a real instance fix the answer (nullopt asks the mutex again).
void OverrideAnotherInstanceRunning(std::optional<bool> answer);

}  // namespace StartUp
