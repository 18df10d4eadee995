// Conversion between the program's UTF-16 text and ANSI bytes in the system code page, used only at
// the edges that need bytes: the settings files, the archiver libraries, files other programs read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text {

// UTF-16 to the system code page, character for character; nothing when a character cannot be
// held. No best-fit look-alike is ever taken: "cafe" for "café" or "\" for "¥" would name
// another file.
std::optional<std::string> ToAnsiExact(std::wstring_view wide);

// UTF-16 to the system code page for text that is only read by people (log lines, failure
// texts): a character the code page cannot hold becomes "?", never a look-alike.
std::string ToAnsi(std::wstring_view wide);

// System code page to UTF-16.
std::wstring FromAnsi(std::string_view ansi);
// The same, but a byte or byte pair the code page does not define becomes U+FFFD (which
// ToAnsiExact cannot hold) instead of a look-alike: for names that may go back to the code page.
std::wstring FromAnsiMarked(std::string_view ansi);

// The longest prefix of `ansi` that is at most `maxBytes` long and does not end inside a
// double-byte character.
std::string_view CutAnsi(std::string_view ansi, size_t maxBytes);

// The text in upper or in lower case, as the platform maps the case of every character.
std::wstring Upper(std::wstring text);
std::wstring Lower(std::wstring text);

// The text without the blanks (spaces) at both ends.
std::wstring TrimBlanks(const std::wstring& text);

}  // namespace text
