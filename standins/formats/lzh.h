// LZH archives: headers of levels 0, 1 and 2; -lh0- (stored), -lh5-, -lh6- and -lh7- unpacked,
// -lhd- as folders, other methods listed only. Written with level 2 headers (OS id 'M'), -lh5- or
// -lh0- members and names in the ANSI code page.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "standins/formats/format.h"

namespace standin::formats::lzh {

bool Recognises(std::string_view bytes);
std::unique_ptr<Reader> Open(std::string bytes);
// Nothing when a name is empty, starts with "/", holds a ".." segment or cannot be written in the
// ANSI code page exactly. A member with the folder attribute becomes a folder entry (-lhd-).
std::string Create(const std::vector<NewMember>& add);

}  // namespace standin::formats::lzh
