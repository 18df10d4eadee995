/*
 * Reads ZIP archives held in memory and builds new ones, with single-disk, 32-bit records only.
 * Open finds the end record, walks the central directory and fills two parallel lists: the members
 * shown to callers and the raw entries used to reach their data. Data goes from an entry to its
 * local header, unpacks the bytes and checks length and CRC. Rewrite and Create both feed a
 * Writer, which gathers member data and central records separately until Finish joins them.
 * Failures, exceptions included, come back as a null reader or an empty optional, so no partial
 * archive or member is handed out.
 */
#include "standins/formats/zip.h"

#include <windows.h>

#include <zlib.h>

#include <optional>

namespace standin::formats::zip {
namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kDescriptorSignature = 0x08074b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDescriptor = 0x0008;
constexpr std::uint16_t kFlagUtf8 = 0x0800;
constexpr std::uint16_t kMethodStore = 0;
constexpr std::uint16_t kMethodDeflate = 8;
constexpr std::uint16_t kInfoZipUnicodePath = 0x7075;
// Hosts of the "made by" field whose external attributes carry DOS attributes in the low byte.
constexpr std::uint8_t kHostFat = 0;
// Unix hosts keep the file mode in the upper 16 bits of the external attributes, so Describe
// treats them apart from the DOS-like hosts.
constexpr std::uint8_t kHostUnix = 3;
constexpr std::uint8_t kHostNtfs = 10;
constexpr std::uint8_t kHostVfat = 14;
// Data refuses a member declared larger than 1 GiB before it allocates anything for it.
constexpr std::uint64_t kMaxUnpacked = 1ull << 30;

// Little-endian read without a bounds check: the caller must know that at + 1 lies inside. The
// casts to unsigned char keep bytes from 0x80 up from being sign-extended into the other half.
std::uint16_t Get16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Bytes 50 4B 03 04 give 0x4B50 and 0x0403, joined as 0x04034B50, the local header signature.
std::uint32_t Get32(std::string_view bytes, std::size_t at) {
  return Get16(bytes, at) | static_cast<std::uint32_t>(Get16(bytes, at + 2)) << 16;
}

void Put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Overwrites four bytes in place, where Put32 appends; Copy uses it to patch an offset in a
// finished record.
void Set32(std::string& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// zlib takes the length as a 32-bit uInt, so the input must stay below 4 GiB. Add checks the data
// size before calling this, Data caps what it unpacks, and a stored name has at most 65535 bytes.
std::uint32_t Crc(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The first call only measures, the second converts. Empty input returns early because the API
// treats a zero length as an error. With flags 0, malformed bytes don't fail the conversion; if
// the API fails anyway, the name comes back empty.
std::wstring Decode(UINT codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  const int chars = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  if (chars <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(chars), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), length, wide.data(), chars);
  return wide;
}

// The Info-ZIP Unicode path field (0x7075) carries a UTF-8 name together with the CRC of the
// stored name it stands for; a name changed by a tool that knew nothing of the field no longer
// matches and the field is ignored.
std::optional<std::string_view> UnicodePath(std::string_view extra, std::string_view storedName) {
  std::size_t at = 0;
  // Walks records made of a 2-byte id, a 2-byte length and that many bytes. As at never passes the
  // end, the subtraction can't wrap; fewer than four bytes left over are ignored.
  while (extra.size() - at >= 4) {
    const std::uint16_t id = Get16(extra, at);
    const std::uint16_t length = Get16(extra, at + 2);
    at += 4;
    if (length > extra.size() - at) return std::nullopt;
    // The payload is a version byte, a 4-byte CRC and the name, hence the minimum of 5: a length
    // of 12 leaves a 7-byte name. The length test comes first so that the reads after it stay
    // inside the record.
    if (id == kInfoZipUnicodePath && length >= 5 && extra[at] == 1 && Get32(extra, at + 1) == Crc(storedName)) {
      return extra.substr(at + 5, length - 5u);
    }
    at += length;
  }
  return std::nullopt;
}

// The order matters: the UTF-8 flag settles the encoding of the stored name, then a matching
// Unicode path field replaces that name, and only then is the system's ANSI code page assumed.
std::wstring DecodeName(std::uint16_t flags, std::string_view name, std::string_view extra) {
  if (flags & kFlagUtf8) return Decode(CP_UTF8, name);
  if (const auto unicode = UnicodePath(extra, name)) return Decode(CP_UTF8, *unicode);
  return Decode(CP_ACP, name);
}

std::string MethodName(std::uint16_t method) {
  switch (method) {
    case kMethodStore:
      return "Store";
    case kMethodDeflate:
      return "Deflate";
    case 9:
      return "Deflate64";
    case 12:
      return "BZip2";
    case 14:
      return "LZMA";
    default:
      // An unlisted method still gets a label, such as "Method98" for 98, so the member can be
      // listed although Data can't unpack it.
      return "Method" + std::to_string(method);
  }
}

// Filled from the central record, not the local header, whose CRC and sizes may be zero when a
// data descriptor follows the data.
struct Entry {
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t packed = 0;
  std::uint32_t size = 0;
  std::uint32_t localOffset = 0;
  std::size_t centralOffset = 0;  // of its central record, `centralLength` bytes long
  std::size_t centralLength = 0;
};

// Where a member's data begins, from its own local header (whose name and extra lengths may
// differ from the central record's); nothing when the header or the data lies outside `bytes`.
std::optional<std::size_t> DataStart(std::string_view bytes, const Entry& entry) {
  const std::size_t at = entry.localOffset;
  // Testing at first keeps the unsigned subtraction from wrapping for an offset beyond the end.
  if (at > bytes.size() || bytes.size() - at < kLocalHeaderSize) return std::nullopt;
  if (Get32(bytes, at) != kLocalSignature) return std::nullopt;
  // A header at 0 with a 5-byte name and no extra field puts the data at 30 + 5 + 0 = 35.
  const std::size_t start = at + kLocalHeaderSize + Get16(bytes, at + 26) + Get16(bytes, at + 28);
  if (start > bytes.size() || bytes.size() - start < entry.packed) return std::nullopt;
  return start;
}

// Unpacks in one call and accepts the result only if the stream ends at exactly the declared size.
// Both a short stream and a long one give nothing.
std::optional<std::string> Inflate(std::string_view packed, std::size_t size) {
  // One byte more than declared, so that a stream running long is seen rather than cut.
  std::string out(size + 1, '\0');
  z_stream stream{};
  // Negative window bits select raw deflate: ZIP members have no zlib header or trailer, and zlib
  // would reject them otherwise.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  // Read before inflateEnd, while the stream's state is still valid.
  const std::size_t produced = stream.total_out;
  inflateEnd(&stream);
  if (result != Z_STREAM_END || produced != size) return std::nullopt;
  out.resize(size);
  return out;
}

// Deflate at zlib's default level, raw as ZIP stores it; nothing when it would not be smaller.
std::optional<std::string> Deflate(std::string_view data) {
  z_stream stream{};
  if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  // deflateBound gives room for the worst case, so a single call with Z_FINISH can complete the
  // stream.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  const std::size_t produced = stream.total_out;
  deflateEnd(&stream);
  // Output of equal size is refused too, which makes Add fall back to storing the data as it is.
  if (result != Z_STREAM_END || produced >= data.size()) return std::nullopt;
  out.resize(produced);
  return out;
}

bool Separator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Names a writer must refuse: empty, rooted, or climbing out through "..".
bool SafeName(const std::wstring& name) {
  if (name.empty() || Separator(name.front())) return false;
  std::size_t begin = 0;
  // Compares whole path parts, so "a/../b" is refused while "a..b" passes. The <= also takes in
  // the part after a final separator, which may be empty.
  while (begin <= name.size()) {
    std::size_t end = begin;
    while (end < name.size() && !Separator(name[end])) ++end;
    if (name.compare(begin, end - begin, L"..") == 0) return false;
    begin = end + 1;
  }
  return true;
}

// Names of plain ASCII read the same in UTF-8 and the usual ANSI code pages, so Add writes them
// without the UTF-8 flag.
bool Ascii(const std::wstring& name) {
  for (wchar_t c : name) {
    if (c >= 0x80) return false;
  }
  return true;
}

// WC_ERR_INVALID_CHARS makes an unpaired surrogate fail the conversion instead of being replaced,
// so Add refuses the name rather than storing a different one. An empty name also gives nothing,
// but SafeName has already turned it away.
std::optional<std::string> Utf8(const std::wstring& wide) {
  const int length = static_cast<int>(wide.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), length, out.data(), bytes, nullptr, nullptr);
  return out;
}

// Lays out an archive: members are appended one by one, each with its central record, and
// Finish adds the central directory and the end record.
class Writer {
 public:
  // A member as another archive stores it: its local header, data and descriptor, and its
  // central record, whose local header offset is replaced.
  bool Copy(std::string_view stored, std::string_view central) {
    // Checked before anything is appended, so a refused member leaves the writer as it was.
    if (!Room(stored.size() + central.size())) return false;
    std::string record(central);
    // The offset field sits at byte 42 of a central record. It must be set before the stored bytes
    // are appended, while the size of out_ is still where this member will start.
    Set32(record, 42, static_cast<std::uint32_t>(out_.size()));
    out_ += stored;
    central_ += record;
    ++count_;
    return true;
  }

