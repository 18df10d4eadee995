// The stand-ins' own archive format, their control file and their journal, in one place: the
// stand-ins read archives with it, and tests write their fixtures and read the journal with it.
// Header-only and free of Windows headers so that both sides can include it as it is.
//
// Archive text (ANSI bytes in the system code page, lines ended by LF or CR LF, fields by one TAB):
//   TLWK-STANDIN-ARCHIVE                      first line, marks the format; any other file is broken
//   entry  path size packed ratio date time attribute method   one entry; fields after size optional
//   check  N        CheckArchive answers N where it accepts the file (default 1)
//   count  N        GetFileCount answers N (default: the number of entries)
//   open   fail     OpenArchive fails (handle 0)
//   find   K N      the K-th find call of a walk (1 = FindFirst) answers N
//   size   K N      the size call after the K-th reported entry answers N
//   result N        a command (library command function, ACEExtract) does nothing and answers N
//   exitcode N      rk.exe and yz2dec.exe end with N
//   sfx    A,B      only the named libraries or tools (UNLHA32, 7-ZIP32, RK, YZ2DEC...) accept the
//                   file in their check; a file named *.exe without this line is accepted by none
//   output SWITCH   followed by lines "|text": what rk.exe / yz2dec.exe print for that switch
//                   (-i, -va, -t, -l) instead of their usual output
//   failafter N     extraction writes N files, then stops and answers 0x8104 (fails half-way)
//   diskfull        extraction writes no file and answers 0x8108 (the target's disk is full)
//   sleep N         extraction (and rk.exe's add) waits N milliseconds first (a tool or library that takes long)
//   checksleep N    rk.exe's and yz2dec.exe's check waits N milliseconds first
// Empty lines and lines that begin with "#" are skipped. Numbers are decimal or 0x hexadecimal.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/formats/format.h"

