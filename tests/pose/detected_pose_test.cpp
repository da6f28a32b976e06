// The pose from what ostrel_detect finds: frames rendered from known poses
// (the marker on paper, blurred and noisy as a camera sees it), detected,
// and the pose of the detected corners compared with the truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/marker_design.h"
#include "known_poses.h"
#include "ostrel/detector.h"
#include "render.h"

namespace {

using ostrel::testing::KnownPose;

// Each pose goes through the full chain: project the true corners, render them, detect, estimate,
// compare. A limit applies to each pose, and a tighter one to the median over the poses, so a
// single poor view may be looser than the typical one.
TEST(DetectedMarkerPose, MatchesTheRenderedPose) {
  const ostrel_camera camera = ostrel::testing::camera640();
  // Sides of about 100 to 250 px, facing, turned and tilted up to 35 degrees.
  const std::vector<KnownPose> poses = {
      ostrel::testing::makePose("facing", camera, 10, 0, 0, 0, 0, 0, 40),
      ostrel::testing::makePose("turned", camera, 10, 137, 0, 0, 1, -1, 50),
      ostrel::testing::makePose("tilt x", camera, 10, 20, 35, 0, -2, 1, 35),
      ostrel::testing::makePose("tilt y", camera, 10, 200, 0, -30, 0, 1, 30),
      ostrel::testing::makePose("oblique", camera, 10, 33, 25, -25, 3, -2, 45),
      ostrel::testing::makePose("far", camera, 10, 60, 20, -10, 3, 2, 60),
      ostrel::testing::makePose("near", camera, 10, -75, -15, 20, 0, 0, 25),
  };
  ostrel_detector *detector = ostrel_detector_create();
  ASSERT_NE(detector, nullptr);
  std::vector<double> rotation, translation;
  for (const KnownPose &truth : poses) {
    SCOPED_TRACE(truth.name);
    // Noise-free pixel corners; only the outer four are handed to the renderer below.
    const ostrel_marker exact = ostrel::testing::projectCorners(truth);
    // The printed design on white paper.
    const ostrel::MarkerDesign &design = ostrel::markerDesign;
    ostrel::render::MarkerParams p;
    p.ringWidth = design.ringWidth;
    p.ring = ostrel::render::grey(design.ringGrey);
    p.inside = p.background.colour = ostrel::render::grey(design.paperGrey);
    p.dotColour = ostrel::render::grey(design.dotGrey);
    // Pixels per unit at the marker's centre, ignoring tilt: "facing" gives 10 * 600 / 40 = 150 px
    // for the side, "far" 100 and "near" 240.
    p.dotRadius = design.dotRadius * 10 * camera.fx / truth.translation[2];
    p.corners = std::array<ostrel::render::PointF, 4>{};
    for (int i = 0; i < 4; ++i) (*p.corners)[i] = {exact.outer[i][0], exact.outer[i][1]};
    p.supersample = 4;
    p.effects.blurSigma = 0.8;
    p.effects.noiseSigma = 2.0;
    const ostrel::render::MarkerFrame frame = ostrel::render::renderMarker(p);
    // The image points into frame's pixels, so frame has to outlive it; a row is 640 * 3 = 1920
    // bytes.
    const ostrel_image image{frame.frame.data(), 640, 480, 640 * 3, OSTREL_RGB8};
    ostrel_marker found[2];
    // With room for two results, a spurious second marker shows as a count other than 1.
    ASSERT_EQ(ostrel_detect(detector, &image, nullptr, found, 2), 1);
    ostrel_pose pose{};
    ASSERT_EQ(ostrel_estimate_pose(&found[0], &camera, truth.side, &pose), 1);
    const double r = ostrel::testing::rotationErrorDeg(pose.rotation, truth.rotation);
    const double t = ostrel::testing::translationError(pose.translation, truth.translation);
    EXPECT_LT(r, 1.0);
    // A fraction of the true distance: for "facing", 0.01 allows 0.4 units at 40.
    EXPECT_LT(t, 0.01);
    EXPECT_LT(pose.reprojection_error, 0.5);
    rotation.push_back(r), translation.push_back(t);
  }
  ostrel_detector_destroy(detector);
  // Sorting puts the median in the middle: index 3 of the seven errors.
  std::sort(rotation.begin(), rotation.end());
  std::sort(translation.begin(), translation.end());
  EXPECT_LT(rotation[rotation.size() / 2], 0.5);
  EXPECT_LT(translation[translation.size() / 2], 0.005);
}

}  // namespace
