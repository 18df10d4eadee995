// Real archive formats the library stand-ins read and write beside their own text format: what
// every format gives (a reader over one archive's bytes and, where the stand-ins add and delete, a
// writer). Byte work only: no files and no Windows calls but the code-page conversions of names,
// so each format is tested on its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin::formats {

// File attribute bits, as Windows numbers them.
enum : std::uint32_t {
  kReadOnly = 0x01,
  kHidden = 0x02,
  kSystem = 0x04,
  kFolder = 0x10,
  kArchiveBit = 0x20,
};

// One item of an archive, as its headers describe it.
struct Member {
  std::wstring name;  // decoded from the archive's own encoding; "/" separates folders, as stored
                      // otherwise (a leading "/", "..", "C:" stay: the caller refuses them)
  bool folder = false;
  std::uint64_t size = 0;    // unpacked
  std::uint64_t packed = 0;  // as stored
  std::uint16_t date = 0;    // DOS date and time, local
  std::uint16_t time = 0;
  std::uint32_t attributes = kArchiveBit;
  std::string method;  // the method as a library names it: "-lh5-", "Deflate", "Store", ...
};

// A file to put into an archive.
struct NewMember {
  std::wstring name;  // "/" between folders, never a leading "/" nor ".."
  std::string data;
  std::uint16_t date = 0;
  std::uint16_t time = 0;
  std::uint32_t attributes = kArchiveBit;
};

class Reader {
 public:
  virtual ~Reader();
  // In the archive's own order.
  virtual const std::vector<Member>& Members() const = 0;
  // The unpacked bytes of member `index`, checked against the archive's CRC where it has one;
  // nothing when the data is cut short, fails its check or uses a method this reader lacks.
  virtual std::optional<std::string> Data(std::size_t index) const = 0;
  // A whole new archive in the same format: the members `keep` (indices, in that order) copied as
  // stored, then `add`. Nothing when this format is not written or a kept member cannot be copied.
  virtual std::optional<std::string> Rewrite(const std::vector<std::size_t>& keep,
                                             const std::vector<NewMember>& add) const {
    (void)keep;
    (void)add;
    return std::nullopt;
  }
};

}  // namespace standin::formats
