#include "standins/formats/lzh_huffman.h"

#include <array>
#include <vector>

namespace standin::formats::lzh {

std::uint16_t Crc16(std::string_view bytes, std::uint16_t crc) {
  static const auto table = [] {
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
      unsigned c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
      t[i] = static_cast<std::uint16_t>(c);
    }
    return t;
  }();
  for (unsigned char b : bytes) crc = static_cast<std::uint16_t>((crc >> 8) ^ table[(crc ^ b) & 0xFF]);
  return crc;
}

namespace {

// Bits are taken from the top of each byte. Reading past the end fails instead of inventing zeros:
// a cut-short stream must not decode to something plausible.
class BitReader {
 public:
  explicit BitReader(std::string_view bytes) : bytes_(bytes) {}
  bool Bits(int count, unsigned& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
      if (bit_ >= bytes_.size() * 8) return false;
      const auto byte = static_cast<unsigned char>(bytes_[bit_ >> 3]);
      value = (value << 1) | ((byte >> (7 - (bit_ & 7))) & 1u);
      ++bit_;
    }
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t bit_ = 0;
};

// A canonical Huffman code read symbol by symbol: codes of one length are consecutive, shorter
// lengths first, symbols in order within a length. A table with a single symbol (sent without
// lengths) decodes that symbol from no bits at all.
class Tree {
 public:
  // Every length at most 16; the lengths must fill the code space exactly.
  bool Build(const std::vector<std::uint8_t>& lengths) {
    single_ = -1;
    count_.fill(0);
    symbols_.clear();
    for (auto length : lengths) {
      if (length > kMaxCodeLength) return false;
      ++count_[length];
    }
    std::uint32_t space = 0;
    for (int length = 1; length <= kMaxCodeLength; ++length) space += count_[length] << (kMaxCodeLength - length);
    if (space != 1u << kMaxCodeLength) return false;
    for (int length = 1; length <= kMaxCodeLength; ++length) {
      for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol] == length) symbols_.push_back(static_cast<std::uint16_t>(symbol));
      }
    }
    return true;
  }
  void Single(unsigned symbol) { single_ = static_cast<int>(symbol); }

  bool Decode(BitReader& in, unsigned& symbol) const {
    if (single_ >= 0) {
      symbol = static_cast<unsigned>(single_);
      return true;
    }
    unsigned code = 0, first = 0, index = 0;
    for (int length = 1; length <= kMaxCodeLength; ++length) {
      unsigned bit;
      if (!in.Bits(1, bit)) return false;
      code |= bit;
      const unsigned count = count_[length];
      if (code - first < count) {
        symbol = symbols_[index + code - first];
        return true;
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return false;
  }

 private:
  std::array<std::uint32_t, kMaxCodeLength + 1> count_{};
  std::vector<std::uint16_t> symbols_;
  int single_ = -1;
};

// The small trees (the code-length tree and the position tree): a count of `countBits` bits, then
// each length in 3 bits, 7 meaning "7 plus one for each following 1 bit, ended by a 0". After the
// `special`-th length, 2 bits give a run of zero lengths.
bool ReadSmallTree(BitReader& in, int symbols, int countBits, int special, Tree& tree) {
  unsigned n;
  if (!in.Bits(countBits, n)) return false;
  if (n == 0) {
    unsigned symbol;
    if (!in.Bits(countBits, symbol) || symbol >= static_cast<unsigned>(symbols)) return false;
    tree.Single(symbol);
    return true;
  }
  if (n > static_cast<unsigned>(symbols)) return false;
  std::vector<std::uint8_t> lengths(static_cast<std::size_t>(symbols), 0);
  unsigned i = 0;
  while (i < n) {
    unsigned length;
    if (!in.Bits(3, length)) return false;
    if (length == 7) {
      unsigned bit;
      for (;;) {
        if (!in.Bits(1, bit)) return false;
        if (bit == 0) break;
        if (++length > kMaxCodeLength) return false;
      }
    }
    lengths[i++] = static_cast<std::uint8_t>(length);
    if (static_cast<int>(i) == special) {
      unsigned zeros;
      if (!in.Bits(2, zeros)) return false;
      if (i + zeros > static_cast<unsigned>(symbols)) return false;
      i += zeros;  // already zero
    }
  }
  return tree.Build(lengths);
}

// The literal/length tree: its count in 9 bits, then its lengths coded with the code-length tree,
// symbols 0-2 standing for runs of zero lengths.
bool ReadLiteralTree(BitReader& in, const Tree& lengthTree, Tree& tree) {
  unsigned n;
  if (!in.Bits(9, n)) return false;
  if (n == 0) {
    unsigned symbol;
    if (!in.Bits(9, symbol) || symbol >= static_cast<unsigned>(kLiteralCodes)) return false;
    tree.Single(symbol);
    return true;
  }
  if (n > static_cast<unsigned>(kLiteralCodes)) return false;
  std::vector<std::uint8_t> lengths(kLiteralCodes, 0);
  unsigned i = 0;
  while (i < n) {
    unsigned c;
    if (!lengthTree.Decode(in, c)) return false;
    if (c <= 2) {
      unsigned zeros = 1;
      if (c == 1) {
        if (!in.Bits(4, zeros)) return false;
        zeros += 3;
      } else if (c == 2) {
        if (!in.Bits(9, zeros)) return false;
        zeros += 20;
      }
      if (i + zeros > n) return false;
      i += zeros;
    } else {
      lengths[i++] = static_cast<std::uint8_t>(c - 2);
    }
  }
  return tree.Build(lengths);
}

}  // namespace

std::optional<std::string> Decode(std::string_view packed, int dictionaryBits, std::size_t size) {
  const int positionCodes = dictionaryBits + 1;
  const int positionBits = dictionaryBits <= 13 ? 4 : 5;
  std::string out;
  out.reserve(size);
  BitReader in(packed);
  Tree lengthTree, literalTree, positionTree;
  unsigned blockLeft = 0;
  while (out.size() < size) {
    if (blockLeft == 0) {
      if (!in.Bits(16, blockLeft) || blockLeft == 0) return std::nullopt;
      if (!ReadSmallTree(in, kLengthCodes, 5, 3, lengthTree)) return std::nullopt;
      if (!ReadLiteralTree(in, lengthTree, literalTree)) return std::nullopt;
      if (!ReadSmallTree(in, positionCodes, positionBits, -1, positionTree)) return std::nullopt;
    }
    --blockLeft;
    unsigned c;
    if (!literalTree.Decode(in, c)) return std::nullopt;
    if (c < 256) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    std::size_t length = c - 256 + kMinMatch;
    unsigned j, distance = 0;
    if (!positionTree.Decode(in, j)) return std::nullopt;
    if (j > 0) {
      unsigned extra = 0;
      if (!in.Bits(static_cast<int>(j) - 1, extra)) return std::nullopt;
      distance = (1u << (j - 1)) + extra;
    }
    ++distance;
    if (distance > out.size()) return std::nullopt;
    if (length > size - out.size()) length = size - out.size();
    std::size_t from = out.size() - distance;
    for (std::size_t k = 0; k < length; ++k) out.push_back(out[from + k]);
  }
  return out;
}

}  // namespace standin::formats::lzh
