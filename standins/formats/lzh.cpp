/*
 * Reads, unpacks and writes LZH archives held in memory. Opening walks the bytes header by header
 * and records offsets into the archive, so a reader that owns those bytes can later cut out,
 * unpack and check one member. Rewriting copies kept members as raw byte ranges and hands the
 * result to the same append step that creates new archives, which adds level 2 members and the
 * closing zero byte. Broken input and exhausted memory come back as an empty optional, a null
 * pointer or an empty string.
 */
#include "standins/formats/lzh.h"

#include <windows.h>

#include <new>
#include <optional>

#include "standins/formats/lzh_encoder.h"
#include "standins/formats/lzh_huffman.h"

namespace standin::formats::lzh {

namespace {

// Caps one member at 1 GiB for unpacking and packing alike, which also keeps written sizes within
// the header's 32-bit fields.
constexpr std::uint64_t kMaxUnpacked = std::uint64_t{1} << 30;
constexpr char kEnd = '\0';

unsigned Byte(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }
// Little-endian: the bytes 34 12 (hex) read as 0x1234. Indexing is unchecked, so callers test the
// bounds first.
unsigned U16(std::string_view b, std::size_t at) { return Byte(b, at) | Byte(b, at + 1) << 8; }
std::uint32_t U32(std::string_view b, std::size_t at) {
  return U16(b, at) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}
void PutU16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutU32(std::string& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// Windows counts 100 ns steps from 1601, Unix seconds from 1970.
constexpr std::uint64_t kUnixEpoch = 116444736000000000ull;

void UnixToDos(std::uint32_t unixTime, std::uint16_t& date, std::uint16_t& time) {
  const std::uint64_t ticks = kUnixEpoch + std::uint64_t{unixTime} * 10000000ull;
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}, local;
  WORD d = 0, t = 0;
  if (FileTimeToLocalFileTime(&utc, &local) && FileTimeToDosDateTime(&local, &d, &t)) {
    date = d;
    time = t;
  }
}

std::uint32_t DosToUnix(std::uint16_t date, std::uint16_t time) {
  FILETIME local, utc;
  if (!DosDateTimeToFileTime(date, time, &local) || !LocalFileTimeToFileTime(&local, &utc)) return 0;
  const std::uint64_t ticks = std::uint64_t{utc.dwHighDateTime} << 32 | utc.dwLowDateTime;
  if (ticks < kUnixEpoch) return 0;
  const std::uint64_t seconds = (ticks - kUnixEpoch) / 10000000ull;
  // DOS dates run to 2107 but unsigned 32-bit Unix seconds end in 2106, so the last ones are
  // clamped.
  return seconds > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(seconds);
}

std::wstring Widen(std::string_view bytes, UINT codePage, DWORD flags) {
  if (bytes.empty()) return {};
  const int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return wide;
}

// Names are in the ANSI code page (932 for Japanese archives); an archive made on Unix may carry
// UTF-8 instead, taken as such only when the bytes really are UTF-8. 0xFF separates folders in
// both, as it is no character of either.
std::wstring DecodeName(std::string_view bytes, unsigned osId) {
  bool ascii = true;
  for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  UINT codePage = CP_ACP;
  DWORD flags = 0;
  if (!ascii && osId == 'U') {
    bool valid = true;
    // Each segment is tested by itself, because the 0xFF separators would make the whole name
    // invalid UTF-8. One bad segment sends the whole name back to the ANSI code page.
    for (std::size_t start = 0; start <= bytes.size() && valid;) {
      std::size_t end = bytes.find('\xFF', start);
      if (end == std::string_view::npos) end = bytes.size();
      const auto part = bytes.substr(start, end - start);
      valid = part.empty() ||
              MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, part.data(), static_cast<int>(part.size()), nullptr, 0) > 0;
      start = end + 1;
    }
    if (valid) {
      codePage = CP_UTF8;
      flags = MB_ERR_INVALID_CHARS;
    }
  }
  std::wstring name;
  // The bound is inclusive so that the part after the last separator is handled even when empty:
  // "a", 0xFF, "b" gives "a/b", and "a", 0xFF gives "a/".
  for (std::size_t start = 0; start <= bytes.size();) {
    std::size_t end = bytes.find('\xFF', start);
    if (end == std::string_view::npos) end = bytes.size();
    name += Widen(bytes.substr(start, end - start), codePage, flags);
    if (end < bytes.size()) name += L'/';
    start = end + 1;
  }
  return name;
}

// Positions are offsets into the archive, so they stay valid when its string is moved. The range
// from start to end is what Rewrite copies.
struct Entry {
  Member member;
  std::size_t start = 0;      // the header
  std::size_t dataStart = 0;  // the packed data
  std::size_t end = 0;        // past the data
  std::uint16_t crc = 0;
  bool complete = true;       // all its data is in the archive
};

// The extended headers of levels 1 and 2: [type][data][size of the next one], the chain ending at a
// size of 0. Each takes at least 3 bytes, so the walk ends.
struct Extensions {
  std::optional<std::string_view> file, folder;
  std::optional<unsigned> attributes;
  std::optional<std::uint32_t> unixTime;
  std::optional<std::size_t> crcAt;  // where the level 2 header CRC sits
};

// Walks from `at` (the first extension, `next` bytes long) up to `limit`; the position past the
// chain, or nothing when it does not fit.
std::optional<std::size_t> ReadExtensions(std::string_view b, std::size_t at, unsigned next, std::size_t limit,
                                          Extensions& ext) {
  while (next != 0) {
    // A size counts the type byte and the two trailing size bytes, so 3 is the smallest; anything
    // reaching past the limit is refused before it is read.
    if (next < 3 || next > limit - at) return std::nullopt;
    const unsigned type = Byte(b, at);
    const std::string_view data = b.substr(at + 1, next - 3);
    switch (type) {
      case 0x00:
        if (data.size() >= 2) ext.crcAt = at + 1;
        break;
      case 0x01: ext.file = data; break;
      case 0x02: ext.folder = data; break;
      case 0x40:
        if (data.size() >= 2) ext.attributes = U16(data, 0);
        break;
      case 0x54:
        if (data.size() >= 4) ext.unixTime = U32(data, 0);
        break;
      default: break;
    }
    // The next size sits in the last two bytes of this extension. With a size of 7, the type is at
    // 0, the data at 1 to 4 and the next size at 5.
    next = U16(b, at + next - 2);
    at += data.size() + 3;
  }
  return at;
}

// One member's headers at `at`; nothing when they are broken or cut short.
std::optional<Entry> ReadHeader(std::string_view b, std::size_t at) {
  // The fixed fields up to offset 21 can be read after this. The caller keeps `at` within `b`, or
  // the subtraction would wrap.
  if (b.size() - at < 22) return std::nullopt;
  Entry e;
  e.start = at;
  const unsigned level = Byte(b, at + 20);
  Member& m = e.member;
  m.method.assign(b.substr(at + 2, 5));
  std::uint64_t packed = U32(b, at + 7);
  m.size = U32(b, at + 11);
  std::string_view baseName;
  unsigned osId = 0;
  Extensions ext;
  std::size_t headerEnd;
  if (level == 0 || level == 1) {
    // The size byte leaves out itself and the checksum byte, hence the 2; the checksum is the low
    // byte of the sum over the rest of the base header.
    const std::size_t h = Byte(b, at);
    headerEnd = at + 2 + h;
    if (headerEnd > b.size()) return std::nullopt;
    unsigned sum = 0;
    for (std::size_t i = at + 2; i < headerEnd; ++i) sum += Byte(b, i);
    if ((sum & 0xFF) != Byte(b, at + 1)) return std::nullopt;
    const std::size_t nameLength = Byte(b, at + 21);
    const std::size_t afterName = at + 22 + nameLength;
    if (afterName + 2 > headerEnd) return std::nullopt;
    baseName = b.substr(at + 22, nameLength);
    e.crc = static_cast<std::uint16_t>(U16(b, afterName));
    m.time = static_cast<std::uint16_t>(U16(b, at + 15));
    m.date = static_cast<std::uint16_t>(U16(b, at + 17));
    m.attributes = Byte(b, at + 19);
    if (afterName + 2 < headerEnd) osId = Byte(b, afterName + 2);
    if (level == 1) {
      // The extensions follow the base header and count in the packed size.
      if (afterName + 5 > headerEnd) return std::nullopt;
      auto past = ReadExtensions(b, headerEnd, U16(b, headerEnd - 2), b.size(), ext);
      if (!past) return std::nullopt;
      const std::size_t extSize = *past - headerEnd;
      if (extSize > packed) return std::nullopt;
      // With a packed size of 1000 and 40 bytes of extensions, 960 bytes of member data remain.
      packed -= extSize;
      headerEnd = *past;
    }
  } else if (level == 2) {
    const std::size_t total = U16(b, at);
    // Here the size covers the whole header with its own two bytes; 26 bytes are the fixed part up
    // to and including the first extension's size.
    if (total < 26 || total > b.size() - at) return std::nullopt;
    headerEnd = at + total;
    e.crc = static_cast<std::uint16_t>(U16(b, at + 21));
    osId = Byte(b, at + 23);
    // The chain's end is only checked, not used: the data starts after the stated total size, so
    // padding behind the last extension is skipped.
    if (!ReadExtensions(b, at + 26, U16(b, at + 24), headerEnd, ext)) return std::nullopt;
    if (ext.crcAt) {
      // The CRC was taken with its own two bytes set to 0, so a copy is blanked the same way
      // before comparing.
      std::string header(b.substr(at, total));
      header[*ext.crcAt - at] = header[*ext.crcAt - at + 1] = 0;
      if (Crc16(header) != U16(b, *ext.crcAt)) return std::nullopt;
    }
    UnixToDos(U32(b, at + 15), m.date, m.time);
    m.attributes = kArchiveBit;
  } else {
    return std::nullopt;
  }
  if (ext.attributes) m.attributes = *ext.attributes;
  if (level == 2 && ext.unixTime) UnixToDos(*ext.unixTime, m.date, m.time);

  std::wstring file = DecodeName(ext.file ? *ext.file : baseName, osId);
  // Done after decoding, since in code page 932 a backslash byte can be the second half of a
  // character.
  if (level < 2) {
    for (auto& c : file) {
      if (c == L'\\') c = L'/';
    }
  }
  std::wstring name = ext.folder ? DecodeName(*ext.folder, osId) : std::wstring();
  if (!name.empty() && name.back() != L'/' && !file.empty()) name += L'/';
  name += file;
  m.folder = m.method == "-lhd-";
  if (m.folder) {
    while (name.size() > 1 && name.back() == L'/') name.pop_back();
    m.attributes |= kFolder;
  }
  m.name = std::move(name);
  m.packed = packed;
  e.dataStart = headerEnd;
  // A cut-off last member is still listed, but marked so that Data and Rewrite refuse it.
  if (packed > b.size() - headerEnd) {
    e.complete = false;
    e.end = b.size();
  } else {
    e.end = headerEnd + static_cast<std::size_t>(packed);
  }
  return e;
}

// Owns the archive's bytes together with the offsets that point into them. Members are copied out
// of the entries once, so Members can hand out a reference.
class LzhReader : public Reader {
 public:
  LzhReader(std::string bytes, std::vector<Entry> entries) : bytes_(std::move(bytes)), entries_(std::move(entries)) {
    for (const auto& e : entries_) members_.push_back(e.member);
  }
  const std::vector<Member>& Members() const override { return members_; }
  std::optional<std::string> Data(std::size_t index) const override;
  std::optional<std::string> Rewrite(const std::vector<std::size_t>& keep,
                                     const std::vector<NewMember>& add) const override;

