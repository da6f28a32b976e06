// The detector's corners under a lens that bends the markers' sides: where
// its straight line fits put them, and the calibration and board pose that
// take that bias off before they fit.
#include "calib/line_fit_corners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "calib/calibration.h"
#include "calib/detected_markers.h"
#include "calibration_scenes.h"

namespace {

using ostrel::Vec2;
using ostrel::calib::BoardPlacement;
using ostrel::calib::SeenMarker;
using ostrel::pose::ImageCorners;
using ostrel::testing::SyntheticView;
using ostrel::testing::TestCamera;

const std::vector<BoardPlacement> board = ostrel::testing::gridBoard(4, 3, 40, 10);

ImageCorners trueCorners(const TestCamera &camera, const SyntheticView &view, int marker) {
  const ostrel::pose::ModelCorners model = ostrel::calib::boardCorners(board[marker]);
  ImageCorners out;
  for (int i = 0; i < ostrel::pose::cornerCount; ++i)
    out[i] = *ostrel::testing::projectPoint(camera.camera, view.truth, {model[i].x, model[i].y});
  return out;
}

double largestGap(const ImageCorners &a, const ImageCorners &b) {
  double largest = 0;
  for (int i = 0; i < ostrel::pose::cornerCount; ++i)
    largest = std::fmax(largest, std::hypot(a[i].x - b[i].x, a[i].y - b[i].y));
  return largest;
}

std::vector<SyntheticView> views(const TestCamera &camera, int count, std::uint64_t seed) {
  ostrel::testing::SceneOptions options;
  options.views = count;
  options.noise = 0.0;
  options.seed = seed;
  return ostrel::testing::makeViews(camera, board, options);
}

// Without distortion the sides stay straight: the line fits meet at the
// corners' true images. Barrel distortion bows the sides outwards, and the
// lines fitted to their middles meet inside the true corners, by up to a
// pixel near the frame's edge; taking that bias off the fitted corners
// gives the true ones back.
TEST(LineFitCorners, MeetAtTheTrueCornersUnlessTheLensBendsTheSides) {
  for (const SyntheticView &v : views(ostrel::testing::camera90(), 10, 3)) {
    for (const int m : v.markers) {
      const auto fitted =
          ostrel::calib::lineFitCorners(ostrel::testing::camera90().camera, v.truth, board[m]);
      ASSERT_TRUE(fitted);
      EXPECT_LT(largestGap(*fitted, trueCorners(ostrel::testing::camera90(), v, m)), 1e-9);
    }
  }
  const TestCamera barrel = ostrel::testing::camera90Barrel();
  double largestBias = 0;
  for (const SyntheticView &v : views(barrel, 10, 3)) {
    for (const int m : v.markers) {
      const auto fitted = ostrel::calib::lineFitCorners(barrel.camera, v.truth, board[m]);
      ASSERT_TRUE(fitted);
      const ImageCorners truth = trueCorners(barrel, v, m);
      largestBias = std::fmax(largestBias, largestGap(*fitted, truth));
      const ImageCorners unbiased =
          ostrel::calib::withoutLineFitBias(barrel.camera, v.truth, board[m], *fitted);
      EXPECT_LT(largestGap(unbiased, truth), 1e-9);
    }
  }
  EXPECT_GT(largestBias, 0.3);
  EXPECT_LT(largestBias, 10.0);
}

// Views of the barrel lens whose corners are where the detector's line fits
// put them (with 0.05 px of noise): calibrated as given, the bias is fitted
// as a lens that is not there; with the bias taken off, the lens's map is
// within 0.1 px over the frame and the focal length within 0.3 %.
TEST(DetectedMarkers, CalibrationTakesTheLineFitBiasOff) {
  const TestCamera barrel = ostrel::testing::camera90Barrel();
  std::mt19937_64 rng(5);
  std::normal_distribution<double> noise(0.0, 0.05);
  std::vector<std::vector<SeenMarker>> seen;
  for (const SyntheticView &v : views(barrel, 25, 7)) {
    seen.emplace_back();
    for (const int m : v.markers) {
      ImageCorners corners = *ostrel::calib::lineFitCorners(barrel.camera, v.truth, board[m]);
      for (Vec2 &c : corners) c = {c.x + noise(rng), c.y + noise(rng)};
      seen.back().push_back({corners, board[m]});
    }
  }
  ostrel::calib::CalibrationOptions options;
  options.width = barrel.width, options.height = barrel.height;
  const auto corrected = ostrel::calib::calibrateDetectedMarkers(seen, options);
  const auto asGiven = ostrel::calib::calibrateCamera(ostrel::calib::cornerViews(seen), options);
  ASSERT_EQ(corrected.status, ostrel::calib::CalibrationStatus::calibrated) << corrected.message;
  ASSERT_EQ(asGiven.status, ostrel::calib::CalibrationStatus::calibrated) << asGiven.message;
  const double correctedMap = ostrel::testing::distortionMapError(barrel, corrected.camera).rms;
  const double givenMap = ostrel::testing::distortionMapError(barrel, asGiven.camera).rms;
  EXPECT_LT(correctedMap, 0.1);
  EXPECT_GT(givenMap, 3 * correctedMap);
  EXPECT_LT(std::fabs(corrected.camera.fx / barrel.camera.fx - 1), 0.003);
  EXPECT_EQ(corrected.viewsUsed, 25);
  EXPECT_LT(corrected.rms, 0.08);
}

// The board's pose from such corners: with the bias taken off, within a
// thousandth of a degree of the truth, many times closer than without.
TEST(DetectedMarkers, BoardPoseTakesTheLineFitBiasOff) {
  const TestCamera barrel = ostrel::testing::camera90Barrel();
  double corrected = 0, asGiven = 0;
  int poses = 0;
  for (const SyntheticView &v : views(barrel, 40, 9)) {
    std::vector<SeenMarker> seen;
    for (const int m : v.markers)
      seen.push_back({*ostrel::calib::lineFitCorners(barrel.camera, v.truth, board[m]), board[m]});
    const auto fixed = ostrel::calib::estimateDetectedBoardPose(seen, barrel.camera);
    const auto plain = ostrel::calib::estimateBoardPose(seen, barrel.camera);
    ASSERT_TRUE(fixed && plain);
    corrected = std::fmax(
        corrected, ostrel::testing::rotationErrorDeg(fixed->pose.rotation, v.truth.rotation));
    asGiven = std::fmax(asGiven,
                        ostrel::testing::rotationErrorDeg(plain->pose.rotation, v.truth.rotation));
    ++poses;
  }
  EXPECT_EQ(poses, 40);
  EXPECT_LT(corrected, 1e-3);
  EXPECT_GT(asGiven, 20 * corrected) << asGiven;
}

}  // namespace
