// Whether another instance of the program runs in this session: a named mutex, owned by the main
// thread of the instance that runs as the first, from the very start of its process to its end.
#pragma once

#include <optional>

namespace StartUp {

// The first call opens the mutex and tries to own it; every call returns what that first call
// found, until ClaimInstance succeeds.
bool AnotherInstanceRunning();

// Tries again to own the mutex, as a second start does while the first instance ends: true when
// this process owns it now (the first instance has ended). Called on the main thread.
bool ClaimInstance();

// Gives the claim up before the process ends, so that the next start runs as the first instance.
void ReleaseInstance();

// Tests running beside a real instance fix the answer (nullopt asks the mutex again); while it is
// fixed, ClaimInstance answers that the claim is taken.
void OverrideAnotherInstanceRunning(std::optional<bool> answer);

}  // namespace StartUp
