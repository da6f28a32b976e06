#include "trace/seed_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "support/points.h"

namespace ostrel {
namespace {

using Word = SeedColumns::Word;

using test::everySeed;

// The set pixels of a map in scan order, column by column, each from the top.
std::vector<Point> scanOrder(const std::vector<std::vector<bool>> &map, int width, int height) {
  std::vector<Point> points;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      if (map[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
        points.push_back(makePoint(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
  return points;
}

std::vector<Word> packRow(const std::vector<bool> &row, int width) {
  std::vector<Word> bits(static_cast<std::size_t>((width + 63) / 64), 0);
  for (int x = 0; x < width; ++x)
    if (row[static_cast<std::size_t>(x)])
      bits[static_cast<std::size_t>(x / 64)] |= Word{1} << (x % 64);
  return bits;
}

// Rows added whole, band by band, in a shuffled order within each band,
// with some pixels set one at a time in between, must give the same scan as
// the map itself: at sizes around the 64-bit word on both axes and at
// densities from nearly empty to full. The same set is reused from size to
// size, as the library reuses it frame after frame.
TEST(SeedColumns, RowsAddedByBandsScanAsTheirPixels) {
  std::mt19937_64 random(5);
  SeedColumns seeds;
  for (int height : {1, 2, 63, 64, 65, 130}) {
    for (int width : {1, 7, 63, 64, 65, 129, 200}) {
      for (int percent : {1, 50, 97, 100}) {
        std::vector<std::vector<bool>> map(static_cast<std::size_t>(height),
                                           std::vector<bool>(static_cast<std::size_t>(width)));
        for (auto &row : map)
          for (std::size_t x = 0; x < row.size(); ++x)
            row[x] = static_cast<int>(random() % 100) < percent;
        seeds.reset(width, height);
        for (int band = 0; band * 64 < height; ++band) {
          std::vector<int> rows;
          for (int y = band * 64; y < std::min(height, band * 64 + 64); ++y) rows.push_back(y);
          std::shuffle(rows.begin(), rows.end(), random);
          for (int y : rows) {
            const std::vector<bool> &row = map[static_cast<std::size_t>(y)];
            if (random() % 4 == 0) {
              for (int x = 0; x < width; ++x)
                if (row[static_cast<std::size_t>(x)]) seeds.set(x, y);
            } else {
              seeds.addRow(y, packRow(row, width).data());
            }
          }
        }
        seeds.flushRows();
        ASSERT_EQ(everySeed(seeds), scanOrder(map, width, height))
            << width << "x" << height << " at " << percent << " %";
      }
    }
  }
}

// A frame cut off while rows were kept leaves nothing behind for the next.
TEST(SeedColumns, ResetForgetsKeptRows) {
  SeedColumns seeds;
  seeds.reset(70, 70);
  const std::vector<Word> full = {~Word{0}, ~Word{0} >> 58};
  seeds.addRow(3, full.data());
  seeds.reset(70, 70);
  const std::vector<Word> one = {Word{1} << 5, 0};
  seeds.addRow(66, one.data());
  seeds.flushRows();
  EXPECT_EQ(everySeed(seeds), std::vector<Point>{makePoint(5, 66)});
}

}  // namespace
}  // namespace ostrel
