// ZIP archives: read through the central directory (Store and Deflate unpacked, other methods and
// encrypted members listed only; ZIP64 refused) and written with Deflate, or Store where Deflate
// gains nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/formats/format.h"

namespace standin::formats::zip {

// The bytes begin with a local header, or are an empty archive's end record.
bool Recognises(std::string_view bytes);

// Nothing when the end record or the central directory is missing, cut short or out of bounds,
// and for ZIP64 and multi-disk archives. Member data is checked only by Reader::Data.
std::unique_ptr<Reader> Open(std::string bytes);

// A new archive holding only `add`. Nothing when a name is empty, begins with a separator or
// holds a ".." segment, or the archive would need ZIP64.
std::optional<std::string> Create(const std::vector<NewMember>& add);

}  // namespace standin::formats::zip
