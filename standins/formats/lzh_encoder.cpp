/*
 * Compresses a byte string into -lh5- data for the archive writer. Input is first turned into
 * literals and back-references by following chains of earlier positions with the same hash; the
 * tokens collect until a block is full or the data ends. Each block then gets its own Huffman
 * trees from its token counts, and trees and tokens go out through one bit writer that carries on
 * across blocks. The order of fields and the canonical codes have to match what Decode reads.
 */
#include "standins/formats/lzh_encoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "standins/formats/lzh_huffman.h"

namespace standin::formats::lzh {

namespace {

constexpr int kDictionaryBits = 13;
constexpr std::size_t kWindow = std::size_t{1} << kDictionaryBits;
constexpr int kPositionCodes = kDictionaryBits + 1;
constexpr int kPositionBits = 4;
constexpr std::size_t kBlockTokens = 16384;  // the block's count is 16 bits
constexpr int kHashBits = 15;
constexpr int kChainLimit = 256;

// Puts the highest bit first, filling bytes from the top as BitReader takes them; blocks are not
// byte-aligned, so one writer serves the whole stream.
class BitWriter {
 public:
  void Put(unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      byte_ = static_cast<unsigned char>((byte_ << 1) | ((value >> i) & 1u));
      if (++used_ == 8) {
        out_.push_back(static_cast<char>(byte_));
        byte_ = 0;
        used_ = 0;
      }
    }
  }
  std::string Finish() {
    // Pads the last byte with zero bits. The buffer is moved out, so this ends the writer's use.
    if (used_ > 0) Put(0, 8 - used_);
    return std::move(out_);
  }

 private:
  std::string out_;
  unsigned char byte_ = 0;
  int used_ = 0;
};

// Huffman code lengths for `freq`, none longer than 16: where the plain tree is deeper, the
// frequencies are flattened and the tree built again.
std::vector<std::uint8_t> CodeLengths(std::vector<std::uint32_t> freq) {
  const std::size_t n = freq.size();
  std::vector<std::uint8_t> lengths(n, 0);
  for (;;) {
    // n leaves need at most n - 1 joined nodes, numbered from n upwards; the root keeps -1, which
    // ends the depth walk.
    std::vector<int> parent(2 * n, -1);
    using Node = std::pair<std::uint64_t, int>;
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
    for (std::size_t i = 0; i < n; ++i) {
      if (freq[i] > 0) queue.push({freq[i], static_cast<int>(i)});
    }
    if (queue.size() < 2) return lengths;  // sent as a single symbol, no lengths
    int next = static_cast<int>(n);
    while (queue.size() > 1) {
      auto a = queue.top();
      queue.pop();
      auto b = queue.top();
      queue.pop();
      parent[static_cast<std::size_t>(a.second)] = next;
      parent[static_cast<std::size_t>(b.second)] = next;
      queue.push({a.first + b.first, next++});
    }
    int deepest = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (freq[i] == 0) continue;
      int depth = 0;
      for (int p = parent[i]; p >= 0; p = parent[static_cast<std::size_t>(p)]) ++depth;
      lengths[i] = static_cast<std::uint8_t>(std::min(depth, 255));
      deepest = std::max(deepest, depth);
    }
    if (deepest <= kMaxCodeLength) return lengths;
    for (auto& f : freq) {
      // Halving narrows the gaps between counts, while adding 1 keeps used symbols above 0: 100
      // becomes 51 and 1 stays 1.
      if (f > 0) f = f / 2 + 1;
    }
  }
}

// Codes in the canonical order the decoder assumes.
std::vector<std::uint16_t> Codes(const std::vector<std::uint8_t>& lengths) {
  // Lengths 2, 1, 0, 2 give symbol 1 the code 0, symbol 0 the code 10 and symbol 3 the code 11;
  // length 0 means no code.
  std::array<unsigned, kMaxCodeLength + 2> next{};
  std::array<unsigned, kMaxCodeLength + 1> count{};
  for (auto length : lengths) ++count[length];
  count[0] = 0;
  unsigned code = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length) {
    next[length] = code;
    code = (code + count[length]) << 1;
  }
  std::vector<std::uint16_t> codes(lengths.size(), 0);
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    if (lengths[i] > 0) codes[i] = static_cast<std::uint16_t>(next[lengths[i]]++);
  }
  return codes;
}

int UsedSymbol(const std::vector<std::uint32_t>& freq) {
  for (std::size_t i = 0; i < freq.size(); ++i) {
    if (freq[i] > 0) return static_cast<int>(i);
  }
  return 0;
}

