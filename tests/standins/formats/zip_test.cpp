// The ZIP reader against archives made at test time by Info-ZIP's zip, 7-Zip and Python's zipfile
// (real_fixtures/make_zip.sh), and the writer read back through the reader and checked for a
// consistent layout.
#include <windows.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "standins/formats/zip.h"
#include "standins/standin_archive.h"
#include "support/test_support.h"

namespace {

namespace formats = standin::formats;
namespace zip = standin::formats::zip;
using formats::Member;
using formats::NewMember;
using formats::Reader;

std::wstring Fixture(const std::wstring& name) { return L"" TLWK_REAL_FIXTURES L"\\zip\\" + name; }

std::string FixtureBytes(const std::wstring& name) {
  std::string bytes = testing_support::ReadFileBytes(Fixture(name));
  EXPECT_FALSE(bytes.empty()) << "no fixture " << testing::PrintToString(name);
  return bytes;
}

// A file of the tree the tools packed; `name` as in the archive.
std::string TreeFile(std::wstring name) {
  for (wchar_t& c : name) {
    if (c == L'/') c = L'\\';
  }
  return testing_support::ReadFileBytes(Fixture(L"tree\\" + name));
}

std::string Utf8(const std::wstring& wide) {
  const int length = static_cast<int>(wide.size());
  std::string out(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  return out;
}

// What a name's bytes read as in the code page of the tests (932).
std::wstring AsCodePage(const std::string& bytes) {
  const int length = static_cast<int>(bytes.size());
  std::wstring out(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, out.data(), static_cast<int>(out.size()));
  return out;
}

std::size_t IndexOf(const Reader& reader, const std::wstring& name) {
  const auto& members = reader.Members();
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].name == name) return i;
  }
  ADD_FAILURE() << "no member " << testing::PrintToString(name);
  return members.size();
}

std::vector<std::wstring> Names(const Reader& reader) {
  std::vector<std::wstring> names;
  for (const Member& member : reader.Members()) names.push_back(member.name);
  return names;
}

std::vector<std::size_t> All(const Reader& reader) {
  std::vector<std::size_t> all;
  for (std::size_t i = 0; i < reader.Members().size(); ++i) all.push_back(i);
  return all;
}

std::uint32_t Get16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes.at(at)) | static_cast<unsigned char>(bytes.at(at + 1)) << 8;
}
std::uint32_t Get32(const std::string& bytes, std::size_t at) { return Get16(bytes, at) | Get16(bytes, at + 2) << 16; }

