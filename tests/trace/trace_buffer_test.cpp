// The hand-over from the filters to the contour search: the edge map copied
// into the trace buffer with a cleared border, and the seeds listed in the
// order the search takes them.
#include "trace/trace_buffer.h"

#include <gtest/gtest.h>

#include <utility>

#include "support/image_fixture.h"
#include "support/points.h"

namespace ostrel {
namespace {

using test::Image;

using test::at;

TEST(TraceBuffer, CopyClearsATwoPixelBorderAndKeepsAllBytesInside) {
  Image edges(9, 7);
  for (std::size_t i = 0; i < edges.bytes.size(); ++i) edges.bytes[i] = (i % 3 == 0) ? 0 : 9;
  Image trace(9, 7, 77);
  PointList seeds;
  copyWithBorder(edges.data(), trace.data(), 9, 7, seeds);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) {
      const bool inside = x >= 2 && x <= 6 && y >= 2 && y <= 4;
      for (int c = 0; c < 3; ++c) EXPECT_EQ(trace.at(x, y, c), inside ? edges.at(x, y, c) : 0);
    }
  }
  // Only byte 0 decides whether a pixel is set.
  EXPECT_TRUE(seeds.empty());
}

TEST(TraceBuffer, SeedsComeColumnByColumn) {
  Image edges(12, 12);
  for (const auto &[x, y] : {std::pair{7, 3}, {3, 8}, {3, 2}, {9, 9}, {7, 2}}) edges.set(x, y, 255);
  Image trace(12, 12);
  PointList seeds;
  copyWithBorder(edges.data(), trace.data(), 12, 12, seeds);
  EXPECT_EQ(seeds, (PointList{at(3, 2), at(3, 8), at(7, 2), at(7, 3), at(9, 9)}));
}

}  // namespace
}  // namespace ostrel
