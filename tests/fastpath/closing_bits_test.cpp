// The closing on rows of bits against dilate and erode on 3-byte buffers, on
// random edge maps (0 in their outer three rows and columns, as the edge
// detector leaves them) at widths on both sides of the word boundaries.
#include "filters/closing_bits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/records.h"
#include "filters/filter_rows.h"
#include "reference/closing.h"
#include "reference/working_buffers.h"
#include "render.h"

namespace ostrel {
namespace {

using reference::pixelOffset;

std::vector<std::uint8_t> randomEdgeMap(int width, int height, unsigned percent,
                                        std::uint64_t seed) {
  render::Random random(seed);
  std::vector<std::uint8_t> map(pixelOffset(0, height, width), 0);
  for (int y = 3; y < height - 3; ++y) {
    for (int x = 3; x < width - 3; ++x) {
      // Each inner pixel is set with a chance of `percent` in 100. At width 7 the inner range is
      // the single column x = 3.
      if (random.next() % 100 < percent) {
        for (std::size_t c = 0; c < 3; ++c) map[pixelOffset(x, y, width) + c] = 255;
      }
    }
  }
  return map;
}

// The bits of every row of a map, one row of bitWords(width) words each.
std::vector<std::vector<BitWord>> bitRowsOf(const std::vector<std::uint8_t> &map, int width,
                                            int height) {
  std::vector<std::vector<BitWord>> rows;
  // The plane is rounded up to whole words. Only its first `width` bytes are rewritten for each
  // row, so the padding stays 0 throughout.
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(bitWords(width) * bitsPerWord), 0);
  for (int y = 0; y < height; ++y) {
    // The three bytes of a pixel are equal in these maps, so byte 0 stands for the pixel.
    for (int x = 0; x < width; ++x)
      plane[static_cast<std::size_t>(x)] = map[pixelOffset(x, y, width)];
    rows.emplace_back(static_cast<std::size_t>(bitWords(width)));
    ScalarRows::pack(plane.data(), rows.back().data(), width);
  }
  return rows;
}

bool bitAt(const std::vector<BitWord> &row, int x) {
  // Pixel x = 0 is the lowest bit of word 0, and higher bits lie further right. The shift binds
  // tighter than the mask, so this tests a single bit.
  return (row[static_cast<std::size_t>(x / bitsPerWord)] >> (x % bitsPerWord) & 1) != 0;
}

TEST(ClosingBits, EqualsDilateThenErode) {
  std::uint64_t seed = 1;
  for (int width : {7, 8, 9, 63, 64, 65, 66, 67, 70, 127, 128, 129, 130, 131, 200}) {
    for (int height : {7, 8, 11}) {
      for (unsigned percent : {3u, 30u, 70u, 95u}) {
        // The seed advances with each combination, so no two of them share a random sequence.
        const auto map = randomEdgeMap(width, height, percent, seed++);
        // The fills 7 and 9 are neither 0 nor 255, so a compared pixel that the erosion failed to
        // write would show up as 9.
        std::vector<std::uint8_t> dilated(map.size(), 7), closed(map.size(), 9);
        reference::dilate(map.data(), dilated.data(), width, height);
        reference::erode(dilated.data(), closed.data(), width, height);

        const auto edges = bitRowsOf(map, width, height);
        const int words = bitWords(width);
        // All words start at zero. The first and last rows are never written below, yet the
        // erosion of rows 1 and height - 2 reads them, so they count as empty.
        std::vector<std::vector<BitWord>> dilatedBits(
            static_cast<std::size_t>(height),
            std::vector<BitWord>(static_cast<std::size_t>(words)));
        for (int y = 1; y <= height - 2; ++y) {
          // Each output row needs the row above, itself and the row below, which is why y runs
          // from 1 to height - 2.
          const BitWord *r[3] = {edges[y - 1].data(), edges[y].data(), edges[y + 1].data()};
          dilateBits(r, dilatedBits[y].data(), words);
        }
        // The erosion of row y reads dilated row y + 1, so this has to be a second pass after all
        // rows are dilated.
        for (int y = 1; y <= height - 2; ++y) {
          const BitWord *r[3] = {dilatedBits[y - 1].data(), dilatedBits[y].data(),
                                 dilatedBits[y + 1].data()};
          // Starting from all ones exposes any word the erosion leaves unwritten, including bits
          // past the row's width.
          std::vector<BitWord> out(static_cast<std::size_t>(words), ~BitWord{0});
          erodeBits(r, out.data(), words);
          std::vector<std::uint8_t> expanded(static_cast<std::size_t>(width), 5);
          expandBits(out.data(), expanded.data(), width);
          for (int x = 0; x < width; ++x) {
            // The outermost columns are expected to be 0 whatever the reference buffer holds
            // there.
            const std::uint8_t expected =
                x >= 1 && x <= width - 2 ? closed[pixelOffset(x, y, width)] : 0;
            ASSERT_EQ(bitAt(out, x), expected != 0)
                << width << "x" << height << " " << percent << "% at " << x << ", " << y;
            // The expanded byte must equal the reference byte exactly, not merely be nonzero; a
            // byte left unwritten would still be 5.
            ASSERT_EQ(expanded[static_cast<std::size_t>(x)], expected) << x << ", " << y;
          }
          // Nothing is set past the row.
          for (int x = width; x < words * bitsPerWord; ++x) ASSERT_FALSE(bitAt(out, x)) << x;
        }
      }
    }
  }
}

}  // namespace
}  // namespace ostrel