// Walks an archive the way a strict reader would, apart from the reader under test: local records
// back to back from the start (data descriptors with their signature), then the central directory,
// then the end record; every central record agrees with its local header, the UTF-8 flag is set
// exactly for names that are not ASCII, and the stored CRC is the CRC of what the reader unpacks.
void ExpectConsistentLayout(const std::string& bytes) {
  SCOPED_TRACE("layout");
  ASSERT_GE(bytes.size(), 22u);
  const std::size_t end = bytes.size() - 22;
  ASSERT_EQ(Get32(bytes, end), 0x06054b50u);
  const std::uint32_t count = Get16(bytes, end + 10);
  const std::size_t centralSize = Get32(bytes, end + 12);
  const std::size_t centralOffset = Get32(bytes, end + 16);
  ASSERT_EQ(centralOffset + centralSize, end);
  const auto reader = zip::Open(bytes);
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->Members().size(), count);
  std::size_t local = 0;
  std::size_t central = centralOffset;
  for (std::uint32_t i = 0; i < count; ++i) {
    ASSERT_EQ(Get32(bytes, central), 0x02014b50u);
    ASSERT_EQ(Get32(bytes, central + 42), local) << "member " << i;
    ASSERT_EQ(Get32(bytes, local), 0x04034b50u);
    // version needed, flags, method, time and date; then CRC and sizes, unless a data descriptor
    // carries them; then the name length
    const std::uint32_t flags = Get16(bytes, central + 8);
    EXPECT_EQ(bytes.substr(central + 6, 10), bytes.substr(local + 4, 10)) << "member " << i;
    if (!(flags & 0x8)) {
      EXPECT_EQ(bytes.substr(central + 16, 12), bytes.substr(local + 14, 12)) << "member " << i;
    }
    EXPECT_EQ(bytes.substr(central + 28, 2), bytes.substr(local + 26, 2)) << "member " << i;
    const std::uint32_t crc = Get32(bytes, central + 16);
    const std::uint32_t packed = Get32(bytes, central + 20);
    const std::size_t nameLength = Get16(bytes, central + 28);
    const std::string name = bytes.substr(central + 46, nameLength);
    EXPECT_EQ(name, bytes.substr(local + 30, nameLength));
    bool ascii = true;
    for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    EXPECT_EQ((flags & 0x800) == 0, ascii) << name;
    const auto data = reader->Data(i);
    ASSERT_TRUE(data) << name;
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(data->data()), static_cast<uInt>(data->size())), crc) << name;
    local += 30 + nameLength + Get16(bytes, local + 28) + packed;
    if (flags & 0x8) {
      ASSERT_EQ(Get32(bytes, local), 0x08074b50u);
      EXPECT_EQ(bytes.substr(local + 4, 12), bytes.substr(central + 16, 12));
      local += 16;
    }
    central += 46 + nameLength + Get16(bytes, central + 30) + Get16(bytes, central + 32);
  }
  EXPECT_EQ(local, centralOffset);
  EXPECT_EQ(central, end);
}

struct ToolArchive {
  const wchar_t* file;
  const char* bigMethod;  // of mixed.bin
  bool utf8Flag;          // whether the tool marks the Japanese name as UTF-8
};

// Info-ZIP's zip 3.0 stores the Linux name's UTF-8 bytes with neither the UTF-8 flag nor a Unicode
// path field, so they read as code page text, as every reader without a guess of its own reads them.
const ToolArchive kToolArchives[] = {
    {L"infozip-stored.zip", "Store", false},  {L"infozip-deflated.zip", "Deflate", false},
    {L"7z-stored.zip", "Store", true},        {L"7z-deflated.zip", "Deflate", true},
    {L"descriptor.zip", "Deflate", false},    {L"commented.zip", "Store", false},
};

TEST(ZipReader, ArchivesOfTheToolsListTheTreeAndUnpackItByteForByte) {
  const std::wstring japanese = L"日本語.txt";
  for (const ToolArchive& tool : kToolArchives) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(tool.file)));
    const std::string bytes = FixtureBytes(tool.file);
    EXPECT_TRUE(zip::Recognises(bytes));
    const auto reader = zip::Open(bytes);
    ASSERT_TRUE(reader);
    const std::wstring japaneseName = tool.utf8Flag ? japanese : AsCodePage(Utf8(japanese));
    ASSERT_EQ(reader->Members().size(), 6u);

    struct Expected {
      std::wstring name;
      bool folder;
    };
    for (const Expected& expected : {Expected{L"dir", true}, Expected{L"dir/sub", true}, Expected{L"dir/empty.txt", false},
                                     Expected{L"dir/readonly.txt", false}, Expected{L"mixed.bin", false},
                                     Expected{japaneseName, false}}) {
      SCOPED_TRACE(testing::PrintToString(expected.name));
      const std::size_t index = IndexOf(*reader, expected.name);
      ASSERT_LT(index, reader->Members().size());
      const Member& member = reader->Members()[index];
      EXPECT_EQ(member.folder, expected.folder);
      EXPECT_EQ((member.attributes & formats::kFolder) != 0, expected.folder);
      EXPECT_EQ(member.date, standin::DosDate(2021, 2, 3));
      EXPECT_EQ(member.time, standin::DosTime(4, 5, 6));
      if (expected.folder) continue;
      const std::string source = TreeFile(expected.name == japaneseName ? japanese : expected.name);
      EXPECT_EQ(member.size, source.size());
      const auto data = reader->Data(index);
      ASSERT_TRUE(data);
      EXPECT_TRUE(*data == source);
    }
    const Member& big = reader->Members()[IndexOf(*reader, L"mixed.bin")];
    EXPECT_GT(big.size, 200000u);
    EXPECT_EQ(big.method, tool.bigMethod);
    EXPECT_EQ(big.packed < big.size, std::string(tool.bigMethod) == "Deflate");
    EXPECT_EQ(big.attributes & formats::kReadOnly, 0u);
    EXPECT_NE(reader->Members()[IndexOf(*reader, L"dir/readonly.txt")].attributes & formats::kReadOnly, 0u);
  }
}

