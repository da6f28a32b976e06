// Markers by the frame's border: the ring a few pixels from it, so that the
// quiet zone round the ring and the far ends of the sides' profiles lie
// partly outside the frame. What lies outside is left out, never read (the
// sanitizer build checks that), and the marker is still found with its
// corners.
#include <gtest/gtest.h>

#include "printed_frames.h"

namespace ostrel::test {
namespace {

struct BorderCase {
  const char *name;
  Pose pose;
};

// Sides of 100 px: the outer sides' profiles reach 4.5 px beyond them, the
// quiet zone is read 10 px beyond them. Each marker is turned so that its
// dot lies in the frame: with the dot's place out of sight beside two
// corners the marker cannot be told which way up it is. The sides are kept
// off pixel centres: with three samples a pixel, the renderer counts a side
// through a row of centres as covering two thirds of those pixels.
constexpr double half = 50;
const BorderCase borderCases[] = {
    {"2.5 px from the left", {100, 180, 0, 0, half + 2.5, 240.3}},
    {"3.3 px from the left", {100, -90, 0, 0, half + 3.3, 240.3}},
    {"6.3 px from the left", {100, 180, 0, 0, half + 6.3, 240.3}},
    {"2.5 px from the right", {100, 0, 0, 0, 639 - half - 2.5, 240.3}},
    {"4.3 px from the right", {100, 90, 0, 0, 639 - half - 4.3, 240.3}},
    {"2.5 px from the top", {100, 180, 0, 0, 320.3, half + 2.5}},
    {"5.3 px from the top", {100, 90, 0, 0, 320.3, half + 5.3}},
    {"2.5 px from the bottom", {100, 0, 0, 0, 320.3, 479 - half - 2.5}},
    {"3.3 px from the bottom", {100, -90, 0, 0, 320.3, 479 - half - 3.3}},
    {"3.3 px from the top and the left", {100, 180, 0, 0, half + 3.3, half + 3.3}},
    {"3.3 px from the bottom and the right", {100, 0, 0, 0, 639 - half - 3.3, 479 - half - 3.3}},
    {"4.3 px from the top and the right", {100, 90, 0, 0, 639 - half - 4.3, half + 4.3}},
    {"turned, a corner 3.3 px from the left", {100, 210, 0, 0, 68.3 + 3.3, 240.3}},
    {"tilted, 3.3 px from the bottom", {100, -90, 0, 0.2, 320.3, 479 - 55.6 - 3.3}},
};

TEST(MarkerByTheBorder, IsFoundWhenItsQuietZoneRunsOutOfTheFrame) {
  for (const BorderCase &c : borderCases) {
    SCOPED_TRACE(c.name);
    const render::MarkerFrame m = renderPrinted(c.pose);
    double nearest = 1e9;
    for (const render::PointF &p : m.truth.outer)
      nearest = std::min({nearest, p.x, p.y, 639 - p.x, 479 - p.y});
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
