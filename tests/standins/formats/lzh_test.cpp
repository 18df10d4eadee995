// The LZH format against archives jlha made (levels 0, 1 and 2; -lh0-, -lh5-, -lh6-, -lh7-),
// hostile names and damaged copies from our fixture script, and our own writer read back.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "standins/formats/lzh.h"
#include "standins/formats/lzh_huffman.h"
#include "support/test_support.h"

namespace lzh = standin::formats::lzh;
using standin::formats::Member;
using standin::formats::NewMember;
using standin::formats::Reader;

namespace {

// Tests the LZH reader, decoder and writer. Fixture archives are opened and their members compared
// with the source tree on disk; damaged, cut and random bytes must be refused or survived.
// Hand-made bit strings go straight to the decoder, past the archive layer. The writer's output is
// opened again with the same reader, for new archives and for rewritten ones. Random data comes
// from fixed seeds, so each run sees the same bytes.
std::wstring Fixture(const std::wstring& name) { return std::wstring(TLWK_REAL_FIXTURES L"\\lzh\\") + name; }
std::string FixtureBytes(const std::wstring& name) { return testing_support::ReadFileBytes(Fixture(name)); }

// A failed recognition is reported but does not stop the opening. The result may be null, so
// callers check it before use.
std::unique_ptr<Reader> OpenFixture(const std::wstring& name) {
  const std::string bytes = FixtureBytes(name);
  EXPECT_TRUE(lzh::Recognises(bytes)) << name;
  return lzh::Open(bytes);
}

// Maps a name to its index for Data. A repeated name keeps only its last index, so archives that
// hold one name twice have to be walked by index.
std::map<std::wstring, std::size_t> ByName(const Reader& reader) {
  std::map<std::wstring, std::size_t> names;
  for (std::size_t i = 0; i < reader.Members().size(); ++i) names[reader.Members()[i].name] = i;
  return names;
}

// The tree make_lzh.sh archives: name -> folder.
const std::map<std::wstring, bool> kTree = {
    {L"src", true},          {L"src/readme.txt", false}, {L"src/empty.txt", false},
    {L"src/日本語.txt", false}, {L"src/emptydir", true},     {L"src/docs", true},
    {L"src/docs/mixed.bin", false}, {L"src/docs/deep", true}, {L"src/docs/deep/repeat.txt", false},
};

// Archive names use "/" and the disk "\": src/docs/mixed.bin becomes src\docs\mixed.bin under the
// fixture folder.
std::wstring Source(const std::wstring& name) {
  std::wstring path = name;
  for (auto& c : path) {
    if (c == L'/') c = L'\\';
  }
  return Fixture(path);
}

// Every member's files and flags as jlha wrote them, its data byte for byte.
TEST(LzhFormat, ReadsEveryHeaderLevelAndMethodJlhaWrites) {
  // Among the files only mixed.bin has its method pinned, and the archive's name says which one.
  const struct {
    const wchar_t* archive;
    const char* mixedMethod;
  } cases[] = {
      {L"level0_lh5.lzh", "-lh5-"}, {L"level1_lh6.lzh", "-lh6-"}, {L"level1_stored.lzh", "-lh0-"},
      {L"level2_lh5.lzh", "-lh5-"}, {L"level2_stored.lzh", "-lh0-"}, {L"level2_lh7.lzh", "-lh7-"},
  };
  // DOS packing: 41 years after 1980, month 3 and day 4 give 20992 + 96 + 4 = 21092. The time is
  // 05:06:08, since seconds are stored halved and 4 means 8.
  const std::uint16_t date = ((2021 - 1980) << 9) | (3 << 5) | 4, time = (5 << 11) | (6 << 5) | 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.archive);
    auto reader = OpenFixture(c.archive);
    ASSERT_TRUE(reader);
    const auto names = ByName(*reader);
    // The equal count together with the lookup of each expected name rules out names that do not
    // belong to the tree.
    ASSERT_EQ(names.size(), kTree.size());
    for (const auto& [name, folder] : kTree) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(name));
      ASSERT_TRUE(names.count(name));
      const std::size_t index = names.at(name);
      const Member& m = reader->Members()[index];
      EXPECT_EQ(m.folder, folder);
      EXPECT_EQ(m.date, date);
      EXPECT_EQ(m.time, time);
      if (folder) {
        EXPECT_EQ(m.method, "-lhd-");
        EXPECT_TRUE(m.attributes & standin::formats::kFolder);
        // A folder has no source file to compare with, so the data checks below are for files
        // only.
        continue;
      }
      const std::string expected = testing_support::ReadFileBytes(Source(name));
      EXPECT_EQ(m.size, expected.size());
      const auto data = reader->Data(index);
      ASSERT_TRUE(data);
      // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of up to 300000
      // bytes.
      EXPECT_TRUE(*data == expected);
    }
    const Member& mixed = reader->Members()[names.at(L"src/docs/mixed.bin")];
    EXPECT_EQ(mixed.method, c.mixedMethod);
    EXPECT_EQ(mixed.size, 300000u);
    // "-lh0-" stores the data as it is, so only the other methods have to make it smaller.
    if (mixed.method != "-lh0-") {
      EXPECT_LT(mixed.packed, mixed.size);
    }
  }
}

