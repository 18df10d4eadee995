#include "standins/formats/tar.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace standin::formats::tar {
namespace {

constexpr std::size_t kBlock = 512;
constexpr std::uint64_t kMaxSize = std::uint64_t{1} << 30;
// The data of a GNU long-name record or a pax header: far more than any path needs.
constexpr std::uint64_t kMaxHeaderData = 64 * 1024;
// 1980-01-01 00:00, the first moment DOS can hold.
constexpr std::uint16_t kFirstDosDate = (1 << 5) | 1;
constexpr char kTarMethod[] = "-----";
constexpr char kGzipMethod[] = "-gz-";

const unsigned char* Bytes(std::string_view bytes, std::size_t at) {
  return reinterpret_cast<const unsigned char*>(bytes.data()) + at;
}

bool IsGzip(std::string_view bytes) {
  return bytes.size() >= 3 && bytes[0] == '\x1F' && bytes[1] == '\x8B' && bytes[2] == '\x08';
}

// --- Text and time -------------------------------------------------------------------------------

std::optional<std::wstring> Convert(std::string_view bytes, UINT codePage, DWORD flags) {
  if (bytes.empty()) return std::wstring();
  if (bytes.size() > INT_MAX) return std::nullopt;
  const int length = static_cast<int>(bytes.size());
  const int wide = MultiByteToWideChar(codePage, flags, bytes.data(), length, nullptr, 0);
  if (wide <= 0) return std::nullopt;
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  if (MultiByteToWideChar(codePage, flags, bytes.data(), length, text.data(), wide) != wide) return std::nullopt;
  return text;
}

// Tar writers on Linux store UTF-8; older ones on Windows the ANSI code page. Only text that is valid
// UTF-8 and not plain ASCII is taken as UTF-8.
std::wstring DecodeTarName(std::string_view bytes) {
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
  if (!ascii) {
    if (auto text = Convert(bytes, CP_UTF8, MB_ERR_INVALID_CHARS)) return *text;
  }
  return Convert(bytes, CP_ACP, 0).value_or(std::wstring());
}

std::string_view UpToNul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

// Seconds since 1970 (UTC) as a local DOS date and time, held to the years DOS can hold.
void SetDosTime(std::int64_t unixTime, Member& member) {
  constexpr std::int64_t kFileTimeOf1970 = 11644473600;  // seconds from 1601 to 1970
  constexpr std::int64_t kFarFuture = 10000000000;       // year 2286: past every DOS date
  member.date = kFirstDosDate;
  member.time = 0;
  if (unixTime <= 0) return;
  WORD date = 0;
  WORD time = 0;
  bool converted = false;
  if (unixTime < kFarFuture) {
    ULARGE_INTEGER value;
    value.QuadPart = static_cast<std::uint64_t>(unixTime + kFileTimeOf1970) * 10000000;
    FILETIME utc{value.LowPart, value.HighPart};
    FILETIME local;
    converted = FileTimeToLocalFileTime(&utc, &local) && FileTimeToDosDateTime(&local, &date, &time);
  }
  if (converted) {
    member.date = date;
    member.time = time;
  } else if (unixTime > 2000000000) {  // after 2107: the last DOS moment
    member.date = (127 << 9) | (12 << 5) | 31;
    member.time = (23 << 11) | (59 << 5) | 29;
  }
}

// --- Tar headers ---------------------------------------------------------------------------------

// A numeric field: octal digits after optional blanks, ended by a NUL, a blank or the field's end;
// or GNU's base-256, flagged by the first byte's high bit (0x40 set: negative, answered as -1).
// Values too large for 63 bits are answered as INT64_MAX.
std::optional<std::int64_t> Number(const unsigned char* field, std::size_t length) {
  std::int64_t value = 0;
  if (field[0] & 0x80) {
    if (field[0] & 0x40) return -1;
    value = field[0] & 0x3F;
    for (std::size_t i = 1; i < length; ++i) {
      if (value > (INT64_MAX >> 8)) return INT64_MAX;
      value = (value << 8) | field[i];
    }
    return value;
  }
  std::size_t i = 0;
  while (i < length && field[i] == ' ') ++i;
  for (; i < length && field[i] != '\0' && field[i] != ' '; ++i) {
    if (field[i] < '0' || field[i] > '7') return std::nullopt;
    if (value > (INT64_MAX >> 3)) return INT64_MAX;
    value = value * 8 + (field[i] - '0');
  }
  return value;
}

// The checksum counts the header's bytes with its own field as blanks; some old writers summed
// signed bytes.
bool ChecksumSound(const unsigned char* header) {
  const auto stored = Number(header + 148, 8);
  if (!stored) return false;
  std::int64_t unsignedSum = 0;
  std::int64_t signedSum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    const unsigned char byte = (i >= 148 && i < 156) ? ' ' : header[i];
    unsignedSum += byte;
    signedSum += static_cast<signed char>(byte);
  }
  return *stored == unsignedSum || *stored == signedSum;
}

