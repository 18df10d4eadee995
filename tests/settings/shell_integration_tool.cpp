// Runs the shell integration against the system's registry and shell-link object, for a script that
// reads the results back with outside tools (reg, lnkinfo).
//   associate <mode> <program file> <program folder> [codes that are wanted...]
//   rightclick Set|Delete <program file>
//   rightclick-present (exit code 0 when the program's entry is there, 3 when not)
//   shortcuts <SendTo folder> <desktop folder> <program file> <program folder> <sendto> <normal> <easy>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "settings/file_associations.h"
#include "settings/folder_right_click.h"
#include "settings/shortcuts.h"

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::wstring> args(argv + 1, argv + argc);
  if (args.size() >= 4 && args[0] == L"associate") {
    std::array<bool, Registry_Link::kTypeCount> wanted{};
    for (size_t i = 0; i < Registry_Link::kTypeCount; ++i) {
      wanted[i] = std::find(args.begin() + 4, args.end(), Registry_Link::kTypeCodes[i]) != args.end();
    }
    ShellRegistry::SystemClassesRoot registry;
    const auto failed =
        Registry_Link::ApplyFileAssociations(registry, wanted, {args[2], args[3], _wtoi(args[1].c_str())});
    for (const auto& code : failed) std::fwprintf(stderr, L"not set: %ls\n", code.c_str());
    return failed.empty() ? 0 : 2;
  }
  if (args.size() == 3 && args[0] == L"rightclick") {
    ShellRegistry::SystemClassesRoot registry;
    return Resistry_RightClick::SetFolderRightClickMenu(registry, args[1], args[2]) ? 0 : 2;
  }
  if (args.size() == 1 && args[0] == L"rightclick-present") {
    ShellRegistry::SystemClassesRoot registry;
    return Resistry_RightClick::HasFolderRightClickMenu(registry) ? 0 : 3;
  }
  if (args.size() == 8 && args[0] == L"shortcuts") {
    const Module18::ShortcutProgram program{args[3], args[4]};
    // Each shortcut is handled even when the one before failed.
    const Module18::ShortcutResult results[] = {
        Module18::UpdateSendToShortcut(args[5] == L"1", args[1], program),
        Module18::SetDesktopShortcut(args[6] == L"1", L"Normal", args[2], program),
        Module18::SetDesktopShortcut(args[7] == L"1", L"DDMode", args[2], program)};
    const bool failed = std::count(std::begin(results), std::end(results), Module18::ShortcutResult::Failed) > 0;
    return failed ? 2 : 0;
  }
  std::fwprintf(stderr, L"usage: see the source\n");
  return 1;
}
