// The hand-over from the filters to the contour search: the edge map copied
// into the trace buffer with a cleared border, and the seeds listed in the
// order the search takes them.
#include <gtest/gtest.h>

#include <utility>

#include "reference/edge_map_search.h"
#include "support/image_fixture.h"
#include "support/points.h"

namespace ostrel {
namespace {

using test::Image;
using test::Plane;

using test::at;

TEST(TraceBuffer, CopyClearsATwoPixelBorderAndKeepsByteZeroInside) {
  // Byte 0 set on every other column, bytes 1 and 2 on every pixel.
  Image edges(9, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) edges.setRgb(x, y, x % 2 ? 9 : 0, 9, 9);
  Plane trace(9, 7, 77);
  PointList seeds;
  reference::copyWithBorder(edges.data(), trace.data(), 9, 7, seeds);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) {
      const bool inside = x >= 2 && x <= 6 && y >= 2 && y <= 4;
      EXPECT_EQ(trace.at(x, y), inside ? edges.at(x, y) : 0) << x << "," << y;
    }
  }
  // Only byte 0 decides whether a pixel is set.
  EXPECT_EQ(seeds, (PointList{at(3, 2), at(3, 3), at(3, 4), at(5, 2), at(5, 3), at(5, 4)}));
}

TEST(TraceBuffer, SeedsComeColumnByColumn) {
  Image edges(12, 12);
  for (const auto &[x, y] : {std::pair{7, 3}, {3, 8}, {3, 2}, {9, 9}, {7, 2}}) edges.set(x, y, 255);
  Plane trace(12, 12);
  PointList seeds;
  reference::copyWithBorder(edges.data(), trace.data(), 12, 12, seeds);
  EXPECT_EQ(seeds, (PointList{at(3, 2), at(3, 8), at(7, 2), at(7, 3), at(9, 9)}));
}

}  // namespace
}  // namespace ostrel
