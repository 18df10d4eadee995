#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/handles.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Whole or nothing: a file that cannot be opened or read gives nothing, an empty file "".
TEST(ReadWholeFile, GivesEveryByteOrNothing) {
  TempDir temp;
  std::string large(200001, '\0');  // more than one read's buffer, and not a multiple of it
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
  WriteFileBytes(temp / L"empty.txt", "");
  const std::string lines("a\r\n\x8f\x91\0b\r\n", 9);
  WriteFileBytes(temp / L"lines.txt", lines);
  WriteFileBytes(temp / L"large.bin", large);
  CreateDirectoryW((temp / L"folder").c_str(), nullptr);

  struct Row {
    const wchar_t* name;
    std::optional<std::string> bytes;
  };
  const std::vector<Row> rows = {
      {L"missing.txt", std::nullopt},
      {L"folder", std::nullopt},
      {L"empty.txt", ""},
      {L"lines.txt", lines},
      {L"large.bin", large},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FileSystem::ReadWholeFile(temp / row.name), row.bytes);
  }
}

TEST(ReadWholeFile, ReadsBesideAWriterButNotAHeldFile) {
  TempDir temp;
  const std::wstring path = temp / L"held.txt";
  WriteFileBytes(path, "held");
  // Another writer that lets others read: the file is still read, and a read through that writer's
  // own handle fails, which gives nothing rather than "".
  win::FileHandle writer(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(writer);
  EXPECT_EQ(FileSystem::ReadWholeFile(path), "held");
  EXPECT_EQ(FileSystem::ReadToEnd(writer.Get()), std::nullopt);
  writer.Close();

  win::FileHandle holder(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder);
  EXPECT_EQ(FileSystem::ReadWholeFile(path), std::nullopt);
}

}  // namespace
