// ostrel_estimate_pose as a host calls it: poses with known truth, from
// exact and from noisy corners, with and without lens distortion, on the
// corners of rendered frames, and every kind of bad argument.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "known_poses.h"
#include "ostrel/detector.h"
#include "render.h"
#include "support/untouched_outputs.h"

namespace {

using ostrel::test::PresetRecords;
using ostrel::testing::camera640;
using ostrel::testing::KnownPose;
using ostrel::testing::makePose;
using ostrel::testing::projectCorners;
using ostrel::testing::rotationErrorDeg;
using ostrel::testing::translationError;

// Here and in pincushion the first coefficient must stay non-zero. knownPoses takes the lens tag
// from its sign, and the rendered-frame test skips a distorted camera by looking at it alone.
const std::array<double, 5> barrel{-0.28, 0.09, 0.0012, -0.0008, -0.012};
const std::array<double, 5> pincushion{0.15, -0.05, -0.001, 0.0015, 0.01};

// Poses across the frame: facing the camera, turned, tilted both ways up to
// 40 degrees, near the edges, near and far; markers of 60 to 400 pixels.
std::vector<KnownPose> knownPoses() {
  // Eleven poses for each of three lenses, 33 in all. After the camera, makePose takes the side,
  // the turn, the two tilts and the position. With the side fixed at 10, distance alone sets the
  // size: 10/15 for "close" against 10/100 for "far" is the ratio of 400 to 60 pixels.
  std::vector<KnownPose> poses;
  for (const auto &lens : {std::array<double, 5>{}, barrel, pincushion}) {
    const ostrel_camera cam = camera640(lens);
    const std::string tag = lens[0] == 0 ? "" : lens[0] < 0 ? " barrel" : " pincushion";
    poses.push_back(makePose("facing" + tag, cam, 10, 0, 0, 0, 0, 0, 40));
    poses.push_back(makePose("turned" + tag, cam, 10, 137, 0, 0, 1, -2, 50));
    poses.push_back(makePose("tilt x+" + tag, cam, 10, 20, 35, 0, -3, 1, 35));
    poses.push_back(makePose("tilt x-" + tag, cam, 10, -70, -35, 0, 2, 2, 35));
    poses.push_back(makePose("tilt y+" + tag, cam, 10, 200, 0, 40, 0, 3, 30));
    poses.push_back(makePose("tilt y-" + tag, cam, 10, 95, 0, -40, -2, 0, 30));
    poses.push_back(makePose("oblique" + tag, cam, 10, 33, 25, -25, 4, -3, 45));
    poses.push_back(makePose("corner of frame" + tag, cam, 10, 10, 15, 20, -14, -10, 40));
    poses.push_back(makePose("close" + tag, cam, 10, -15, 10, 5, 0, 0, 15));
    poses.push_back(makePose("far" + tag, cam, 10, 60, 20, -10, 3, 2, 100));
    poses.push_back(makePose("steep" + tag, cam, 10, 45, 70, 10, 0, 1, 30));
  }
  return poses;
}

// The return code goes out through `result`, so a test can assert on it before it reads the pose.
// The pose starts zeroed, and a refused call therefore hands back zeros, not indeterminate values.
ostrel_pose estimate(const ostrel_marker &m, const ostrel_camera &cam, double side, int *result) {
  ostrel_pose pose{};
  *result = ostrel_estimate_pose(&m, &cam, side, &pose);
  return pose;
}

TEST(MarkerPose, ExactCornersGiveTheTruePose) {
  for (const KnownPose &truth : knownPoses()) {
    SCOPED_TRACE(truth.name);
    int result = 0;
    const ostrel_pose pose = estimate(projectCorners(truth), truth.camera, truth.side, &result);
    ASSERT_EQ(result, 1);
    // The corners are floats: about 1e-5 px of rounding.
    EXPECT_LT(rotationErrorDeg(pose.rotation, truth.rotation), 0.005);
    EXPECT_LT(translationError(pose.translation, truth.translation), 1e-4);
    EXPECT_LT(pose.reprojection_error, 1e-3);
  }
}

// Small angle errors would not reveal a matrix that is slightly scaled or skewed, so
// orthonormality is checked separately and far more tightly, at 1e-12.
TEST(MarkerPose, TheRotationIsARotation) {
  for (const KnownPose &truth : knownPoses()) {
    SCOPED_TRACE(truth.name);
    int result = 0;
    const ostrel_pose pose = estimate(projectCorners(truth), truth.camera, truth.side, &result);
    ASSERT_EQ(result, 1);
    const double *r = pose.rotation;
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) {
        // Dot product of the entries a, 3 + a, 6 + a with b, 3 + b, 6 + b: 1 for a vector with
        // itself, 0 for two different ones.
        const double d = r[a] * r[b] + r[3 + a] * r[3 + b] + r[6 + a] * r[6 + b];
        EXPECT_NEAR(d, a == b ? 1.0 : 0.0, 1e-12);
      }
    }
    // The dot products alone would accept a reflection: diag(1, 1, -1) passes them all, but its
    // determinant is -1.
    const double det = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                       r[2] * (r[3] * r[7] - r[4] * r[6]);
    EXPECT_NEAR(det, 1.0, 1e-12);
  }
}

