#include "opencv_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/marker_design.h"
#include "family_renderers.h"
#include "marker_patterns.h"
#include "scene.h"

namespace ostrel::sweep {
namespace {

using render::PointF;

double sample(const render::Frame &f, double x, double y) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const double sx = x - ix, sy = y - iy;
  auto g = [&](int px, int py) { return double(f.at(px, py).g); };
  const double top = g(ix, iy) + sx * (g(ix + 1, iy) - g(ix, iy));
  const double bottom = g(ix, iy + 1) + sx * (g(ix + 1, iy + 1) - g(ix, iy + 1));
  return top + sy * (bottom - top);
}

struct Line {
  PointF point, direction;
};

// The outer edge along side i (corner i to corner i + 1) as drawn, from
// profiles across the middle 60 % of the side: the edge lies where the
// profile's area between the ring's level and the paper's says (the
// integral of (level - ring) / (paper - ring) over [-5, 5] px is 5 minus
// the edge's offset, whatever the blur's shape), fitted with a line.
Line measuredSide(const render::Frame &f, const std::array<PointF, 4> &truth, int i, double ring,
                  double paper) {
  const PointF a = truth[i], b = truth[(i + 1) % 4];
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  const PointF along{(b.x - a.x) / len, (b.y - a.y) / len};
  PointF centre{};
  for (const PointF &c : truth) centre.x += c.x / 4, centre.y += c.y / 4;
  PointF normal{-along.y, along.x};  // outward
  if (normal.x * (a.x - centre.x) + normal.y * (a.y - centre.y) < 0)
    normal = {-normal.x, -normal.y};
  std::vector<PointF> edge;
  constexpr double reach = 5.0, step = 0.02;
  for (double t = 0.2; t <= 0.8; t += 0.005) {
    const PointF p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    double area = 0;
    for (double d = -reach + step / 2; d < reach; d += step) {
      const double v = sample(f, p.x + d * normal.x, p.y + d * normal.y);
      area += (v - ring) / (paper - ring) * step;
    }
    const double at = reach - area;
    edge.push_back({p.x + at * normal.x, p.y + at * normal.y});
  }
  // Least squares: the mean and the main axis of the points.
  PointF mean{};
  for (const PointF &e : edge) mean.x += e.x / edge.size(), mean.y += e.y / edge.size();
  double xx = 0, xy = 0, yy = 0;
  for (const PointF &e : edge) {
    xx += (e.x - mean.x) * (e.x - mean.x), xy += (e.x - mean.x) * (e.y - mean.y);
    yy += (e.y - mean.y) * (e.y - mean.y);
  }
  const double angle = 0.5 * std::atan2(2 * xy, xx - yy);
  return {mean, {std::cos(angle), std::sin(angle)}};
}

PointF meet(const Line &l, const Line &m) {
  const double det = l.direction.x * m.direction.y - l.direction.y * m.direction.x;
  const double dx = m.point.x - l.point.x, dy = m.point.y - l.point.y;
  const double t = (dx * m.direction.y - dy * m.direction.x) / det;
  return {l.point.x + t * l.direction.x, l.point.y + t * l.direction.y};
}

std::array<PointF, 4> measuredCorners(const render::Frame &f, const std::array<PointF, 4> &truth,
                                      double ring, double paper) {
  std::array<Line, 4> sides;
  for (int i = 0; i < 4; ++i) sides[i] = measuredSide(f, truth, i, ring, paper);
  std::array<PointF, 4> out;
  for (int i = 0; i < 4; ++i) out[i] = meet(sides[(i + 3) % 4], sides[i]);
  return out;
}

struct Pose {
  double turnDeg, tiltDeg, tiltDirectionDeg, distance, x, y;
};

PlanePose planePose(const Pose &p) {
  const double a = p.turnDeg * std::numbers::pi / 180, b = p.tiltDeg * std::numbers::pi / 180;
  const double d = p.tiltDirectionDeg * std::numbers::pi / 180;
  // A tilt about the in-plane axis (cos d, sin d, 0) after the turn about z.
  const double ux = std::cos(d), uy = std::sin(d), c = std::cos(b), s = std::sin(b), v = 1 - c;
  const double tilt[9] = {c + ux * ux * v, ux * uy * v,     uy * s,
                          uy * ux * v,     c + uy * uy * v, -ux * s,
                          -uy * s,         ux * s,          c};
  const double turn[9] = {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
  PlanePose pose;
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) {
      double sum = 0;
      for (int j = 0; j < 3; ++j) sum += tilt[r * 3 + j] * turn[j * 3 + k];
      pose.rotation[r * 3 + k] = sum;
    }
  }
  pose.translation[0] = p.x, pose.translation[1] = p.y, pose.translation[2] = p.distance;
  return pose;
}

class SecondRenderer : public ::testing::TestWithParam<Pose> {};

