// The texts a settings window is about to write, checked before it writes any of them: the settings
// file leaves out a text the code page cannot hold, and the user would take it for saved.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace StorableTexts {

struct Field {
  const wchar_t* name;  // as the user finds it: the page and the control's label
  const std::wstring* text;
  bool path = false;  // a file or folder, which can also be stored by its short name
};

// True when the settings file can store every text. Otherwise one message owned by `owner` names
// the fields it cannot store, and the window is to write nothing.
bool AllStorable(HWND owner, const std::vector<Field>& fields);

}  // namespace StorableTexts
