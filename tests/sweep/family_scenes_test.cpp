#include "family_scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/marker_design.h"
#include "family_renderers.h"
#include "marker_patterns.h"
#include "print_ink.h"
#include "sweep_tally.h"

namespace ostrel::sweep {
namespace {

using render::PointF;

std::vector<render::Frame> photos() { return {render::blobFrame(800, 600, 60, 11)}; }

const HardLevel &levelOf(const char *family, double value) {
  for (const HardLevel &l : findFamily(family)->levels) {
    if (l.value == value) return l;
  }
  ADD_FAILURE() << family << " has no level " << value;
  return findFamily(family)->levels.front();
}

struct Placed {
  LevelSetup setup;
  std::vector<FamilyScene> scenes;
};

Placed placeScenes(const HardLevel &level, int count, std::uint64_t seed = 9) {
  Placed p{levelSetup(knobsOf(level), hardNegatives(1)), {}};
  render::Random random(seed);
  const std::vector<render::Frame> pictures = photos();
  for (int i = 0; i < count; ++i) {
    std::optional<FamilyScene> s = familyScene(p.setup, pictures, random, i);
    EXPECT_TRUE(s) << level.label << " scene " << i;
    if (s) p.scenes.push_back(std::move(*s));
  }
  return p;
}

bool inside(PointF p, int w, int h, double margin) {
  return p.x >= margin && p.y >= margin && p.x <= w - 1 - margin && p.y <= h - 1 - margin;
}

std::vector<PointF> dotOutline(const TruthMap &truth) {
  const MarkerDesign d = markerDesign;
  std::vector<PointF> out;
  for (int k = 0; k < 16; ++k) {
    const double a = 2 * std::numbers::pi * k / 16;
    out.push_back(truth(d.dotOffset() + d.dotRadius * std::cos(a),
                        d.dotOffset() + d.dotRadius * std::sin(a)));
  }
  return out;
}

std::vector<PointF> squareOutline(const TruthMap &truth) {
  std::vector<PointF> out;
  for (int i = 0; i <= 20; ++i) {
    const double t = i / 20.0;
    for (const auto &[u, v] : {std::pair{t, 0.0}, {1.0, t}, {t, 1.0}, {0.0, t}})
      out.push_back(truth(u, v));
  }
  return out;
}

// The whole marker in the frame with its dot wholly outside it; or the
// level's share of the square outside, across one edge, with the dot in.
TEST(FamilyScenes, EdgePlacements) {
  {
    const Placed p = placeScenes(levelOf("edge", 0.0), 20);
    for (const FamilyScene &s : p.scenes) {
      const TruthMap truth = truthOf(p.setup, s);
      for (const PointF q : squareOutline(truth)) EXPECT_TRUE(inside(q, 640, 480, 2));
      for (const PointF q : dotOutline(truth)) EXPECT_FALSE(inside(q, 640, 480, -1.5));
      EXPECT_EQ(s.cornersOutside, 0);
    }
  }
  for (const double cut : {0.05, 0.10, 0.15}) {
    const Placed p = placeScenes(levelOf("edge", cut), 20);
    int oneCorner = 0, twoCorners = 0;
    for (const FamilyScene &s : p.scenes) {
      const TruthMap truth = truthOf(p.setup, s);
      EXPECT_NEAR(s.outsideShare, cut, 0.002);
      for (const PointF q : dotOutline(truth)) EXPECT_TRUE(inside(q, 640, 480, 3));
      EXPECT_GE(s.cornersOutside, 1);
      EXPECT_LE(s.cornersOutside, 2);
      oneCorner += s.cornersOutside == 1, twoCorners += s.cornersOutside == 2;
    }
    // Cut across a corner and along a side both occur.
    EXPECT_GT(oneCorner, 0) << cut;
    EXPECT_GT(twoCorners, 0) << cut;
  }
}

// The tilt is the level's, exactly; the marker and its dot stay in view.
TEST(FamilyScenes, FixedTilt) {
  for (const double tilt : {70.0, 75.0}) {
    const Placed p = placeScenes(levelOf("tilt", tilt), 15);
    for (const FamilyScene &s : p.scenes) {
      const double *r = s.scene.base.pose.rotation;
      // The plane's normal is the rotation's third column.
      EXPECT_NEAR(std::acos(r[8]) * 180 / std::numbers::pi, tilt, 1e-9);
      const TruthMap truth = truthOf(p.setup, s);
      for (const PointF q : dotOutline(truth)) EXPECT_TRUE(inside(q, 640, 480, 2));
      for (const PointF q : squareOutline(truth)) EXPECT_TRUE(inside(q, 640, 480, 2));
    }
  }
}

// Larger frames: the frame's size, the camera scaled with its width, the
// sides scaled with its height, the band of each scene.
TEST(FamilyScenes, FrameSizesScale) {
  const HardLevel &level = levelOf("frame-size", 3840);
  const Placed p = placeScenes(level, 5);
  EXPECT_NEAR(p.setup.camera.f, 3600, 1e-9);
  for (std::size_t i = 0; i < p.scenes.size(); ++i) {
    const FamilyScene &s = p.scenes[i];
    EXPECT_EQ(s.scene.base.width, 3840);
    EXPECT_EQ(s.scene.base.height, 2160);
    EXPECT_EQ(s.band, static_cast<int>(i));
    EXPECT_GE(s.side, sizeBands[i].low * 4.5 - 1);
    EXPECT_LE(s.side, sizeBands[i].high * 4.5 + 1);
  }
  const Placed photo = placeScenes(levelOf("frame-size", 1920), 6);
  for (const FamilyScene &s : photo.scenes) {
    EXPECT_EQ(s.scene.base.backdrop, scene::Backdrop::photo);
    EXPECT_EQ(s.scene.base.photo->width, 1920);
  }
}

// Under a lens or a rolling shutter the marker and its dot stay in the
// frame, and the backdrop's picture reaches what the sensor sees.
TEST(FamilyScenes, BentScenesKeepTheMarkerInView) {
  for (const auto &[family, value] : {std::pair{"lens", -0.35}, {"wobble", 4.0}}) {
    const Placed p = placeScenes(levelOf(family, value), 15);
    for (const FamilyScene &s : p.scenes) {
      const TruthMap truth = truthOf(p.setup, s);
      for (const PointF q : dotOutline(truth)) EXPECT_TRUE(inside(q, 640, 480, 2)) << family;
      for (const PointF q : squareOutline(truth)) EXPECT_TRUE(inside(q, 640, 480, 2)) << family;
      const scene::IdealBounds seen = scene::idealBounds(s.scene);
      EXPECT_EQ(s.scene.backdropWidth, seen.width);
      EXPECT_GT(s.scene.backdropWidth, 640) << family;
      if (s.scene.base.backdrop == scene::Backdrop::photo) {
        EXPECT_EQ(s.scene.base.photo->width, seen.width);
      }
    }
  }
}

// The occluder covers the level's share of the ring, hides at most one
// corner, and is the same in every marker's frame.
TEST(FamilyScenes, OccludersAsAskedInEveryFrame) {
  for (const auto &[family, share] : {std::pair{"finger", 0.05}, {"blob", 0.15}}) {
    Placed p = placeScenes(levelOf(family, share), 10);
    int checked = 0;
    for (FamilyScene &s : p.scenes) {
      ASSERT_TRUE(s.occluder);
      EXPECT_NEAR(s.occluder->cover.planeShare, share, std::max(0.003, 0.05 * share));
      ASSERT_TRUE(s.scene.occluder);
      // Deep inside the occluder, past the reach of its soft edge and the
      // blur, with room for the ellipse's distance, exact only to first
      // order (JPEG's blocks would carry the marker's edges further).
      s.scene.base.jpegQuality = 0;
      const double depth = s.scene.occluder->softness + 3 * s.scene.base.effects.blurSigma + 3;
      const SceneFrames f = drawFamilyScene(Renderer::testkit, p.setup, s);
      ASSERT_EQ(f.frames.size(), 3u);
      int compared = 0;
      for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
          if (s.scene.occluder->signedDistance(x, y) > -depth) continue;
          ++compared;
          EXPECT_EQ(f.of(MarkerKind::ostrel).at(x, y).r, f.of(MarkerKind::aruco).at(x, y).r);
          EXPECT_EQ(f.of(MarkerKind::ostrel).at(x, y).g, f.of(MarkerKind::apriltag).at(x, y).g);
        }
      }
      checked += compared > 20;
    }
    EXPECT_GE(checked, 5) << family;
  }
}

