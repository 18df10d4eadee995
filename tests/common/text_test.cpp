#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "common/ansi_path.h"
#include "common/text.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Code page 932 under the tests.
TEST(AnsiConversion, ExactOrNothingAndNeverALookAlike) {
  struct Row {
    std::wstring wide;
    std::optional<std::string> exact;
    std::string display;
  };
  const std::vector<Row> rows = {
      {L"", "", ""},
      {L"C:\\dir\\a.lzh", "C:\\dir\\a.lzh", "C:\\dir\\a.lzh"},
      {L"書庫.lzh", "\x8f\x91\x8c\xc9.lzh", "\x8f\x91\x8c\xc9.lzh"},
      {L"ｶﾅ", "\xb6\xc5", "\xb6\xc5"},
      {L"café.lzh", std::nullopt, "caf?.lzh"},
      {L"C:\\¥a", std::nullopt, "C:\\?a"},
      {L"書庫é?", std::nullopt, "\x8f\x91\x8c\xc9??"},
      {L"a?b", "a?b", "a?b"},
      {L"\U0001F600", std::nullopt, "??"},  // one "?" for each half of the pair
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.display);
    EXPECT_EQ(text::ToAnsiExact(row.wide), row.exact);
    EXPECT_EQ(text::ToAnsi(row.wide), row.display);
  }
}

// Bytes the code page does not define read as U+FFFD, which ToAnsiExact refuses: a name read back
// never turns into a look-alike of other bytes.
TEST(AnsiConversion, MarkedReadingShowsUndefinedBytes) {
  const std::pair<std::string, std::wstring> rows[] = {
      {"", L""},
      {"a.lzh", L"a.lzh"},
      {"\x8f\x91\x8c\xc9.lzh", L"書庫.lzh"},
      {"\xb6\xc5", L"ｶﾅ"},
      {"leadbyt\x95", L"leadbyt\xFFFD"},        // a lead byte with nothing after it
      {"a\x81 b", L"a\xFFFD" L"b"},            // a lead byte before a byte it cannot take
      {"\x8f\x91\x95", L"書\xFFFD"},
  };
  for (const auto& [bytes, wide] : rows) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(text::FromAnsiMarked(bytes), wide);
    if (wide.find(L'\xFFFD') != std::wstring::npos) {
      EXPECT_FALSE(text::ToAnsiExact(wide));
    }
  }
}

bool SameFile(const std::wstring& a, const std::wstring& b) {
  wchar_t longA[MAX_PATH] = {}, longB[MAX_PATH] = {};
  return GetLongPathNameW(a.c_str(), longA, MAX_PATH) && GetLongPathNameW(b.c_str(), longB, MAX_PATH) &&
         std::wstring(longA) == longB;
}

TEST(AnsiPathUsable, ExactPathItselfElseAHeldShortFormElseNothing) {
  TempDir temp;
  const std::wstring japanese = temp / L"書庫.lzh";
  WriteFileBytes(japanese, "x");
  EXPECT_EQ(AnsiPath::Usable(japanese), japanese);
  EXPECT_EQ(AnsiPath::Usable(temp / L"missing.lzh"), temp / L"missing.lzh");  // exact needs no file

  // Beside each, a plain-letter file its best-fit look-alike would name.
  for (const std::wstring name : {L"café.lzh", L"a¥b.lzh", L"café"}) {
    SCOPED_TRACE(text::ToAnsi(name));
    const std::wstring path = temp / name;
    if (name == L"café") {
      ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    } else {
      WriteFileBytes(path, "x");
    }
    WriteFileBytes(temp / L"cafe.lzh", "y");
    const std::optional<std::wstring> usable = AnsiPath::Usable(path);
    ASSERT_TRUE(usable.has_value());
    EXPECT_NE(*usable, path);
    ASSERT_TRUE(text::ToAnsiExact(*usable).has_value());
    EXPECT_TRUE(SameFile(*usable, path));
    EXPECT_EQ(AnsiPath::Bytes(path), text::ToAnsiExact(*usable));
    // The bytes name the same file when they come back.
    EXPECT_TRUE(SameFile(text::FromAnsi(*AnsiPath::Bytes(path)), path));
  }
  // Inside a folder that has a short form, a file that is not there yet has none.
  EXPECT_EQ(AnsiPath::Usable(temp / L"café\\x.lzh"), std::nullopt);
  EXPECT_EQ(AnsiPath::Usable(temp / L"missing é.lzh"), std::nullopt);
  EXPECT_EQ(AnsiPath::Bytes(temp / L"missing é.lzh"), std::nullopt);
}

}  // namespace
