/*
 * Checks drawHardScene against references worked out apart from it: the standard drawer's frame,
 * points projected or mapped by sensorPoint, and a second pattern's frame of the same scene. A
 * CameraScene, random or set by hand, goes into HardScene's base, and the knobs (lens with its
 * undistortion grid, wobble, sensor noise, gamma, occluder) are set beside it before drawing. The
 * drawer takes a list of pattern pointers, so those patterns must outlive the call, and its frames
 * are indexed in the list's order. Random scenes come from one seeded generator per test, so an
 * added or moved draw changes the scenes after it.
 */
#include "hard_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "marker_patterns.h"

namespace ostrel::sweep {
namespace {

using render::PointF;
using scene::Backdrop;
using scene::HardScene;
using scene::MarkerPattern;
using scene::PinholeCamera;

// A stand-in photograph: textured, larger than the frame.
std::vector<render::Frame> photos() { return {render::blobFrame(800, 600, 60, 11)}; }

// With none of its knobs turned a hard scene is the standard camera scene:
// the same pixels but for the standard drawer's rounding to bytes before
// its light and blur.
TEST(HardScene, WithoutItsKnobsIsTheStandardScene) {
  const PinholeCamera camera;
  const std::vector<render::Frame> pictures = photos();
  render::Random random(5);
  const MarkerPattern pattern = ostrelPattern();
  for (int i = 1; i <= 6; ++i) {
    scene::CameraScene s =
        scene::randomCameraScene(camera, scene::backdrops[i % 3], 60, 200, pictures, random, i);
    // Set before the scene is copied into h.base, so that both drawers get it without noise or
    // compression, either of which could hide a real difference or pass for one.
    s.effects.noiseSigma = 0, s.jpegQuality = 0;
    const render::Frame reference = scene::drawCameraScene(camera, s, pattern);
    HardScene h;
    h.base = s;
    const render::Frame frame = scene::drawHardScene(camera, h, {&pattern})[0];
    ASSERT_EQ(frame.pixels.size(), reference.pixels.size());
    // The worst difference alone would let a whole frame be off by one level; the mean under 0.2
    // keeps such a shift from passing.
    int worst = 0;
    double sum = 0;
    for (std::size_t k = 0; k < frame.pixels.size(); ++k) {
      const int d = std::abs(frame.pixels[k] - reference.pixels[k]);
      worst = std::max(worst, d), sum += d;
    }
    EXPECT_LE(worst, 1) << scene::backdropName(s.backdrop);
    EXPECT_LT(sum / frame.pixels.size(), 0.2) << scene::backdropName(s.backdrop);
  }
}

// Scenes of any frame size keep the marker and its dot in their own frame,
// anywhere in it, and draw a frame of that size.
TEST(HardScene, ScenesOfAnySize) {
  const std::vector<render::Frame> pictures = photos();
  render::Random random(8);
  for (const auto &[w, h] : {std::pair{1920, 1080}, std::pair{320, 240}}) {
    // The focal length grows with the width, so the field of view across stays the same: 1800 px
    // at 1920 wide, 300 px at 320. The principal point is the middle of the pixel grid, (959.5,
    // 539.5) for the large frame.
    const PinholeCamera camera{600.0 * w / 640, (w - 1) / 2.0, (h - 1) / 2.0};
    double farthestX = 0, farthestY = 0;
    for (int i = 0; i < 20; ++i) {
      // Sides scale with the height: 22.5 to 117.5 px in the 240-line frame, 101.25 to 528.75 px
      // in the 1080-line one. The range passed on is one pixel wide, which is what lets the test
      // predict imageSide within 1 px.
      const double side = h / 480.0 * (45 + 10 * i);
      const scene::CameraScene s = scene::randomCameraScene(camera, scene::backdrops[i % 3], side,
                                                            side + 1, pictures, random, i, w, h);
      EXPECT_EQ(s.width, w);
      EXPECT_NEAR(scene::imageSide(camera, s.pose), side, 1.0);
      const PointF middle = scene::project(camera, s.pose, 0.5, 0.5);
      farthestX = std::max(farthestX, middle.x), farthestY = std::max(farthestY, middle.y);
      for (const double u : {-0.17, 1.17}) {
        for (const double v : {-0.17, 1.17}) {
          const PointF p = scene::project(camera, s.pose, u, v);
          EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < w && p.y < h) << w << " scene " << i;
        }
      }
      if (i == 0) {
        const MarkerPattern pattern = ostrelPattern();
        HardScene hard;
        hard.base = s;
        const render::Frame f = scene::drawHardScene(camera, hard, {&pattern})[0];
        EXPECT_EQ(f.width, w);
        EXPECT_EQ(f.height, h);
        const PointF centre = scene::project(camera, s.pose, 0.5, 0.5);
        EXPECT_GT(f.at(static_cast<int>(centre.x), static_cast<int>(centre.y)).g, 0.8 * s.paper);
      }
    }
    // A generator that kept every marker in the middle would reach only about half the width and
    // height, and fail here.
    EXPECT_GT(farthestX, 0.6 * w);
    EXPECT_GT(farthestY, 0.6 * h);
  }
}

// Small black discs at known plane points: each is drawn where sensorPoint
// puts its centre, through a strong lens, a rolling shutter, or both.
TEST(HardScene, TruthCornersFollowTheDrawing) {
  const PinholeCamera camera;
  // Three discs sit on the square's own corners, so each is drawn partly by the inside function
  // and partly by the outside one.
  const std::vector<std::array<double, 2>> spots{{0.0, 0.0}, {0.15, 0.15}, {0.85, 0.2}, {0.5, 0.5},
                                                 {0.2, 0.8}, {1.0, 1.0},   {1.0, 0.0}};
  constexpr double radius = 0.025;
  MarkerPattern discs;
  auto dark = [spots](double u, double v) {
    for (const auto &s : spots) {
      if ((u - s[0]) * (u - s[0]) + (v - s[1]) * (v - s[1]) <= radius * radius) return 0.0;
    }
    return 1.0;
  };
  discs.inside = dark;
  // Outside the square a negative value means no mark, so bare paper has to be -1 here and not the
  // 1.0 that dark returns.
  discs.outside = [dark](double u, double v) { return dark(u, v) == 0.0 ? 0.0 : -1.0; };

  struct Case {
    const char *name;
    double k1, wobble;
  };
  for (const Case c : {Case{"lens", -0.35, 0}, Case{"wobble", 0, 4}, Case{"both", -0.3, 3}}) {
    HardScene s;
    s.base.paper = 200;
    s.base.supersample = 4;
    s.base.effects = {};
    const double turn = 0.4, tilt = 0.5;
    // Row by row, a tilt of 0.5 rad about x followed by a turn of 0.4 rad about z. The tilt gives
    // the discs different depths.
    const double r[9] = {std::cos(turn),
                         -std::sin(turn) * std::cos(tilt),
                         std::sin(turn) * std::sin(tilt),
                         std::sin(turn),
                         std::cos(turn) * std::cos(tilt),
                         -std::cos(turn) * std::sin(tilt),
                         0,
                         std::sin(tilt),
                         std::cos(tilt)};
    std::copy(r, r + 9, s.base.pose.rotation);
    s.base.pose.translation[0] = -0.9, s.base.pose.translation[1] = 0.5;
    s.base.pose.translation[2] = 3.2;
    if (c.k1 != 0) {
      s.lens = {camera.f, camera.f, camera.cx, camera.cy, c.k1};
      // Built from the lens just set and for the frame's size; the two must agree, or drawing and
      // truth would bend differently.
      s.undistortion = std::make_shared<render::UndistortionGrid>(s.lens, 640, 480);
    }
    // The factors 0.6 and 0.8 split the wobble over two components of that total length: 4 gives
    // 2.4 and 3.2.
    s.wobble = {c.wobble * 0.6, c.wobble * 0.8, 210, 0.3, 1.9};
    const render::Frame f = scene::drawHardScene(camera, s, {&discs})[0];
    for (const auto &spot : spots) {
      const PointF truth = scene::sensorPoint(camera, s, spot[0], spot[1]);
      double sum = 0, sx = 0, sy = 0;
      for (int y = static_cast<int>(truth.y) - 10; y <= static_cast<int>(truth.y) + 10; ++y) {
        for (int x = static_cast<int>(truth.x) - 10; x <= static_cast<int>(truth.x) + 10; ++x) {
          // Bare paper weighs nothing, so the sums give the disc's centroid. The 200 must equal
          // the paper level set above, since any remainder would pull the centroid towards the
          // window's middle. The discs must also lie far enough apart for each 21 x 21 window to
          // hold just one.
          const double ink = 200 - f.at(x, y).g;
          sum += ink, sx += ink * x, sy += ink * y;
        }
      }
      ASSERT_GT(sum, 0) << c.name;
      EXPECT_NEAR(sx / sum, truth.x, 0.12) << c.name << " at " << spot[0] << ", " << spot[1];
      EXPECT_NEAR(sy / sum, truth.y, 0.12) << c.name << " at " << spot[0] << ", " << spot[1];
    }
  }
}

// Every pattern's frame is the same scene: the same pixels away from the
// marker's square, and the same occluder over it.
TEST(HardScene, PatternsShareTheScene) {
  const PinholeCamera camera;
  const std::vector<render::Frame> pictures = photos();
  render::Random random(21);
  const MarkerPattern own = ostrelPattern(), aruco = arucoPattern(3);
  for (int i = 1; i <= 3; ++i) {
    HardScene s;
    s.base =
        scene::randomCameraScene(camera, scene::backdrops[i % 3], 150, 200, pictures, random, i);
    // JPEG codes whole blocks, so the differing markers would alter shared pixels in the same
    // block. Noise stays on, and must therefore come out identical in both frames.
    s.base.jpegQuality = 0;
    s.camera.noise = render::noiseWithSigmaAt(s.base.paper, 4, 0.3, 77);
    s.camera.gamma = 0.7;
    const std::array<PointF, 4> corners{
        scene::project(camera, s.base.pose, 0, 0), scene::project(camera, s.base.pose, 0, 1),
        scene::project(camera, s.base.pose, 1, 1), scene::project(camera, s.base.pose, 1, 0)};
    render::MarkerOutline outline;
    outline.corners = corners;
    const auto placed = render::placeOccluder(render::OccluderKind::thumb, 0.1, outline, random);
    ASSERT_TRUE(placed);
    s.occluder = placed->occluder;
    const std::vector<render::Frame> f = scene::drawHardScene(camera, s, {&own, &aruco});
    const render::QuadMap map = render::quadMap(corners);
    int away = 0, under = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        // Takes the pixel back to plane coordinates. The plain quad map is enough because this
        // scene sets neither lens nor wobble.
        const PointF p = map.plane(x, y);
        // The overshoot past the nearest sides, negative within the square: (1.4, 0.5) gives 0.4
        // and counts as far, (0.5, 0.5) gives -0.5.
        const double beyond = std::max({-p.x, p.x - 1, -p.y, p.y - 1});
        const bool farFromSquare = beyond > 0.3;  // past the dot and the blur
        // Negative is inside the occluder; 8 px of depth keeps clear of its edge, where the marker
        // may still show through.
        const bool covered = s.occluder->signedDistance(x, y) < -8;
        if (!farFromSquare && !covered) continue;
        (farFromSquare ? away : under) += 1;
        for (int ch = 0; ch < 3; ++ch) {
          ASSERT_EQ(f[0].pixels[(y * 640 + x) * 3 + ch], f[1].pixels[(y * 640 + x) * 3 + ch])
              << x << ", " << y << " scene " << i;
        }
      }
    }
    // Without these counts the test would pass even if no pixel had been compared.
    EXPECT_GT(away, 10000);
    EXPECT_GT(under, 50);
  }
}

// Beyond the lens's fold no ray reaches the sensor: those corners are dark.
TEST(HardScene, WhereNoRayReachesTheFrameIsDark) {
  const PinholeCamera camera;
  HardScene s;
  s.base.paper = 220;
  s.base.effects = {};
  s.base.pose.translation[2] = 4;
  // For a radius r drawn at r(1 - 0.35 r²), the drawn radius peaks near 0.65, at r about 0.98.
  // With a focal length of 600 px a 640 x 480 frame's corner lies at about 0.67, past the peak,
  // and the left edge's middle at 0.53, within it.
  s.lens = {camera.f, camera.f, camera.cx, camera.cy, -0.35};
  s.undistortion = std::make_shared<render::UndistortionGrid>(s.lens, 640, 480);
  const MarkerPattern pattern = ostrelPattern();
  const render::Frame f = scene::drawHardScene(camera, s, {&pattern})[0];
  EXPECT_EQ(f.at(0, 0).g, 0);
  EXPECT_EQ(f.at(639, 479).g, 0);
  EXPECT_EQ(f.at(320, 2).g, 220);  // the edges' middles see the paper
  EXPECT_EQ(f.at(2, 240).g, 220);
}

}  // namespace
}  // namespace ostrel::sweep
