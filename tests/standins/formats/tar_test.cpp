// The TAR, TGZ and GZ reader against archives made by Debian's tar and gzip (make_tar.sh), and
// against damaged, cut and hostile bytes.
#include "standins/formats/tar.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

namespace tar = standin::formats::tar;
using standin::formats::kArchiveBit;
using standin::formats::kFolder;
using standin::formats::kReadOnly;
using standin::formats::Member;
using standin::formats::Reader;

std::wstring Fixture(const std::wstring& name) { return std::wstring(L"" TLWK_REAL_FIXTURES L"\\tar\\") + name; }

std::string Archive(const std::wstring& name) { return testing_support::ReadFileBytes(Fixture(name)); }

// A file of the tree the archives were made from, by its member name.
std::string Source(std::wstring name) {
  for (auto& c : name) {
    if (c == L'/') c = L'\\';
  }
  return testing_support::ReadFileBytes(Fixture(L"src\\" + name));
}

// 2021-03-04 12:34:56 UTC, the moment make_tar.sh gives every entry, as a local DOS date and time.
std::pair<WORD, WORD> FixtureMoment() {
  SYSTEMTIME utc{2021, 3, 4, 4, 12, 34, 56, 0};
  SYSTEMTIME local{};
  EXPECT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
  return {static_cast<WORD>(((local.wYear - 1980) << 9) | (local.wMonth << 5) | local.wDay),
          static_cast<WORD>((local.wHour << 11) | (local.wMinute << 5) | (local.wSecond / 2))};
}

const std::wstring kLongFolder = L"tree/" + std::wstring(60, L'f');
const std::wstring kLongFile = kLongFolder + L"/" + std::wstring(70, L'n') + L".txt";

struct Expected {
  std::wstring name;
  bool folder;
};

// The tree in the archives' (name-sorted) order; the hard link and the symbolic link are left out.
const std::vector<Expected> kTree = {
    {L"tree", true},
    {L"tree/docs", true},
    {L"tree/docs/readme.txt", false},
    {L"tree/empty.txt", false},
    {L"tree/empty_folder", true},
    {kLongFolder, true},
    {kLongFile, false},
    {L"tree/mixed.bin", false},
    {L"tree/readonly.txt", false},
    {L"tree/日本語.txt", false},
};

std::vector<std::wstring> Names(const Reader& reader) {
  std::vector<std::wstring> names;
  for (const auto& member : reader.Members()) names.push_back(member.name);
  return names;
}

std::size_t IndexOf(const Reader& reader, const std::wstring& name) {
  const auto names = Names(reader);
  return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

class TreeArchive : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(TreeArchive, ListsTheTreeAndGivesEveryFileByteForByte) {
  const std::string bytes = Archive(GetParam());
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(tar::Recognises(bytes));
  const auto reader = tar::Open(bytes, GetParam());
  ASSERT_NE(reader, nullptr);
  const auto& members = reader->Members();
  ASSERT_EQ(members.size(), kTree.size());
  const auto [date, time] = FixtureMoment();
  for (std::size_t i = 0; i < kTree.size(); ++i) {
    const Member& member = members[i];
    SCOPED_TRACE(member.name);
    EXPECT_EQ(member.name, kTree[i].name);
    EXPECT_EQ(member.folder, kTree[i].folder);
    EXPECT_EQ(member.date, date);
    EXPECT_EQ(member.time, time);
    EXPECT_EQ(member.method, "-----");
    if (member.folder) {
      EXPECT_EQ(member.attributes, kFolder);
      continue;
    }
    const std::string source = Source(member.name);
    EXPECT_EQ(member.size, source.size());
    EXPECT_EQ(member.attributes, member.name == L"tree/readonly.txt" ? kArchiveBit | kReadOnly : kArchiveBit);
    const auto data = reader->Data(i);
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(*data == source);
  }
  EXPECT_GT(members[IndexOf(*reader, L"tree/mixed.bin")].size, 300000u);
}

// GNU long-name records, a ustar prefix, pax path records; and the same inside gzip.
INSTANTIATE_TEST_SUITE_P(Formats, TreeArchive,
                         ::testing::Values(L"tree-gnu.tar", L"tree-ustar.tar", L"tree-pax.tar", L"tree.tgz",
                                           L"tree.tar.gz"));

TEST(LoneGzip, IsOneMemberNamedByItsHeaderOrElseByTheArchive) {
  const auto [date, time] = FixtureMoment();
  struct Case {
    const wchar_t* archive;
    std::wstring member;
    std::string content;
    WORD date;  // 0: not checked (the time of a file make_tar.sh left alone)
    WORD time;
  };
  const Case cases[] = {
      {L"stored-name.gz", L"original.txt", Source(L"original.txt"), date, time},
      // gzip -n stores neither the name nor the time: 1980-01-01 00:00.
      {L"noname.bin.gz", L"noname.bin", Source(L"noname.bin"), (1 << 5) | 1, 0},
      {L"noname.tgz", L"noname.tar", Source(L"noname.bin"), (1 << 5) | 1, 0},
      {L"two-members.gz", L"part1.txt", Source(L"part1.txt") + Source(L"part2.txt"), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    const std::string bytes = Archive(c.archive);
    EXPECT_TRUE(tar::Recognises(bytes));
    const auto reader = tar::Open(bytes, c.archive);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->Members().size(), 1u);
    const Member& member = reader->Members()[0];
    EXPECT_EQ(member.name, c.member);
    EXPECT_FALSE(member.folder);
    EXPECT_EQ(member.size, c.content.size());
    EXPECT_EQ(member.packed, bytes.size());
    EXPECT_EQ(member.method, "-gz-");
    if (c.date != 0) {
      EXPECT_EQ(member.date, c.date);
      EXPECT_EQ(member.time, c.time);
    }
    const auto data = reader->Data(0);
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(*data == c.content);
    EXPECT_FALSE(reader->Data(1).has_value());
  }
}

// The whole gzip stream is unpacked at Open: a flipped byte or a missing end spoils all of it.
TEST(DamagedArchive, GzipFailingItsChecksOrCutShortOpensNothing) {
  for (const wchar_t* name : {L"tree-corrupt.tgz", L"tree-cut.tgz", L"corrupt.gz", L"cut.gz"}) {
    SCOPED_TRACE(name);
    const std::string bytes = Archive(name);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(tar::Recognises(bytes));
    EXPECT_EQ(tar::Open(bytes, name), nullptr);
  }
}

TEST(DamagedArchive, TarCutInsideDataListsUpToThatMemberWhichGivesNothing) {
  const auto reader = tar::Open(Archive(L"tree-cut.tar"));
  ASSERT_NE(reader, nullptr);
  const auto names = Names(*reader);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), L"tree/mixed.bin");
  EXPECT_EQ(names.size(), IndexOf(*reader, L"tree/mixed.bin") + 1);
  EXPECT_FALSE(reader->Data(names.size() - 1).has_value());
  const auto readme = reader->Data(IndexOf(*reader, L"tree/docs/readme.txt"));
  ASSERT_TRUE(readme.has_value());
  EXPECT_EQ(*readme, Source(L"tree/docs/readme.txt"));
}

