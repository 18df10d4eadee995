// The pieces of LZH's compressed methods both directions share: the CRC-16 and the decoder of the
// static-Huffman LZSS blocks of -lh5-, -lh6- and -lh7-.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace standin::formats::lzh {

// The block layout's constants: literals and match lengths share one alphabet.
inline constexpr int kMinMatch = 3;
inline constexpr int kMaxMatch = 256;
inline constexpr int kLiteralCodes = 256 + kMaxMatch - kMinMatch + 1;  // 510
inline constexpr int kLengthCodes = 19;     // the code lengths of the literal tree are coded too
inline constexpr int kMaxCodeLength = 16;

// The CRC-16 of LZH headers and data (polynomial 0xA001, reflected, starting at 0).
std::uint16_t Crc16(std::string_view bytes, std::uint16_t crc = 0);

// Unpacks a -lh5- (dictionaryBits 13), -lh6- (15) or -lh7- (16) stream to exactly `size` bytes.
// Nothing when a table is malformed, a match reaches before the start or the stream ends early.
std::optional<std::string> Decode(std::string_view packed, int dictionaryBits, std::size_t size);

}  // namespace standin::formats::lzh
