#include "standins/real_archives.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "standins/formats/lzh.h"
#include "standins/formats/tar.h"
#include "standins/formats/zip.h"
#include "standins/support.h"

namespace standin {
namespace {

using formats::Member;
using formats::Reader;

// "-a---": folder, archive, hidden, system, read-only, as the libraries fill szAttribute.
std::string AttributeText(std::uint32_t attributes) {
  // Each flag has a fixed position, so a read-only folder without the archive bit gives "d---r".
  std::string text = "-----";
  if (attributes & formats::kFolder) text[0] = 'd';
  if (attributes & formats::kArchiveBit) text[1] = 'a';
  if (attributes & formats::kHidden) text[2] = 'h';
  if (attributes & formats::kSystem) text[3] = 's';
  if (attributes & formats::kReadOnly) text[4] = 'r';
  return text;
}

// Saturates instead of wrapping: a size of 5 GiB reads as 4294967295, not as 1 GiB.
std::uint32_t Clamp32(std::uint64_t value) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, UINT32_MAX)); }

Entry EntryOf(const Member& member, std::int32_t index) {
  Entry entry;
  // The library's ANSI name: a character the code page cannot hold reads as "?", as it would there.
  entry.path = Ansi(member.name) + (member.folder ? "/" : "");
  entry.size = Clamp32(member.size);
  entry.packed = Clamp32(member.packed);
  // Packed size in thousandths of the original: 300 of 1200 bytes gives 250. An empty member gets
  // 0, which avoids dividing by zero, and a tiny one that grew when packed stops at 65535.
  entry.ratio = member.size == 0 ? 0
                                 : static_cast<std::uint16_t>(std::min<std::uint64_t>(
                                       member.packed * 1000 / member.size, UINT16_MAX));
  entry.date = member.date;
  entry.time = member.time;
  // A member marked as a folder shows "d" even when its stored attributes lack the folder bit.
  entry.attribute = AttributeText(member.folder ? member.attributes | formats::kFolder : member.attributes);
  entry.method = member.method;
  entry.member = index;
  return entry;
}

}  // namespace

RealLoad LoadRealArchive(std::string bytes, const std::wstring& path, Archive& archive) {
  std::unique_ptr<Reader> reader;
  std::string format;
  if (formats::zip::Recognises(bytes)) {
    format = "ZIP";
    reader = formats::zip::Open(std::move(bytes));
  } else if (formats::lzh::Recognises(bytes)) {
    format = "LZH";
    reader = formats::lzh::Open(std::move(bytes));
  } else if (formats::tar::Recognises(bytes)) {
    format = "TAR";
    reader = formats::tar::Open(std::move(bytes), FileNameOf(path));
  } else {
    return RealLoad::NotReal;
  }
  // `archive` is still untouched here; only a successful load replaces it.
  if (!reader) return RealLoad::Broken;
  archive = Archive();
  const std::vector<Member>& members = reader->Members();
  for (size_t i = 0; i < members.size(); ++i) archive.entries.push_back(EntryOf(members[i], static_cast<std::int32_t>(i)));
  archive.format = std::move(format);
  archive.reader = std::move(reader);
  return RealLoad::Ok;
}

bool ReadsFormat(std::string_view format, std::string_view ident) {
  if (format == "ZIP") return ident == "UNZIP32" || ident == "7-ZIP32" || ident == "ZIP32J";
  if (format == "TAR") return ident == "TAR32";
  if (format == "LZH") return ident == "UNLHA32";
  return false;
}

bool IsIntact(const Archive& archive) {
  // An archive without a reader has no packed data to test. Otherwise each file member is
  // unpacked, up to the first failure.
  if (!archive.reader) return true;
  const std::vector<Member>& members = archive.reader->Members();
  for (size_t i = 0; i < members.size(); ++i)
    if (!members[i].folder && !archive.reader->Data(i)) return false;
  return true;
}

std::optional<std::string> EntryData(const Archive& archive, const Entry& entry) {
  // Added bytes come first, since such an entry need not have a member behind it.
  if (entry.content) return entry.content;
  if (!archive.reader || entry.member < 0) return std::nullopt;
  return archive.reader->Data(static_cast<size_t>(entry.member));
}

std::wstring EntryName(const Archive& archive, const Entry& entry) {
  if (archive.reader && entry.member >= 0) {
    const Member& member = archive.reader->Members()[static_cast<size_t>(entry.member)];
    return member.folder ? member.name + L"/" : member.name;
  }
  return Wide(entry.path);
}

std::optional<std::string> SerializeReal(const Archive& archive) {
  if (!archive.reader) return std::nullopt;
  std::vector<size_t> keep;
  std::vector<formats::NewMember> add;
  // A deleted entry is simply absent here: with member 1 removed from three, `keep` becomes 0 and
  // 2.
  for (const Entry& entry : archive.entries) {
    if (entry.content) {
      formats::NewMember member;
      member.name = Wide(entry.path);
      member.data = *entry.content;
      member.date = entry.date;
      member.time = entry.time;
      add.push_back(std::move(member));
    } else if (entry.member >= 0) {
      keep.push_back(static_cast<size_t>(entry.member));
    }
  }
  return archive.reader->Rewrite(keep, add);
}

}  // namespace standin