// One flipped byte fails that member's CRC only; a cut inside a member keeps the members before it
// and lists that one, whose data is gone.
TEST(LzhFormat, DamagedMembersGiveNothingAndTheOthersStay) {
  for (const wchar_t* archive : {L"corrupt.lzh", L"corrupt_stored.lzh", L"cut.lzh"}) {
    SCOPED_TRACE(testing::Message() << archive);
    auto reader = OpenFixture(archive);
    ASSERT_TRUE(reader);
    const auto names = ByName(*reader);
    ASSERT_TRUE(names.count(L"src/docs/mixed.bin"));
    // The member is still listed, as the lookup before shows; only its data is refused. A caller
    // therefore cannot take a listed name as proof that the data can be had.
    EXPECT_FALSE(reader->Data(names.at(L"src/docs/mixed.bin")));
    const auto readme = reader->Data(names.at(L"src/readme.txt"));
    ASSERT_TRUE(readme);
    EXPECT_EQ(*readme, testing_support::ReadFileBytes(Source(L"src/readme.txt")));
  }
  // repeat.txt tells the two kinds of damage apart: the reader goes on past a member with bad
  // data, but finds nothing after a cut.
  EXPECT_TRUE(ByName(*OpenFixture(L"corrupt.lzh")).count(L"src/docs/deep/repeat.txt"));
  EXPECT_FALSE(ByName(*OpenFixture(L"cut.lzh")).count(L"src/docs/deep/repeat.txt"));

  // A header failing its checksum (levels 0 and 1) or CRC (level 2) breaks the archive.
  for (const auto& [archive, nameAt] : {std::pair{L"traversal0.lzh", 22}, std::pair{L"traversal2.lzh", 32}}) {
    std::string bytes = FixtureBytes(archive);
    // nameAt is an offset into the whole file that falls in the first header. One changed bit
    // there must make Open fail altogether, where damaged data costs just its own member.
    bytes[nameAt] = static_cast<char>(bytes[nameAt] ^ 0x20);
    EXPECT_FALSE(lzh::Open(bytes)) << archive;
  }
}

