// Path lists as the command line and a second start's hand-over give them.
#pragma once

#include <optional>
#include <string>

#include "common/paths.h"

namespace PathList {

// One path of a path list (command line, second start's hand-over): paths are parted by single
// blanks, and a path holding blanks is enclosed in double quotes.
struct Token {
  std::wstring path;  // trimmed of blanks; empty for two blanks in a row
  bool last = false;  // the text held nothing after it
};

// Takes the next path off the front of `text`. The text is shortened token by token, but a last
// token stays in it as it stood (quotes included). Nothing when the text is shorter than 3
// characters: such a remainder is no path and stays in the text.
std::optional<Token> TakeToken(std::wstring& text);

// The form in which a file's path is queued: the platform's full form first (the long form reads
// only backslashes and cannot see the current folder, so "C:/a/b.lzh" or "a\..\b.lzh" would name
// another file), then its long form; a path that does not exist, or holds a wildcard, keeps its full
// form. One add operation hands the same cache to each of its paths: many of them share their folders.
std::wstring QueuedForm(const std::wstring& path, Module13::LongFolderCache& folders);

}  // namespace PathList
