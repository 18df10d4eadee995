#include "main_window/queued_list.h"

#include <windows.h>

#include <utility>

#include "main_window/form1.h"
#include "ui/prompt.h"

namespace QueuedList {
namespace {

// Set when an add was refused because the list was full; the add operation tells the user once.
bool listFullRefused = false;
int bulkDepth = 0;

}  // namespace

void TellListFull() {
  ui::Prompt::Message(form1().Handle(),
                      L"ファイルリストに登録できるのは" + std::to_wstring(kMaxItems) +
                          L"ファイルまでです。\r\n残りのファイルは登録されませんでした。",
                      ui::kProgramName, MB_OK | MB_ICONEXCLAMATION);
}

int32_t AppendItem(const std::wstring& item) {
  ui::ListBox& list = form1().List1;
  if (list.ListCount() >= kMaxItems) {
    listFullRefused = true;
    return 0;
  }
  list.AddItem(item);
  return 1;
}

bool FullRefused() { return listFullRefused; }

bool TakeFullRefusal() { return std::exchange(listFullRefused, false); }

BulkChange::BulkChange() {
  if (bulkDepth++ > 0) return;
  ui::ListBox& list = form1().List1;
  wasVisible_ = list.Visible();
  if (wasVisible_) list.SetVisible(false);
  SendMessageW(list.Handle(), WM_SETREDRAW, FALSE, 0);
}

BulkChange::~BulkChange() {
  if (--bulkDepth > 0) return;
  ui::ListBox& list = form1().List1;
  SendMessageW(list.Handle(), WM_SETREDRAW, TRUE, 0);
  list.SetVisible(wasVisible_);  // the message may set the visible style itself
}

}  // namespace QueuedList