  bool Add(const NewMember& member) {
    if (!SafeName(member.name)) return false;
    std::uint16_t flags = 0;
    std::string name;
    if (Ascii(member.name)) {
      name.assign(member.name.begin(), member.name.end());
    } else {
      auto utf8 = Utf8(member.name);
      if (!utf8) return false;
      name = std::move(*utf8);
      flags |= kFlagUtf8;
    }
    const std::string_view data = member.data;
    // The name length has a 16-bit field, and 0xFFFFFFFF in a size field is the ZIP64 marker, so
    // it can't stand for a real size.
    if (name.size() > 0xFFFF || data.size() >= 0xFFFFFFFFu) return false;
    std::uint16_t method = kMethodStore;
    std::optional<std::string> deflated;
    // Empty data skips Deflate, which could never make it smaller, and is stored.
    if (!data.empty()) deflated = Deflate(data);
    if (deflated) method = kMethodDeflate;
    const std::string_view packed = deflated ? std::string_view(*deflated) : data;
    // An upper bound that counts the 46-byte central header twice though the local one has 30. A
    // 5-byte name reserves 2 * 51 = 102 bytes where 86 are written.
    if (!Room(2 * (kCentralHeaderSize + name.size()) + packed.size())) return false;

    // The fields the local header and the central record share, from "version needed" on.
    std::string common;
    // Version 2.0 is the least that reads deflate; stored data needs only 1.0.
    Put16(common, method == kMethodDeflate ? 20 : 10);
    Put16(common, flags);
    Put16(common, method);
    Put16(common, member.time);
    Put16(common, member.date);
    // The CRC covers the unpacked data. It and both sizes are known by now, so the local header
    // can carry them and no descriptor is needed.
    Put32(common, Crc(data));
    Put32(common, static_cast<std::uint32_t>(packed.size()));
    Put32(common, static_cast<std::uint32_t>(data.size()));
    Put16(common, static_cast<std::uint32_t>(name.size()));

    // Taken before the local header is appended; the central record below needs it to point back
    // here.
    const auto offset = static_cast<std::uint32_t>(out_.size());
    Put32(out_, kLocalSignature);
    out_ += common;
    Put16(out_, 0);  // extra
    out_ += name;
    out_ += packed;

    Put32(central_, kCentralSignature);
    // The high byte is the host and the low byte the version: 20 is 0x0014, so host 0, version
    // 2.0.
    Put16(central_, 20);  // made by: FAT, so the low byte of the attributes is read as DOS's
    central_ += common;
    Put16(central_, 0);  // extra
    Put16(central_, 0);  // comment
    Put16(central_, 0);  // disk
    Put16(central_, 0);  // internal attributes
    Put32(central_, member.attributes & 0xFF);
    Put32(central_, offset);
    central_ += name;
    ++count_;
    return true;
  }

