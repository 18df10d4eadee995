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
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "main_window/file_list.h"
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

// --- Stored files at start-up -------------------------------------------------------------------

namespace stored {

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

constexpr UINT kMnuFileLoadFileList = 1006;  // res/resource.h
constexpr UINT kMnuFiltering = 1009;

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

// Every entry of a settings file as the platform's reads see it: "SECTION" -> "key=value" lines,
// leaving out the keys the main window's shut-down writes whatever was stored (its window position,
// start mode and three list choices). The platform's write may lay out the rest of the file anew;
// what must not change is any entry the program did not write.
constexpr const char* kShutDownKeys[] = {"Left", "Top", "TlwkStartUpMode", "TargetPlace", "ArchiveMethod",
                                         "ArchiveType"};

std::map<std::string, std::vector<std::string>> Entries(const std::string& bytes) {
  testing_support::TempDir folder;
  const std::wstring path = folder / L"entries.ini";
  testing_support::WriteFileBytes(path, bytes);
  const std::string file = text::ToAnsi(path);
  std::vector<char> buffer(1 << 20);
  std::map<std::string, std::vector<std::string>> entries;
  const DWORD names = GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
  std::vector<std::string> sections;
  for (const char* name = buffer.data(); name < buffer.data() + names && *name; name += strlen(name) + 1)
    sections.emplace_back(name);
  for (const std::string& section : sections) {
    const DWORD length =
        GetPrivateProfileSectionA(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    std::vector<std::string>& lines = entries[text::ToAnsi(text::Upper(text::FromAnsi(section)))];
    for (const char* line = buffer.data(); line < buffer.data() + length && *line; line += strlen(line) + 1) {
      const std::string entry = line;
      const std::string key = entry.substr(0, entry.find('='));
      const bool shutDownKey = std::any_of(std::begin(kShutDownKeys), std::end(kShutDownKeys),
                                           [&](const char* written) { return _stricmp(key.c_str(), written) == 0; });
      if (!shutDownKey) lines.push_back(entry);
    }
    if (lines.empty()) entries.erase(text::ToAnsi(text::Upper(text::FromAnsi(section))));
  }
  return entries;
}

// The first entry that differs between the two files' entries; "" when none does.
std::string ChangedLine(const std::string& before, const std::string& after) {
  const auto a = Entries(before), b = Entries(after);
  if (a == b) return "";
  for (const auto& [section, lines] : a) {
    const auto found = b.find(section);
    if (found == b.end()) return "[" + section + "] lost";
    if (found->second != lines) return "[" + section + "] " + testing::PrintToString(lines).substr(0, 120);
  }
  return "an entry added";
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