// Corners perturbed by up to +-0.25 px: the pose moves a little, and the
// reprojection error reports the perturbation's size.
TEST(MarkerPose, NoisyCornersGiveANearbyPose) {
  // The fixed seed repeats the same noise on every run. One generator serves all poses in turn, so
  // adding or reordering poses changes the noise that later ones get, and with it how close they
  // come to the limits.
  ostrel::render::Random random(99);
  for (const KnownPose &truth : knownPoses()) {
    SCOPED_TRACE(truth.name);
    std::vector<double> rotation, translation;
    for (int trial = 0; trial < 40; ++trial) {
      ostrel_marker m = projectCorners(truth);
      // The loop goes over pointers so that the noise lands in `m` itself. Each trial moves 16
      // coordinates: x and y of four outer and four inner corners.
      for (auto *corners : {&m.outer, &m.inner}) {
        for (auto &c : *corners) {
          c[0] += static_cast<float>(random.uniform(-0.25, 0.25));
          c[1] += static_cast<float>(random.uniform(-0.25, 0.25));
        }
      }
      int result = 0;
      const ostrel_pose pose = estimate(m, truth.camera, truth.side, &result);
      ASSERT_EQ(result, 1);
      // Sixteen noisy coordinates cannot all be absorbed by the six degrees of freedom of a pose,
      // so some error must remain. Uniform noise of +-0.25 has an rms of 0.25 / sqrt(3) = 0.144
      // per coordinate, or about 0.2 px per corner, which lies between the two bounds.
      EXPECT_GT(pose.reprojection_error, 0.01);
      EXPECT_LT(pose.reprojection_error, 0.3);
      rotation.push_back(rotationErrorDeg(pose.rotation, truth.rotation));
      translation.push_back(translationError(pose.translation, truth.translation));
    }
    std::sort(rotation.begin(), rotation.end());
    std::sort(translation.begin(), translation.end());
    // The limits hold for the median, not for each trial. With 40 sorted values, index 20 below
    // the limit means at least 21 trials met it, and up to 19 may exceed it.
    EXPECT_LT(rotation[rotation.size() / 2], 1.0);
    EXPECT_LT(translation[translation.size() / 2], 0.01);
  }
}

// The lens matters: the same distorted corners read as an ideal camera's
// give a pose that is measurably off, and a larger reprojection error.
TEST(MarkerPose, DistortionIsTakenIntoAccount) {
  // A marker far off the axis is used because radial distortion grows with the distance from the
  // centre. Around (-14, -10) / 40 = (-0.35, -0.25), r2 is 0.185 and the barrel lens shrinks the
  // radius by about 5 percent.
  const KnownPose truth =
      makePose("corner of frame", camera640(barrel), 10, 10, 15, 20, -14, -10, 40);
  const ostrel_marker m = projectCorners(truth);
  int result = 0;
  const ostrel_pose withLens = estimate(m, truth.camera, truth.side, &result);
  ASSERT_EQ(result, 1);
  // Ignoring the lens is still a valid call: the corners form a plausible marker, so the result is
  // 1 and only the accuracy suffers.
  const ostrel_pose withoutLens = estimate(m, camera640(), truth.side, &result);
  ASSERT_EQ(result, 1);
  EXPECT_LT(rotationErrorDeg(withLens.rotation, truth.rotation), 0.005);
  EXPECT_GT(rotationErrorDeg(withoutLens.rotation, truth.rotation), 1.0);
  // The added 0.1 keeps the bound meaningful when the error with the lens is almost zero.
  // ExactCornersGiveTheTruePose holds that error below 1e-3 for this same pose, which puts the
  // bound between 0.1 and 0.2.
  EXPECT_GT(withoutLens.reprojection_error, 100 * withLens.reprojection_error + 0.1);
}