  // Call it once, last: it appends the central records to the member data and moves the buffer
  // out. With no members it yields a bare 22-byte end record, a valid empty archive.
  std::optional<std::string> Finish() {
    if (count_ > 0xFFFF || !Room(kEndSize)) return std::nullopt;
    // The directory starts where the member data ends, so this is taken before central_ is
    // appended.
    const auto centralOffset = static_cast<std::uint32_t>(out_.size());
    out_ += central_;
    Put32(out_, kEndSignature);
    Put16(out_, 0);  // this disk
    Put16(out_, 0);  // the disk where the central directory starts
    Put16(out_, static_cast<std::uint32_t>(count_));
    Put16(out_, static_cast<std::uint32_t>(count_));
    Put32(out_, static_cast<std::uint32_t>(central_.size()));
    Put32(out_, centralOffset);
    Put16(out_, 0);  // comment
    return std::move(out_);
  }

 private:
  // Offsets and sizes stay below 4 GiB: no ZIP64.
  bool Room(std::size_t more) const {
    // Summed in 64 bits and with the end record always included, so the 32-bit casts of offsets
    // and sizes elsewhere in the class lose nothing.
    const std::uint64_t total = std::uint64_t{out_.size()} + central_.size() + more + kEndSize;
    return total < 0xFFFFFFFFull;
  }

