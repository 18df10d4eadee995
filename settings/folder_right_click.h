// The entry of the shell's right-click menu of folders that adds the folder to the program's list
// (Resistry_RightClick).
#pragma once

#include <string>

#include "settings/classes_root.h"

namespace Resistry_RightClick {

inline constexpr wchar_t kEntryKey[] = L"Directory\\shell\\Tlwk.Add";
inline constexpr wchar_t kCommandKey[] = L"Directory\\shell\\Tlwk.Add\\command";
inline constexpr wchar_t kCaption[] = L"Tallowickへ追加";

// The command of the entry for the running program's full path.
std::wstring FolderCommand(const std::wstring& programFile);

// "Set" (exact) creates the entry, or rewrites its command when it names another program; every
// other action removes it. Returns false when a value could not be written (the caller tells the
// user); failed removals are quiet, an absent entry is the usual case.
bool SetFolderRightClickMenu(ShellRegistry::ClassesRoot& registry, const std::wstring& action,
                             const std::wstring& programFile);

// Whether the program's entry is there: the entry key carries the program's caption.
bool HasFolderRightClickMenu(ShellRegistry::ClassesRoot& registry);

// The box's value: on sets the entry, off removes it.
bool ApplyFolderRightClickMenu(ShellRegistry::ClassesRoot& registry, bool wanted, const std::wstring& programFile);

}  // namespace Resistry_RightClick
