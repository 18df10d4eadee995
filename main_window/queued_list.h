// The queued-file list's pieces outside Form1: the folder walk (Module11) and the size panel text.
#pragma once

#include <cstdint>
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

namespace QueuedList {

// Counts and indexes of the list are 16-bit everywhere the batch reads them.
inline constexpr int kMaxItems = 32767;

// Tells the user that the list was full and the rest was not queued.
void TellListFull();

}  // namespace QueuedList

namespace Module11 {

// Queues every file in the folder and its sub-folders, depth first, in the order the platform lists
// them; returns how many were queued. A linked folder (reparse point) is queued as one item, never
// walked. A folder that cannot be read adds nothing.
int32_t AddFolderFiles(const std::wstring& path);

}  // namespace Module11

// Status panel 3 for an unpacked size: whole bytes grouped by thousands with the locale's separator
// (no digits at all for 0), then "Bytes".
std::wstring UnpackedSizeText(double bytes);