// The renderer draws a marker through the same corners: its own truth (the
// outer corners it was given and the inner corners of its quarter-wide
// ring) gives back the pose the corners were projected from.
TEST(MarkerPose, CornersOfARenderedFrameGiveThePose) {
  for (const KnownPose &truth : knownPoses()) {
    if (truth.camera.distortion[0] != 0) continue;  // the renderer draws a pinhole view
    SCOPED_TRACE(truth.name);
    const ostrel_marker m = projectCorners(truth);
    ostrel::render::MarkerParams params;
    // The corners have to be assigned before the loop can write through `*params.corners`.
    params.corners = std::array<ostrel::render::PointF, 4>{};
    for (int i = 0; i < 4; ++i) (*params.corners)[i] = {m.outer[i][0], m.outer[i][1]};
    // Only `frame.truth` is read below, never the pixels, so finer sampling would add nothing to
    // the test.
    params.supersample = 1;
    const ostrel::render::MarkerFrame frame = ostrel::render::renderMarker(params);
    ostrel_marker fromFrame{};
    for (int i = 0; i < 4; ++i) {
      fromFrame.outer[i][0] = static_cast<float>(frame.truth.outer[i].x);
      fromFrame.outer[i][1] = static_cast<float>(frame.truth.outer[i].y);
      fromFrame.inner[i][0] = static_cast<float>(frame.truth.inner[i].x);
      fromFrame.inner[i][1] = static_cast<float>(frame.truth.inner[i].y);
      // The outer corners were handed to the renderer, so comparing them would prove little. The
      // inner ones it works out itself, and they have to land on the projected ones in the same
      // order, index by index.
      EXPECT_NEAR(fromFrame.inner[i][0], m.inner[i][0], 1e-3);
      EXPECT_NEAR(fromFrame.inner[i][1], m.inner[i][1], 1e-3);
    }
    int result = 0;
    const ostrel_pose pose = estimate(fromFrame, truth.camera, truth.side, &result);
    ASSERT_EQ(result, 1);
    EXPECT_LT(rotationErrorDeg(pose.rotation, truth.rotation), 0.005);
    EXPECT_LT(translationError(pose.translation, truth.translation), 1e-4);
  }
}

// The unit of `side` is the unit of the translation.
TEST(MarkerPose, TranslationIsInTheUnitOfTheSide) {
  // One image cannot tell a small near marker from a large far one. Reading the same corners with
  // a side of 100 instead of 10 therefore scales the translation by ten and leaves the rotation
  // alone.
  const KnownPose truth = makePose("oblique", camera640(), 10, 33, 25, -25, 4, -3, 45);
  const ostrel_marker m = projectCorners(truth);
  int result = 0;
  const ostrel_pose inCm = estimate(m, truth.camera, 10.0, &result);
  ASSERT_EQ(result, 1);
  const ostrel_pose inMm = estimate(m, truth.camera, 100.0, &result);
  ASSERT_EQ(result, 1);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(inMm.translation[k], 10 * inCm.translation[k], 1e-6);
  EXPECT_LT(rotationErrorDeg(inCm.rotation, inMm.rotation), 1e-6);
}

// ---- Bad arguments and corners no pose fits: the pose stays untouched.

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// `spoil` edits the marker, camera and side in place. It is a plain function pointer, so the
// lambdas in the table cannot capture; they can use `nan` and `inf` because those are
// namespace-scope constants. `expected` is an error code for an invalid argument, or 0 when the
// input is well formed but no pose fits.
struct BadCase {
  const char *name;
  void (*spoil)(ostrel_marker &, ostrel_camera &, double &);
  int expected;
};