bool AllZero(const unsigned char* block) {
  return std::all_of(block, block + kBlock, [](unsigned char b) { return b == 0; });
}

bool LooksLikeTar(std::string_view bytes) { return bytes.size() >= kBlock && ChecksumSound(Bytes(bytes, 0)); }

// The name of a header: POSIX ustar keeps the folders of a long path in the prefix field (GNU's
// "ustar  " magic uses that room for other things).
std::string HeaderName(const unsigned char* header) {
  const auto field = [header](std::size_t at, std::size_t length) {
    return std::string(UpToNul(std::string_view(reinterpret_cast<const char*>(header) + at, length)));
  };
  std::string name = field(0, 100);
  if (field(257, 6) == "ustar") {
    const std::string prefix = field(345, 155);
    if (!prefix.empty()) name = prefix + "/" + name;
  }
  return name;
}

// The "path" record of a pax extended header ("LENGTH key=value\n" records); nothing when absent.
// A malformed record ends the reading, as there is no telling where the next one starts.
std::optional<std::string> PaxPath(std::string_view data) {
  std::optional<std::string> path;
  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t length = 0;
    std::size_t i = at;
    while (i < data.size() && data[i] >= '0' && data[i] <= '9' && length <= data.size()) {
      length = length * 10 + static_cast<std::size_t>(data[i] - '0');
      ++i;
    }
    if (i == at || i >= data.size() || data[i] != ' ' || length > data.size() - at || length < i - at + 2) break;
    const std::string_view record = data.substr(i + 1, at + length - i - 1);
    if (record.back() != '\n') break;
    const std::size_t equals = record.find('=');
    if (equals != std::string_view::npos && record.substr(0, equals) == "path") {
      path = std::string(UpToNul(record.substr(equals + 1, record.size() - equals - 2)));
    }
    at += length;
  }
  return path;
}

// Where a listed member's data lies in the (unpacked) tar.
struct Span {
  std::size_t offset = 0;
  std::size_t size = 0;
  bool whole = true;
};

struct Listing {
  std::vector<Member> members;
  std::vector<Span> spans;
};

Member TarMember(std::string_view rawName, const unsigned char* header, bool folder, std::uint64_t size) {
  std::string_view name = rawName;
  if (folder) {
    // Stored with a trailing "/" by most writers; a name of slashes alone stays as it is.
    const std::size_t last = name.find_last_not_of('/');
    if (last != std::string_view::npos) name = name.substr(0, last + 1);
  }
  Member member;
  member.name = DecodeTarName(name);
  member.folder = folder;
  member.size = folder ? 0 : size;
  member.packed = member.size;
  SetDosTime(Number(header + 136, 12).value_or(0), member);
  if (folder) {
    member.attributes = kFolder;
  } else {
    const auto mode = Number(header + 100, 8);
    if (mode && *mode >= 0 && (*mode & 0200) == 0) member.attributes |= kReadOnly;
  }
  member.method = kTarMethod;
  return member;
}

