#include "settings/folder_right_click.h"

namespace Resistry_RightClick {

using ShellRegistry::ReadResult;
using ShellRegistry::ReadStatus;

std::wstring FolderCommand(const std::wstring& programFile) { return L"\"" + programFile + L"\" \"%1\""; }

bool SetFolderRightClickMenu(ShellRegistry::ClassesRoot& registry, const std::wstring& action,
                             const std::wstring& programFile) {
  if (action != L"Set") {
    registry.DeleteKey(kCommandKey);
    registry.DeleteKey(kEntryKey);
    return true;
  }
  const ReadResult caption = registry.Read(kEntryKey, L"");
  // An entry that is there but cannot be read may be someone else's: it is left alone.
  if (caption.status == ReadStatus::Unreadable) return false;
  const bool blank = caption.status != ReadStatus::Value || caption.text.empty() || caption.text == L"-1";
  // An entry of the same place with another caption belongs to someone else.
  if (!blank && caption.text != kCaption) return true;
  // A command without its caption would show the key's bare name in the menu.
  if (blank && !registry.Write(kEntryKey, L"", kCaption)) return false;
  // A moved or renamed program would leave an entry that starts nothing: the command follows it.
  const std::wstring command = FolderCommand(programFile);
  const ReadResult stored = registry.Read(kCommandKey, L"");
  if (stored.status == ReadStatus::Value && stored.text == command) return true;
  return registry.Write(kCommandKey, L"", command);
}

bool HasFolderRightClickMenu(ShellRegistry::ClassesRoot& registry) {
  const ReadResult caption = registry.Read(kEntryKey, L"");
  return caption.status == ReadStatus::Value && caption.text == kCaption;
}

bool ApplyFolderRightClickMenu(ShellRegistry::ClassesRoot& registry, bool wanted, const std::wstring& programFile) {
  return SetFolderRightClickMenu(registry, wanted ? L"Set" : L"Delete", programFile);
}

}  // namespace Resistry_RightClick
