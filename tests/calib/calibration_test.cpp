// Camera calibration from synthetic views of a 4 x 3 board of markers:
// accuracy against the truth, views and markers that disagree left out,
// and the refusals.
#include "calib/calibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "calibration_scenes.h"

namespace {

using ostrel::calib::CalibrationOptions;
using ostrel::calib::CalibrationResult;
using ostrel::calib::CalibrationStatus;
using ostrel::calib::CalibrationView;
using ostrel::calib::LensTerm;
using ostrel::calib::ViewOutcome;
using ostrel::testing::TestCamera;

const auto layout = ostrel::testing::gridBoard(4, 3, 40, 10);

std::vector<CalibrationView> viewsOf(const TestCamera &camera, int count, double noise,
                                     std::uint64_t seed) {
  return ostrel::testing::boardViews(camera, layout, count, noise, seed);
}

CalibrationResult calibrate(const TestCamera &camera, const std::vector<CalibrationView> &views,
                            CalibrationOptions options = {}) {
  options.width = camera.width;
  options.height = camera.height;
  return ostrel::calib::calibrateCamera(views, options);
}

const TestCamera cameras[] = {ostrel::testing::camera60(), ostrel::testing::camera90(),
                              ostrel::testing::camera90Barrel()};

// Over the three cameras, 15 to 40 views with tilts of 10 to 50 degrees, a
// third of the markers hidden in every other view and corner noise of 0.05
// to 0.2 px: focal lengths within 0.3 %, principal point within 2 px, each
// within four of the reported standard errors, and the lens's map over the
// whole frame within 0.1 px (root mean square) at 0.05 px of noise and
// within two noise deviations at any noise.
TEST(Calibration, MeetsTheAccuracyGoalsAcrossCamerasViewsAndNoise) {
  for (const TestCamera &camera : cameras) {
    for (const int count : {15, 25, 40}) {
      for (const double noise : {0.05, 0.1, 0.2}) {
        for (const std::uint64_t seed : {1, 2}) {
          SCOPED_TRACE(testing::Message() << camera.name << ", " << count << " views, noise "
                                          << noise << ", seed " << seed);
          const CalibrationResult r = calibrate(camera, viewsOf(camera, count, noise, seed));
          ASSERT_EQ(r.status, CalibrationStatus::calibrated) << r.message;
          EXPECT_EQ(r.viewsUsed, count);
          EXPECT_TRUE(r.droppedMarkers.empty());
          const auto &t = camera.camera;
          const auto &c = r.camera;
          EXPECT_LT(std::fabs(c.fx / t.fx - 1), 0.003);
          EXPECT_LT(std::fabs(c.fy / t.fy - 1), 0.003);
          EXPECT_LT(std::hypot(c.cx - t.cx, c.cy - t.cy), 2.0);
          EXPECT_LT(std::fabs(c.fx - t.fx), 4 * r.standardErrors[0]);
          EXPECT_LT(std::fabs(c.cx - t.cx), 4 * r.standardErrors[2]);
          const auto map = ostrel::testing::distortionMapError(camera, c);
          EXPECT_LT(map.rms, std::fmax(2 * noise, 0.1));
          if (noise <= 0.05) {
            EXPECT_LT(map.rms, 0.1);
          }
          // The residual is the noise's: sqrt(2) sigma for two coordinates,
          // a little less for the parameters fitted.
          EXPECT_GT(r.rms, 1.3 * noise);
          EXPECT_LT(r.rms, 1.45 * noise);
        }
      }
    }
  }
}

// Noise-free views give the true camera, every lens term included when
// all are estimated.
TEST(Calibration, RecoversTheCameraExactlyFromNoiseFreeViews) {
  for (const TestCamera &camera :
       {cameras[0], cameras[1], cameras[2], ostrel::testing::camera90FullLens()}) {
    SCOPED_TRACE(camera.name);
    CalibrationOptions options;
    options.k3 = options.tangential = LensTerm::estimated;
    const CalibrationResult r = calibrate(camera, viewsOf(camera, 12, 0.0, 3), options);
    ASSERT_EQ(r.status, CalibrationStatus::calibrated) << r.message;
    EXPECT_NEAR(r.camera.fx, camera.camera.fx, 1e-6 * camera.camera.fx);
    EXPECT_NEAR(r.camera.fy, camera.camera.fy, 1e-6 * camera.camera.fy);
    EXPECT_NEAR(r.camera.cx, camera.camera.cx, 1e-4);
    EXPECT_NEAR(r.camera.cy, camera.camera.cy, 1e-4);
    EXPECT_LT(ostrel::testing::distortionMapError(camera, r.camera).largest, 1e-3);
    EXPECT_LT(r.rms, 1e-6);
  }
}

// With the terms left to the views, k3 and the tangential terms are held
// at zero for lenses without them, but for the few calibrations where
// chance passes the 0.1 % test (per term: about one in 250 calibrations
// with both terms tested), and estimated for a lens that has them; held
// fixed they stay at zero, estimated they are free.
TEST(Calibration, EstimatesLensTermsWhenTheViewsShowThem) {
  int spurious = 0, held = 0;
  for (const std::uint64_t seed : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
    for (const TestCamera &camera : cameras) {
      const CalibrationResult r = calibrate(camera, viewsOf(camera, 15, 0.1, seed));
      ASSERT_EQ(r.status, CalibrationStatus::calibrated) << r.message;
      spurious += r.k3Estimated || r.tangentialEstimated;
      held += r.camera.k3 == 0.0 && r.camera.p1 == 0.0 && r.camera.p2 == 0.0;
    }
  }
  EXPECT_LE(spurious, 2);
  EXPECT_EQ(held, 45 - spurious);

  const TestCamera full = ostrel::testing::camera90FullLens();
  for (const std::uint64_t seed : {1, 2, 3}) {
    const auto views = viewsOf(full, 20, 0.1, seed);
    const CalibrationResult r = calibrate(full, views);
    EXPECT_TRUE(r.k3Estimated) << seed;
    EXPECT_TRUE(r.tangentialEstimated) << seed;
    EXPECT_LT(ostrel::testing::distortionMapError(full, r.camera).rms, 0.2);

    CalibrationOptions fixed;
    fixed.k3 = fixed.tangential = LensTerm::fixed;
    const CalibrationResult zero = calibrate(full, views, fixed);
    EXPECT_EQ(zero.camera.k3, 0.0);
    EXPECT_EQ(zero.camera.p1, 0.0);
    EXPECT_FALSE(zero.k3Estimated);
    // Held at zero, the lens's k3 leaves an error of pixels at the corners.
    EXPECT_GT(ostrel::testing::distortionMapError(full, zero.camera).largest, 5.0);
  }
  CalibrationOptions estimated;
  estimated.k3 = LensTerm::estimated;
  const CalibrationResult r = calibrate(cameras[0], viewsOf(cameras[0], 20, 0.1, 5), estimated);
  EXPECT_TRUE(r.k3Estimated);
  EXPECT_NE(r.camera.k3, 0.0);
}

// A wrongly identified marker in one view is dropped and named, and the
// calibration is as accurate as without it.
TEST(Calibration, DropsAndNamesAWronglyIdentifiedMarker) {
  for (const TestCamera &camera : cameras) {
    SCOPED_TRACE(camera.name);
    auto views = viewsOf(camera, 20, 0.1, 7);
    const int marker = views[4].points[20].marker;
    ostrel::testing::misidentify(views[4], layout, marker, (marker + 5) % 12);
    const CalibrationResult r = calibrate(camera, views);
    ASSERT_EQ(r.status, CalibrationStatus::calibrated) << r.message;
    ASSERT_EQ(r.droppedMarkers.size(), 1u);
    EXPECT_EQ(r.droppedMarkers[0].view, 4);
    EXPECT_EQ(r.droppedMarkers[0].marker, marker);
    EXPECT_EQ(r.viewsUsed, 20);
    EXPECT_LT(std::fabs(r.camera.fx / camera.camera.fx - 1), 0.003);
    EXPECT_LT(ostrel::testing::distortionMapError(camera, r.camera).rms, 0.2);
  }
}

// On views that fit almost exactly, a marker a fraction of a pixel off
// the rest is not left out: no marker within a pixel of the fit is.
TEST(Calibration, KeepsMarkersWithinAPixelOfTheFit) {
  const TestCamera camera = cameras[0];
  auto views = viewsOf(camera, 12, 0.0, 21);
  std::mt19937_64 rng(22);
  std::normal_distribution<double> noise(0.0, 0.3);
  const int marker = views[6].points[0].marker;
  for (auto &p : views[6].points) {
    if (p.marker == marker) p.pixel = {p.pixel.x + noise(rng), p.pixel.y + noise(rng)};
  }
  const CalibrationResult r = calibrate(camera, views);
  ASSERT_EQ(r.status, CalibrationStatus::calibrated) << r.message;
  EXPECT_TRUE(r.droppedMarkers.empty());
  EXPECT_EQ(r.viewsUsed, 12);
}

// A view that does not belong (its points from another camera) is
// dropped and named as disagreeing.
TEST(Calibration, DropsAndNamesAViewThatDisagrees) {
  const TestCamera camera = cameras[2];
  auto views = viewsOf(camera, 20, 0.1, 9);
  TestCamera other = camera;
  other.camera.fx *= 1.15, other.camera.fy *= 1.15, other.camera.k1 = 0.1;
  views[11] = viewsOf(other, 1, 0.1, 10)[0];
  const CalibrationResult r = calibrate(camera, views);
  ASSERT_EQ(r.status, CalibrationStatus::calibrated) << r.message;
  EXPECT_EQ(r.views[11].outcome, ViewOutcome::disagrees);
  EXPECT_EQ(r.viewsUsed, 19);
  EXPECT_LT(std::fabs(r.camera.fx / camera.camera.fx - 1), 0.003);
}

TEST(Calibration, RefusesTooFewViews) {
  const TestCamera camera = cameras[0];
  const auto views = viewsOf(camera, 2, 0.1, 11);
  for (std::size_t count = 0; count <= 2; ++count) {
    const CalibrationResult r =
        calibrate(camera, std::vector<CalibrationView>(views.begin(), views.begin() + count));
    EXPECT_EQ(r.status, CalibrationStatus::tooFewViews);
    EXPECT_NE(r.message.find("at least 3 views"), std::string::npos) << r.message;
  }
}

// Views in which the board faces the camera leave the focal length
// undetermined: refused with that reason, for every lens and noise.
TEST(Calibration, RefusesFaceOnViewsAsDegenerate) {
  for (const TestCamera &camera : cameras) {
    for (const double noise : {0.0, 0.1}) {
      SCOPED_TRACE(testing::Message() << camera.name << ", noise " << noise);
      const CalibrationResult r = calibrate(
          camera, ostrel::testing::calibrationViews(
                      ostrel::testing::faceOnViews(camera, layout, 20, noise, 13), layout));
      EXPECT_EQ(r.status, CalibrationStatus::degenerateViews);
      EXPECT_NE(r.message.find("faces the camera"), std::string::npos) << r.message;
    }
  }
}

// Views with fewer than eight points, or whose points lie on one line,
// are named and left out; when too few views remain, the calibration is
// refused for the points.
TEST(Calibration, LeavesOutViewsWithoutEnoughPoints) {
  const TestCamera camera = cameras[0];
  auto views = viewsOf(camera, 12, 0.1, 15);
  views[2].points.resize(7);
  auto &line = views[5].points;
  for (std::size_t i = 0; i < line.size(); ++i) {
    line[i].board = {double(i), 2.0 * i};
    line[i].pixel = {100.0 + i, 50.0 + 0.5 * i};
  }
  const CalibrationResult r = calibrate(camera, views);
  ASSERT_EQ(r.status, CalibrationStatus::calibrated) << r.message;
  EXPECT_EQ(r.views[2].outcome, ViewOutcome::tooFewPoints);
  EXPECT_EQ(r.views[5].outcome, ViewOutcome::degenerateHomography);
  EXPECT_EQ(r.viewsUsed, 10);

  for (auto &v : views) v.points.resize(6);
  const CalibrationResult sparse = calibrate(camera, views);
  EXPECT_EQ(sparse.status, CalibrationStatus::tooFewPoints);
  EXPECT_NE(sparse.message.find("at least 8 points"), std::string::npos) << sparse.message;
}

TEST(Calibration, RefusesInvalidInput) {
  const TestCamera camera = cameras[0];
  auto views = viewsOf(camera, 5, 0.1, 17);
  CalibrationOptions noFrame;
  EXPECT_EQ(ostrel::calib::calibrateCamera(views, noFrame).status, CalibrationStatus::invalidInput);
  views[3].points[4].pixel.x = std::nan("");
  EXPECT_EQ(calibrate(camera, views).status, CalibrationStatus::invalidInput);
}

// The same views give the same answer, bit for bit, whatever ran before.
TEST(Calibration, IsRepeatable) {
  const TestCamera camera = cameras[2];
  const auto views = viewsOf(camera, 15, 0.1, 19);
  const CalibrationResult a = calibrate(camera, views);
  calibrate(cameras[0], viewsOf(cameras[0], 10, 0.2, 20));
  const CalibrationResult b = calibrate(camera, views);
  EXPECT_EQ(a.camera.fx, b.camera.fx);
  EXPECT_EQ(a.camera.k2, b.camera.k2);
  EXPECT_EQ(a.rms, b.rms);
}

}  // namespace
