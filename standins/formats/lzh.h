// LZH archives: headers of levels 0, 1 and 2; -lh0- (stored), -lh5-, -lh6- and -lh7- unpacked,
// -lhd- as folders, other methods listed only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "standins/formats/format.h"

namespace standin::formats::lzh {

bool Recognises(std::string_view bytes);
std::unique_ptr<Reader> Open(std::string bytes);

}  // namespace standin::formats::lzh
