// The reported reprojection_error against its definition, the root mean
// square over the eight corners in pixels, and the limit on it: corners
// whose best pose misses them by more than a tenth of the marker's side (as
// the outer corners span it in the image) are not the view of a marker.
//
// The corners are those of a marker facing a lens-free camera on its axis,
// moved by hand: each corner radially (along its diagonal) or tangentially
// (across it) by the same amount in x and y, the outer four one way and the
// inner four another. Such corners keep the square's symmetry, so the best
// pose still faces the camera on its axis and only its distance and its
// turn about the axis are free; the misses then follow by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/marker_design.h"
#include "ostrel/detector.h"

namespace {

// fx = fy = 500, principal point (320, 240): the marker of side 10 at
// distance 50 has its outer corners 50 px and its inner corners 25 px from
// the centre along each axis.
const ostrel_camera facingCamera{500, 500, 320, 240, {0, 0, 0, 0, 0}};
constexpr double side = 10, outerHalf = 50,
                 innerHalf = outerHalf * ostrel::markerDesign.innerSide();

// Corner i of the detector's order lies at (sx, sy) times the half side.
constexpr float signs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

// Each outer corner moved by `outerOut` (x and y, away from the centre) and
// `outerAcross` (x and y, a quarter turn on), the inner ones likewise.
ostrel_marker movedCorners(float outerOut, float innerOut, float outerAcross, float innerAcross) {
  ostrel_marker m{};
  for (int i = 0; i < 4; ++i) {
    const float sx = signs[i][0], sy = signs[i][1];
    m.outer[i][0] = 320 + sx * (outerHalf + outerOut) - sy * outerAcross;
    m.outer[i][1] = 240 + sy * (outerHalf + outerOut) + sx * outerAcross;
    m.inner[i][0] = 320 + sx * (innerHalf + innerOut) - sy * innerAcross;
    m.inner[i][1] = 240 + sy * (innerHalf + innerOut) + sx * innerAcross;
  }
  m.score = 1;
  return m;
}

struct MissCase {
  const char *name;
  float outerOut, innerOut, outerAcross, innerAcross;
  double rms;  // worked out by hand, below
};

// Radial moves a (outer) and b (inner) per axis: the best distance scales
// the square by 1 + (0.16 a + 0.08 b) / 10, leaving each outer corner
// (0.4 b - 0.2 a) and each inner one (0.4 a - 0.8 b) off per axis, so the
// root mean square is sqrt(5) |0.2 a - 0.4 b|. Tangential moves c and -2c
// per axis are not helped by any turn: the misses are c and 2c per axis.
const MissCase missCases[] = {
    // a = 0.25, b = -0.5: no distance helps; misses sqrt(0.125) and
    // sqrt(0.5), sqrt((4 * 0.125 + 4 * 0.5) / 8) = sqrt(0.3125).
    {"outer out, inner in twice as far", 0.25f, -0.5f, 0, 0, 0.55901699437494742},
    // a = 0.5, b = 0: the pose comes nearer; sqrt(5) * 0.1.
    {"outer corners out only", 0.5f, 0, 0, 0, 0.22360679774997897},
    // a = 0, b = 0.75: sqrt(5) * 0.3.
    {"inner corners out only", 0, 0.75f, 0, 0, 0.67082039324993691},
    // c = 0.375: sqrt((4 * 2 c^2 + 4 * 8 c^2) / 8) = c sqrt(5).
    {"outer turned one way, inner the other twice as far", 0, 0, 0.375f, -0.75f,
     0.83852549156242118},
    // Both: the squares add, sqrt(0.3125 + 0.703125).
    {"radial and tangential together", 0.25f, -0.5f, 0.375f, -0.75f, 1.0077822185373186},
};

TEST(ReprojectionError, IsTheRootMeanSquareOverTheEightCornersInPixels) {
  for (const MissCase &c : missCases) {
    SCOPED_TRACE(c.name);
    const ostrel_marker m = movedCorners(c.outerOut, c.innerOut, c.outerAcross, c.innerAcross);
    ostrel_pose pose{};
    ASSERT_EQ(ostrel_estimate_pose(&m, &facingCamera, side, &pose), 1);
    EXPECT_NEAR(pose.reprojection_error, c.rms, 1e-6);
    // Still facing the camera on its axis.
    EXPECT_NEAR(pose.rotation[0], 1, 1e-9);
    EXPECT_NEAR(pose.rotation[4], 1, 1e-9);
    EXPECT_NEAR(pose.translation[0], 0, 1e-9);
    EXPECT_NEAR(pose.translation[1], 0, 1e-9);
  }
  // Unmoved corners fit exactly.
  const ostrel_marker exact = movedCorners(0, 0, 0, 0);
  ostrel_pose pose{};
  ASSERT_EQ(ostrel_estimate_pose(&exact, &facingCamera, side, &pose), 1);
  EXPECT_LT(pose.reprojection_error, 1e-9);
  EXPECT_NEAR(pose.translation[2], 50, 1e-9);
}

// Outer corners out by a and inner ones in by 2a per axis: the best pose is
// the unmoved one, missing by sqrt(5) a, and the outer side in the image is
// 100 + 2a. The limit sqrt(5) a = (100 + 2a) / 10 lies at
// a = 10 / (sqrt(5) - 0.2) = 4.9114.
TEST(FittingErrorLimit, IsATenthOfTheOuterSideInTheImage) {
  struct EdgeCase {
    const char *name;
    float a;
    int expected;
  };
  const EdgeCase cases[] = {
      // sqrt(5) 4.875 = 10.901 against 10.975: 0.7 % inside.
      {"just inside", 4.875f, 1},
      // sqrt(5) 4.9375 = 11.041 against 10.988: 0.5 % outside.
      {"just outside", 4.9375f, 0},
  };
  for (const EdgeCase &c : cases) {
    SCOPED_TRACE(c.name);
    const ostrel_marker m = movedCorners(c.a, -2 * c.a, 0, 0);
    ostrel_pose pose;
    std::memset(&pose, 0x5a, sizeof pose);
    const ostrel_pose before = pose;
    ASSERT_EQ(ostrel_estimate_pose(&m, &facingCamera, side, &pose), c.expected);
    if (c.expected == 1) {
      EXPECT_NEAR(pose.reprojection_error, std::sqrt(5.0) * c.a, 1e-5);
      EXPECT_NEAR(pose.translation[2], 50, 1e-6);
    } else {
      EXPECT_EQ(std::memcmp(&pose, &before, sizeof pose), 0);
    }
  }
}

}  // namespace
