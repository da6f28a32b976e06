// Markers by the frame's border: the ring a few pixels from it, so that the
// quiet zone round the ring and the far ends of the sides' profiles lie
// partly outside the frame. What lies outside is left out, never read (the
// sanitizer build checks that), and the marker is still found with its
// corners.
#include <gtest/gtest.h>

#include <algorithm>

#include "printed_frames.h"

namespace ostrel::test {
namespace {

struct BorderCase {
  const char *name;
  Pose pose;
};

// Sides of 100 px in a frame of 240 x 200: the outer sides' profiles reach
// 4.5 px beyond them, the quiet zone is read 10 px beyond them. Each marker
// is turned so that its dot lies in the frame: with the dot's place out of
// sight beside two corners the marker cannot be told which way up it is.
// The sides are kept off pixel centres: with three samples a pixel, the
// renderer counts a side through a row of centres as covering two thirds of
// those pixels.
constexpr int width = 240, height = 200;
constexpr double half = 50, right = width - 1 - half, bottom = height - 1 - half;
const BorderCase borderCases[] = {
    {"2.5 px from the left", {100, 180, 0, 0, half + 2.5, 100.3}},
    {"3.3 px from the left", {100, -90, 0, 0, half + 3.3, 100.3}},
    {"6.3 px from the left", {100, 180, 0, 0, half + 6.3, 100.3}},
    {"2.5 px from the right", {100, 0, 0, 0, right - 2.5, 100.3}},
    {"4.3 px from the right", {100, 90, 0, 0, right - 4.3, 100.3}},
    {"2.5 px from the top", {100, 180, 0, 0, 120.3, half + 2.5}},
    {"5.3 px from the top", {100, 90, 0, 0, 120.3, half + 5.3}},
    {"2.5 px from the bottom", {100, 0, 0, 0, 120.3, bottom - 2.5}},
    {"3.3 px from the bottom", {100, -90, 0, 0, 120.3, bottom - 3.3}},
    {"3.3 px from the top and the left", {100, 180, 0, 0, half + 3.3, half + 3.3}},
    {"3.3 px from the bottom and the right", {100, 0, 0, 0, right - 3.3, bottom - 3.3}},
    {"4.3 px from the top and the right", {100, 90, 0, 0, right - 4.3, half + 4.3}},
    {"turned, a corner 3.3 px from the left", {100, 210, 0, 0, 68.3 + 3.3, 100.3}},
    {"tilted, 3.3 px from the bottom", {100, -90, 0, 0.2, 120.3, height - 1 - 55.6 - 3.3}},
};

TEST(MarkerByTheBorder, IsFoundWhenItsQuietZoneRunsOutOfTheFrame) {
  for (const BorderCase &c : borderCases) {
    SCOPED_TRACE(c.name);
    render::MarkerParams p = printedMarker(c.pose);
    p.width = width, p.height = height;
    const render::MarkerFrame m = render::renderMarker(p);
    double nearest = 1e9;
    for (const render::PointF &q : m.truth.outer)
      nearest = std::min({nearest, q.x, q.y, width - 1 - q.x, height - 1 - q.y});
    ASSERT_GT(nearest, 1.5);
    ASSERT_LT(nearest, 7.0);
    const auto found = detectIn(m.frame);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_GE(found[0].score, 0.5f);
    EXPECT_LT(cornerError(found[0], m.truth), 0.3);
  }
}

}  // namespace
}  // namespace ostrel::test
