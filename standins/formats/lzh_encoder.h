// Our -lh5- compressor: LZSS over an 8 KiB window found with hash chains, in blocks whose static
// Huffman trees are built for each block.
#pragma once

#include <string>
#include <string_view>

namespace standin::formats::lzh {

std::string EncodeLh5(std::string_view data);

}  // namespace standin::formats::lzh