 private:
  std::string bytes_;
  std::vector<Entry> entries_;
  std::vector<Member> members_;
};

std::optional<std::string> LzhReader::Data(std::size_t index) const {
  if (index >= entries_.size()) return std::nullopt;
  const Entry& e = entries_[index];
  const Member& m = e.member;
  if (!e.complete || m.size > kMaxUnpacked) return std::nullopt;
  if (m.folder) return std::string();
  const std::string_view packed = std::string_view(bytes_).substr(e.dataStart, e.end - e.dataStart);
  const auto size = static_cast<std::size_t>(m.size);
  std::optional<std::string> data;
  try {
    // A stored member whose two sizes differ leaves `data` empty, as does a method not named here,
    // and both fail below.
    if (m.method == "-lh0-") {
      if (packed.size() == size) data.emplace(packed);
    } else if (m.method == "-lh5-") {
      // The second argument is the window size in bits: 13 gives 8 KiB, 15 gives 32 KiB and 16
      // gives 64 KiB.
      data = Decode(packed, 13, size);
    } else if (m.method == "-lh6-") {
      data = Decode(packed, 15, size);
    } else if (m.method == "-lh7-") {
      data = Decode(packed, 16, size);
    }
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  if (!data || Crc16(*data) != e.crc) return std::nullopt;
  return data;
}

// A name as the ANSI code page writes it, segment by segment; nothing when the code page cannot
// hold it exactly or it is no safe relative path.
std::optional<std::vector<std::string>> NameSegments(std::wstring name, bool folder) {
  if (folder) {
    while (!name.empty() && name.back() == L'/') name.pop_back();
  }
  if (name.empty() || name.front() == L'/') return std::nullopt;
  std::vector<std::string> segments;
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find(L'/', start);
    if (end == std::wstring::npos) end = name.size();
    const std::wstring part = name.substr(start, end - start);
    // An empty part covers doubled slashes and, for files, a trailing one: "a//b" and "a/" are
    // refused.
    if (part.empty() || part == L".." || part.find(L'\\') != std::wstring::npos) return std::nullopt;
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, part.data(), static_cast<int>(part.size()), nullptr,
                                      0, nullptr, &lossy);
    if (n <= 0 || lossy) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, part.data(), static_cast<int>(part.size()), bytes.data(), n,
                        nullptr, &lossy);
    // Converting back must give the same text. A 0xFF byte would be read as a folder separator by
    // DecodeName.
    if (lossy || Widen(bytes, CP_ACP, 0) != part || bytes.find('\xFF') != std::string::npos) return std::nullopt;
    segments.push_back(std::move(bytes));
    start = end + 1;
  }
  return segments;
}