// Names as stored, hostile ones too; UTF-8 only where a Unix archiver wrote valid UTF-8.
TEST(LzhFormat, NamesReachTheCallerAsStored) {
  const struct {
    const wchar_t* archive;
    std::vector<std::wstring> names;
  } cases[] = {
      {L"traversal0.lzh", {L"../evil.txt", L"/abs.txt", L"a/../../x.txt", L"C:x"}},
      {L"traversal2.lzh", {L"../evil.txt", L"/abs.txt", L"a/../../x.txt"}},
      {L"name_codes.lzh", {L"日本語.txt", L"日本語.txt", L"\u8b4c\uff65\u8b5b\uff6c.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.archive);
    auto reader = OpenFixture(c.archive);
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->Members().size(), c.names.size());
    // Walked by index, since name_codes.lzh holds two members of the same name and ByName would
    // fold them into one.
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(reader->Members()[i].name, c.names[i]);
      // A hostile name does not block the data. Refusing such a path is left to whoever writes the
      // files.
      EXPECT_TRUE(reader->Data(i));
    }
  }
}

// Opens the bytes and asks for each member's data, dropping the results: either outcome is fine as
// long as the calls return. An archive that does not open ends the check early.
void ReadEverything(const std::string& bytes) {
  auto reader = lzh::Open(bytes);
  if (!reader) return;
  for (std::size_t i = 0; i < reader->Members().size(); ++i) (void)reader->Data(i);
}

// Every prefix, every byte damaged, and noise: no crash, no read outside the buffer.
TEST(LzhFormat, SurvivesCutsDamageAndNoise) {
  for (const wchar_t* archive : {L"small.lzh", L"traversal2.lzh"}) {
    const std::string bytes = FixtureBytes(archive);
    ASSERT_TRUE(lzh::Open(bytes));
    // Lengths run from 0 to one byte short of the whole, so the empty input is covered too.
    for (std::size_t n = 0; n < bytes.size(); ++n) ReadEverything(bytes.substr(0, n));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // The low bit, the high bit and all bits, so that a length or count byte changes by a little
      // as well as by a lot.
      for (unsigned char flip : {0x01, 0x80, 0xFF}) {
        std::string damaged = bytes;
        damaged[i] = static_cast<char>(damaged[i] ^ flip);
        ReadEverything(damaged);
      }
    }
  }
  std::mt19937 random(5);
  // Forty bytes of an archive that opens. With them in front, the noise is also tried behind a
  // plausible start, not just where the first bytes already give it away.
  const std::string header = FixtureBytes(L"small.lzh").substr(0, 40);
  for (int round = 0; round < 300; ++round) {
    // Lengths from 0 to 1999 bytes.
    std::string noise(static_cast<std::size_t>(random() % 2000), '\0');
    for (auto& c : noise) c = static_cast<char>(random());
    ReadEverything(noise);
    ReadEverything(header + noise);
  }
}

// Hand-made compressed streams: the decoder takes the single-symbol trees and refuses the rest.
std::string Bits(std::string_view bits) {
  // Bits fill each byte from its high end and the last byte is padded with zeros: "00000011" is
  // 0x03, and 19 bits take 3 bytes.
  std::string bytes((bits.size() + 7) / 8, '\0');
  for (std::size_t i = 0; i < bits.size(); ++i) {
    if (bits[i] == '1') bytes[i / 8] = static_cast<char>(bytes[i / 8] | (0x80 >> (i % 8)));
  }
  return bytes;
}