TEST(ZipReader, NamesFollowTheUtf8FlagThenAMatchingUnicodeFieldThenTheCodePage) {
  const auto reader = zip::Open(FixtureBytes(L"names.zip"));
  ASSERT_TRUE(reader);
  // The second byte of 表 in code page 932 is a backslash: it stays part of the character.
  EXPECT_EQ(Names(*reader), (std::vector<std::wstring>{L"表示.txt", L"ユニコード.txt", L"stale.txt", L"フラグ.txt"}));
  const char* contents[] = {"code page\n", "unicode field\n", "stale field\n", "flag\n"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(reader->Data(i), contents[i]);
  EXPECT_EQ(reader->Members()[0].method, "Deflate");
  EXPECT_EQ(reader->Members()[1].method, "Store");
}

TEST(ZipReader, AMethodWithoutAnUnpackerIsListedButGivesNoData) {
  const auto reader = zip::Open(FixtureBytes(L"bzip2.zip"));
  ASSERT_TRUE(reader);
  ASSERT_EQ(Names(*reader), std::vector<std::wstring>{L"mixed.bin"});
  EXPECT_EQ(reader->Members()[0].method, "BZip2");
  EXPECT_EQ(reader->Members()[0].size, TreeFile(L"mixed.bin").size());
  EXPECT_FALSE(reader->Data(0));
}

TEST(ZipReader, TraversalNamesReachTheCallerAsStored) {
  const auto reader = zip::Open(FixtureBytes(L"traversal.zip"));
  ASSERT_TRUE(reader);
  const std::vector<std::wstring> names{L"../evil.txt", L"/abs.txt", L"a/../../x.txt", L"C:x", L"dir\\..\\y"};
  EXPECT_EQ(Names(*reader), names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_FALSE(reader->Members()[i].folder);
    EXPECT_EQ(reader->Data(i), "payload of " + Utf8(names[i]) + "\n");
  }
}

TEST(ZipReader, AFlippedByteFailsOnlyItsMemberAndACutShortArchiveDoesNotOpen) {
  for (const wchar_t* file : {L"corrupted-deflated.zip", L"corrupted-stored.zip"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(file)));
    const auto reader = zip::Open(FixtureBytes(file));
    ASSERT_TRUE(reader);
    for (std::size_t i = 0; i < reader->Members().size(); ++i) {
      const Member& member = reader->Members()[i];
      if (member.folder) continue;
      if (member.name == L"mixed.bin") {
        EXPECT_FALSE(reader->Data(i));
      } else {
        EXPECT_TRUE(reader->Data(i)) << testing::PrintToString(member.name);
      }
    }
  }
  // The central directory sits at the end: without it there is nothing to list.
  const std::string cut = FixtureBytes(L"cut-short.zip");
  EXPECT_TRUE(zip::Recognises(cut));
  EXPECT_FALSE(zip::Open(cut));
}

