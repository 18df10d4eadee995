// The archive text format the fixtures are written in, and the command-line splitting every
// stand-in relies on.
#include <gtest/gtest.h>

#include "standins/standin_archive.h"
#include "standins/support.h"

namespace {

// Checks the text form of the fixture archives and the splitter for command lines. Archives are
// serialized and parsed back, hand-written texts show which liberties the parser allows, and
// faulty ones must give no archive at all. The splitter is a plain function from a line to its
// tokens, tested by a table.
TEST(ArchiveFormat, WhatIsWrittenReadsBackTheSame) {
  standin::Archive archive;
  // 3000000000 is above the signed 32-bit limit of 2147483647 but fits an unsigned field, so a
  // signed step on the way would show.
  archive.entries.push_back(standin::File("dir/a b.txt", 3000000000u));
  standin::Entry odd;
  odd.path = std::string(513, 'n');
  // The largest 16-bit value; the broken texts below try 65536, which must be refused.
  odd.ratio = 65535;
  archive.entries.push_back(odd);
  archive.check = 2;
  archive.count = -1;
  archive.openFails = true;
  archive.findResults = {{2, 0x8012}};
  archive.sizeResults = {{1, -1}};
  archive.result = 7;
  archive.exitCode = 3;
  archive.sfx = std::vector<std::string>{"UNLHA32", "7-ZIP32"};
  // The empty line and the leading blanks are content and must survive the round trip.
  archive.outputs["-va"] = {"line one", "", "  Finished."};

  const auto read = standin::Parse(standin::Serialize(archive));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->entries.size(), 2u);
  EXPECT_EQ(read->entries[0].path, "dir/a b.txt");
  EXPECT_EQ(read->entries[0].size, 3000000000u);
  // Date and method were not set in this test; they are the defaults that standin::File gives an
  // entry.
  EXPECT_EQ(read->entries[0].date, standin::DosDate(2021, 2, 3));
  EXPECT_EQ(read->entries[0].method, "-st0-");
  EXPECT_EQ(read->entries[1].path.size(), 513u);
  EXPECT_EQ(read->entries[1].ratio, 65535);
  EXPECT_EQ(read->check, 2);
  EXPECT_EQ(read->count, -1);
  EXPECT_TRUE(read->openFails);
  EXPECT_EQ(read->findResults, archive.findResults);
  EXPECT_EQ(read->sizeResults, archive.sizeResults);
  EXPECT_EQ(read->result, 7);
  EXPECT_EQ(read->exitCode, 3);
  EXPECT_EQ(read->sfx, archive.sfx);
  EXPECT_EQ(read->outputs, archive.outputs);
}

// Accepts CRLF line ends, comments, blank lines and hexadecimal numbers. An entry may stop after
// its size, which leaves packed at 0; library names come back in capitals; and 0xFFFFFFFF reads as
// -1 in the signed check field.
TEST(ArchiveFormat, HandWrittenTextsAreRead) {
  const auto read = standin::Parse(
      "TLWK-STANDIN-ARCHIVE\r\n# a comment\r\n\r\nentry\tx\t0x10\r\nsfx\tunlha32,rk\r\ncheck\t0xFFFFFFFF\r\n");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->entries.size(), 1u);
  EXPECT_EQ(read->entries[0].size, 16u);
  EXPECT_EQ(read->entries[0].packed, 0u);
  EXPECT_EQ(read->sfx, (std::vector<std::string>{"UNLHA32", "RK"}));
  EXPECT_EQ(read->check, -1);
}

// Covers a wrong or differently cased first line, missing and non-numeric fields, and numbers one
// past their range, such as 4294967296 for a 32-bit size. One bad line makes the whole text fail.
TEST(ArchiveFormat, AnythingElseIsBroken) {
  for (const char* text : {
           "",
           "PK\x03\x04 some zip bytes",
           "TLWK-STANDIN-ARCHIVE2\n",
           "tlwk-standin-archive\n",
           "TLWK-STANDIN-ARCHIVE\nentry\tx\n",
           "TLWK-STANDIN-ARCHIVE\nentry\tx\tten\n",
           "TLWK-STANDIN-ARCHIVE\nentry\tx\t4294967296\n",
           "TLWK-STANDIN-ARCHIVE\nentry\tx\t1\t1\t65536\n",
           "TLWK-STANDIN-ARCHIVE\nunknown\t1\n",
           "TLWK-STANDIN-ARCHIVE\n|orphan output line\n",
           "TLWK-STANDIN-ARCHIVE\nfind\t0\t1\n",
           "TLWK-STANDIN-ARCHIVE\nopen\tyes\n",
       }) {
    EXPECT_FALSE(standin::Parse(text)) << text;
  }
}

// Quotes group and vanish, even inside a word: a"b c"d is the one token ab cd. An empty pair still
// makes an empty token, runs of blanks and tabs make none, and an unclosed quote reaches to the
// end of the line.
TEST(CommandLine, SplitsAsTheArchiversDo) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"e -y \"C:\\a b\\x.lzh\" \"C:\\out\\\"", {"e", "-y", "C:\\a b\\x.lzh", "C:\\out\\"}},
      // A backslash before a quote escapes nothing: the quote still closes.
      {"\"C:\\out\\\" name", {"C:\\out\\", "name"}},
      {"-o\"C:\\my dir\\\" -a", {"-oC:\\my dir\\", "-a"}},
      {"a\"b c\"d", {"ab cd"}},
      {"x  \"\"  y", {"x", "", "y"}},
      {"\tx\t y ", {"x", "y"}},
      {"\"unterminated quote", {"unterminated quote"}},
      {"r  \"a\"", {"r", "a"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(standin::SplitCommandLine(c.line), c.tokens) << c.line;
}

}  // namespace