// Drawn by OpenCV alone, the marker's outer corners lie where the analytic
// renderer's truth puts them, within 0.05 px (measured about 0.015 px; the
// same measurement on the analytic renderer's own frame shows what the
// measurement itself adds), and the two frames agree pixel for pixel but
// for a seam along the edges.
TEST_P(SecondRenderer, CornersMatchTheAnalyticTruth) {
  const PinholeCamera camera;
  const PlanePose pose = planePose(GetParam());
  std::array<PointF, 4> truth;
  const double plane[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) truth[i] = project(camera, pose, plane[i][0], plane[i][1]);

  scene::CameraScene analytic;
  analytic.pose = pose;
  analytic.paper = 230;
  analytic.supersample = 4;
  const render::Frame reference = scene::drawCameraScene(camera, analytic, ostrelPattern());

  OpenCvScene s;
  s.corners = truth;
  s.paper = 230;
  s.backdrop = render::grey(230);  // the paper runs on beyond the drawn sheet
  const render::Frame frame = drawOpenCvScene(s, ostrelSheet());

  const double ring = std::round(230 * designRing()), paper = 230;  // as bytes hold them
  const std::array<PointF, 4> fromOpenCv = measuredCorners(frame, truth, ring, paper);
  const std::array<PointF, 4> fromAnalytic = measuredCorners(reference, truth, ring, paper);
  for (int i = 0; i < 4; ++i) {
    EXPECT_LT(std::hypot(fromOpenCv[i].x - truth[i].x, fromOpenCv[i].y - truth[i].y), 0.05) << i;
    EXPECT_LT(std::hypot(fromAnalytic[i].x - truth[i].x, fromAnalytic[i].y - truth[i].y), 0.05)
        << i;
  }
  // Both sample every pixel at the same 4 x 4 points; they differ only in
  // the samples an edge passes within a sheet pixel of (the picture's edges
  // are ramps a sheet pixel wide), a few of a pixel's 16: never a quarter of
  // the darkest contrast (the dot's), let alone a whole feature.
  double sum = 0;
  int worst = 0;
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const int d = std::abs(frame.pixels[i] - reference.pixels[i]);
    sum += d;
    worst = std::max(worst, d);
  }
  EXPECT_LT(sum / frame.pixels.size(), 0.2);
  EXPECT_LT(worst, 230 * (1 - designBlack) / 4);
}

INSTANTIATE_TEST_SUITE_P(Poses, SecondRenderer,
                         ::testing::Values(Pose{0, 0, 0, 4.0, 0, 0},
                                           Pose{23, 30, 40, 3.0, 0.3, -0.2},
                                           Pose{-70, 45, 160, 5.0, -0.8, 0.4},
                                           Pose{130, 20, 275, 2.5, 0.1, 0.1}));

// The sheet picture's ring and dot cover the design's areas.
TEST(SecondRenderer, SheetPictureHasTheDesignsAreas) {
  const SheetPicture sheet = ostrelSheet(1200, 0.5, ringInk(0.3));
  double ring = 0, dot = 0;
  for (int y = 0; y < sheet.levels.rows; ++y) {
    for (int x = 0; x < sheet.levels.cols; ++x) {
      const double g = sheet.levels.at<float>(y, x);
      ring += g == 0.3f;
      if (x < 600 && y < 600) dot += (1.0 - g) / (1.0 - designBlack);
    }
  }
  const double inner = markerDesign.innerSide();
  EXPECT_EQ(ring, 1200.0 * 1200 * (1 - inner * inner));
  const double r = markerDesign.dotRadius * 1200;
  EXPECT_NEAR(dot, std::numbers::pi * r * r, 0.003 * std::numbers::pi * r * r);
}

// A rival's marker sampled into a sheet picture draws as the analytic
// renderer draws it.
TEST(SecondRenderer, RivalsPatternsDrawTheSame) {
  const PinholeCamera camera;
  const PlanePose pose = planePose({35, 25, 80, 3.5, 0.2, 0.1});
  std::array<PointF, 4> truth;
  const double plane[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) truth[i] = project(camera, pose, plane[i][0], plane[i][1]);
  for (const MarkerPattern &pattern : {arucoPattern(7), apriltagPattern(42)}) {
    scene::CameraScene analytic;
    analytic.pose = pose, analytic.paper = 220, analytic.supersample = 4;
    const render::Frame reference = scene::drawCameraScene(camera, analytic, pattern);
    OpenCvScene s;
    s.corners = truth, s.paper = 220, s.backdrop = render::grey(220);
    const render::Frame frame = drawOpenCvScene(s, patternSheet(pattern));
    double sum = 0;
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
      sum += std::abs(frame.pixels[i] - reference.pixels[i]);
    }
    EXPECT_LT(sum / frame.pixels.size(), 0.3);
  }
}

