// The closed-form camera from the views' homographies.
#include "calib/closed_form_camera.h"

#include <gtest/gtest.h>

#include <vector>

#include "calib/point_homography.h"
#include "calibration_scenes.h"

namespace {

using ostrel::Mat3;
using ostrel::Vec2;

std::vector<Mat3> homographiesOf(const std::vector<ostrel::calib::CalibrationView> &views) {
  std::vector<Mat3> h;
  for (const auto &v : views) {
    std::vector<Vec2> board, pixels;
    for (const auto &p : v.points) board.push_back(p.board), pixels.push_back(p.pixel);
    h.push_back(*ostrel::calib::fitPointHomography(board, pixels));
  }
  return h;
}

const auto layout = ostrel::testing::gridBoard(4, 3, 40, 10);

// Noise-free views of a lens without distortion give the camera exactly,
// from two views (four equations, four unknowns) up to many.
TEST(ClosedFormCamera, IsExactOnNoiseFreeViewsFromTwoOn) {
  for (const auto &camera : {ostrel::testing::camera60(), ostrel::testing::camera90()}) {
    for (const int count : {2, 3, 10}) {
      SCOPED_TRACE(testing::Message() << camera.name << ", " << count << " views");
      const auto h = homographiesOf(ostrel::testing::boardViews(camera, layout, count, 0.0, 37));
      const auto found = ostrel::calib::closedFormCamera(h, camera.width, camera.height);
      ASSERT_TRUE(found.found);
      EXPECT_NEAR(found.camera.fx, camera.camera.fx, 1e-6 * camera.camera.fx);
      EXPECT_NEAR(found.camera.fy, camera.camera.fy, 1e-6 * camera.camera.fy);
      EXPECT_NEAR(found.camera.cx, camera.camera.cx, 1e-4);
      EXPECT_NEAR(found.camera.cy, camera.camera.cy, 1e-4);
      EXPECT_GT(found.conditioning, 0.01);
    }
  }
}

// Face-on views say nothing about the focal length: the system's second
// smallest singular value vanishes beside its largest.
TEST(ClosedFormCamera, FaceOnViewsLeaveTheSystemUndetermined) {
  const auto camera = ostrel::testing::camera60();
  for (const double noise : {0.0, 0.2}) {
    const auto h = homographiesOf(ostrel::testing::calibrationViews(
        ostrel::testing::faceOnViews(camera, layout, 20, noise, 41), layout));
    const auto found = ostrel::calib::closedFormCamera(h, camera.width, camera.height);
    EXPECT_LT(found.conditioning, 0.002) << noise;
  }
}

TEST(ClosedFormCamera, NeedsTwoViewsAndAFrame) {
  const std::vector<Mat3> one{ostrel::identity3};
  EXPECT_FALSE(ostrel::calib::closedFormCamera(one, 640, 480).found);
  const std::vector<Mat3> two{ostrel::identity3, ostrel::identity3};
  EXPECT_FALSE(ostrel::calib::closedFormCamera(two, 0, 480).found);
}

}  // namespace
