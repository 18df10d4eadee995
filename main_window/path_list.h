// Path lists as the command line and a second start's hand-over give them.
#pragma once

#include <optional>
#include <string>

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

}  // namespace PathList
