// The queued-file list.
#include "batch/form1.h"

void Form1::AddArchiveList(std::wstring& strCommand) {
  // Placeholder until the queued-file list lands: blank-separated paths, no quoting, no folders.
  size_t start = 0;
  while (start < strCommand.size()) {
    size_t end = strCommand.find(L' ', start);
    if (end == std::wstring::npos) end = strCommand.size();
    if (end > start) List1.AddItem(strCommand.substr(start, end - start));
    start = end + 1;
  }
}

void Form1::List1_DblClick() {
  // Placeholder until the viewer lands.
}