void PutExtension(std::string& header, char type, std::string_view data) {
  header.push_back(type);
  header.append(data);
  PutU16(header, 0);  // the next one's size, filled in when it follows
}

// One member with a level 2 header: base header, then the CRC, name, folder and attribute
// extensions.
std::optional<std::string> WriteMember(const NewMember& add) {
  const bool folder = (add.attributes & kFolder) != 0;
  auto segments = NameSegments(add.name, folder);
  if (!segments || add.data.size() > kMaxUnpacked) return std::nullopt;
  std::string folderPart, filePart;
  if (!folder) {
    filePart = std::move(segments->back());
    segments->pop_back();
  }
  // Every folder ends in 0xFF: "a/b/c.txt" becomes the file "c.txt" and the folder part "a", 0xFF,
  // "b", 0xFF.
  for (const auto& s : *segments) folderPart += s + '\xFF';

  std::string method = "-lh0-", packed;
  if (folder) {
    method = "-lhd-";
  } else if (!add.data.empty()) {
    packed = EncodeLh5(add.data);
    // Compressed data is used only when it is really smaller; on a tie the plain bytes are stored.
    if (packed.size() < add.data.size()) {
      method = "-lh5-";
    } else {
      packed = add.data;
    }
  }

  std::string header;
  PutU16(header, 0);  // total size, below
  header += method;
  PutU32(header, static_cast<std::uint32_t>(packed.size()));
  PutU32(header, folder ? 0 : static_cast<std::uint32_t>(add.data.size()));
  PutU32(header, DosToUnix(add.date, add.time));
  header.push_back(0x20);
  header.push_back(2);
  PutU16(header, folder ? 0 : Crc16(add.data));
  header.push_back('M');
  // Holds where each next-size field sits; the last one is filled when another extension follows
  // and otherwise stays 0, ending the chain.
  std::vector<std::size_t> sizeAt{header.size()};
  PutU16(header, 0);
  const auto extension = [&](char type, std::string_view data) {
    const std::size_t start = header.size();
    PutExtension(header, type, data);
    const std::size_t size = header.size() - start;
    header[sizeAt.back()] = static_cast<char>(size & 0xFF);
    header[sizeAt.back() + 1] = static_cast<char>(size >> 8);
    sizeAt.push_back(header.size() - 2);
  };
  extension(0x00, std::string(2, '\0'));
  // The base header takes 26 bytes and the extension's type one more, so the CRC value starts at
  // 27. This holds only while the CRC extension comes first.
  const std::size_t crcAt = 27;
  extension(0x01, filePart);
  if (!folderPart.empty()) extension(0x02, folderPart);
  std::string attributes;
  PutU16(attributes, add.attributes & 0xFFFF);
  extension(0x40, attributes);
  // A size whose low byte is 0 would read as the end of the archive.
  if ((header.size() & 0xFF) == 0) header.push_back(0);
  if (header.size() > 0xFFFF) return std::nullopt;
  header[0] = static_cast<char>(header.size() & 0xFF);
  header[1] = static_cast<char>(header.size() >> 8);
  // Computed last, over the final sizes and any padding, while the CRC field is still 0, as
  // ReadHeader expects.
  const std::uint16_t crc = Crc16(header);
  header[crcAt] = static_cast<char>(crc & 0xFF);
  header[crcAt + 1] = static_cast<char>(crc >> 8);
  return header + packed;
}