// An empty expected value means that the decoder must refuse the stream. In the first case the
// block holds 3 codes and the literal tree is a lone symbol, 001000001 = 65. Such a tree needs no
// bits per code, so "AAA" comes out though no code bits follow.
TEST(LzhFormat, DecoderRefusesMalformedStreams) {
  // block size, length tree, literal tree, position tree, codes
  const std::string block3 = "0000000000000011";
  // A count of 0 in four bits, then the lone symbol 0 in four more: a position tree of one symbol.
  const std::string noPositions = "0000" "0000";
  // The numbers sit just past a limit. The over-long length is 7 from "111" plus ten more ones, 17
  // in all. The count 111111111 is 511, one above the 510 literal symbols. The early match uses
  // symbol 256, the first above the byte values, while the output is still empty.
  const struct {
    const char* what;
    std::string bits;
    std::size_t size;
    std::optional<std::string> expected;
  } cases[] = {
      {"one literal tree symbol, no bits a code", block3 + "00000" "00000" + "000000000" "001000001" + noPositions, 3,
       "AAA"},
      {"a block of no codes", "0000000000000000" "00000" "00000" "000000000" "001000001" + noPositions, 3, {}},
      {"literal tree fills half its codes",
       std::string("0000000000000001" "00000" "00011" "000000001") + noPositions + "0", 1, {}},
      {"literal tree over-full", std::string("0000000000000001" "00000" "00011" "000000011") + noPositions + "0", 1,
       {}},
      {"a length over 16 in a small tree",
       "0000000000000001" "00010" "111" "1111111111" "0" "111", 1, {}},
      {"literal tree count past its symbols", "0000000000000001" "00000" "00011" "111111111", 1, {}},
      {"a match before the start", block3 + "00000" "00000" + "000000000" "100000000" + noPositions, 3, {}},
      {"stream ends early", block3 + "00000" "00000" + "000000000" "0010000", 3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lzh::Decode(Bits(c.bits), 13, c.size), c.expected);
  }
}

// Data with text, binary noise, long runs and repeats at the window's far edge.
std::string MixedData(std::size_t size) {
  // The fixed seed makes equal sizes give equal bytes. The rewrite test relies on that: it calls
  // this twice, once to add the data and once to check it.
  std::mt19937 random(11);
  std::string data;
  const std::string words[] = {"archive ", "folder ", "extract ", "\x93\xfa\x96\x7b ", "name\r\n"};
  while (data.size() < size) {
    switch (random() % 4) {
      case 0:
        for (int i = 0; i < 50; ++i) data += words[random() % 5];
        break;
      case 1:
        for (int i = 0; i < 300; ++i) data += static_cast<char>(random());
        break;
      case 2: data.append(1000 + random() % 3000, static_cast<char>(random())); break;
      default:
        // Copies 400 bytes from exactly 8192 back. Until more than 8192 bytes exist this adds
        // nothing, and the loop simply draws again.
        if (data.size() > 8192) data += data.substr(data.size() - 8192, 400);
        break;
    }
  }
  // The last piece usually runs over, so the surplus is cut off.
  data.resize(size);
  return data;
}

// Builds a member dated 2020-12-31 23:59:58; the 29 in the time is 58 seconds halved. Attributes
// default to the archive bit, and a folder is made by passing kFolder with empty data.
NewMember File(std::wstring name, std::string data, std::uint32_t attributes = standin::formats::kArchiveBit) {
  NewMember m;
  m.name = std::move(name);
  m.data = std::move(data);
  m.date = ((2020 - 1980) << 9) | (12 << 5) | 31;
  m.time = (23 << 11) | (59 << 5) | 29;
  m.attributes = attributes;
  return m;
}