TEST(HostileNames, ReachTheCallerAsStored) {
  const std::vector<std::wstring> stored = {L"../evil.txt", L"/abs.txt", L"a/../../x.txt", L"C:x"};
  const char* const content[] = {"../evil.txt", "/abs.txt", "a/../../x.txt", "C:x"};
  for (const wchar_t* name : {L"traversal.tar", L"traversal.tgz"}) {
    SCOPED_TRACE(name);
    const auto reader = tar::Open(Archive(name), name);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(Names(*reader), stored);
    for (std::size_t i = 0; i < stored.size(); ++i) {
      const auto data = reader->Data(i);
      ASSERT_TRUE(data.has_value());
      EXPECT_EQ(*data, "stored as " + std::string(content[i]) + "\n");
    }
  }
}

// --- Headers edited in memory --------------------------------------------------------------------

// The offset of the header naming `name` (its name field), or npos.
std::size_t HeaderOf(const std::string& bytes, const std::string& name) {
  for (std::size_t at = 0; at + 512 <= bytes.size(); at += 512) {
    if (bytes.compare(at, name.size() + 1, name.c_str(), name.size() + 1) == 0) return at;
  }
  return std::string::npos;
}

// Writes a header's checksum again after an edit.
void Reseal(std::string& bytes, std::size_t header) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < 512; ++i) {
    sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(bytes[header + i]);
  }
  char field[9];
  std::snprintf(field, sizeof field, "%06o", sum);
  bytes.replace(header + 148, 8, std::string(field, 6) + '\0' + ' ');
}

TEST(TarHeaders, ABadChecksumBreaksTheArchive) {
  const std::string good = Archive(L"tree-ustar.tar");
  for (const char* name : {"tree/", "tree/docs/readme.txt"}) {
    SCOPED_TRACE(name);
    std::string bytes = good;
    const std::size_t header = HeaderOf(bytes, name);
    ASSERT_NE(header, std::string::npos);
    bytes[header + 1] ^= 0x01;
    EXPECT_EQ(tar::Open(bytes), nullptr);
    Reseal(bytes, header);
    EXPECT_NE(tar::Open(bytes), nullptr);
  }
}

TEST(TarHeaders, AnArchiveWithoutItsEndBlocksIsWhole) {
  std::string bytes = Archive(L"tree-gnu.tar");
  const std::size_t last = HeaderOf(bytes, "tree/日本語.txt");
  ASSERT_NE(last, std::string::npos);
  bytes.resize(last + 1024);  // the header and its one block of data
  const auto reader = tar::Open(bytes);
  ASSERT_NE(reader, nullptr);
  ASSERT_EQ(reader->Members().size(), kTree.size());
  EXPECT_EQ(reader->Data(kTree.size() - 1), Source(L"tree/日本語.txt"));
}

