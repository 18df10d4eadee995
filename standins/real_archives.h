// Archives in real formats (ZIP; TAR, GZ and TGZ; LZH) seen through the stand-ins' archive model:
// their members become entries as a library would report them, and the stand-ins extract, delete
// and add through the format's reader and writer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "standins/standin_archive.h"

namespace standin {

enum class RealLoad { NotReal, Ok, Broken };
// Reads `bytes`, the whole file at `path`, when they are one of the real formats.
RealLoad LoadRealArchive(std::string bytes, const std::wstring& path, Archive& archive);

// Whether the library or tool `ident` ("UNZIP32", "TAR32"...) reads archives of this format.
bool ReadsFormat(std::string_view format, std::string_view ident);
// Whether every member's data is whole and passes its check.
bool IsIntact(const Archive& archive);
// The unpacked bytes of a file entry; nothing when they are cut short or fail their check.
std::optional<std::string> EntryData(const Archive& archive, const Entry& entry);
// The entry's name as stored, in UTF-16 ("/" between folders): written files take it, so that a
// name the code page cannot hold is still written as it is.
std::wstring EntryName(const Archive& archive, const Entry& entry);
// The archive's bytes after entries were deleted or added; nothing when its format is not written
// here or a member cannot be kept.
std::optional<std::string> SerializeReal(const Archive& archive);

}  // namespace standin