TEST(LzhFormat, CreatedArchivesReadBack) {
  std::string noise(5000, '\0');
  std::mt19937 random(3);
  for (auto& c : noise) c = static_cast<char>(random());
  // The long name makes the header 256 bytes, 0x100. The size's low byte of 0 could be taken for
  // the zero byte that ends an archive, so the members must still all be listed.
  const std::vector<NewMember> add = {
      File(L"docs", "", standin::formats::kFolder),
      File(L"docs/mixed.bin", MixedData(400000)),
      File(L"docs/sub/日本語.txt", "\x93\xfa\x96\x7b\r\n", standin::formats::kReadOnly | standin::formats::kArchiveBit),
      File(L"noise.bin", noise),
      File(L"empty.txt", ""),
      File(L"repeat.txt", std::string(200000, 'z')),
      File(std::wstring(217, L'n'), "a header of 256 bytes"),  // its size's low byte is 0
  };
  // Matched to the list above by index, so both change together. Noise, the empty file and the
  // very short texts do not shrink and are expected as stored.
  const struct {
    const char* method;
    bool folder;
  } expected[] = {{"-lhd-", true}, {"-lh5-", false}, {"-lh0-", false}, {"-lh0-", false}, {"-lh0-", false},
                  {"-lh5-", false}, {"-lh0-", false}};
  const std::string archive = lzh::Create(add);
  ASSERT_TRUE(lzh::Recognises(archive));
  // The archive closes with a zero byte.
  EXPECT_EQ(archive.back(), '\0');
  auto reader = lzh::Open(archive);
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->Members().size(), add.size());
  for (std::size_t i = 0; i < add.size(); ++i) {
    SCOPED_TRACE(testing::Message() << i);
    const Member& m = reader->Members()[i];
    EXPECT_EQ(m.name, add[i].name);
    EXPECT_EQ(m.folder, expected[i].folder);
    EXPECT_EQ(m.method, expected[i].method);
    EXPECT_EQ(m.date, add[i].date);
    EXPECT_EQ(m.time, add[i].time);
    EXPECT_EQ(m.attributes, add[i].attributes);
    const auto data = reader->Data(i);
    ASSERT_TRUE(data);
    EXPECT_TRUE(*data == add[i].data);
  }
  // Reading back alone would pass with a writer that hardly compresses. These bounds ask for less
  // than half on mixed data and less than 5000 bytes for 200000 equal characters.
  EXPECT_LT(reader->Members()[1].packed, 400000u / 2);
  EXPECT_LT(reader->Members()[5].packed, 5000u);
}

// One bad name makes the whole result empty, though a good member comes first. Refused are empty
// names, absolute ones, ".." in any place, an empty part between slashes, and characters that code
// page 932 lacks, such as é and the emoji.
TEST(LzhFormat, CreateRefusesNamesItCannotWriteSafely) {
  for (const wchar_t* name : {L"", L"/abs.txt", L"../evil.txt", L"a/../../x.txt", L"a/..", L"a//b.txt",
                              L"caf\u00e9.txt", L"\U0001F600.txt"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    EXPECT_EQ(lzh::Create({File(L"good.txt", "x"), File(name, "data")}), "");
  }
}

// Kept members are copied as stored, from any header level; the added one follows.
TEST(LzhFormat, RewriteKeepsMembersAndAddsOne) {
  auto source = OpenFixture(L"level1_lh6.lzh");
  ASSERT_TRUE(source);
  const auto names = ByName(*source);
  const std::size_t mixed = names.at(L"src/docs/mixed.bin"), readme = names.at(L"src/readme.txt");
  // The list of indexes sets the order of the result: mixed.bin becomes member 0, readme.txt
  // member 1, and the added file follows as 2.
  const auto rewritten = source->Rewrite({mixed, readme}, {File(L"added/new.txt", MixedData(70000))});
  ASSERT_TRUE(rewritten);
  auto reader = lzh::Open(*rewritten);
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->Members().size(), 3u);
  for (std::size_t i = 0; i < 2; ++i) {
    const Member& was = source->Members()[i == 0 ? mixed : readme];
    const Member& now = reader->Members()[i];
    EXPECT_EQ(now.name, was.name);
    EXPECT_EQ(now.method, was.method);
    // The same method and packed size, with equal data, fit a copy of the stored bytes.
    EXPECT_EQ(now.packed, was.packed);
    EXPECT_EQ(reader->Data(i), source->Data(i == 0 ? mixed : readme));
  }
  EXPECT_EQ(reader->Members()[2].name, L"added/new.txt");
  EXPECT_EQ(reader->Data(2), MixedData(70000));

  // An index one past the last member must be refused, and so must a member that was cut off,
  // because it has no complete data to copy.
  EXPECT_FALSE(source->Rewrite({source->Members().size()}, {}));
  auto cut = OpenFixture(L"cut.lzh");
  ASSERT_TRUE(cut);
  EXPECT_FALSE(cut->Rewrite({ByName(*cut).at(L"src/docs/mixed.bin")}, {}));
}

}  // namespace
