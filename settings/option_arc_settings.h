// The compression options that frmOptionArc edits: its 24 keys of "Tallowick.ini", read into the
// texts its controls show and written back from them. Plain functions, so the stored bytes are
// tested without a window.
#pragma once

#include <string>
#include <vector>

#include "common/setting_keys.h"

namespace OptionArc {

enum class Kind {
  Check,  // a check box: 0, 1 or 2
  List,   // an editable list
  Text,   // a text box
};

struct Setting {
  const wchar_t* control;
  Kind kind;
  const wchar_t* caption;  // a check box's caption; null for the others
  ::Setting::Key key;      // with its default
  bool integer;            // read as an integer and shown as its decimal text
  std::vector<const wchar_t*> items;  // a list's items
};

// The 24 settings in the order they are read and written.
const std::vector<Setting>& Settings();

// What each control starts with, in the order of Settings(): a check box its value (0 clear, 1
// ticked, 2 greyed); a list or text box its stored text, an integer key as its decimal text. A value
// the control cannot hold (an integer the settings file's reading refuses, a check box value outside
// 0..2) gives the default.
std::vector<std::wstring> Load();

// Writes each control's text to its key, in the order of Settings(), exactly as given.
void Save(const std::vector<std::wstring>& values);

}  // namespace OptionArc