// A lone symbol has length 0, so Put writes no bits for it, matching the decoder's single-symbol
// tree.
struct Code {
  std::vector<std::uint8_t> lengths;
  std::vector<std::uint16_t> codes;
  void Put(BitWriter& out, unsigned symbol) const { out.Put(codes[symbol], lengths[symbol]); }
};

Code MakeCode(const std::vector<std::uint32_t>& freq) {
  Code code;
  code.lengths = CodeLengths(freq);
  code.codes = Codes(code.lengths);
  return code;
}

std::size_t LastUsed(const std::vector<std::uint8_t>& lengths) {
  std::size_t n = lengths.size();
  while (n > 0 && lengths[n - 1] == 0) --n;
  return n;
}

// A small tree's lengths, the way ReadSmallTree takes them (a single symbol when fewer than two
// are used).
void PutSmallTree(BitWriter& out, const std::vector<std::uint32_t>& freq, const Code& code, int countBits,
                  int special) {
  const std::size_t n = LastUsed(code.lengths);
  if (n == 0) {
    out.Put(0, countBits);
    out.Put(static_cast<unsigned>(UsedSymbol(freq)), countBits);
    return;
  }
  out.Put(static_cast<unsigned>(n), countBits);
  std::size_t i = 0;
  while (i < n) {
    const unsigned length = code.lengths[i++];
    if (length <= 6) {
      out.Put(length, 3);
    } else {
      // A length of 9 goes out as 111, then 1 and 1 for the two steps above 7, then 0.
      out.Put(7, 3);
      for (unsigned k = 7; k < length; ++k) out.Put(1, 1);
      out.Put(0, 1);
    }
    // `i` already counts the length just written, so with `special` 3 this runs after the third.
    // The two bits are written even for no zeros, because the reader takes them regardless.
    if (static_cast<int>(i) == special) {
      unsigned zeros = 0;
      while (zeros < 3 && i + zeros < n && code.lengths[i + zeros] == 0) ++zeros;
      out.Put(zeros, 2);
      i += zeros;
    }
  }
}

// The literal tree's lengths as code-length symbols: 0 one zero, 1 a run of 3-18 zeros (4 bits),
// 2 a run of 20 or more (9 bits), 3+ a length of symbol - 2.
struct LengthSymbol {
  unsigned symbol;
  unsigned extra;
  int extraBits;
};
std::vector<LengthSymbol> LiteralLengthSymbols(const std::vector<std::uint8_t>& lengths) {
  std::vector<LengthSymbol> symbols;
  const std::size_t n = LastUsed(lengths);
  std::size_t i = 0;
  while (i < n) {
    if (lengths[i] != 0) {
      symbols.push_back({lengths[i] + 2u, 0, 0});
      ++i;
      continue;
    }
    std::size_t run = 0;
    while (i + run < n && lengths[i + run] == 0) ++run;
    i += run;
    if (run <= 2) {
      for (std::size_t k = 0; k < run; ++k) symbols.push_back({0, 0, 0});
    } else if (run <= 18) {
      symbols.push_back({1, static_cast<unsigned>(run - 3), 4});
    } else if (run == 19) {
      // 19 fits neither form, as 4 bits reach 18 and the long form starts at 20; it is sent as one
      // zero plus a run of 18.
      symbols.push_back({0, 0, 0});
      symbols.push_back({1, 15, 4});
    } else {
      symbols.push_back({2, static_cast<unsigned>(run - 20), 9});
    }
  }
  return symbols;
}

struct Token {
  std::uint16_t symbol;    // a literal, or 253 + match length
  std::uint16_t distance;  // a match's distance - 1
};

// The number of bits in `p`: 0 gives 0, 1 gives 1, 5 gives 3 and 8191, the largest in this window,
// gives 13.
unsigned PositionSymbol(unsigned p) {
  unsigned bits = 0;
  while (p >> bits) ++bits;
  return bits;
}