// A ring printed another grey leaves the rivals as designed; a faded print
// fades every marker's black.
TEST(FamilyScenes, PrintInksReachTheRightMarkers) {
  auto levelAt = [](const scene::MarkerPattern &p, double u, double v) { return p.inside(u, v); };
  const scene::MarkerPattern aruco = arucoPattern(5);
  // A black cell of the border and a white inner cell somewhere.
  const double blackU = 0.05, blackV = 0.5;
  ASSERT_EQ(levelAt(aruco, blackU, blackV), designBlack);
  for (const double ring : {0.05, 0.35, 0.80}) {
    const PrintInk ink = printInkFor(knobsOf(levelOf("ring-ink", ring)));
    EXPECT_DOUBLE_EQ(levelAt(printedPattern(MarkerKind::ostrel, -1, ink), 0.1, 0.5), ring);
    const scene::MarkerPattern rival = printedPattern(MarkerKind::aruco, 5, ink);
    for (double u = 0.02; u < 1; u += 0.05) {
      for (double v = 0.02; v < 1; v += 0.05) EXPECT_EQ(levelAt(rival, u, v), levelAt(aruco, u, v));
    }
  }
  for (const double faded : {0.70, 0.85}) {
    const PrintInk ink = printInkFor(knobsOf(levelOf("faded", faded)));
    EXPECT_NEAR(levelAt(printedPattern(MarkerKind::aruco, 5, ink), blackU, blackV), faded, 1e-12);
    EXPECT_NEAR(levelAt(printedPattern(MarkerKind::apriltag, 9, ink), 0.02, 0.02), faded, 1e-12);
    EXPECT_NEAR(levelAt(printedPattern(MarkerKind::ostrel, -1, ink), 0.1, 0.5), faded, 1e-12);
    const MarkerDesign d = markerDesign;
    EXPECT_NEAR(printedPattern(MarkerKind::ostrel, -1, ink).outside(d.dotOffset(), d.dotOffset()),
                faded, 1e-12);
  }
}

