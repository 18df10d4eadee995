/*
 * Asks the shared character test about a name and, only when it fails, shows an error box before
 * returning false.
 */
#include "ui/file_name_check.h"

#include <windows.h>

#include "common/paths.h"
#include "ui/prompt.h"

namespace Module5 {

bool IsValidFileName(const std::wstring& name) {
  if (!HasForbiddenFileNameCharacter(name)) return true;
  ui::Prompt::Message(GetActiveWindow(), L"ファイル名に次の文字は使えません。\r\n\\ / : , * ? \" < > |",
                      ui::kProgramName, MB_OK | MB_ICONERROR);
  return false;
}

}  // namespace Module5