// Blur, noise and JPEG do what they say: the noise's deviation on the
// paper, a blurred edge, and a compressed frame close to the uncompressed.
TEST(SecondRenderer, CameraEffects) {
  OpenCvScene s;
  s.corners = {PointF{220, 140}, {220, 340}, {420, 340}, {420, 140}};
  s.paper = 200, s.backdrop = render::grey(200);
  const SheetPicture sheet = ostrelSheet();
  const render::Frame clean = drawOpenCvScene(s, sheet);
  s.noiseSigma = 5;
  const render::Frame noisy = drawOpenCvScene(s, sheet);
  double sum = 0, sum2 = 0;
  int n = 0;
  for (int y = 10; y < 100; ++y) {
    for (int x = 10; x < 600; ++x) {
      const double d = double(noisy.at(x, y).r) - clean.at(x, y).r;
      sum += d, sum2 += d * d, ++n;
    }
  }
  EXPECT_NEAR(std::sqrt(sum2 / n - (sum / n) * (sum / n)), 5.0, 0.25);
  s.noiseSigma = 0, s.blurSigma = 2;
  const render::Frame blurred = drawOpenCvScene(s, sheet);
  // Two pixels outside the left edge the blur brings some of the ring's grey.
  EXPECT_EQ(clean.at(217, 240).r, 200);
  EXPECT_LT(blurred.at(217, 240).r, 195);
  s.blurSigma = 0, s.jpegQuality = 80;
  const render::Frame jpeg = drawOpenCvScene(s, sheet);
  double diff = 0;
  for (std::size_t i = 0; i < jpeg.pixels.size(); ++i)
    diff += std::abs(jpeg.pixels[i] - clean.pixels[i]);
  EXPECT_GT(diff, 0);
  EXPECT_LT(diff / jpeg.pixels.size(), 2.0);
}

}  // namespace
}  // namespace ostrel::sweep

namespace ostrel::sweep {
namespace {

// The sensor's noise drawn by OpenCV has the deviation the model gives at
// the paper's level, shot and read noise together.
TEST(SecondRenderer, SensorNoiseFollowsTheSignal) {
  OpenCvScene s;
  s.corners = {PointF{220, 140}, {220, 340}, {420, 340}, {420, 140}};
  for (const double paper : {40.0, 200.0}) {
    s.paper = paper, s.backdropImage = cv::Mat(480, 640, CV_32FC3, cv::Scalar::all(paper));
    s.camera.noise = render::noiseWithSigmaAt(100, 6, 0.3, 5);
    const render::Frame noisy = drawOpenCvScene(s, ostrelSheet());
    double sum = 0, sum2 = 0;
    int n = 0;
    for (int y = 10; y < 100; ++y) {
      for (int x = 10; x < 600; ++x) {
        const double d = noisy.at(x, y).g - paper;
        sum += d, sum2 += d * d, ++n;
      }
    }
    const double expected = render::noiseSigma(s.camera.noise, paper);
    EXPECT_NEAR(std::sqrt(sum2 / n - (sum / n) * (sum / n)), expected, 0.05 * expected) << paper;
  }
}

// The two renderers draw a family's scene alike: without noise and JPEG
// their frames differ on average by a fifth of a grey level (their edges'
// antialiasing), so that a knob either one turned otherwise (a curve, a
// blur's length or direction, an occluder's place) would show. Two differ
// by design, a little more: local tone mapping (a true Gaussian here, block
// averages in the test kit) and fingers (flat here, shaded there).
TEST(SecondRenderer, DrawsTheFamiliesScenesAsTheTestKit) {
  struct Case {
    const char *family;
    double value;
    double meanDifference = 0.5;  // grey levels
  };
  for (const Case c : {Case{"ring-ink", 0.35},
                       {"tone-power", 2.0},
                       {"tone-s-curve", 1.0},
                       {"tone-local", 0.6, 1.2},
                       {"dim", 30},
                       {"faded", 0.70},
                       {"motion-blur", 21},
                       {"defocus", 5},
                       {"finger", 0.10, 1.2},
                       {"blob", 0.15},
                       {"tilt", 75},
                       {"edge", 0.10}}) {
    const HardFamily *family = findFamily(c.family);
    ASSERT_NE(family, nullptr) << c.family;
    const HardLevel *level = nullptr;
    for (const HardLevel &l : family->levels) {
      if (l.value == c.value) level = &l;
    }
    ASSERT_NE(level, nullptr) << c.family;
    ASSERT_TRUE(opencvDraws(knobsOf(*level))) << c.family;
    const LevelSetup setup = levelSetup(knobsOf(*level), {});
    render::Random random(31);
    const std::vector<render::Frame> pictures{render::blobFrame(800, 600, 60, 11)};
    for (int i = 1; i <= 2; ++i) {
      std::optional<FamilyScene> fs = familyScene(setup, pictures, random, i * 5 + 2);
      ASSERT_TRUE(fs) << c.family;
      fs->scene.camera.noise = {};
      fs->scene.base.jpegQuality = 0;
      const SceneFrames a = drawFamilyScene(Renderer::testkit, setup, *fs);
      const SceneFrames b = drawFamilyScene(Renderer::opencv, setup, *fs);
      for (std::size_t k = 0; k < 3; ++k) {
        double sum = 0;
        for (std::size_t p = 0; p < a.frames[k].pixels.size(); ++p)
          sum += std::abs(a.frames[k].pixels[p] - b.frames[k].pixels[p]);
        EXPECT_LT(sum / a.frames[k].pixels.size(), c.meanDifference) << c.family << " marker " << k;
      }
    }
  }
}

}  // namespace
}  // namespace ostrel::sweep