// Dim light dims the backdrop with the paper; the sensor's noise replaces
// the standard scenes' noise.
TEST(FamilyScenes, DimScenesAreDimAllOver) {
  const Placed p = placeScenes(levelOf("dim", 30), 6);
  for (const FamilyScene &s : p.scenes) {
    EXPECT_EQ(s.scene.base.paper, 30);
    EXPECT_LT(s.scene.backdropLight, 30.0 / 170 + 1e-9);
    const double sigma = render::noiseSigma(s.scene.camera.noise, 30);
    EXPECT_GE(sigma, 3 - 1e-9);
    EXPECT_LE(sigma, 8 + 1e-9);
    EXPECT_GT(s.scene.camera.noise.shot, 0);
  }
}

// The hard negative with the rivals beside the marker has the whole row of
// three in view.
TEST(FamilyScenes, RivalsBesideInView) {
  const HardLevel *beside = nullptr;
  for (const HardLevel &l : findFamily("hard-negatives")->levels) {
    if (knobsOf(l).negative == "this marker beside ArUco and AprilTag") beside = &l;
  }
  ASSERT_NE(beside, nullptr);
  const Placed p = placeScenes(*beside, 15);
  ASSERT_TRUE(p.setup.negative);
  EXPECT_TRUE(p.setup.negative->withOwnMarker);
  for (const FamilyScene &s : p.scenes) {
    const TruthMap truth = truthOf(p.setup, s);
    for (const double u : {-1.6, 2.6}) {
      for (const double v : {-0.17, 1.17}) EXPECT_TRUE(inside(truth(u, v), 640, 480, 2));
    }
    if (s.scene.base.backdrop != scene::Backdrop::paper) {
      EXPECT_LE(s.scene.sheet.uLow, -1.75);
      EXPECT_GE(s.scene.sheet.uHigh, 2.75);
    }
  }
}

// The same seed draws the same scenes.
TEST(FamilyScenes, Deterministic) {
  const Placed a = placeScenes(levelOf("finger", 0.10), 3, 42),
               b = placeScenes(levelOf("finger", 0.10), 3, 42);
  ASSERT_EQ(a.scenes.size(), b.scenes.size());
  for (std::size_t i = 0; i < a.scenes.size(); ++i) {
    const SceneFrames fa = drawFamilyScene(Renderer::testkit, a.setup, a.scenes[i]);
    const SceneFrames fb = drawFamilyScene(Renderer::testkit, b.setup, b.scenes[i]);
    for (std::size_t k = 0; k < fa.frames.size(); ++k)
      EXPECT_EQ(fa.frames[k].pixels, fb.frames[k].pixels);
  }
}

TEST(FamilyScenes, ShareOutsideTheFrame) {
  // A 100 x 100 square with a quarter of it beyond each edge in turn (the
  // frame's pixels cover [-0.5, 639.5] x [-0.5, 479.5]).
  for (const PointF at : {PointF{-25.5, 100}, {564.5, 100}, {100, -25.5}, {100, 404.5}}) {
    const std::array<PointF, 4> q{at, PointF{at.x, at.y + 100}, PointF{at.x + 100, at.y + 100},
                                  PointF{at.x + 100, at.y}};
    EXPECT_NEAR(shareOutside(q, 640, 480), 0.25, 1e-12) << at.x << ", " << at.y;
  }
  // A corner cut off: the triangle beyond the bottom edge, 30 of the
  // diamond's half-height 50.
  const std::array<PointF, 4> d{PointF{300, 409.5}, {350, 459.5}, {300, 509.5}, {250, 459.5}};
  EXPECT_NEAR(shareOutside(d, 640, 480), 0.5 * 0.6 * 0.6, 1e-12);
  const std::array<PointF, 4> in{PointF{10, 10}, {10, 50}, {50, 50}, {50, 10}};
  EXPECT_EQ(shareOutside(in, 640, 480), 0.0);
}

}  // namespace
}  // namespace ostrel::sweep
