#include "main_window/file_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::wstring>;

TEST(FileListRead, LineRules) {
  const struct {
    std::string_view bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"C:\\a.lzh\r\nC:\\b.zip\r\n", {L"C:\\a.lzh", L"C:\\b.zip"}},  // the final CR LF ends a line, no more
      {"C:\\a.lzh\rC:\\b.zip", {L"C:\\a.lzh", L"C:\\b.zip"}},        // a lone CR ends a line; no end at the end
      {"C:\\a.lzh\nC:\\b.zip\n", {L"C:\\a.lzh\nC:\\b.zip\n"}},       // a lone LF stays inside the line
      {"a\r\n\r\nb\r\n", {L"a", L"", L"b"}},                         // an empty line is an item
      {"\r\n", {L""}},
      {"a\r\r\nb", {L"a", L"", L"b"}},
      // 表 (0x95 0x5C) ends in the byte of "\" and ソ (0x83 0x5C) as well: the split keeps them whole.
      {"C:\\\x95\x5C\\\x83\x5C.lzh\r\n", {L"C:\\表\\ソ.lzh"}},
  };
  for (const auto& c : cases) EXPECT_EQ(FileList::ReadLines(c.bytes), c.lines) << c.bytes;
}

TEST(FileListWrite, EveryItemEndsInCrLfInTheCodePage) {
  EXPECT_EQ(FileList::Bytes({L"C:\\表.lzh", L"", L"C:\\b.zip"}), "C:\\\x95\x5C.lzh\r\n\r\nC:\\b.zip\r\n");
  EXPECT_EQ(FileList::Bytes({}), "");
  std::wstring refused;
  EXPECT_EQ(FileList::Bytes({L"C:\\a.lzh", L"C:\\nowhere\\café.lzh"}, &refused), std::nullopt);
  EXPECT_EQ(refused, L"C:\\nowhere\\café.lzh");
}

TEST(FileListWrite, SaveNameGetsTxtUnlessTxtOrCsv) {
  const struct {
    const wchar_t* chosen;
    const wchar_t* saved;
  } cases[] = {
      {L"C:\\list", L"C:\\list.txt"},
      {L"C:\\list.TXT", L"C:\\list.TXT"},
      {L"C:\\list.Csv", L"C:\\list.Csv"},
      {L"C:\\list.text", L"C:\\list.text.txt"},
      {L"C:\\list.txt.lst", L"C:\\list.txt.lst.txt"},
      {L"txt", L"txt.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileList::SaveName(c.chosen), c.saved) << c.chosen;
}

TEST(FileListSort, ByEachKeyStableOnTies) {
  const std::wstring longName = L"C:\\" + std::wstring(320, L'x') + L"\\a.lzh";
  const Lines items = {L"C:\\b\\a.lzh", L"C:\\a\\b.lzh", longName, L"C:\\A\\c.lzh", L"C:\\a\\a.ZIP"};
  const struct {
    int key;
    Lines sorted;
  } cases[] = {
      {0, {L"C:\\a\\a.ZIP", L"C:\\a\\b.lzh", L"C:\\A\\c.lzh", L"C:\\b\\a.lzh", longName}},
      // The folder only: the three in C:\a keep their order.
      {1, {L"C:\\a\\b.lzh", L"C:\\A\\c.lzh", L"C:\\a\\a.ZIP", L"C:\\b\\a.lzh", longName}},
      // The file name only: the three a.lzh keep their order, the long one among them.
      {2, {L"C:\\b\\a.lzh", longName, L"C:\\a\\a.ZIP", L"C:\\a\\b.lzh", L"C:\\A\\c.lzh"}},
      {5, items},
      {-1, items},
  };
  for (const auto& c : cases) EXPECT_EQ(FileList::Sorted(items, c.key), c.sorted) << "SORT = " << c.key;

  // Enough ties that an unstable sort would reorder them: one name in many folders, by name only.
  Lines many;
  for (int i = 40; i > 0; --i) many.push_back(L"C:\\d" + std::to_wstring(i) + L"\\same.lzh");
  many.push_back(L"C:\\z\\a.lzh");
  Lines expected = {L"C:\\z\\a.lzh"};
  expected.insert(expected.end(), many.begin(), many.end() - 1);
  EXPECT_EQ(FileList::Sorted(many, 2), expected);
}

TEST(FilteringTerms, SplitAtEveryBlank) {
  const struct {
    const wchar_t* text;
    Lines terms;
  } cases[] = {
      {L"", {}},
      {L"abc", {L"abc"}},
      {L"a b", {L"a", L"b"}},
      {L"a  b", {L"a", L"", L"b"}},
      {L"a ", {L"a", L""}},
      {L" ", {L"", L""}},
  };
  for (const auto& c : cases) EXPECT_EQ(Filtering::Terms(c.text), c.terms) << c.text;
}

TEST(FilteringApply, TermsAndMatches) {
  const Lines items = {L"C:\\2004\\a.lzh", L"C:\\x\\b.zip",   L"C:\\x\\c.ZIP",
                       L"C:\\x\\d.gz",     L"C:\\x.y\\noext", L"C:\\x\\e.txt"};
  const struct {
    const wchar_t* name;
    const wchar_t* extension;
    bool include;
    Lines kept;
  } cases[] = {
      {L"", L"", true, {}},  // no terms: nothing matches
      {L"", L"", false, items},
      {L"", L"z", true, {L"C:\\2004\\a.lzh", L"C:\\x\\b.zip", L"C:\\x\\d.gz"}},  // case-sensitive: not .ZIP
      {L"2004", L"", true, {L"C:\\2004\\a.lzh"}},                                // through the folder name
      {L"2004", L"", false, {L"C:\\x\\b.zip", L"C:\\x\\c.ZIP", L"C:\\x\\d.gz", L"C:\\x.y\\noext", L"C:\\x\\e.txt"}},
      {L"a ", L"", true, items},                                                          // the empty term matches all
      {L"2004", L"gz txt", true, {L"C:\\2004\\a.lzh", L"C:\\x\\d.gz", L"C:\\x\\e.txt"}},  // any term of either
      // The last dot of the whole path: here it lies in the folder, so "noext" is extension text.
      {L"", L"noext", true, {L"C:\\x.y\\noext"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Filtering::Apply(items, c.name, c.extension, c.include), c.kept)
        << "name \"" << testing::PrintToString(std::wstring(c.name)) << "\" ext " << c.extension;
  }
}

TEST(FilteringApply, AnItemWithoutDotIsAllName) {
  EXPECT_TRUE(Filtering::Matches(L"C:\\dir\\README", {L"READ"}, {}));
  EXPECT_FALSE(Filtering::Matches(L"C:\\dir\\README", {}, {L"README"}));
  EXPECT_TRUE(Filtering::Matches(L"C:\\dir\\README", {}, {L""}));
}

TEST(FilteringHistory, AppendsOnlyNewNonEmptyTexts) {
  const Lines lines = {L"abc", L"zip lzh"};
  EXPECT_FALSE(Filtering::AddsToHistory(lines, L"abc"));
  EXPECT_FALSE(Filtering::AddsToHistory(lines, L""));
  EXPECT_TRUE(Filtering::AddsToHistory(lines, L"ABC"));  // another letter case is another text
  EXPECT_TRUE(Filtering::AddsToHistory(lines, L"zip"));
  EXPECT_TRUE(Filtering::AddsToHistory({}, L"x"));
}

}  // namespace
