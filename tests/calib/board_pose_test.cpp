// The board's pose from all of its markers: more accurate than any one
// marker, markers that disagree left out, and the single marker's checks.
#include "calib/board_pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>
#include <vector>

#include "board_pose_sweep.h"
#include "calibration_scenes.h"
#include "pose/marker_pose.h"
#include "pose/small_algebra.h"

namespace {

using ostrel::Vec2;
using ostrel::calib::BoardPlacement;
using ostrel::calib::SeenMarker;
using ostrel::testing::TestCamera;

const std::vector<BoardPlacement> board = ostrel::testing::gridBoard(4, 3, 40, 10);

TestCamera camera60Barrel() {
  TestCamera c = ostrel::testing::camera60();
  c.name = "640x480 60deg barrel";
  c.camera.k1 = -0.25, c.camera.k2 = 0.08;
  return c;
}

// Boards a quarter of a 640 x 480 frame in size (half its width), tilted
// up to 60 degrees, corners with 0.1 px noise, a third of the markers
// hidden in every view: the board's median rotation error is under 0.05
// degrees and below the single markers' on the same views, and so is its
// translation error.
TEST(BoardPose, IsMoreAccurateThanSingleMarkers) {
  for (const TestCamera &camera : {ostrel::testing::camera60(), camera60Barrel()}) {
    SCOPED_TRACE(camera.name);
    ostrel::testing::SceneOptions options;
    options.views = 300;
    options.noise = 0.1;
    options.tiltMinDeg = 0, options.tiltMaxDeg = 60;
    options.fillMin = options.fillMax = 0.5;
    options.hideThirdEvery = 1;
    options.seed = 23;
    const auto e = ostrel::testing::boardPoseSweep(camera, board, options);
    EXPECT_EQ(e.boardsRefused, 0);
    const double boardRotation = ostrel::testing::median(e.boardRotationDeg);
    const double markerRotation = ostrel::testing::median(e.markerRotationDeg);
    const double boardTranslation = ostrel::testing::median(e.boardTranslation);
    const double markerTranslation = ostrel::testing::median(e.markerTranslation);
    std::cout << camera.name << ": median rotation error board " << boardRotation
              << " deg, single markers " << markerRotation << " deg; translation board "
              << boardTranslation << ", single markers " << markerTranslation << "\n";
    EXPECT_LT(boardRotation, 0.05);
    EXPECT_LT(boardRotation, markerRotation);
    EXPECT_LT(boardTranslation, markerTranslation);
  }
}

// The same boards with one marker of every view taken for another: the
// board's median rotation error stays under 0.05 degrees.
TEST(BoardPose, StaysAccurateWithAMisreadMarkerInEveryView) {
  ostrel::testing::SceneOptions options;
  options.views = 200;
  options.noise = 0.1;
  options.tiltMinDeg = 0, options.tiltMaxDeg = 60;
  options.fillMin = options.fillMax = 0.5;
  options.hideThirdEvery = 1;
  options.seed = 24;
  const auto e = ostrel::testing::boardPoseSweep(ostrel::testing::camera60(), board, options, 1);
  EXPECT_EQ(e.boardsRefused, 0);
  EXPECT_LT(ostrel::testing::median(e.boardRotationDeg), 0.05);
}

// One view of the board, noise-free, eight markers seen.
struct Scene {
  ostrel::pose::RigidPose truth;
  std::vector<SeenMarker> seen;
};

Scene tiltedView() {
  const TestCamera camera = ostrel::testing::camera60();
  Scene s;
  s.truth.rotation = ostrel::testing::tiltedRotation(35, 30, 10);
  s.truth.translation = {-95, -60, 420};
  for (int m : {0, 1, 2, 4, 5, 7, 9, 10}) {
    SeenMarker seen{{}, board[m]};
    const auto model = ostrel::calib::boardCorners(board[m]);
    for (int i = 0; i < 8; ++i) {
      seen.corners[i] =
          *ostrel::testing::projectPoint(camera.camera, s.truth, {model[i].x, model[i].y});
    }
    s.seen.push_back(seen);
  }
  return s;
}

struct WrongMarkerCase {
  const char *name;
  void (*spoil)(std::vector<SeenMarker> &);
  std::vector<int> wrong;  // indices into the seen markers
};

const WrongMarkerCase wrongMarkerCases[] = {
    {"a marker read as one elsewhere on the board",
     [](std::vector<SeenMarker> &s) { s[3].placement = board[11]; },
     {3}},
    {"two markers read as each other",
     [](std::vector<SeenMarker> &s) { std::swap(s[1].placement, s[6].placement); },
     {1, 6}},
    {"a marker read a quarter turn off",
     [](std::vector<SeenMarker> &s) {
       const auto c = s[5].corners;
       for (int i = 0; i < 4; ++i) {
         s[5].corners[i] = c[(i + 1) % 4];
         s[5].corners[4 + i] = c[4 + (i + 1) % 4];
       }
     },
     {5}},
};

// A marker whose corners disagree with the rest is left out, every other
// marker is kept, and the pose is the true one.
TEST(BoardPose, LeavesOutMarkersThatDisagree) {
  for (const WrongMarkerCase &c : wrongMarkerCases) {
    SCOPED_TRACE(c.name);
    Scene s = tiltedView();
    c.spoil(s.seen);
    const auto pose = ostrel::calib::estimateBoardPose(s.seen, ostrel::testing::camera60().camera);
    ASSERT_TRUE(pose);
    std::vector<int> expected;
    for (int m = 0; m < static_cast<int>(s.seen.size()); ++m) {
      if (std::find(c.wrong.begin(), c.wrong.end(), m) == c.wrong.end()) expected.push_back(m);
    }
    EXPECT_EQ(pose->usedMarkers, expected);
    EXPECT_LT(ostrel::testing::rotationErrorDeg(pose->pose.rotation, s.truth.rotation), 1e-6);
    EXPECT_LT(pose->reprojectionError, 1e-6);
  }
}

// Corners that fit almost exactly but for one marker a fraction of a
// pixel off: that marker is kept, as every marker within a pixel is.
TEST(BoardPose, KeepsMarkersWithinAPixelOfThePose) {
  Scene s = tiltedView();
  std::mt19937_64 rng(31);
  std::normal_distribution<double> noise(0.0, 0.3);
  for (Vec2 &p : s.seen[2].corners) p = {p.x + noise(rng), p.y + noise(rng)};
  const auto pose = ostrel::calib::estimateBoardPose(s.seen, ostrel::testing::camera60().camera);
  ASSERT_TRUE(pose);
  EXPECT_EQ(pose->usedMarkers.size(), s.seen.size());
}

// A board of one marker has the single marker's pose, moved to the
// board's origin.
TEST(BoardPose, OfOneMarkerIsThatMarkersPose) {
  const Scene s = tiltedView();
  const auto camera = ostrel::testing::camera60().camera;
  for (const SeenMarker &m : s.seen) {
    const auto joint = ostrel::calib::estimateBoardPose(std::span(&m, 1), camera);
    const auto single = ostrel::pose::estimateMarkerPose(m.corners, camera, m.placement.side);
    ASSERT_TRUE(joint && single);
    EXPECT_LT(ostrel::testing::rotationErrorDeg(joint->pose.rotation, single->pose.rotation), 1e-6);
    const auto centre =
        joint->pose.translation +
        ostrel::multiply(joint->pose.rotation, ostrel::Vec3{m.placement.x, m.placement.y, 0.0});
    EXPECT_NEAR(centre.x, single->pose.translation.x, 1e-6);
    EXPECT_NEAR(centre.z, single->pose.translation.z, 1e-6);
  }
}

// As for one marker: no pose for a board seen from the back of its sheet
// (the picture mirrored), for corners that are the view of no board, or
// for no usable marker at all.
TEST(BoardPose, RefusesWhatNoBoardExplains) {
  const auto camera = ostrel::testing::camera60().camera;
  Scene mirrored = tiltedView();
  for (SeenMarker &m : mirrored.seen) {
    for (Vec2 &p : m.corners) p.x = 2 * camera.cx - p.x;
  }
  EXPECT_FALSE(ostrel::calib::estimateBoardPose(mirrored.seen, camera));

  Scene scattered = tiltedView();
  std::mt19937_64 rng(29);
  std::uniform_real_distribution<double> u(0.0, 480.0);
  for (SeenMarker &m : scattered.seen) {
    for (Vec2 &p : m.corners) p = {u(rng), u(rng)};
  }
  EXPECT_FALSE(ostrel::calib::estimateBoardPose(scattered.seen, camera));

  EXPECT_FALSE(ostrel::calib::estimateBoardPose({}, camera));
  Scene unusable = tiltedView();
  for (SeenMarker &m : unusable.seen) m.corners[2].x = std::nan("");
  EXPECT_FALSE(ostrel::calib::estimateBoardPose(unusable.seen, camera));
}

}  // namespace