namespace standin {

inline constexpr std::string_view kArchiveMarker = "TLWK-STANDIN-ARCHIVE";

// The environment variable naming the control file; without it a stand-in reads "standins.ini"
// in its own folder. The control file is a private-profile file:
//   [standins] journal=<path of the journal file>
//   [UNZIP32]  version=91  subversion=0        (section: the library file name without ".DLL")
//   [RK], [YZ2DEC]  version=<text>  versionoutput=<lines joined by \n, printed instead>
//   [CALDIX]   wait=<milliseconds>
inline constexpr std::string_view kControlVariable = "TLWK_STANDINS";
inline constexpr std::string_view kControlFileName = "standins.ini";

struct Entry {
  std::string path;  // ANSI bytes; 513 bytes or more fill the record's name without a NUL
  std::uint32_t size = 0;
  std::uint32_t packed = 0;
  std::uint16_t ratio = 0;  // tenths of a per cent
  std::uint16_t date = 0;   // DOS date
  std::uint16_t time = 0;   // DOS time
  std::string attribute;
  std::string method;
  // Archives in a real format: the reader's member this entry lists, or for a file added since
  // the archive was read, its bytes.
  std::int32_t member = -1;
  std::optional<std::string> content;
};

struct Archive {
  std::vector<Entry> entries;
  std::optional<std::int32_t> check;
  std::optional<std::int32_t> count;
  bool openFails = false;
  std::map<int, std::int32_t> findResults;  // find call number -> result
  std::map<int, std::int32_t> sizeResults;  // reported entry number -> size call result
  std::optional<std::int32_t> result;
  std::optional<std::int32_t> exitCode;
  std::optional<std::vector<std::string>> sfx;              // upper-case names
  std::map<std::string, std::vector<std::string>> outputs;  // switch -> lines
  std::optional<std::int32_t> failAfter;
  bool diskFull = false;
  std::optional<std::int32_t> sleepMs;
  std::optional<std::int32_t> checkSleepMs;
  // Set for an archive in a real format rather than this text (see real_archives.h): its format
  // ("ZIP", "TAR", "LZH") and reader; the entries then list the reader's members.
  std::string format;
  std::shared_ptr<const formats::Reader> reader;
};

constexpr std::uint16_t DosDate(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
constexpr std::uint16_t DosTime(int hour, int minute, int second) {
  return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

// An entry as most fixtures want it: packed as large as unpacked, a fixed date.
inline Entry File(std::string path, std::uint32_t size) {
  Entry entry;
  entry.path = std::move(path);
  entry.size = size;
  entry.packed = size;
  entry.ratio = 1000;
  entry.date = DosDate(2021, 2, 3);
  entry.time = DosTime(4, 5, 6);
  entry.attribute = "-a---";
  entry.method = "-st0-";
  return entry;
}

namespace detail {

inline std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

inline bool ParseNumber(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& value) {
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty() || text.size() > 16) return false;
  std::int64_t number = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    number = number * base + digit;
  }
  value = negative ? -number : number;
  return value >= low && value <= high;
}

template <typename T>
bool ParseAs(std::string_view text, T& out) {
  std::int64_t value = 0;
  constexpr bool isSigned = static_cast<T>(-1) < static_cast<T>(0);
  // Signed 32-bit results may also be written as their unsigned bit pattern (0xFFFFFFFF).
  const std::int64_t low = isSigned ? INT32_MIN : 0;
  const std::int64_t high = isSigned ? UINT32_MAX : static_cast<std::int64_t>(static_cast<T>(-1));
  if (!ParseNumber(text, low, high, value)) return false;
  out = static_cast<T>(value);
  return true;
}

inline std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

}  // namespace detail

inline std::string Serialize(const Archive& archive) {
  std::string out(kArchiveMarker);
  out += '\n';
  const auto number = [](std::int64_t value) { return std::to_string(value); };
  for (const Entry& e : archive.entries) {
    out += "entry\t" + e.path + '\t' + number(e.size) + '\t' + number(e.packed) + '\t' + number(e.ratio) + '\t' +
           number(e.date) + '\t' + number(e.time) + '\t' + e.attribute + '\t' + e.method + '\n';
  }
  if (archive.check) out += "check\t" + number(*archive.check) + '\n';
  if (archive.count) out += "count\t" + number(*archive.count) + '\n';
  if (archive.openFails) out += "open\tfail\n";
  for (const auto& [call, result] : archive.findResults) out += "find\t" + number(call) + '\t' + number(result) + '\n';
  for (const auto& [entry, result] : archive.sizeResults)
    out += "size\t" + number(entry) + '\t' + number(result) + '\n';
  if (archive.result) out += "result\t" + number(*archive.result) + '\n';
  if (archive.exitCode) out += "exitcode\t" + number(*archive.exitCode) + '\n';
  if (archive.sfx) {
    out += "sfx\t";
    for (size_t i = 0; i < archive.sfx->size(); ++i) out += (i ? "," : "") + (*archive.sfx)[i];
    out += '\n';
  }
  if (archive.failAfter) out += "failafter\t" + number(*archive.failAfter) + '\n';
  if (archive.diskFull) out += "diskfull\n";
  if (archive.sleepMs) out += "sleep\t" + number(*archive.sleepMs) + '\n';
  if (archive.checkSleepMs) out += "checksleep\t" + number(*archive.checkSleepMs) + '\n';
  for (const auto& [name, lines] : archive.outputs) {
    out += "output\t" + name + '\n';
    for (const std::string& line : lines) out += '|' + line + '\n';
  }
  return out;
}

// Reads an archive text; nothing when the text is not one (wrong first line or a malformed line).
inline std::optional<Archive> Parse(std::string_view text) {
  std::vector<std::string_view> lines = detail::Split(text, '\n');
  for (std::string_view& line : lines)
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (lines.empty() || lines[0] != kArchiveMarker) return std::nullopt;

  Archive archive;
  std::vector<std::string>* output = nullptr;  // the block that "|" lines continue
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (!line.empty() && line[0] == '|') {
      if (!output) return std::nullopt;
      output->emplace_back(line.substr(1));
      continue;
    }
    output = nullptr;
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string_view> f = detail::Split(line, '\t');
    const std::string_view key = f[0];
    bool ok = true;
    if (key == "entry" && f.size() >= 3 && f.size() <= 9) {
      Entry e;
      e.path = f[1];
      ok = detail::ParseAs(f[2], e.size) && (f.size() < 4 || detail::ParseAs(f[3], e.packed)) &&
           (f.size() < 5 || detail::ParseAs(f[4], e.ratio)) && (f.size() < 6 || detail::ParseAs(f[5], e.date)) &&
           (f.size() < 7 || detail::ParseAs(f[6], e.time));
      if (f.size() >= 8) e.attribute = f[7];
      if (f.size() >= 9) e.method = f[8];
      archive.entries.push_back(std::move(e));
    } else if ((key == "check" || key == "count" || key == "result" || key == "exitcode" || key == "failafter" ||
                key == "sleep" || key == "checksleep") &&
               f.size() == 2) {
      std::int32_t value = 0;
      ok = detail::ParseAs(f[1], value);
      (key == "check"       ? archive.check
       : key == "count"     ? archive.count
       : key == "result"    ? archive.result
       : key == "failafter" ? archive.failAfter
       : key == "sleep"     ? archive.sleepMs
       : key == "checksleep" ? archive.checkSleepMs
                            : archive.exitCode) = value;
    } else if (key == "diskfull" && f.size() == 1) {
      archive.diskFull = true;
    } else if (key == "open" && f.size() == 2 && f[1] == "fail") {
      archive.openFails = true;
    } else if ((key == "find" || key == "size") && f.size() == 3) {
      std::int32_t which = 0, value = 0;
      ok = detail::ParseAs(f[1], which) && which >= 1 && detail::ParseAs(f[2], value);
      (key == "find" ? archive.findResults : archive.sizeResults)[which] = value;
    } else if (key == "sfx" && f.size() == 2) {
      archive.sfx.emplace();
      if (!f[1].empty())
        for (std::string_view name : detail::Split(f[1], ',')) archive.sfx->push_back(detail::Upper(name));
    } else if (key == "output" && f.size() == 2 && !f[1].empty()) {
      output = &archive.outputs[std::string(f[1])];
      output->clear();
    } else {
      ok = false;
    }
    if (!ok) return std::nullopt;
  }
  return archive;
}