  std::string out_;
  std::string central_;
  std::size_t count_ = 0;
};

// Keeps the whole archive in memory and never changes it. An index means the same member in
// members_ and entries_, which OpenChecked fills in step.
class ZipReader final : public Reader {
 public:
  ZipReader(std::string bytes, std::vector<Member> members, std::vector<Entry> entries)
      : bytes_(std::move(bytes)), members_(std::move(members)), entries_(std::move(entries)) {}

  const std::vector<Member>& Members() const override { return members_; }

  std::optional<std::string> Data(std::size_t index) const override {
    try {
      if (index >= entries_.size()) return std::nullopt;
      const Entry& entry = entries_[index];
      // Encrypted members are still listed and can be kept by Rewrite; only their data is
      // withheld.
      if (entry.flags & kFlagEncrypted || entry.size > kMaxUnpacked) return std::nullopt;
      const auto start = DataStart(bytes_, entry);
      if (!start) return std::nullopt;
      const std::string_view packed = std::string_view(bytes_).substr(*start, entry.packed);
      std::optional<std::string> data;
      if (entry.method == kMethodStore) {
        // Stored data is its own unpacked form, so the two sizes must agree. On a mismatch, or
        // with any other method, data stays empty and the test below rejects it.
        if (entry.packed == entry.size) data = std::string(packed);
      } else if (entry.method == kMethodDeflate) {
        data = Inflate(packed, entry.size);
      }
      if (!data || Crc(*data) != entry.crc) return std::nullopt;
      return data;
    } catch (...) {
      return std::nullopt;
    }
  }

  // Builds a new archive from the kept members, in the order given, followed by the added ones.
  // Kept members are copied without unpacking, so methods Data can't read, and encrypted members,
  // survive. One failure drops the whole result. Member comments travel with their central
  // records, but the archive's own comment isn't carried over.
  std::optional<std::string> Rewrite(const std::vector<std::size_t>& keep,
                                     const std::vector<NewMember>& add) const override {
    try {
      Writer writer;
      for (std::size_t index : keep) {
        if (index >= entries_.size()) return std::nullopt;
        const Entry& entry = entries_[index];
        const auto stored = Stored(entry);
        if (!stored) return std::nullopt;
        if (!writer.Copy(*stored, std::string_view(bytes_).substr(entry.centralOffset, entry.centralLength))) {
          return std::nullopt;
        }
      }
      for (const NewMember& member : add) {
        if (!writer.Add(member)) return std::nullopt;
      }
      return writer.Finish();
    } catch (...) {
      return std::nullopt;
    }
  }