// Lists the files and folders of a tar; nothing when a header is broken or cut short. The archive
// ends at its first zero block or, without one, at the end of the bytes. A member whose data runs
// past the end is listed without data, and nothing can follow it.
std::optional<Listing> ListTar(std::string_view bytes) {
  Listing listing;
  std::optional<std::string> longName;  // GNU 'L' record for the next header
  std::optional<std::string> paxPath;   // pax 'x' header's path for the next header
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < kBlock) return std::nullopt;
    const unsigned char* header = Bytes(bytes, at);
    if (AllZero(header)) break;
    if (!ChecksumSound(header)) return std::nullopt;
    const auto declared = Number(header + 124, 12);
    if (!declared || *declared < 0 || static_cast<std::uint64_t>(*declared) > kMaxSize) return std::nullopt;
    const char type = static_cast<char>(header[156]);
    // Links, devices, FIFOs and folders have no data blocks whatever their size field says.
    const bool hasData = std::string_view("123456").find(type) == std::string_view::npos;
    const std::size_t size = hasData ? static_cast<std::size_t>(*declared) : 0;
    const std::size_t dataAt = at + kBlock;
    const std::size_t available = bytes.size() - dataAt;
    const bool whole = size <= available;

    if (type == 'L' || type == 'K' || type == 'x' || type == 'g') {
      if (!whole || size > kMaxHeaderData) return std::nullopt;
      const std::string_view data = bytes.substr(dataAt, size);
      if (type == 'L') longName = std::string(UpToNul(data));
      if (type == 'x') {
        if (auto path = PaxPath(data)) paxPath = std::move(path);
      }
      // 'K' (long link target) and 'g' (global pax settings) name nothing this reader lists.
    } else {
      const std::string name = paxPath ? *paxPath : longName ? *longName : HeaderName(header);
      paxPath.reset();
      longName.reset();
      const bool file = type == '0' || type == '\0' || type == '7';
      const bool folder = type == '5' || (file && !name.empty() && name.back() == '/');
      if (file || folder) {
        listing.members.push_back(TarMember(name, header, folder, size));
        listing.spans.push_back(Span{dataAt, folder ? 0 : size, whole});
      }
    }
    if (!whole) break;
    const std::size_t padded = (size + kBlock - 1) / kBlock * kBlock;
    at = padded >= available ? bytes.size() : dataAt + padded;
  }
  if (longName || paxPath) return std::nullopt;  // a name record whose header was cut off
  return listing;
}

class TarReader : public Reader {
 public:
  TarReader(std::string bytes, Listing listing) : bytes_(std::move(bytes)), listing_(std::move(listing)) {}
  const std::vector<Member>& Members() const override { return listing_.members; }
  std::optional<std::string> Data(std::size_t index) const override {
    try {
      if (index >= listing_.spans.size() || !listing_.spans[index].whole) return std::nullopt;
      return bytes_.substr(listing_.spans[index].offset, listing_.spans[index].size);
    } catch (...) {
      return std::nullopt;
    }
  }

 private:
  std::string bytes_;
  Listing listing_;
};

std::unique_ptr<Reader> OpenTar(std::string bytes) {
  auto listing = ListTar(bytes);
  if (!listing) return nullptr;
  return std::make_unique<TarReader>(std::move(bytes), std::move(*listing));
}

// --- Gzip ----------------------------------------------------------------------------------------

struct GzipHeader {
  std::optional<std::string> name;  // FNAME
  std::uint32_t mtime = 0;
};

// The first member's header: zlib checks every header again while unpacking.
std::optional<GzipHeader> ReadGzipHeader(std::string_view bytes) {
  if (!IsGzip(bytes) || bytes.size() < 10) return std::nullopt;
  const unsigned char* b = Bytes(bytes, 0);
  const unsigned char flags = b[3];
  GzipHeader header;
  header.mtime = b[4] | (b[5] << 8) | (b[6] << 16) | (std::uint32_t{b[7]} << 24);
  std::size_t at = 10;
  if (flags & 0x04) {  // FEXTRA
    if (bytes.size() - at < 2) return std::nullopt;
    const std::size_t extra = b[at] | (b[at + 1] << 8);
    at += 2;
    if (bytes.size() - at < extra) return std::nullopt;
    at += extra;
  }
  if (flags & 0x08) {  // FNAME
    const std::size_t end = bytes.find('\0', at);
    if (end == std::string_view::npos) return std::nullopt;
    header.name = std::string(bytes.substr(at, end - at));
  }
  return header;
}