// No row calls for two different error codes at once, so the table does not settle which check
// comes first.
const BadCase badCases[] = {
    {"fx zero", [](ostrel_marker &, ostrel_camera &c, double &) { c.fx = 0; }, OSTREL_ERROR_CAMERA},
    {"fy negative", [](ostrel_marker &, ostrel_camera &c, double &) { c.fy = -600; },
     OSTREL_ERROR_CAMERA},
    {"fx NaN", [](ostrel_marker &, ostrel_camera &c, double &) { c.fx = nan; },
     OSTREL_ERROR_CAMERA},
    {"fy infinite", [](ostrel_marker &, ostrel_camera &c, double &) { c.fy = inf; },
     OSTREL_ERROR_CAMERA},
    {"cx NaN", [](ostrel_marker &, ostrel_camera &c, double &) { c.cx = nan; },
     OSTREL_ERROR_CAMERA},
    {"k3 infinite", [](ostrel_marker &, ostrel_camera &c, double &) { c.distortion[4] = -inf; },
     OSTREL_ERROR_CAMERA},
    {"side zero", [](ostrel_marker &, ostrel_camera &, double &s) { s = 0; },
     OSTREL_ERROR_ARGUMENT},
    {"side negative", [](ostrel_marker &, ostrel_camera &, double &s) { s = -10; },
     OSTREL_ERROR_ARGUMENT},
    {"side NaN", [](ostrel_marker &, ostrel_camera &, double &s) { s = nan; },
     OSTREL_ERROR_ARGUMENT},
    {"side infinite", [](ostrel_marker &, ostrel_camera &, double &s) { s = inf; },
     OSTREL_ERROR_ARGUMENT},
    {"corner NaN", [](ostrel_marker &m, ostrel_camera &, double &) { m.inner[2][1] = NAN; },
     OSTREL_ERROR_ARGUMENT},
    {"corner infinite",
     [](ostrel_marker &m, ostrel_camera &, double &) { m.outer[0][0] = INFINITY; },
     OSTREL_ERROR_ARGUMENT},
    {"all corners at one point",
     [](ostrel_marker &m, ostrel_camera &, double &) {
       for (auto &c : m.outer) c[0] = 100, c[1] = 100;
       for (auto &c : m.inner) c[0] = 100, c[1] = 100;
     },
     0},
    {"corners on a line",
     [](ostrel_marker &m, ostrel_camera &, double &) {
       // All eight points are distinct but lie on y = x / 2, for example (100, 50), (105, 52.5)
       // and (110, 55), so they do not determine a plane's homography.
       for (int i = 0; i < 4; ++i) {
         m.outer[i][0] = 100.0f + 10 * i, m.outer[i][1] = 50.0f + 5 * i;
         m.inner[i][0] = 105.0f + 10 * i, m.inner[i][1] = 52.5f + 5 * i;
       }
     },
     0},
    {"corners in mirrored order (the back of the sheet)",
     [](ostrel_marker &m, ostrel_camera &, double &) {
       // Corners 1 and 3 trade places while 0 and 2 stay, which reverses the winding. The copy is
       // needed because i = 3 reads corner 1 after i = 1 has overwritten it.
       const ostrel_marker original = m;
       for (int i = 1; i < 4; ++i) {
         for (int k = 0; k < 2; ++k) {
           m.outer[i][k] = original.outer[4 - i][k];
           m.inner[i][k] = original.inner[4 - i][k];
         }
       }
     },
     0},
    {"two outer corners swapped",
     [](ostrel_marker &m, ostrel_camera &, double &) {
       // Exchanging opposite corners reverses the winding of the outer square while the inner one
       // keeps its own, so no single view of the marker explains both.
       for (int k = 0; k < 2; ++k) std::swap(m.outer[0][k], m.outer[2][k]);
     },
     0},
    {"a lens that folds over at the corners",
     [](ostrel_marker &m, ostrel_camera &c, double &) {
       // With the other coefficients at zero, r (1 - 2 r^2) peaks at r = 0.408 with a value of
       // 0.272. A distorted point beyond that radius has no ideal point, and the next line moves
       // the corners out there.
       c.distortion[0] = -2.0;
       for (auto &p : m.outer) p[0] = 640 + 3 * (p[0] - 320), p[1] = 480 + 3 * (p[1] - 240);
     },
     0},
};

// Each case starts from a fresh projection and fresh copies of camera and side, so no damage
// carries over. The corners are projected before the camera is spoiled and stay finite unless the
// case changes them.
TEST(MarkerPose, BadArgumentsAndImpossibleCornersLeaveThePoseUntouched) {
  const KnownPose truth = makePose("oblique", camera640(), 10, 33, 25, -25, 4, -3, 45);
  for (const BadCase &bad : badCases) {
    SCOPED_TRACE(bad.name);
    ostrel_marker m = projectCorners(truth);
    ostrel_camera cam = truth.camera;
    double side = truth.side;
    bad.spoil(m, cam, side);
    PresetRecords<ostrel_pose, 1> pose;
    EXPECT_EQ(ostrel_estimate_pose(&m, &cam, side, pose.items), bad.expected);
    EXPECT_TRUE(pose.untouched());
  }
}

// One pointer is null per call while the rest is valid, so the result can only come from that
// pointer. The final check covers the first two calls, as the third has no pose to write to.
TEST(MarkerPose, NullPointersAreRefused) {
  const KnownPose truth = makePose("facing", camera640(), 10, 0, 0, 0, 0, 0, 40);
  const ostrel_marker m = projectCorners(truth);
  PresetRecords<ostrel_pose, 1> pose;
  EXPECT_EQ(ostrel_estimate_pose(nullptr, &truth.camera, 10, pose.items), OSTREL_ERROR_NULL);
  EXPECT_EQ(ostrel_estimate_pose(&m, nullptr, 10, pose.items), OSTREL_ERROR_NULL);
  EXPECT_EQ(ostrel_estimate_pose(&m, &truth.camera, 10, nullptr), OSTREL_ERROR_NULL);
  EXPECT_TRUE(pose.untouched());
}

}  // namespace
