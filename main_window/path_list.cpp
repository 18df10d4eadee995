#include "main_window/path_list.h"

#include "common/file_system.h"
#include "common/text.h"

namespace PathList {

std::optional<Token> TakeToken(std::wstring& text) {
  if (text.size() < 3) return std::nullopt;
  Token token;
  if (text[0] == L'"') {
    const size_t close = text.find(L'"', 1);
    if (close == std::wstring::npos) {
      token = {text.substr(1), true};  // never closed: the rest is the path
    } else {
      token = {text.substr(1, close - 1), close == text.size() - 1};
      // The closing quote and the one character after it (normally the blank) are dropped.
      if (!token.last) text.erase(0, close + 2);
    }
  } else {
    const size_t blank = text.find(L' ');
    if (blank == std::wstring::npos) {
      token = {text, true};
    } else {
      token = {text.substr(0, blank), false};
      text.erase(0, blank + 1);
    }
  }
  token.path = text::TrimBlanks(token.path);
  return token;
}

std::wstring QueuedForm(const std::wstring& path, Module13::LongFolderCache& folders) {
  const std::wstring full = FileSystem::FullPath(path);
  const std::wstring longPath = Module13::ExpandLongPath(full, folders);
  return longPath.empty() ? full : longPath;
}

}  // namespace PathList