 private:
  // A member's local header, data and data descriptor, as they lie in the archive.
  std::optional<std::string_view> Stored(const Entry& entry) const {
    const std::string_view bytes = bytes_;
    const auto start = DataStart(bytes, entry);
    if (!start) return std::nullopt;
    // DataStart has checked that the packed data fits, so end is at most the archive's size and
    // the subtractions below don't wrap.
    std::size_t end = *start + entry.packed;
    if (entry.flags & kFlagDescriptor) {
      // The descriptor's signature is optional; its CRC and sizes must be the central record's.
      const auto matches = [&](std::size_t at) {
        return bytes.size() - at >= 12 && Get32(bytes, at) == entry.crc && Get32(bytes, at + 4) == entry.packed &&
               Get32(bytes, at + 8) == entry.size;
      };
      // The form with a signature is 4 + 12 = 16 bytes, the bare one 12. The values after the
      // signature are compared as well, because a bare descriptor's CRC could happen to equal the
      // signature.
      if (bytes.size() - end >= 16 && Get32(bytes, end) == kDescriptorSignature && matches(end + 4)) {
        end += 16;
      } else if (matches(end)) {
        end += 12;
      } else {
        return std::nullopt;
      }
    }
    // Runs from the local header, not from the data, so the copy keeps the local name and extra
    // field.
    return bytes.substr(entry.localOffset, end - entry.localOffset);
  }

