#include <gtest/gtest.h>

#include "common/library_line.h"

namespace {

// One predicate for the batch and the viewer: what would end a quoted argument early, or that no
// archiver reads.
TEST(LibraryLine, KnowsWhatNoCommandLineCarries) {
  const struct {
    const wchar_t* path;
    bool unsafe;
  } cases[] = {
      {L"C:\\a\"b", true},          {L"C:\\a\tb", true},        {L"C:\\a\x01z", true}, {L"C:\\a\x1f", true},
      {L"C:\\書庫 a-b.lzh", false}, {L"C:\\a&b%c^!.rk", false}, {L"C:\\a b\\", false}, {L"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LibraryLine::HasUnsafeCharacters(c.path), c.unsafe) << testing::PrintToString(std::wstring(c.path));
  }
}

}  // namespace