// One line of the journal: library or program file, function (or the program's operation), owner
// window handle, mode, the text received (path, command line or wildcard), result, and for
// ACEExtract the parameter block's fields as "name=value". Numbers are decimal; a field that does
// not apply is empty. The text is written byte for byte, except TAB, CR and LF, written as <09>,
// <0D> and <0A>; a null pointer is written as <null>.
struct JournalLine {
  std::string library;
  std::string function;
  std::string window;
  std::string mode;
  std::string text;
  std::string result;
  std::vector<std::string> extra;
};

inline std::vector<JournalLine> ParseJournal(std::string_view journal) {
  std::vector<JournalLine> lines;
  for (std::string_view line : detail::Split(journal, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::vector<std::string_view> f = detail::Split(line, '\t');
    f.resize(std::max<size_t>(f.size(), 6));
    JournalLine entry{std::string(f[0]),
                      std::string(f[1]),
                      std::string(f[2]),
                      std::string(f[3]),
                      std::string(f[4]),
                      std::string(f[5]),
                      {}};
    for (size_t i = 6; i < f.size(); ++i) entry.extra.emplace_back(f[i]);
    lines.push_back(std::move(entry));
  }
  return lines;
}

// The text of a control file; paths are ANSI bytes.
struct Control {
  std::string journal;
  std::map<std::string, std::map<std::string, std::string>> sections;  // further keys

  Control& Set(const std::string& section, const std::string& key, const std::string& value) {
    sections[section][key] = value;
    return *this;
  }
  std::string Text() const {
    std::string out = "[standins]\r\njournal=" + journal + "\r\n";
    for (const auto& [section, keys] : sections) {
      out += "[" + section + "]\r\n";
      for (const auto& [key, value] : keys) out += key + "=" + value + "\r\n";
    }
    return out;
  }
};

}  // namespace standin
