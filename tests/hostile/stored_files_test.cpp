// Stored files and their readers: the settings file, the archivers' status file, the filter
// histories and the file lists holding what a damaged disk or another editor can leave in them, and
// the readers' own parsing fed seeded random input that ends at an unreadable page.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "batch/file_list.h"
#include "common/program_context.h"
#include "common/settings_file.h"
#include "common/text.h"
#include "message_boxes.h"
#include "program_run.h"
#include "suite_table.h"
#include "support/test_support.h"

namespace {

// --- Parsers under random input --------------------------------------------------------------

constexpr unsigned kSeed = 20261217;
constexpr int kInputs = 100000;

// An access violation ends the test program: the seed and the input that did it are then told.
const char* g_parser = nullptr;
unsigned g_seed = 0;
int g_index = -1;

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* exception) {
  if (g_parser) {
    std::fprintf(stderr, "parser \"%s\" crashed (code 0x%08lX) at seed %u, input %d\n", g_parser,
                 exception->ExceptionRecord->ExceptionCode, g_seed, g_index);
    std::fflush(stderr);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

class CrashReport {
 public:
  CrashReport(const char* parser, unsigned seed) : previous_(SetUnhandledExceptionFilter(&ReportCrash)) {
    g_parser = parser;
    g_seed = seed;
  }
  ~CrashReport() {
    g_parser = nullptr;
    SetUnhandledExceptionFilter(previous_);
  }
  CrashReport(const CrashReport&) = delete;
  CrashReport& operator=(const CrashReport&) = delete;

 private:
  LPTOP_LEVEL_EXCEPTION_FILTER previous_;
};

// Memory whose last usable byte is followed by a page that cannot be read: an input placed at the
// end makes any read past it fault.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(size_t capacity) {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    size_ = (capacity + page - 1) / page * page;
    base_ = static_cast<char*>(VirtualAlloc(nullptr, size_ + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    if (!base_ || !VirtualProtect(base_ + size_, page, PAGE_NOACCESS, &old)) base_ = nullptr;
  }
  ~GuardedBuffer() {
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  bool Ready() const { return base_ != nullptr; }

  template <typename Char>
  std::basic_string_view<Char> Place(std::basic_string_view<Char> input) {
    Char* at = reinterpret_cast<Char*>(base_ + size_) - input.size();
    if (!input.empty()) std::memcpy(at, input.data(), input.size() * sizeof(Char));
    return {at, input.size()};
  }

 private:
  char* base_ = nullptr;
  size_t size_ = 0;
};

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// One of several kinds of hostile text, chosen at random.
std::string RandomInput(std::mt19937& random, size_t longest) {
  auto below = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(random() % n); };
  auto byte = [&] { return static_cast<char>(random() & 0xFF); };
  std::string text;
  switch (below(7)) {
    case 0: {  // random bytes
      const size_t length = below(std::min<size_t>(longest, 1024) + 1);
      for (size_t i = 0; i < length; ++i) text += byte();
      break;
    }
    case 1: {  // a long line, rarely; sometimes ended
      const size_t length = below(longest / 4 + 1) + longest / 2;
      text.assign(length, static_cast<char>('A' + below(26)));
      if (below(2)) text += "\r\n";
      break;
    }
    case 2: {  // line ends and NULs among a few characters
      static constexpr char kAlphabet[] = {'\r', '\n', '\0', 'a', ' ', '\x82', '\xA0', '1'};
      const size_t length = below(std::min<size_t>(longest, 300) + 1);
      for (size_t i = 0; i < length; ++i) text += kAlphabet[below(sizeof(kAlphabet))];
      break;
    }
    case 3: {  // double-byte text cut after a lead byte
      const size_t pairs = below(std::min<size_t>(longest / 2, 100));
      for (size_t i = 0; i < pairs; ++i) {
        text += static_cast<char>(0x81 + below(0x1F));
        text += static_cast<char>(0x40 + below(0xBC));
        if (below(8) == 0) text += below(2) ? "\r\n" : "\r";
      }
      while (text.size() >= longest) text.pop_back();
      text += static_cast<char>(below(2) ? 0x81 + below(0x1F) : 0xE0 + below(0x1D));
      break;
    }
    case 4: {  // a byte-order mark and text after it
      const bool utf16 = below(2) == 1;
      text = utf16 ? std::string("\xFF\xFE") : std::string("\xEF\xBB\xBF");
      const size_t length = below(std::min<size_t>(longest, 200));
      for (size_t i = 0; i < length && text.size() + 2 <= longest; ++i) {
        const char c = below(10) == 0 ? (below(2) ? '\r' : '\n') : static_cast<char>('0' + below(60));
        text += c;
        if (utf16) text += '\0';
      }
      if (text.size() > longest) text.resize(longest);
      break;
    }
    default: {  // numbers: signs, blanks, digits too many for 32 bits, letters among them
      static constexpr char kAlphabet[] = {'-', '+', ' ', '\t', '0', '1', '2', '9', '9', '7', 'a', 'x', '.'};
      const size_t length = below(std::min<size_t>(longest, 40) + 1);
      for (size_t i = 0; i < length; ++i) text += kAlphabet[below(sizeof(kAlphabet))];
      break;
    }
  }
  return text;
}

// The lines of a list file by its documented rule, told byte by byte.
std::vector<std::string> ExpectedLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // bytes taken since the last line end
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += bytes[i];
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

// The number of a stored value by the documented rule of the 32-bit read.
int64_t ExpectedInt32(std::wstring_view value) {
  size_t i = 0;
  while (i < value.size() && (value[i] == L' ' || value[i] == L'\t')) ++i;
  int sign = 1;
  if (i < value.size() && (value[i] == L'-' || value[i] == L'+')) sign = value[i++] == L'-' ? -1 : 1;
  int64_t magnitude = 0;
  while (i < value.size() && value[i] >= L'0' && value[i] <= L'9') {
    magnitude = std::min<int64_t>(magnitude * 10 + (value[i++] - L'0'), std::numeric_limits<int32_t>::max());
  }
  return sign * magnitude;
}

TEST(HostileParsers, FileListLines) {
  const CrashReport report("file list", kSeed);
  constexpr size_t kLongest = 70000;
  GuardedBuffer buffer(kLongest);
  ASSERT_TRUE(buffer.Ready());
  std::mt19937 random(kSeed);
  hostile::CaseResult result;
  int faults = 0;
  for (g_index = 0; g_index < kInputs; ++g_index) {
    const std::string input = RandomInput(random, kLongest);
    const std::string_view placed = buffer.Place(std::string_view(input));
    const std::vector<std::wstring> lines = FileList::ReadLines(placed);
    const std::vector<std::string> expected = ExpectedLines(input);
    bool same = lines.size() == expected.size();
    for (size_t i = 0; same && i < lines.size(); ++i) {
      same = lines[i].find(L'\r') == std::wstring::npos && lines[i].size() <= expected[i].size() &&
             lines[i] == text::FromAnsi(expected[i]);
    }
    if (!same) {
      result.lost = true;
      if (++faults <= 5) ADD_FAILURE() << "seed " << kSeed << ", input " << g_index << ": lines differ";
    }
  }
  hostile::Count("parsers", "file list, 100,000 inputs", result);
}

TEST(HostileParsers, SettingsValues) {
  const CrashReport report("settings values", kSeed + 1);
  // The platform hands a value of at most 255 bytes; the reader cuts it and reads numbers from it.
  constexpr size_t kLongest = 255;
  GuardedBuffer bytesBuffer(kLongest), wideBuffer(kLongest * sizeof(wchar_t));
  ASSERT_TRUE(bytesBuffer.Ready() && wideBuffer.Ready());
  std::mt19937 random(kSeed + 1);
  hostile::CaseResult result;
  int faults = 0;
  auto fault = [&](const char* what) {
    result.lost = true;
    if (++faults <= 5) ADD_FAILURE() << "seed " << kSeed + 1 << ", input " << g_index << ": " << what;
  };
  for (g_index = 0; g_index < kInputs; ++g_index) {
    const std::string input = RandomInput(random, kLongest);
    const std::string_view placed = bytesBuffer.Place(std::string_view(input));
    const std::string_view cut = text::CutAnsi(placed, placed.size());
    // A whole prefix: nothing but a last lone lead byte is dropped.
    size_t whole = 0;
    while (whole < input.size()) {
      const size_t width = IsLeadByte(static_cast<unsigned char>(input[whole])) ? 2 : 1;
      if (whole + width > input.size()) break;
      whole += width;
    }
    if (cut.data() != placed.data() || cut.size() != whole) fault("the cut value is not the whole characters");
    const std::wstring value = text::FromAnsi(cut);
    if (value.size() > cut.size()) fault("the value grew");
    const std::wstring_view wide = wideBuffer.Place(std::wstring_view(value));
    const int32_t number = Module4::Int32Of(wide);
    if (number != ExpectedInt32(value) || number == std::numeric_limits<int32_t>::min()) fault("number out of rule");
  }
  hostile::Count("parsers", "settings values, 100,000 inputs", result);
}

// A settings file as another editor or a damaged disk may leave it, with the entry [GENERAL] Left
// somewhere, or nearly so, among the lines.
std::string RandomSettings(std::mt19937& random) {
  using namespace std::string_literals;
  // clang-format off
  static const std::string kLines[] = {
      "[GENERAL]", "[general]", " [GENERAL] ", "[ GENERAL]", "[GENERAL", "[GEN\0ERAL]"s, "[X]", "\x81\x40[GENERAL]",
      "[GENERAL]\x81\x40", "Left=3", " left = 7 ", "Left", "Left\0x=1"s, "Left\x81\x40=2", "\x81\x40Left=2",
      "LeftX=4", "; Left=9", "Left==3", "=3", "Top=1", "Left=\x82", "\x82", "Left=5", "\t", "",
  };
  // clang-format on
  static const char* kEnds[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\n"};
  std::string text;
  const size_t lines = random() % 12;
  for (size_t i = 0; i < lines; ++i) {
    if (random() % 6 == 0) {
      for (size_t n = random() % 20; n > 0; --n) text += static_cast<char>(random() & 0xFF);
    } else {
      text += kLines[random() % std::size(kLines)];
    }
    if (i + 1 < lines || random() % 2) text += kEnds[random() % std::size(kEnds)];
  }
  switch (random() % 6) {
    case 0: return "\xEF\xBB\xBF" + text;
    case 1: {
      std::wstring wide = text::FromAnsi(text);
      std::string bytes("\xFF\xFE");
      bytes.append(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
      return bytes;
    }
    default: return text;
  }
}

// True when `after` is `before` with at most one line's text replaced and a few lines added: what
// lies between their common start and common end holds no line end of `before` that the platform's
// reads see (in the code page a lead byte takes the byte after it, a CR or LF too).
template <typename Char>
bool OneEntryChanged(std::basic_string_view<Char> before, std::basic_string_view<Char> after, bool doubleByte) {
  size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  for (size_t at = 0; at < before.size() - tail; ++at) {
    if (doubleByte && IsLeadByte(static_cast<unsigned char>(before[at]))) {
      ++at;
    } else if (at >= head && (before[at] == Char('\r') || before[at] == Char('\n'))) {
      return false;
    }
  }
  return after.size() - head - tail <= 40;
}

TEST(HostileParsers, SettingsWrites) {
  // The writer finds its entry in the file's own bytes; the platform's read must find it there.
  constexpr int kFiles = 5000;
  testing_support::TempDir folder;
  const std::wstring saved = programContext().MyPath;
  programContext().MyPath = folder.Path();
  const std::wstring path = folder / L"Tallowick.ini";
  std::mt19937 random(kSeed + 2);
  hostile::CaseResult result;
  int faults = 0;
  for (int i = 0; i < kFiles; ++i) {
    const std::string before = RandomSettings(random);
    testing_support::WriteFileBytes(path, before);
    Module4::WriteIni(L"Tallowick.ini", L"GENERAL", L"Left", L"5");
    const std::string after = testing_support::ReadFileBytes(path);
    Module4::WriteIni(L"Tallowick.ini", L"GENERAL", L"Left", L"5");
    bool kept = testing_support::ReadFileBytes(path) == after;
    if (before.starts_with("\xFF\xFE") && after.starts_with("\xFF\xFE")) {
      const std::wstring_view b(reinterpret_cast<const wchar_t*>(before.data()), before.size() / 2);
      const std::wstring_view a(reinterpret_cast<const wchar_t*>(after.data()), after.size() / 2);
      kept = kept && OneEntryChanged(b, a, false);
    } else {
      kept = kept &&
             OneEntryChanged(std::string_view(before), std::string_view(after), !before.starts_with("\xEF\xBB\xBF"));
    }
    const int16_t read = Module4::ReadIniInt(L"Tallowick.ini", L"GENERAL", L"Left");
    if (!kept || read != 5) {
      result.lost = true;
      if (++faults <= 5) {
        ADD_FAILURE() << "seed " << kSeed + 2 << ", file " << i << ": read " << read
                      << (kept ? "" : ", other bytes changed") << "\nbefore: " << testing::PrintToString(before)
                      << "\nafter:  " << testing::PrintToString(after);
      }
    }
  }
  programContext().MyPath = saved;
  hostile::Count("parsers", "settings writes, 5,000 files", result);
}

// --- Stored files at start-up -------------------------------------------------------------------

namespace stored {

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

constexpr UINT kMnuFileLoadFileList = 1006;  // res/resource.h
constexpr UINT kMnuFiltering = 1009;
constexpr DWORD kAnswerMs = 5000;

std::string Utf16(std::wstring_view text) {
  std::string bytes("\xFF\xFE");
  for (wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::string Garbage(unsigned seed, size_t length) {
  std::mt19937 random(seed);
  std::string bytes(1, '\x01');  // never a byte-order mark
  while (bytes.size() < length) bytes += static_cast<char>(random() & 0xFF);
  return bytes;
}

std::string Today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char text[16];
  std::snprintf(text, sizeof(text), "%04u/%02u/%02u", now.wYear, now.wMonth, now.wDay);
  return text;
}

// A status file as the program writes it when it finds no archiver: every value is written back
// as it is, so nothing of it may change.
std::string StatusFile(const char* lineEnd, const std::string& extraLine = "") {
  const char* keys[] = {"BASP21",  "UNLHA32", "UNZIP32", "ZIP32J", "ZIP32", "CAB32",   "UNGCA32", "UNRAR32",
                        "7ZIP32",  "YZ1",     "UNARJ32", "TAR32",  "BGA32", "UNBEL32", "UNIMP32", "KTY32",
                        "UNACEV2", "UNACE32", "YZ2DEC",  "YZ2ENC", "RKEXE", "PAQAR32", "UNHKI32"};
  std::string text = std::string("[DLLSTATUS]") + lineEnd;
  for (const char* key : keys) {
    text += std::string(key) + "=False" + lineEnd;
    if (std::string(key) == "YZ2DEC") text += std::string("YZ2DECPath=") + lineEnd;
    if (std::string(key) == "YZ2ENC") text += std::string("YZ2ENCPath=") + lineEnd;
    if (std::string(key) == "RKEXE") text += std::string("RKEXEPath=") + lineEnd;
    if (std::string(key) == "UNRAR32") text += extraLine;
  }
  return text + "[WRITEDAY]" + lineEnd + "VALUE=" + Today() + lineEnd + "[VERSION]" + lineEnd + "VALUE=128";
}

// The lines of a stored text file, decoded only as far as telling its lines apart needs: a UTF-16
// file by its 16-bit units, any other by its bytes. Line ends stay with their line.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  const bool utf16 = bytes.starts_with("\xFF\xFE");
  const size_t unit = utf16 ? 2 : 1;
  size_t start = 0;
  for (size_t i = 0; i + unit <= bytes.size(); i += unit) {
    if (bytes[i] == '\n' && (!utf16 || bytes[i + 1] == '\0')) {
      lines.push_back(bytes.substr(start, i + unit - start));
      start = i + unit;
    }
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// The line without its line end, a UTF-16 line as its low bytes: enough to tell its key.
std::string Plain(const std::string& line) {
  std::string text = line;
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xEF\xBB\xBF")) text.erase(0, text[0] == '\xFF' ? 2 : 3);
  if (text.size() >= 2 && text[1] == '\0') {
    std::string low;
    for (size_t i = 0; i < text.size(); i += 2) low += text[i];
    text = low;
  }
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

// True for a line the main window's shut-down writes whatever was stored: its window position,
// start mode and three list choices, and the header of their section when the file had none.
bool WrittenAtShutDown(const std::string& line, const std::vector<std::string>& before) {
  const std::string text = Plain(line);
  if (text == "[GENERAL]" || text == "[EXTRACT_NORMAL]" || text == "[ARCHIVE_NORMAL]") {
    return std::none_of(before.begin(), before.end(), [&](const std::string& old) { return Plain(old) == text; });
  }
  const size_t equal = text.find('=');
  const std::string key = text.substr(0, equal);
  for (const char* written : {"Left", "Top", "TlwkStartUpMode", "TargetPlace", "ArchiveMethod", "ArchiveType"}) {
    if (equal != std::string::npos && _stricmp(key.c_str(), written) == 0) return true;
  }
  return false;
}

// The first line that differs between before and after, leaving out the lines the shut-down
// writes; "" when none does. The last line may gain a line end when a line is added after it.
std::string ChangedLine(const std::string& before, const std::string& after) {
  const std::vector<std::string> old = Lines(before);
  auto kept = [&](const std::vector<std::string>& lines) {
    std::vector<std::string> result;
    for (const std::string& line : lines) {
      if (!WrittenAtShutDown(line, old)) result.push_back(line);
    }
    return result;
  };
  const std::vector<std::string> a = kept(old);
  std::vector<std::string> b = kept(Lines(after));
  if (!a.empty() && b.size() >= a.size() && b[a.size() - 1].starts_with(a.back())) b[a.size() - 1] = a.back();
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) {
      return "line " + std::to_string(i + 1) + ": " + (i < a.size() ? a[i] : b[i]).substr(0, 60);
    }
  }
  return "";
}

struct Files {
  const char* what;
  std::string settings, status, nameHistory, extensionHistory, original, userList;
  bool statusDropped = false;  // the status file is unreadable: dropped, with a box telling so
  bool atOrigin = false;       // the stored position is out of range: the window opens at 0, 0
};

std::vector<Files> Rows() {
  const std::string megabyte(1 << 20, 'M');
  const std::string bom = "\xEF\xBB\xBF";
  std::vector<Files> rows;
  rows.push_back({"binary garbage", Garbage(1, 6000) + "\r\n[GENERAL]\r\nSORT=2\r\n", Garbage(2, 3000),
                  Garbage(3, 3000), Garbage(4, 3000), Garbage(5, 3000), Garbage(6, 3000), true});
  rows.push_back({"a 1 MB line", "[GENERAL]\r\nSORT=2\r\n" + megabyte + "\r\nDirectory=1\r\n",
                  StatusFile("\r\n", megabyte + "\r\n"), "a\r\n" + megabyte + "\r\nb\r\n", megabyte, megabyte + "\r\n",
                  "C:\\x.lzh\r\n" + megabyte + "\r\n"});
  rows.push_back({"no line end", "[X]\r\nA=1\r\n[GENERAL]\r\nDirectory=1\r\nSORT=2", StatusFile("\r\n"), "abc\r\ndef",
                  "zip", "C:\\a.lzh", "C:\\a.lzh\r\nC:\\b.zip"});
  // 書庫のある場所 in UTF-8, lines ended by LF alone; a blank line and blanks around a key.
  rows.push_back({"UTF-8 byte-order mark",
                  "\xEF\xBB\xBF[GENERAL]\nSORT=2\n  Spaced = 1  \n\n[EXTRACT_NORMAL]\nTargetPlace="
                  "\xE6\x9B\xB8\xE5\xBA\xAB\xE3\x81\xAE\xE3\x81\x82\xE3\x82\x8B\xE5\xA0\xB4\xE6\x89\x80\n",
                  bom + StatusFile("\n"), bom + "abc\r\n", bom + "zip\r\n", bom + "C:\\a.lzh\r\n",
                  bom + "C:\\a.lzh\r\nC:\\b.zip\r\n"});
  rows.push_back({"UTF-16 byte-order mark",
                  Utf16(L"[GENERAL]\r\nSORT=1\r\nLeft=120\r\n\r\n[X]\r\nName=\u30c6\u30ad\u30b9\u30c8\r\n"),
                  Utf16(Widened(StatusFile("\r\n"))), Utf16(L"abc\r\ndef\r\n"), Utf16(L"zip\r\n"),
                  Utf16(L"C:\\a.lzh\r\n"), Utf16(L"C:\\a.lzh\r\nC:\\b\r\n")});
  rows.push_back({"out-of-range numbers",
                  "[GENERAL]\r\nLeft=99999999999\r\nTop=2147483648\r\nSORT=abc\r\nDirectory=5\r\n"
                  "FONTSIZE=-2147483649\r\nShowListViewer=7\r\nTlwkStartUpMode=-1\r\nOpenFolder=abc\r\n"
                  "[EXTRACT_NORMAL]\r\nFileNameFolder=7\r\nOverWrite=5\r\nTargetPlace=-5\r\n"
                  "[ARCHIVE_NORMAL]\r\nArchiveMethod=99999999999\r\nArchiveType=2147483648\r\n"
                  "[E-Mail]\r\nPort=99999999999\r\nTimeOut=-1\r\n",
                  "[DLLSTATUS]\r\nBASP21=5\r\n[WRITEDAY]\r\nVALUE=99999/99/99\r\n[VERSION]\r\nVALUE=99999999999\r\n",
                  "-1\r\n2147483648\r\n", "99999999999\r\n", "-1\r\n", "-1\r\n99999999999\r\n", true, true});
  return rows;
}

bool Answers(HWND window) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &result) != 0;
}

std::vector<std::wstring> ComboItems(HWND combo) {
  std::vector<std::wstring> items;
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
    if (length < 0) break;
    std::wstring item(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    item.resize(copied < 0 ? 0 : static_cast<size_t>(copied));
    items.push_back(item);
  }
  return items;
}

HWND WaitForProcessWindow(HANDLE process, const wchar_t* title, DWORD timeoutMs = 10000) {
  const DWORD start = GetTickCount();
  do {
    HWND found = nullptr;
    for (HWND w = FindWindowW(nullptr, title); w; w = FindWindowExW(nullptr, w, nullptr, title)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == GetProcessId(process) && IsWindowVisible(w)) found = w;
    }
    if (found) return found;
    Sleep(50);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

// The history lines as the filter window is to show them: each line up to a NUL in it.
std::vector<std::wstring> ShownLines(const std::string& bytes) {
  std::vector<std::wstring> lines = FileList::ReadLines(bytes);
  for (std::wstring& line : lines) line = line.substr(0, line.find(L'\0'));
  return lines;
}

TEST(HostileStoredFiles, StartUpWithDamagedFiles) {
  for (const Files& row : Rows()) {
    SCOPED_TRACE(row.what);
    ProgramRun program;
    const std::wstring list = program / L"user list.txt";
    WriteFileBytes(program / L"Tallowick.ini", row.settings);
    WriteFileBytes(program / L"DllStatus.ini", row.status);
    WriteFileBytes(program / L"FilterName.hst", row.nameHistory);
    WriteFileBytes(program / L"FilterExt.hst", row.extensionHistory);
    WriteFileBytes(program / L"original.lst", row.original);
    WriteFileBytes(list, row.userList);

    hostile::CaseResult run;  // the program's start, work and end: shared by every file of the row
    hostile::CaseResult settings, status, histories, original, userList;
    bool statusBox = false;
    HWND window = nullptr;
    if (program.Start()) {
      MessageBoxAnswerer boxes(program.Process(), [](const std::wstring&, const std::wstring&) { return IDOK; });
      window = program.WaitForWindow();
      for (const AnsweredBox& box : boxes.Answered()) statusBox |= box.text.find(L"DLL") != std::wstring::npos;
    }
    if (!window || !Answers(window)) run.crashedOrHung = true;

    if (!run.crashedOrHung) {
      // Every start queues what it was given, and so drops the list from before a filter (loading a
      // user list drops it too: looked at before that).
      if (FileExists(program / L"original.lst")) {
        ADD_FAILURE() << "original.lst outlived the start";
        original.lost = true;
      }
      // A position out of range gives way to the default.
      RECT frame{};
      GetWindowRect(window, &frame);
      if (row.atOrigin && (frame.left != 0 || frame.top != 0)) {
        ADD_FAILURE() << "window at " << frame.left << "," << frame.top;
        settings.lost = true;
      }
      // The filter window shows the histories and changes nothing in them when closed.
      PostMessageW(window, WM_COMMAND, kMnuFiltering, 0);
      if (HWND filter = WaitForProcessWindow(program.Process(), L"Filtering")) {
        HWND names = FindWindowExW(filter, nullptr, WC_COMBOBOXW, nullptr);
        HWND extensions = FindWindowExW(filter, names, WC_COMBOBOXW, nullptr);
        if (ComboItems(names) != ShownLines(row.nameHistory) ||
            ComboItems(extensions) != ShownLines(row.extensionHistory)) {
          ADD_FAILURE() << "the histories show other lines";
          histories.lost = true;
        }
        PostMessageW(filter, WM_CLOSE, 0, 0);
        const DWORD start = GetTickCount();
        while (IsWindow(filter) && GetTickCount() - start < 10000) Sleep(50);
      } else {
        run.crashedOrHung = true;
      }
      // The user list, through the open dialog as a user loads it.
      PostMessageW(window, WM_COMMAND, kMnuFileLoadFileList, 0);
      if (HWND dialog = WaitForProcessWindow(program.Process(), L"ファイルを開く")) {
        HWND name = GetDlgItem(dialog, 0x47C);
        if (!name) name = GetDlgItem(dialog, 0x480);
        SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(list.c_str()));
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        const DWORD start = GetTickCount();
        while (IsWindow(dialog) && GetTickCount() - start < 10000) Sleep(50);
        if (!Answers(window)) run.crashedOrHung = true;
        const size_t expected = std::min<size_t>(FileList::ReadLines(row.userList).size(), 32767);
        const size_t shown = ListBoxItems(window).size();
        if (shown != expected || StatusBarText(window, 1) != L"ファイルリストを読み込みました。") {
          ADD_FAILURE() << "the user list shows " << shown << " items, not " << expected << "; "
                        << testing::PrintToString(StatusBarText(window, 1));
          userList.lost = true;
        }
      } else {
        run.crashedOrHung = true;
      }
      MessageBoxAnswerer boxes(program.Process(), [](const std::wstring&, const std::wstring&) { return IDOK; });
      PostMessageW(window, WM_CLOSE, 0, 0);
      const std::optional<DWORD> code = program.WaitForExit();
      if (code != std::optional<DWORD>(0)) {
        ADD_FAILURE() << "the program did not end normally";
        run.crashedOrHung = true;
      }
    }

    if (const std::string changed = ChangedLine(row.settings, ReadFileBytes(program / L"Tallowick.ini"));
        !changed.empty()) {
      ADD_FAILURE() << "Tallowick.ini changed at " << changed;
      settings.lost = true;
    }
    const bool statusThere = FileExists(program / L"DllStatus.ini");
    if (statusThere == row.statusDropped || statusBox != row.statusDropped) {
      ADD_FAILURE() << "DllStatus.ini " << (statusThere ? "kept" : "dropped") << (statusBox ? " with" : " without")
                    << " the box";
      status.lost = true;
    } else if (statusThere) {
      if (const std::string changed = ChangedLine(row.status, ReadFileBytes(program / L"DllStatus.ini"));
          !changed.empty()) {
        ADD_FAILURE() << "DllStatus.ini changed at " << changed;
        status.lost = true;
      }
    }
    if (ReadFileBytes(program / L"FilterName.hst") != row.nameHistory ||
        ReadFileBytes(program / L"FilterExt.hst") != row.extensionHistory) {
      ADD_FAILURE() << "a history changed";
      histories.lost = true;
    }
    if (ReadFileBytes(list) != row.userList) {
      ADD_FAILURE() << "the user list changed";
      userList.lost = true;
    }
    const std::string what = std::string(": ") + row.what;
    for (auto [file, result] : {std::pair<const char*, hostile::CaseResult*>{"Tallowick.ini", &settings},
                                {"DllStatus.ini", &status},
                                {"filter histories", &histories},
                                {"original.lst", &original},
                                {"user file list", &userList}}) {
      result->crashedOrHung = run.crashedOrHung;
      hostile::Count("stored files", file + what, *result);
    }
  }
}

}  // namespace stored

}  // namespace