// The content of every gzip member one after another, each checked against its CRC-32 and length;
// nothing when a member is corrupted or cut short, other bytes follow, or the content is over 1 GiB.
// Zero bytes after the last member (padding some writers add) are ignored.
std::optional<std::string> Gunzip(std::string_view bytes) {
  if (bytes.size() > UINT_MAX) return std::nullopt;
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  struct End {
    z_stream& stream;
    ~End() { inflateEnd(&stream); }
  } end{stream};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::string content;
  std::size_t produced = 0;
  for (;;) {
    if (produced == content.size()) {
      if (content.size() > kMaxSize) return std::nullopt;
      content.resize(std::min<std::size_t>(std::max<std::size_t>(content.size() * 2, 1 << 16), kMaxSize + 1));
    }
    stream.next_out = reinterpret_cast<Bytef*>(content.data() + produced);
    stream.avail_out = static_cast<uInt>(content.size() - produced);
    const int result = inflate(&stream, Z_NO_FLUSH);
    produced = content.size() - stream.avail_out;
    if (result == Z_STREAM_END) {
      const std::string_view rest(reinterpret_cast<const char*>(stream.next_in), stream.avail_in);
      if (IsGzip(rest)) {
        if (inflateReset(&stream) != Z_OK) return std::nullopt;
        continue;
      }
      if (!std::all_of(rest.begin(), rest.end(), [](char c) { return c == '\0'; })) return std::nullopt;
      break;
    }
    // With room to write, anything but progress means bad data or input that ended too soon.
    if (result != Z_OK) return std::nullopt;
  }
  content.resize(produced);
  return content;
}

// A lone gzip member without a stored name takes the archive's: "x.gz" -> "x", "x.tgz" -> "x.tar",
// any other "x.ext" -> "x".
std::wstring NameFromArchive(std::wstring_view archive) {
  const std::size_t slash = archive.find_last_of(L"\\/");
  if (slash != std::wstring_view::npos) archive.remove_prefix(slash + 1);
  const auto endsWith = [archive](std::wstring_view suffix) {
    if (archive.size() <= suffix.size()) return false;
    const std::wstring_view end = archive.substr(archive.size() - suffix.size());
    return std::equal(end.begin(), end.end(), suffix.begin(),
                      [](wchar_t a, wchar_t b) { return std::towlower(a) == b; });
  };
  if (endsWith(L".tgz")) return std::wstring(archive.substr(0, archive.size() - 4)) + L".tar";
  const std::size_t dot = archive.find_last_of(L'.');
  if (dot != std::wstring_view::npos && dot > 0) archive = archive.substr(0, dot);
  return std::wstring(archive);
}

class GzipReader : public Reader {
 public:
  GzipReader(Member member, std::string content) : members_{std::move(member)}, content_(std::move(content)) {}
  const std::vector<Member>& Members() const override { return members_; }
  std::optional<std::string> Data(std::size_t index) const override {
    try {
      if (index != 0) return std::nullopt;
      return content_;
    } catch (...) {
      return std::nullopt;
    }
  }

 private:
  std::vector<Member> members_;
  std::string content_;
};

std::unique_ptr<Reader> OpenGzip(std::string_view bytes, std::wstring_view archiveFileName) {
  const auto header = ReadGzipHeader(bytes);
  if (!header) return nullptr;
  auto content = Gunzip(bytes);
  if (!content) return nullptr;
  if (LooksLikeTar(*content)) return OpenTar(std::move(*content));
  Member member;
  member.name = header->name ? Convert(*header->name, CP_ACP, 0).value_or(std::wstring())
                             : NameFromArchive(archiveFileName);
  member.size = content->size();
  member.packed = bytes.size();
  SetDosTime(header->mtime, member);
  member.method = kGzipMethod;
  return std::make_unique<GzipReader>(std::move(member), std::move(*content));
}

}  // namespace

bool Recognises(std::string_view bytes) {
  if (IsGzip(bytes)) return true;
  if (bytes.size() >= 262 && bytes.substr(257, 5) == "ustar") return true;
  return LooksLikeTar(bytes);
}

std::unique_ptr<Reader> Open(std::string bytes, std::wstring_view archiveFileName) {
  try {
    if (IsGzip(bytes)) return OpenGzip(bytes, archiveFileName);
    if (!Recognises(bytes)) return nullptr;
    return OpenTar(std::move(bytes));
  } catch (...) {
    return nullptr;
  }
}

}  // namespace standin::formats::tar
