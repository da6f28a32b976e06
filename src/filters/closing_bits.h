// The closing of the fused filter chain, on edge rows packed one bit per
// pixel: bit i of word w stands for pixel 64 w + i. A word does 64 pixels of
// a 3 x 3 dilation or erosion with a few shifts, and listing the set pixels
// of a closed row skips clear words whole.
//
// A row holds bitWords(width) words, and its bits past the last pixel are 0.
// The row kernels' edge map is 0 in its outer three columns, so a dilation
// of it is 0 in the outer two and an erosion of that in the outer three,
// which is what dilate and erode give inside the frame.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace ostrel {

using BitWord = std::uint64_t;
constexpr int bitsPerWord = 64;

inline int bitWords(int width) { return (width + bitsPerWord - 1) / bitsPerWord; }

// out = the pixels with a set pixel in the 3 x 3 around them in rows r (r[1]
// is the middle row), for rows of `words` words.
void dilateBits(const BitWord *const r[3], BitWord *out, int words);

// out = the pixels whose 3 x 3 in rows r is set throughout.
void erodeBits(const BitWord *const r[3], BitWord *out, int words);

// plane[x] = 255 where bit x is set, else 0, for 0 <= x < width.
void expandBits(const BitWord *bits, std::uint8_t *plane, int width);

// Calls visit(x) for every set bit x of the row, in increasing x.
template <class Visit>
void forEachSetBit(const BitWord *bits, int words, Visit visit) {
  for (int w = 0; w < words; ++w) {
    for (BitWord v = bits[w]; v != 0; v &= v - 1) visit(w * bitsPerWord + std::countr_zero(v));
  }
}

// The number of set bits of the row.
inline std::size_t countSetBits(const BitWord *bits, int words) {
  std::size_t count = 0;
  for (int w = 0; w < words; ++w) count += static_cast<std::size_t>(std::popcount(bits[w]));
  return count;
}

}  // namespace ostrel