void PutBlock(BitWriter& out, const std::vector<Token>& tokens) {
  std::vector<std::uint32_t> literalFreq(kLiteralCodes, 0), positionFreq(kPositionCodes, 0);
  for (const auto& t : tokens) {
    ++literalFreq[t.symbol];
    if (t.symbol >= 256) ++positionFreq[PositionSymbol(t.distance)];
  }
  const Code literal = MakeCode(literalFreq);
  const Code position = MakeCode(positionFreq);

  out.Put(static_cast<unsigned>(tokens.size()), 16);
  // Fewer than two literal symbols leave all lengths 0; the length tree is then sent empty and the
  // symbol itself in 9 bits.
  const bool singleLiteral = LastUsed(literal.lengths) == 0;
  std::vector<LengthSymbol> lengthSymbols;
  if (!singleLiteral) lengthSymbols = LiteralLengthSymbols(literal.lengths);
  std::vector<std::uint32_t> lengthFreq(kLengthCodes, 0);
  for (const auto& s : lengthSymbols) ++lengthFreq[s.symbol];
  const Code lengthCode = MakeCode(lengthFreq);
  PutSmallTree(out, lengthFreq, lengthCode, 5, 3);
  if (singleLiteral) {
    out.Put(0, 9);
    out.Put(static_cast<unsigned>(UsedSymbol(literalFreq)), 9);
  } else {
    out.Put(static_cast<unsigned>(LastUsed(literal.lengths)), 9);
    for (const auto& s : lengthSymbols) {
      lengthCode.Put(out, s.symbol);
      out.Put(s.extra, s.extraBits);
    }
  }
  PutSmallTree(out, positionFreq, position, kPositionBits, -1);

  for (const auto& t : tokens) {
    literal.Put(out, t.symbol);
    if (t.symbol < 256) continue;
    const unsigned j = PositionSymbol(t.distance);
    position.Put(out, j);
    // The symbol implies the top bit, so only the bits below it follow: a stored distance of 100
    // has symbol 7 and sends 36 in 6 bits.
    if (j > 1) out.Put(t.distance - (1u << (j - 1)), static_cast<int>(j) - 1);
  }
}

}  // namespace

std::string EncodeLh5(std::string_view data) {
  BitWriter out;
  const std::size_t n = data.size();
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(data[i]); };
  // Reads three bytes, so callers first check that kMinMatch bytes remain from `i`.
  const auto hash = [&](std::size_t i) {
    return ((byte(i) << 10) ^ (byte(i + 1) << 5) ^ byte(i + 2)) & ((1u << kHashBits) - 1);
  };
  std::vector<std::int64_t> head(std::size_t{1} << kHashBits, -1);
  // Each slot links a position to the previous one with the same hash; the ring covers one window,
  // as older positions cannot be referenced.
  std::vector<std::int64_t> previous(kWindow, -1);
  const auto insert = [&](std::size_t i) {
    if (i + kMinMatch > n) return;
    auto& h = head[hash(i)];
    previous[i & (kWindow - 1)] = h;
    h = static_cast<std::int64_t>(i);
  };

  std::vector<Token> tokens;
  tokens.reserve(kBlockTokens);
  std::size_t pos = 0;
  while (pos < n) {
    std::size_t bestLength = 0, bestDistance = 0;
    if (pos + kMinMatch <= n) {
      const std::size_t limit = std::min<std::size_t>(kMaxMatch, n - pos);
      std::int64_t candidate = head[hash(pos)];
      for (int chain = 0; candidate >= 0 && chain < kChainLimit; ++chain) {
        const auto c = static_cast<std::size_t>(candidate);
        if (pos - c > kWindow) break;
        // The match may run past `pos` into bytes it produces itself, as the decoder copies one
        // byte at a time: in "aaaa" a match at distance 1 covers the last three.
        std::size_t length = 0;
        while (length < limit && data[c + length] == data[pos + length]) ++length;
        // Newer candidates come first, so a tie keeps the shorter distance.
        if (length > bestLength) {
          bestLength = length;
          bestDistance = pos - c;
          if (length == limit) break;
        }
        const std::int64_t older = previous[c & (kWindow - 1)];
        if (older >= candidate) break;  // the slot was reused by a newer position
        candidate = older;
      }
    }
    if (bestLength >= static_cast<std::size_t>(kMinMatch)) {
      tokens.push_back({static_cast<std::uint16_t>(bestLength + 256 - kMinMatch),
                        static_cast<std::uint16_t>(bestDistance - 1)});
      // Positions inside the match are entered too, so later matches can start there.
      for (std::size_t k = 0; k < bestLength; ++k) insert(pos + k);
      pos += bestLength;
    } else {
      tokens.push_back({byte(pos), 0});
      insert(pos);
      ++pos;
    }
    if (tokens.size() == kBlockTokens) {
      PutBlock(out, tokens);
      tokens.clear();
    }
  }
  // Flushes the remainder; empty input writes no block and gives an empty string.
  if (!tokens.empty()) PutBlock(out, tokens);
  return out.Finish();
}

}  // namespace standin::formats::lzh
