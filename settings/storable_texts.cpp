/*
 * Gathers the labels of the fields whose text Module4::CanStore refuses into one message, so the
 * user sees them together, and returns true without a message when there are none.
 */
#include "settings/storable_texts.h"

#include "common/settings_file.h"
#include "ui/prompt.h"

namespace StorableTexts {

bool AllStorable(HWND owner, const std::vector<Field>& fields) {
  std::wstring names;
  bool path = false;
  for (const Field& field : fields) {
    if (Module4::CanStore(*field.text)) continue;
    names += L"  " + std::wstring(field.name) + L"\r\n";
    // One refused path field is enough to add the short-name hint.
    path = path || field.path;
  }
  if (names.empty()) return true;
  std::wstring message = L"次の項目に、このシステムの文字コードで保存できない文字があります。\r\n\r\n" + names +
                         L"\r\n直してから、もう一度 OK を押してください。設定はまだ何も保存していません。";
  if (path) message += L"\r\n既にあるファイルやフォルダは、その短い名前で保存できます。";
  ui::Prompt::Message(owner, message, ui::kProgramName, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

}  // namespace StorableTexts