// Every byte a reader looks at, set to a few values: whatever opens must list, unpack and copy
// without reading outside the buffer. Every prefix is tried as well.
TEST(ZipReader, DamagedAndTruncatedArchivesAndRandomBytesAreSafe) {
  const auto exercise = [](const std::string& bytes) {
    zip::Recognises(bytes);
    const auto reader = zip::Open(bytes);
    if (!reader) return false;
    for (std::size_t i = 0; i < reader->Members().size(); ++i) reader->Data(i);
    reader->Rewrite(All(*reader), {});
    return true;
  };
  for (const wchar_t* file : {L"traversal.zip", L"names.zip"}) {
    const std::string bytes = FixtureBytes(file);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      EXPECT_FALSE(exercise(bytes.substr(0, length))) << length;
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      const unsigned char values[] = {0x00, 0x7F, 0xFF, static_cast<unsigned char>(bytes[at] ^ 0x80)};
      for (unsigned char value : values) {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(value);
        exercise(damaged);
      }
    }
  }
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 300, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    // Half of them end in an end record with a few entries and a directory somewhere inside.
    if (round % 2) {
      const auto count = static_cast<char>(random() % 4);
      std::string end("PK\x05\x06\0\0\0\0", 8);
      end += {count, 0, count, 0};
      for (int field = 0; field < 2; ++field) {
        const auto value = static_cast<std::uint32_t>(random() % (bytes.size() + 1));
        for (int i = 0; i < 4; ++i) end += static_cast<char>(value >> (8 * i));
      }
      bytes += end + std::string(2, '\0');
    }
    exercise(bytes);
  }
}

TEST(ZipReader, RewritingEveryMemberInOrderGivesTheToolsArchiveBack) {
  // Local headers, data and descriptors are copied as stored, and central records re-pointed;
  // in the same order the offsets come out unchanged.
  for (const wchar_t* file : {L"descriptor.zip", L"infozip-deflated.zip", L"7z-deflated.zip"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(file)));
    const std::string bytes = FixtureBytes(file);
    const auto reader = zip::Open(bytes);
    ASSERT_TRUE(reader);
    const auto rewritten = reader->Rewrite(All(*reader), {});
    ASSERT_TRUE(rewritten);
    EXPECT_TRUE(*rewritten == bytes);
  }
}

NewMember File(std::wstring name, std::string data, std::uint32_t attributes = formats::kArchiveBit) {
  NewMember member;
  member.name = std::move(name);
  member.data = std::move(data);
  member.date = standin::DosDate(2023, 4, 5);
  member.time = standin::DosTime(6, 7, 8);
  member.attributes = attributes;
  return member;
}

std::vector<NewMember> WriterMembers() {
  std::string big;
  for (int i = 0; big.size() < 300000; ++i) big += "line " + std::to_string(i) + " of a compressible file\r\n";
  std::string noise(64, '\0');
  std::mt19937 random(3);
  for (char& c : noise) c = static_cast<char>(random());
  return {File(L"日本語.txt", "\x82\xA0\n"), File(L"dir/sub/noise.bin", noise, formats::kArchiveBit | formats::kReadOnly),
          File(L"empty.txt", ""), File(L"big.txt", big)};
}

void ExpectMembers(const Reader& reader, const std::vector<NewMember>& expected) {
  ASSERT_EQ(reader.Members().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Member& member = reader.Members()[i];
    SCOPED_TRACE(testing::PrintToString(member.name));
    EXPECT_EQ(member.name, expected[i].name);
    EXPECT_FALSE(member.folder);
    EXPECT_EQ(member.size, expected[i].data.size());
    EXPECT_EQ(member.date, expected[i].date);
    EXPECT_EQ(member.time, expected[i].time);
    EXPECT_EQ(member.attributes, expected[i].attributes);
    EXPECT_TRUE(reader.Data(i) == expected[i].data);
  }
}