  std::string bytes_;
  std::vector<Member> members_;
  std::vector<Entry> entries_;
};

// The end of central directory record: the last one within reach of the end (a comment of up
// to 64 KiB may follow it) whose central directory lies before it.
std::optional<std::size_t> FindEnd(std::string_view bytes) {
  if (bytes.size() < kEndSize) return std::nullopt;
  // The comment length is a 16-bit field, so the record can start at most 22 + 65535 bytes before
  // the end. Smaller archives are searched down to 0.
  const std::size_t lowest = bytes.size() - kEndSize > 0xFFFF ? bytes.size() - kEndSize - 0xFFFF : 0;
  // Starts one too high because the condition decrements before the body runs: the first position
  // tried is size - 22, the last is lowest itself.
  for (std::size_t at = bytes.size() - kEndSize + 1; at-- > lowest;) {
    if (Get32(bytes, at) != kEndSignature) continue;
    // Added in 64 bits, since two 32-bit fields could wrap to a small sum and pass the test.
    const std::uint64_t centralEnd = std::uint64_t{Get32(bytes, at + 16)} + Get32(bytes, at + 12);
    if (centralEnd <= at) return at;
  }
  return std::nullopt;
}

// Builds the listed member from the 46-byte fixed part of the central record. The folder flag and
// the kFolder attribute can come from different sources, a trailing slash or the attributes, and
// are brought into agreement at the end.
Member Describe(std::string_view record, std::string_view name, std::string_view extra, const Entry& entry) {
  Member member;
  member.name = DecodeName(entry.flags, name, extra);
  member.size = entry.size;
  member.packed = entry.packed;
  member.time = Get16(record, 12);
  member.date = Get16(record, 14);
  member.method = MethodName(entry.method);
  const std::uint8_t host = static_cast<std::uint8_t>(Get16(record, 4) >> 8);
  const std::uint32_t external = Get32(record, 38);
  const std::uint32_t unixMode = external >> 16;
  // A Unix mode of 0100444 gives the archive bit plus read-only, and 040755 gives a folder. A Unix
  // host with mode 0 falls through to the DOS byte below.
  if (host == kHostUnix && unixMode != 0) {
    // S_IFDIR in the file type bits; no write bit for the owner reads as read-only.
    member.attributes = (unixMode & 0170000) == 0040000 ? kFolder : kArchiveBit;
    if (!(unixMode & 0200)) member.attributes |= kReadOnly;
  } else if (host == kHostFat || host == kHostNtfs || host == kHostVfat || host == kHostUnix) {
    member.attributes = external & 0xFF;
  }
  if (!member.name.empty() && member.name.back() == L'/') {
    // The slash only marks a folder, so the listed name goes without it.
    member.name.pop_back();
    member.folder = true;
  }
  if (member.attributes & kFolder) member.folder = true;
  if (member.folder) member.attributes |= kFolder;
  return member;
}

std::unique_ptr<Reader> OpenChecked(std::string bytes) {
  // Looks into bytes, so it may be used only until bytes is moved into the reader at the end.
  // Names are converted to strings of their own before that.
  const std::string_view view = bytes;
  const auto end = FindEnd(view);
  if (!end) return nullptr;
  const std::uint16_t disk = Get16(view, *end + 4);
  const std::uint16_t centralDisk = Get16(view, *end + 6);
  const std::uint16_t count = Get16(view, *end + 10);
  const std::uint32_t centralSize = Get32(view, *end + 12);
  const std::uint32_t centralOffset = Get32(view, *end + 16);
  // ZIP64 marks its fields as full and puts a locator right before the end record.
  if (disk != 0 || centralDisk != 0 || count == 0xFFFF || centralSize == 0xFFFFFFFF || centralOffset == 0xFFFFFFFF ||
      Get16(view, *end + 8) != count) {
    return nullptr;
  }
  // Catches an archive with a ZIP64 locator even when none of the end record's fields is marked
  // full.
  if (*end >= kZip64LocatorSize && Get32(view, *end - kZip64LocatorSize) == kZip64LocatorSignature) return nullptr;

  std::vector<Member> members;
  std::vector<Entry> entries;
  std::size_t at = centralOffset;
  // FindEnd accepted the record only with this sum at or before it, so the directory lies inside
  // the archive and at never exceeds centralEnd.
  const std::size_t centralEnd = std::size_t{centralOffset} + centralSize;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (centralEnd - at < kCentralHeaderSize || Get32(view, at) != kCentralSignature) return nullptr;
    const std::string_view record = view.substr(at, kCentralHeaderSize);
    const std::size_t nameLength = Get16(record, 28);
    const std::size_t extraLength = Get16(record, 30);
    const std::size_t commentLength = Get16(record, 32);
    const std::size_t length = kCentralHeaderSize + nameLength + extraLength + commentLength;
    // The fixed part was checked above; this covers the variable name, extra field and comment
    // before they are sliced. One broken record rejects the whole archive.
    if (centralEnd - at < length) return nullptr;
    Entry entry;
    entry.flags = Get16(record, 8);
    entry.method = Get16(record, 10);
    entry.crc = Get32(record, 16);
    entry.packed = Get32(record, 20);
    entry.size = Get32(record, 24);
    entry.localOffset = Get32(record, 42);
    entry.centralOffset = at;
    entry.centralLength = length;
    // A full field means the real value is in a ZIP64 extra field, which isn't read here.
    if (entry.packed == 0xFFFFFFFF || entry.size == 0xFFFFFFFF || entry.localOffset == 0xFFFFFFFF) return nullptr;
    const std::string_view name = view.substr(at + kCentralHeaderSize, nameLength);
    const std::string_view extra = view.substr(at + kCentralHeaderSize + nameLength, extraLength);
    members.push_back(Describe(record, name, extra, entry));
    entries.push_back(entry);
    at += length;
  }
  return std::make_unique<ZipReader>(std::move(bytes), std::move(members), std::move(entries));
}

}  // namespace

// Looks only at the first four bytes; an archive without members begins directly with the end
// record. Open doesn't call this and works from the end of the bytes instead.
bool Recognises(std::string_view bytes) {
  return bytes.size() >= 4 && (Get32(bytes, 0) == kLocalSignature || Get32(bytes, 0) == kEndSignature);
}

// Running out of memory or any other exception becomes a null reader, the same answer as for a
// malformed archive.
std::unique_ptr<Reader> Open(std::string bytes) {
  try {
    return OpenChecked(std::move(bytes));
  } catch (...) {
    return nullptr;
  }
}

// The same path as Rewrite with nothing kept: one refused member means no archive, and an empty
// list gives an empty archive.
std::optional<std::string> Create(const std::vector<NewMember>& add) {
  try {
    Writer writer;
    for (const NewMember& member : add) {
      if (!writer.Add(member)) return std::nullopt;
    }
    return writer.Finish();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace standin::formats::zip
