// The end of the program ("End"): production ends the process at once, without any shut-down steps;
// tests replace it to observe the end and go on.
#pragma once

#include <functional>

namespace ui {

using ProgramEndHandler = std::function<void(unsigned exitCode)>;

// Ends the program. When a test's handler returns, the caller returns too.
void EndProgram(unsigned exitCode = 0);

// Installs a handler (an empty one restores the default) and returns the previous one.
ProgramEndHandler SetProgramEndHandler(ProgramEndHandler handler);

}  // namespace ui
