/*
 * Grows and shrinks bit-packed rows by one pixel each way, then unpacks them to bytes. Both 3 x 3
 * steps merge the three rows into `out` first, then combine each word with its shifted self and
 * its neighbours' edge bits.
 */
#include "filters/closing_bits.h"

#include <array>
#include <cstring>

namespace ostrel {

namespace {

// For each pattern of eight bits, the eight bytes of its pixels.
using ExpandTable = std::array<std::array<std::uint8_t, 8>, 256>;

constexpr ExpandTable makeExpandTable() {
  ExpandTable table{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int i = 0; i < 8; ++i) table[bits][i] = (bits >> i & 1) ? 255 : 0;
  }
  return table;
}

constexpr ExpandTable expandTable = makeExpandTable();

}  // namespace

void dilateBits(const BitWord *const r[3], BitWord *out, int words) {
  // The columns first, so that each word's neighbours are whole columns.
  for (int w = 0; w < words; ++w) out[w] = r[0][w] | r[1][w] | r[2][w];
  BitWord previous = 0;
  for (int w = 0; w < words; ++w) {
    // `out` is rewritten in place, so `previous` carries the left word's value from before its
    // update; the right one is still untouched.
    const BitWord v = out[w];
    const BitWord next = w + 1 < words ? out[w + 1] : 0;
    out[w] =
        v | (v << 1) | (previous >> (bitsPerWord - 1)) | (v >> 1) | (next << (bitsPerWord - 1));
    previous = v;
  }
}

void erodeBits(const BitWord *const r[3], BitWord *out, int words) {
  for (int w = 0; w < words; ++w) out[w] = r[0][w] & r[1][w] & r[2][w];
  // Zeros beyond both ends of the row make erosion clear the first and last pixel.
  BitWord previous = 0;
  for (int w = 0; w < words; ++w) {
    const BitWord v = out[w];
    const BitWord next = w + 1 < words ? out[w + 1] : 0;
    out[w] =
        v & ((v << 1) | (previous >> (bitsPerWord - 1))) & ((v >> 1) | (next << (bitsPerWord - 1)));
    previous = v;
  }
}

void expandBits(const BitWord *bits, std::uint8_t *plane, int width) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    // x is a multiple of 8, so the byte never straddles two words: x = 72 reads word 1 from bit 8.
    const auto byte = static_cast<std::size_t>(bits[x / bitsPerWord] >> (x % bitsPerWord) & 0xFF);
    std::memcpy(plane + x, expandTable[byte].data(), 8);
  }
  for (; x < width; ++x) plane[x] = (bits[x / bitsPerWord] >> (x % bitsPerWord) & 1) != 0 ? 255 : 0;
}

}  // namespace ostrel
