// The user file list (also "original.lst"), the list's sort and the filter's terms: the decisions
// behind the list commands, as plain functions over texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace FileList {

// The lines of a list file in the system code page: a line ends at CR or at CR LF (a lone LF stays
// inside the line); an empty line is a line; text after the last line end is one more line.
std::vector<std::wstring> ReadLines(std::string_view bytes);

// The bytes of a list file: every item and a CR LF, in order. Nothing when an item cannot be held
// by the code page exactly (its short form is taken when it has one); `refused` names that item.
std::optional<std::string> Bytes(const std::vector<std::wstring>& items, std::wstring* refused = nullptr);

// The name a list is saved under: ".txt" is appended unless it ends in ".txt" or ".csv", in any case.
std::wstring SaveName(const std::wstring& chosen);

// The items in ascending order of the [GENERAL] SORT field: 0 the full path, 1 the folder, 2 the
// file name; equal keys keep their order. Any other key leaves the order as it is.
std::vector<std::wstring> Sorted(std::vector<std::wstring> items, int key);

}  // namespace FileList

namespace Filtering {

// The terms of a filter text: split at every blank (two blanks in a row, or one at an end, give an
// empty term). No terms at all for an empty text: that field is not tested.
std::vector<std::wstring> Terms(const std::wstring& text);

// True when a name term occurs in the item before its last "." (folders included), or an extension
// term occurs in the text after it; plain and case-sensitive. An item without "." is all name with
// an empty extension.
bool Matches(const std::wstring& item, const std::vector<std::wstring>& nameTerms,
             const std::vector<std::wstring>& extensionTerms);

// The items a filter leaves: the matching ones with `include`, the others without.
std::vector<std::wstring> Apply(const std::vector<std::wstring>& items, const std::wstring& nameText,
                                const std::wstring& extensionText, bool include);

// True when `text` is to be appended to a history holding `lines`: not empty and not there yet
// (case-sensitive).
bool AddsToHistory(const std::vector<std::wstring>& lines, const std::wstring& text);

}  // namespace Filtering