std::optional<std::string> Append(std::string out, const std::vector<NewMember>& add) {
  try {
    for (const auto& a : add) {
      auto member = WriteMember(a);
      if (!member) return std::nullopt;
      out += *member;
    }
    out.push_back(kEnd);
    return out;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<std::string> LzhReader::Rewrite(const std::vector<std::size_t>& keep,
                                              const std::vector<NewMember>& add) const {
  std::string out;
  try {
    for (auto index : keep) {
      if (index >= entries_.size() || !entries_[index].complete) return std::nullopt;
      const Entry& e = entries_[index];
      // Header and data are copied untouched, so old header levels and methods Data cannot unpack
      // survive.
      out.append(bytes_, e.start, e.end - e.start);
    }
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return Append(std::move(out), add);
}

}  // namespace

bool Recognises(std::string_view bytes) {
  return bytes.size() >= 22 && bytes[2] == '-' && bytes[3] == 'l' && bytes[6] == '-' && Byte(bytes, 20) <= 2;
}

std::unique_ptr<Reader> Open(std::string bytes) {
  try {
    if (bytes.empty()) return nullptr;
    std::vector<Entry> entries;
    std::size_t at = 0;
    // Both a zero byte and the plain end of the bytes finish the walk, while one broken header
    // refuses the archive. Each entry ends past its own start, so the loop advances.
    while (at < bytes.size() && bytes[at] != kEnd) {
      auto entry = ReadHeader(bytes, at);
      if (!entry) return nullptr;
      at = entry->end;
      const bool complete = entry->complete;
      entries.push_back(std::move(*entry));
      if (!complete) break;
    }
    return std::make_unique<LzhReader>(std::move(bytes), std::move(entries));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// An empty string means failure, since Append ends every success with a zero byte, even without
// members.
std::string Create(const std::vector<NewMember>& add) { return Append({}, add).value_or(std::string()); }

}  // namespace standin::formats::lzh
