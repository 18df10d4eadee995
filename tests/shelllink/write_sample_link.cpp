// Writes one shortcut through Corvane.dll, for the check with an outside reader of the file:
//   write_sample_link <link> <target> <working folder> <arguments> <hot key> <show command>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/handles.h"
#include "shelllink/corvane.h"

namespace {

void Put(char (&field)[corvane::kTextBytes], const char* text) {
  std::strncpy(field, text, sizeof field - 1);
  field[sizeof field - 1] = '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fputs("usage: write_sample_link link target folder arguments hotkey showcmd\n", stderr);
    return 2;
  }
  const win::Module dll(LoadLibraryW(L"Corvane.dll"));
  const auto set = reinterpret_cast<corvane::SetShellLinkStatusProc>(
      reinterpret_cast<void*>(GetProcAddress(dll.Get(), "SetShellLinkStatus")));
  if (!set) {
    std::fputs("Corvane.dll or its SetShellLinkStatus is missing\n", stderr);
    return 2;
  }
  corvane::ShellLinkInfo info{};
  Put(info.Path, argv[2]);
  Put(info.WorkingDirectory, argv[3]);
  Put(info.Arguments, argv[4]);
  info.Hotkey = static_cast<std::uint16_t>(std::strtoul(argv[5], nullptr, 0));
  info.ShowCmd = std::atoi(argv[6]);
  const corvane::ShellLinkStatus status = set(argv[1], &info);
  if (status != 0) std::fprintf(stderr, "SetShellLinkStatus gave %d\n", static_cast<int>(status));
  return status == 0 ? 0 : 1;
}
