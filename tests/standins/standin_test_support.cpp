/*
 * Calls the command function of a loaded library, and runs a program to its end while gathering
 * what it prints. Failures are reported without stopping the test, so callers still get a value
 * back: -1 from a missing command function, or a ProgramRun that keeps exit code 0xFFFFFFFF.
 */
#include "standin_test_support.h"

#include "common/text.h"

namespace standin_tests {

Library::Library(const std::wstring& file, std::string prefix)
    : module_(LoadLibraryW(Bin(file).c_str())), prefix_(std::move(prefix)) {}

int Library::Command(const std::string& line) const {
  const auto command = Get<CommandFn>("");
  if (!command) {
    ADD_FAILURE() << "no command function " << prefix_;
    return -1;
  }
  char output[1024] = {};
  return command(kWindow, line.c_str(), output, sizeof(output));
}

ProgramRun RunProgram(const std::wstring& commandLine) {
  ProgramRun run;
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    ADD_FAILURE() << "no pipe";
    return run;
  }
  win::KernelHandle reader(readEnd), writer(writeEnd);
  // CreatePipe made both ends inheritable; the child is to receive only the write end.
  SetHandleInformation(reader.Get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writer.Get();
  startup.hStdError = writer.Get();
  PROCESS_INFORMATION process{};
  std::wstring line = commandLine;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    ADD_FAILURE() << "cannot start " << Ansi(commandLine);
    return run;
  }
  win::KernelHandle processHandle(process.hProcess), thread(process.hThread);
  // ReadFile sees the end of the pipe only when every write handle is closed, so this copy must go
  // before the loop.
  writer.Close();
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(reader.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) run.output.append(buffer, read);
  // Waiting comes after draining, because a child facing a full pipe would block and never exit.
  WaitForSingleObject(processHandle.Get(), INFINITE);
  GetExitCodeProcess(processHandle.Get(), &run.exitCode);
  return run;
}

std::string Ansi(const std::wstring& wide) { return text::ToAnsi(wide); }

std::wstring Bin(const std::wstring& file) { return testing_support::ProgramFolder() + file; }

}  // namespace standin_tests