TEST(ZipWriter, CreatedArchivesReadBackByteForByteAndHoldTogether) {
  const auto add = WriterMembers();
  const auto bytes = zip::Create(add);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(zip::Recognises(*bytes));
  const auto reader = zip::Open(*bytes);
  ASSERT_TRUE(reader);
  ExpectMembers(*reader, add);
  // Deflate where it gains, Store where it does not.
  const auto& members = reader->Members();
  EXPECT_EQ(members[3].method, "Deflate");
  EXPECT_LT(members[3].packed, members[3].size / 10);
  EXPECT_EQ(members[1].method, "Store");
  EXPECT_EQ(members[1].packed, 64u);
  EXPECT_EQ(members[2].method, "Store");
  ExpectConsistentLayout(*bytes);

  const auto empty = zip::Create({});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 22u);
  const auto emptyReader = zip::Open(*empty);
  ASSERT_TRUE(emptyReader);
  EXPECT_TRUE(emptyReader->Members().empty());
}

TEST(ZipWriter, RewriteKeepsTheChosenMembersInTheirOrderAndAddsTheNewOnes) {
  const auto original = WriterMembers();
  const auto created = zip::Create(original);
  ASSERT_TRUE(created);
  const auto reader = zip::Open(*created);
  ASSERT_TRUE(reader);
  const NewMember added = File(L"新しい/added.txt", "added\n");
  const auto rewritten = reader->Rewrite({3, 0}, {added});
  ASSERT_TRUE(rewritten);
  const auto again = zip::Open(*rewritten);
  ASSERT_TRUE(again);
  ExpectMembers(*again, {original[3], original[0], added});
  ExpectConsistentLayout(*rewritten);

  // Members with data descriptors keep them.
  const auto tool = zip::Open(FixtureBytes(L"descriptor.zip"));
  ASSERT_TRUE(tool);
  const std::size_t big = IndexOf(*tool, L"mixed.bin");
  const std::size_t empty = IndexOf(*tool, L"dir/empty.txt");
  ASSERT_LT(big, tool->Members().size());
  ASSERT_LT(empty, tool->Members().size());
  const auto mixed = tool->Rewrite({big, empty}, {added});
  ASSERT_TRUE(mixed);
  const auto mixedReader = zip::Open(*mixed);
  ASSERT_TRUE(mixedReader);
  EXPECT_EQ(Names(*mixedReader), (std::vector<std::wstring>{L"mixed.bin", L"dir/empty.txt", L"新しい/added.txt"}));
  EXPECT_TRUE(mixedReader->Data(0) == TreeFile(L"mixed.bin"));
  EXPECT_EQ(mixedReader->Data(1), "");
  EXPECT_EQ(mixedReader->Data(2), "added\n");
  ExpectConsistentLayout(*mixed);
}

TEST(ZipWriter, NothingIsWrittenForAnUnsafeNameOrAMemberThatCannotBeCopied) {
  const auto reader = zip::Open(*zip::Create({File(L"a.txt", "a")}));
  ASSERT_TRUE(reader);
  for (const wchar_t* name : {L"", L"/abs.txt", L"\\abs.txt", L"..", L"../x", L"a/../../x", L"a/..", L"dir\\..\\y"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    EXPECT_FALSE(zip::Create({File(L"fine.txt", "x"), File(name, "x")}));
    EXPECT_FALSE(reader->Rewrite({0}, {File(name, "x")}));
  }
  for (const wchar_t* name : {L"a..b", L"..x/y", L"x/y.."}) {
    EXPECT_TRUE(zip::Create({File(name, "x")})) << testing::PrintToString(std::wstring(name));
  }
  EXPECT_FALSE(reader->Rewrite({1}, {}));

  // A data descriptor that disagrees with the central directory: the member cannot be copied.
  std::string bytes = FixtureBytes(L"descriptor.zip");
  const std::size_t descriptor = bytes.find("PK\x07\x08");
  ASSERT_NE(descriptor, std::string::npos);
  bytes[descriptor + 4] ^= 1;
  const auto damaged = zip::Open(bytes);
  ASSERT_TRUE(damaged);
  EXPECT_FALSE(damaged->Rewrite(All(*damaged), {}));
}

}  // namespace
