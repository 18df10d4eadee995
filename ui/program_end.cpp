/*
 * Passes the exit code to the installed handler and returns after it, or calls ExitProcess when
 * the handler is empty.
 */
#include "ui/program_end.h"

#include <windows.h>

#include <utility>

namespace ui {
namespace {

ProgramEndHandler& Handler() {
  static ProgramEndHandler handler;
  return handler;
}

}  // namespace

void EndProgram(unsigned exitCode) {
  if (Handler()) {
    Handler()(exitCode);
    return;
  }
  ExitProcess(exitCode);
}

ProgramEndHandler SetProgramEndHandler(ProgramEndHandler handler) {
  return std::exchange(Handler(), std::move(handler));
}

}  // namespace ui
