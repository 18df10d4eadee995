// The readers of the console archivers' printed output and the receiver of a second start's
// hand-over, each fed 100,000 seeded random inputs. Every input ends exactly where a no-access page
// begins, so a read past its end crashes the test program: that crash is the finding. A result out
// of its documented range counts as a differing result and names the seed and the input's index.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "archivers/console_runner.h"
#include "archivers/rk_adapter.h"
#include "archivers/yz2_adapter.h"
#include "main_window/hand_over.h"
#include "main_window/path_list.h"
#include "suite_table.h"

namespace {

constexpr std::uint32_t kSeed = 0x7A11'0C4Bu;
constexpr int kInputs = 100000;
constexpr size_t kLongestInput = 48 * 1024;

// Bytes placed so that their last one sits just before a no-access page.
class GuardedBytes {
 public:
  GuardedBytes() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    page_ = system.dwPageSize;
    usable_ = (kLongestInput + page_ - 1) / page_ * page_;
    base_ = static_cast<char*>(VirtualAlloc(nullptr, usable_ + page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    guarded_ = base_ && VirtualProtect(base_ + usable_, page_, PAGE_NOACCESS, &old);
  }
  ~GuardedBytes() {
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  bool Ready() const { return guarded_; }
  std::string_view Place(std::string_view bytes) {
    char* end = base_ + usable_;
    std::memcpy(end - bytes.size(), bytes.data(), bytes.size());
    return {end - bytes.size(), bytes.size()};
  }

 private:
  size_t page_ = 0, usable_ = 0;
  char* base_ = nullptr;
  bool guarded_ = false;
};

// Outputs of the stand-ins (standins/rk.cpp, standins/yz2dec.cpp): the valid shapes to mutate.
const std::vector<std::string> kSamples = {
    "RK stand-in archiver, version 1.02(beta).\r\n\r\nusage: rk -e|-x [-y] [-O] -D<folder> archive\r\n",
    "RK stand-in archiver, version 1.00.\r\n\r\nTesting C:\\a\\b.rk\r\nIntegrity check OK.\r\n",
    "RK stand-in archiver, version 1.00.\r\n\r\nArchive: C:\\a\\b.rk\r\n\r\nVerbose listing\r\n"
    "  Original Date & time        Name\r\n---------- ----------------  ----------------\r\n"
    "      1234 2003-04-05 06:07  dir\\a.txt\r\n"
    "        12 2003-04-05 06:07  \x83\x66\x81\x5B\x83\x5E\\\x95\x5C.txt\r\n"
    "  -------                    -------\r\n      1246                    2 file(s)\r\n\r\n"
    "Finished. 2 file(s) listed.\r\n",
    "yz2dec stand-in\r\n\r\nVersion: 0.99 alpha (stand-in)\r\n",
    "yz2dec stand-in\r\n\r\nTesting C:\\a\\b.yz2\r\n--- Normal end ---\r\n",
    "Archive: C:\\a\\b.yz2\r\nAttr  Date       Time     Size Name\r\n----- ---------- -------- ---- ----\r\n"
    "- 2003/04/05 06:07:08 1,234,567 dir\\a.txt\r\n"
    "-a--- 2003/04/05 06:07:08 12 \x83\x66\x81\x5B\x83\x5E \x95\x5C.txt\r\n--- Normal end ---\r\n",
};

using Random = std::mt19937;

size_t Below(Random& random, size_t bound) { return bound == 0 ? 0 : random() % bound; }

char LeadByte(Random& random) {
  const unsigned lead = Below(random, 2) ? 0x81 + Below(random, 0x9F - 0x81 + 1) : 0xE0 + Below(random, 0xFC - 0xE0 + 1);
  return static_cast<char>(lead);
}

std::string RandomBytes(Random& random, size_t length) {
  std::string bytes(length, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string Mutated(Random& random, std::string bytes) {
  for (size_t n = 1 + Below(random, 8); n > 0; --n) {
    const size_t at = Below(random, bytes.size() + 1);
    switch (Below(random, 5)) {
      case 0:
        if (at < bytes.size()) bytes[at] = static_cast<char>(random());
        break;
      case 1: bytes.insert(at, 1, static_cast<char>(random())); break;
      case 2: bytes.erase(at, 1 + Below(random, 16)); break;
      case 3: bytes.insert(at, Below(random, 40), " ,(0123456789"[Below(random, 13)]); break;
      default: bytes.insert(at, 1, LeadByte(random)); break;
    }
  }
  return bytes;
}

std::string WithoutLineFeeds(std::string_view bytes) {
  std::string kept;
  for (const char c : bytes) {
    if (c != '\n') kept += c;
  }
  return kept;
}

// One input of the mix; the same seed gives the same inputs in the same order.
std::string NextInput(Random& random) {
  const std::string& sample = kSamples[Below(random, kSamples.size())];
  switch (Below(random, 8)) {
    case 0: return RandomBytes(random, Below(random, 4097));
    case 1: return Mutated(random, sample);
    case 2: {  // a long line: a size column and name that never end
      std::string line = sample.substr(0, Below(random, sample.size()));
      line.append(4096 + Below(random, 40000), "9 a\x81"[Below(random, 4)]);
      return line;
    }
    case 3: {  // no line end at all
      std::string text = sample.substr(0, Below(random, sample.size() + 1));
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      return text;
    }
    case 4: {  // NULs inside
      std::string text = sample;
      for (size_t n = 1 + Below(random, 6); n > 0; --n) text.insert(Below(random, text.size() + 1), 1, '\0');
      return text;
    }
    case 5: return WithoutLineFeeds(sample);  // CR without LF
    case 6: {  // a double-byte character's lead byte last
      std::string text = Below(random, 2) ? sample : RandomBytes(random, Below(random, 200));
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      return text + LeadByte(random);
    }
    default: return Mutated(random, Mutated(random, sample));
  }
}

bool Within(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

bool Within(std::wstring_view part, std::wstring_view whole) { return whole.find(part) != std::wstring_view::npos; }

// A tidied version: "Failed", or blanks taken out of a part of the line.
bool VersionInRange(const std::wstring& version, const std::string& line) {
  if (version == L"Failed") return true;
  const std::wstring wide = [&] {
    std::wstring w(line.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()), w.data(),
                                      static_cast<int>(w.size()));
    w.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return w;
  }();
  return version.find(L' ') == std::wstring::npos && version.size() <= wide.size();
}

// The INDIVIDUALINFO a found entry fills: only its name (the name's first bytes, at most 512, and a
// NUL) and size; every other byte keeps its pattern.
bool StoredEntryInRange(const ConsoleOutput::ListedEntry& entry) {
  ArchiverDLL::INDIVIDUALINFO info;
  std::memset(&info, 0x5A, sizeof info);
  ConsoleOutput::StoreEntry(info, entry.name, entry.size);
  const size_t most = std::min(entry.name.size(), sizeof info.szFileName - 1);
  // A cut drops at most a lead byte whose trail byte would not fit.
  for (size_t stored = most + 1; stored-- > 0 && stored + 1 >= most;) {
    if (info.szFileName[stored] != '\0' || std::memcmp(info.szFileName, entry.name.data(), stored) != 0) continue;
    ArchiverDLL::INDIVIDUALINFO expected;
    std::memset(&expected, 0x5A, sizeof expected);
    std::memcpy(expected.szFileName, info.szFileName, stored + 1);
    expected.dwOriginalSize = entry.size;
    return std::memcmp(&info, &expected, sizeof info) == 0;
  }
  return false;
}

// Runs `check` over kInputs inputs; false (with the seed and index printed) for the first input whose
// result is out of range.
bool FeedAll(const char* what, const std::function<bool(std::string_view input)>& check, double& seconds) {
  GuardedBytes guarded;
  EXPECT_TRUE(guarded.Ready());
  Random random(kSeed);
  const auto start = std::chrono::steady_clock::now();
  bool allInRange = true;
  for (int i = 0; i < kInputs; ++i) {
    const std::string input = NextInput(random);
    if (!check(guarded.Place(input))) {
      ADD_FAILURE() << what << ": out of range for seed " << kSeed << ", input " << i << " ("
                    << input.size() << " bytes)";
      allInRange = false;
      break;
    }
  }
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return allInRange;
}

void CountParser(const char* what, const std::function<bool(std::string_view)>& check) {
  double seconds = 0;
  hostile::CaseResult result;
  result.commandDiffered = !FeedAll(what, check, seconds);
  hostile::Count("parsers", std::string(what) + ", 100,000 inputs", result);
  std::printf("  %s: %.1f s\n", what, seconds);
}

TEST(Parsers, ConsoleOutputReaders) {
  using namespace ConsoleOutput;
  CountParser("rk and yz2dec output lines", [](std::string_view input) {
    const std::vector<std::string> lines = SplitLines(input);
    size_t bytes = 0;
    for (const std::string& line : lines) {
      if (line.find_first_of("\r\n") != std::string::npos) return false;
      bytes += line.size();
    }
    // Every line is a part of the input and the check's "OK" line is found only where it stands.
    const bool ok = std::find(lines.begin(), lines.end(), "Integrity check OK.") != lines.end();
    return bytes <= input.size() && (!ok || input.find("Integrity check OK.") != std::string_view::npos);
  });
  CountParser("rk version", [](std::string_view input) {
    const std::vector<std::string> lines = SplitLines(input);
    return VersionInRange(ArchiverEXE_RK::RkVersionFromLines(lines), lines.empty() ? "" : lines[0]);
  });
  CountParser("yz2dec version", [](std::string_view input) {
    const std::vector<std::string> lines = SplitLines(input);
    return VersionInRange(ArchiverEXE_YZ2::Yz2VersionFromLines(lines), lines.size() < 3 ? "" : lines[2]);
  });
  CountParser("rk listing line", [](std::string_view line) {
    const std::optional<ListedEntry> entry = ArchiverEXE_RK::RkEntryLine(line);
    return !entry || (Within(entry->name, line) && StoredEntryInRange(*entry));
  });
  CountParser("yz2dec listing line", [](std::string_view line) {
    const std::optional<ListedEntry> entry = ArchiverEXE_YZ2::Yz2EntryLine(line);
    return !entry || (Within(entry->name, line) && StoredEntryInRange(*entry));
  });
  CountParser("text columns and sizes", [](std::string_view input) {
    // The column arithmetic both listings stand on: offsets within the text, counts no larger.
    const size_t count = CharCount(input);
    for (size_t chars : {size_t{0}, size_t{1}, size_t{10}, size_t{29}, count, count + 5}) {
      if (CharOffset(input, chars) > input.size()) return false;
    }
    const std::optional<DWORD> size = ParseSize(input.substr(0, CharOffset(input, 12)));
    return count <= input.size() && (!size || input.find_first_of("0123456789") != std::string_view::npos);
  });
}

// The hand-over as the first instance receives it: a code per message, decoded one by one, then
// parted into paths by the queued-file list's grammar. Inputs are codes: any 32 bits, codes of
// characters the sender could encode (up to 512 of them: each is a call into the code page),
// lone lead bytes and double-byte codes that stand for nothing.
std::vector<LPARAM> NextCodes(Random& random) {
  std::vector<LPARAM> codes(Below(random, 513));
  const int kind = static_cast<int>(Below(random, 4));
  for (LPARAM& code : codes) {
    switch (kind == 3 ? Below(random, 3) : static_cast<size_t>(kind)) {
      case 0: code = static_cast<LPARAM>(random()); break;
      case 1: {
        const wchar_t c = Below(random, 2) ? static_cast<wchar_t>(" \"\\:a.b"[Below(random, 7)])
                                           : static_cast<wchar_t>(0x3000 + Below(random, 0x6000));
        const std::vector<LPARAM> one = HookMsg::EncodeHandOver(std::wstring(1, c));
        code = one.empty() ? '?' : one[0];
        break;
      }
      default:
        code = static_cast<LPARAM>(static_cast<std::int16_t>(
            static_cast<std::uint16_t>(static_cast<unsigned char>(LeadByte(random)) << 8 | (random() & 0xFF))));
        if (Below(random, 4) == 0) code = static_cast<unsigned char>(LeadByte(random));
        if (Below(random, 8) == 0) code = 0;
        break;
    }
  }
  return codes;
}

// Both take whole values (a code, a std::wstring): there is no end of a buffer to read past.
TEST(Parsers, HandOverReceiver) {
  Random random(kSeed);
  hostile::CaseResult result;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kInputs && !result.commandDiffered; ++i) {
    const std::vector<LPARAM> codes = NextCodes(random);
    std::wstring received;
    for (const LPARAM code : codes) {
      const std::wstring character = HookMsg::DecodeCharacter(code);
      // One message, one character: never two, never none, never a NUL that would end the path early.
      if (character.size() != 1 || character[0] == L'\0') {
        ADD_FAILURE() << "code " << code << " decodes to " << character.size() << " characters, first "
                      << (character.empty() ? -1 : static_cast<int>(character[0])) << "; seed " << kSeed
                      << ", input " << i;
        result.commandDiffered = true;
        break;
      }
      received += character;
    }
    // Every queued path is a part of what was received, and the parse ends.
    const std::wstring_view whole = received;
    std::wstring rest = received;
    size_t steps = 0;
    while (const std::optional<PathList::Token> token = PathList::TakeToken(rest)) {
      if (!Within(std::wstring_view(token->path), whole) || ++steps > whole.size() ||
          (!token->path.empty() && (token->path.front() == L' ' || token->path.back() == L' '))) {
        ADD_FAILURE() << "path out of range; seed " << kSeed << ", input " << i;
        result.commandDiffered = true;
        break;
      }
      if (token->last) break;
    }
  }
  hostile::Count("parsers", "hand-over receiver, 100,000 code sequences", result);
  std::printf("  hand-over receiver: %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace
