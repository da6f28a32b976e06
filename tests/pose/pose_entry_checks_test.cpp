// ostrel_estimate_pose's own checks: every one of the sixteen corner
// coordinates is checked before any work, and the printed face is told from
// the back of the sheet however steeply and far off the axis the marker is
// seen.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "known_poses.h"
#include "ostrel/detector.h"

namespace {

using ostrel::testing::camera640;
using ostrel::testing::KnownPose;
using ostrel::testing::makePose;
using ostrel::testing::projectCorners;
using ostrel::testing::rotationErrorDeg;
using ostrel::testing::translationError;

float &coordinate(ostrel_marker &m, int index) {
  // 0..7 the outer corners' x, y; 8..15 the inner ones'.
  const int corner = (index / 2) % 4, axis = index % 2;
  return index < 8 ? m.outer[corner][axis] : m.inner[corner][axis];
}

std::string nameOf(int index) {
  return std::string(index < 8 ? "outer " : "inner ") + std::to_string((index / 2) % 4) +
         (index % 2 ? " y" : " x");
}

TEST(PoseEntry, ChecksEachOfTheSixteenCornerCoordinates) {
  const KnownPose truth = makePose("oblique", camera640(), 10, 33, 25, -25, 4, -3, 45);
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (int index = 0; index < 16; ++index) {
    for (const float value : bad) {
      SCOPED_TRACE(nameOf(index) + " = " + std::to_string(value));
      ostrel_marker m = projectCorners(truth);
      coordinate(m, index) = value;
      ostrel_pose pose;
      std::memset(&pose, 0x5a, sizeof pose);
      const ostrel_pose before = pose;
      EXPECT_EQ(ostrel_estimate_pose(&m, &truth.camera, truth.side, &pose), OSTREL_ERROR_ARGUMENT);
      EXPECT_EQ(std::memcmp(&pose, &before, sizeof pose), 0);
    }
  }
}

// The same marker flipped over (turned half a turn about its own x axis):
// the camera sees the back of the sheet, its corners in mirrored order.
KnownPose backOf(KnownPose p) {
  for (int r = 0; r < 3; ++r) p.rotation[3 * r + 1] *= -1, p.rotation[3 * r + 2] *= -1;
  p.name += ", back";
  return p;
}

// Markers off the axis and tilted by 60 to 100 degrees from it, seen 25 to
// 80 degrees from their face's normal. Whether the face looks towards the
// camera depends on the marker's position as well as on its tilt: at these
// views the marker's normal may point across the axis, or away from the
// camera's direction of view, while the face still shows.
TEST(FaceCheck, TellsTheFaceFromTheBackAtSteepOffAxisViews) {
  const ostrel_camera camera = camera640();
  const KnownPose faces[] = {
      makePose("tilted 70 about y, to the right", camera, 10, 0, 0, 70, 18, 0, 40),
      makePose("tilted 80 about y, to the right", camera, 10, 15, 0, 80, 18, 2, 40),
      makePose("tilted 95 about y, to the right", camera, 10, 0, 0, 95, 18, 0, 40),
      makePose("tilted -75 about y, to the left", camera, 10, 30, 0, -75, -18, 2, 40),
      makePose("tilted -100 about y, to the left", camera, 10, -40, 0, -100, -18, -3, 40),
      makePose("tilted 72 about x, above", camera, 10, -50, 72, 0, 1, -12, 35),
      makePose("tilted -95 about x, below", camera, 10, 120, -95, 0, -2, 12, 35),
      makePose("tilted 60 and 45, off both ways", camera, 10, 10, -45, 60, 15, 10, 40),
  };
  for (const KnownPose &truth : faces) {
    // The face looks along the marker's -z; it shows when that axis, as the
    // camera sees it, points back towards the camera.
    const double normalTowardsMarker = truth.rotation[2] * truth.translation[0] +
                                       truth.rotation[5] * truth.translation[1] +
                                       truth.rotation[8] * truth.translation[2];
    ASSERT_GT(normalTowardsMarker, 0) << truth.name;
    {
      SCOPED_TRACE(truth.name);
      const ostrel_marker m = projectCorners(truth);
      ostrel_pose pose{};
      ASSERT_EQ(ostrel_estimate_pose(&m, &truth.camera, truth.side, &pose), 1);
      EXPECT_LT(rotationErrorDeg(pose.rotation, truth.rotation), 0.05);
      EXPECT_LT(translationError(pose.translation, truth.translation), 1e-3);
    }
    const KnownPose back = backOf(truth);
    SCOPED_TRACE(back.name);
    const ostrel_marker m = projectCorners(back);
    ostrel_pose pose;
    std::memset(&pose, 0x5a, sizeof pose);
    const ostrel_pose before = pose;
    EXPECT_EQ(ostrel_estimate_pose(&m, &back.camera, back.side, &pose), 0);
    EXPECT_EQ(std::memcmp(&pose, &before, sizeof pose), 0);
  }
}

}  // namespace
