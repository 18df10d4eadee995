/*
 * Converts a list file's bytes to item texts and back, and sorts or filters such items. Each
 * function works only on its arguments and keeps nothing between calls. ReadLines and Bytes are
 * counterparts, though Bytes can refuse a whole list. Apply splits both filter texts once with
 * Terms, then asks Matches about each item in turn.
 */
#include "main_window/file_list.h"

#include <windows.h>

#include <algorithm>

#include "common/ansi_path.h"
#include "common/paths.h"
#include "common/text.h"

namespace FileList {

std::vector<std::wstring> ReadLines(std::string_view bytes) {
  // CR and LF are never the second byte of a double-byte character: the bytes split safely.
  std::vector<std::wstring> lines;
  size_t start = 0;
  // "a\r\n\r\nb" gives "a", "" and "b"; "a\r\n" gives just "a", because `start` then equals the
  // size and the loop ends.
  while (start < bytes.size()) {
    const size_t cr = bytes.find('\r', start);
    if (cr == std::string_view::npos) {
      lines.push_back(text::FromAnsi(bytes.substr(start)));
      break;
    }
    lines.push_back(text::FromAnsi(bytes.substr(start, cr - start)));
    start = cr + 1;
    if (start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return lines;
}

std::optional<std::string> Bytes(const std::vector<std::wstring>& items, std::wstring* refused) {
  std::string bytes;
  for (const std::wstring& item : items) {
    // An empty item skips the path conversion and is written as a bare CR LF, which ReadLines
    // turns back into an empty line.
    std::optional<std::string> line = item.empty() ? std::string() : AnsiPath::Bytes(item);
    if (!line) {
      if (refused) *refused = item;
      return std::nullopt;
    }
    bytes += *line;
    bytes += "\r\n";
  }
  return bytes;
}

std::wstring SaveName(const std::wstring& chosen) {
  // "A.CSV" is kept, "list" becomes "list.txt". A name under four characters is compared whole and
  // cannot match.
  const std::wstring end = text::Lower(chosen.size() >= 4 ? chosen.substr(chosen.size() - 4) : chosen);
  return end == L".csv" || end == L".txt" ? chosen : chosen + L".txt";
}

std::vector<std::wstring> Sorted(std::vector<std::wstring> items, int key) {
  if (key < 0 || key > 2) return items;
  auto field = [key](const std::wstring& item) {
    return key == 1 ? Module5::GetParentFolder(item) : key == 2 ? Module5::GetFileName(item) : item;
  };
  // Case-blind, as file names are; no length limit.
  std::stable_sort(items.begin(), items.end(), [&](const std::wstring& a, const std::wstring& b) {
    // Equal keys must yield false here: stable_sort needs a strict order, and keeps such items as
    // they came.
    const std::wstring x = field(a), y = field(b);
    return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
           CSTR_LESS_THAN;
  });
  return items;
}

}  // namespace FileList

namespace Filtering {

std::vector<std::wstring> Terms(const std::wstring& text) {
  std::vector<std::wstring> terms;
  if (text.empty()) return terms;
  size_t start = 0;
  for (;;) {
    const size_t blank = text.find(L' ', start);
    // "a  b" with two blanks gives "a", "" and "b".
    terms.push_back(text.substr(start, blank == std::wstring::npos ? std::wstring::npos : blank - start));
    if (blank == std::wstring::npos) return terms;
    start = blank + 1;
  }
}

bool Matches(const std::wstring& item, const std::vector<std::wstring>& nameTerms,
             const std::vector<std::wstring>& extensionTerms) {
  // "C:\x\a.tar.gz" splits into "C:\x\a.tar" and "gz".
  const size_t dot = item.rfind(L'.');
  const std::wstring name = dot == std::wstring::npos ? item : item.substr(0, dot);
  const std::wstring extension = dot == std::wstring::npos ? std::wstring() : item.substr(dot + 1);
  auto occurs = [](const std::wstring& within, const std::vector<std::wstring>& terms) {
    return std::any_of(terms.begin(), terms.end(),
                       [&](const std::wstring& term) { return within.find(term) != std::wstring::npos; });
  };
  return occurs(name, nameTerms) || occurs(extension, extensionTerms);
}

std::vector<std::wstring> Apply(const std::vector<std::wstring>& items, const std::wstring& nameText,
                                const std::wstring& extensionText, bool include) {
  const std::vector<std::wstring> names = Terms(nameText), extensions = Terms(extensionText);
  std::vector<std::wstring> kept;
  for (const std::wstring& item : items) {
    // With both filter texts empty nothing matches: `include` then keeps no item, and its opposite
    // keeps them all.
    if (Matches(item, names, extensions) == include) kept.push_back(item);
  }
  return kept;
}

bool AddsToHistory(const std::vector<std::wstring>& lines, const std::wstring& text) {
  return !text.empty() && std::find(lines.begin(), lines.end(), text) == lines.end();
}

}  // namespace Filtering