// GNU tar writes a size in base-256 once octal runs out; the size cap holds for every form.
TEST(TarHeaders, SizesInBase256AndTheCap) {
  const std::string good = Archive(L"tree-gnu.tar");
  const std::size_t header = HeaderOf(good, "tree/docs/readme.txt");
  ASSERT_NE(header, std::string::npos);
  const auto withSize = [&](std::uint64_t size) {
    std::string bytes = good;
    std::string field(12, '\0');
    field[0] = '\x80';
    for (int i = 11; i > 0 && size > 0; --i, size >>= 8) field[i] = static_cast<char>(size & 0xFF);
    bytes.replace(header + 124, 12, field);
    Reseal(bytes, header);
    return bytes;
  };
  const std::size_t readme = 2;
  const auto same = tar::Open(withSize(Source(L"tree/docs/readme.txt").size()));
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(Names(*same).size(), kTree.size());
  EXPECT_EQ(same->Data(readme), Source(L"tree/docs/readme.txt"));

  // At the cap the data runs past the end: listed, no data, nothing after it.
  const auto atCap = tar::Open(withSize(std::uint64_t{1} << 30));
  ASSERT_NE(atCap, nullptr);
  EXPECT_EQ(Names(*atCap).size(), readme + 1);
  EXPECT_EQ(atCap->Members()[readme].size, std::uint64_t{1} << 30);
  EXPECT_FALSE(atCap->Data(readme).has_value());

  EXPECT_EQ(tar::Open(withSize((std::uint64_t{1} << 30) + 1)), nullptr);
  EXPECT_EQ(tar::Open(withSize(std::uint64_t{1} << 62)), nullptr);
}

// --- Any bytes at all ----------------------------------------------------------------------------

void OpenAndReadAll(const std::string& bytes) {
  const auto reader = tar::Open(bytes, L"x.gz");
  if (!reader) return;
  for (std::size_t i = 0; i < reader->Members().size(); ++i) {
    const auto data = reader->Data(i);
    if (data && !reader->Members()[i].folder) {
      EXPECT_EQ(data->size(), reader->Members()[i].size);
    }
  }
}

TEST(AnyBytes, EveryCutOfASmallArchiveIsSafe) {
  for (const wchar_t* name : {L"traversal.tar", L"traversal.tgz"}) {
    SCOPED_TRACE(name);
    const std::string bytes = Archive(name);
    ASSERT_FALSE(bytes.empty());
    for (std::size_t length = 0; length < bytes.size(); ++length) OpenAndReadAll(bytes.substr(0, length));
  }
  // A tgz cut anywhere has lost its checks; a tar cut inside a header has lost that header.
  const std::string tgz = Archive(L"traversal.tgz");
  for (std::size_t length = 0; length < tgz.size(); ++length) EXPECT_EQ(tar::Open(tgz.substr(0, length)), nullptr);
  EXPECT_EQ(tar::Open(Archive(L"traversal.tar").substr(0, 511)), nullptr);
  EXPECT_EQ(tar::Open(Archive(L"traversal.tar").substr(0, 1024 + 100)), nullptr);
}

TEST(AnyBytes, RandomBytesAreSafe) {
  std::mt19937 random(12345);
  const std::string header = Archive(L"traversal.tar").substr(0, 512);
  const std::string gzip = Archive(L"traversal.tgz").substr(0, 10);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(random() % 4096, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    // Some rounds start like a real archive, so the reading goes past the first check.
    if (round % 3 == 1) bytes = header + bytes;
    if (round % 3 == 2) bytes = gzip + bytes;
    OpenAndReadAll(bytes);
  }
}

TEST(Recognition, ByGzipMagicOrTarHeader) {
  const std::string tarBytes = Archive(L"traversal.tar");
  std::string ustarOnly(512, '\0');
  ustarOnly.replace(257, 5, "ustar");
  const struct {
    std::string bytes;
    bool recognised;
  } cases[] = {
      {tarBytes, true},                        // GNU header: checksum sound
      {ustarOnly, true},                       // the magic alone
      {std::string("\x1F\x8B\x08", 3), true},  // gzip magic
      {std::string("\x1F\x8B\x09", 3), false},
      {std::string(512, '\0'), false},
      {std::string("plain text, not an archive"), false},
      {std::string(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(tar::Recognises(c.bytes), c.recognised) << c.bytes.size();

  // An old header without the magic is known by its checksum alone.
  std::string noMagic = tarBytes.substr(0, 512);
  noMagic.replace(257, 8, 8, '\0');
  Reseal(noMagic, 0);
  EXPECT_TRUE(tar::Recognises(noMagic));
  noMagic[0] ^= 0x01;
  EXPECT_FALSE(tar::Recognises(noMagic));
}

}  // namespace
