// The check against the printed design: the marker passes in many poses and
// camera conditions; squares that differ from it in one respect fail.
#include <gtest/gtest.h>

#include <cmath>

#include "detect/marker_check.h"
#include "detect/quad_fit.h"
#include "image_plane.h"
#include "printed_frames.h"
#include "support/stress_frames.h"
#include "tone_rendering.h"

namespace ostrel::test {
namespace {

// The name becomes the test's suffix, which gtest wants unique and made of letters and digits;
// hence `turnedMinus100` without a sign.
struct PassCase {
  const char *name;
  Pose pose;
};

class RealMarker : public ::testing::TestWithParam<PassCase> {};

TEST_P(RealMarker, IsFoundOnceWithItsCornersInOrder) {
  const render::MarkerFrame m = renderPrinted(GetParam().pose);
  const auto found = detectIn(m.frame);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_GE(found[0].score, 0.7f);
  // Covers outer and inner corners index by index, so a marker in the right place but numbered
  // from the wrong corner fails too.
  EXPECT_LT(cornerError(found[0], m.truth), 0.6);
}

INSTANTIATE_TEST_SUITE_P(
    Poses, RealMarker,
    ::testing::Values(PassCase{"upright", {120, 0}}, PassCase{"turned30", {120, 30}},
                      PassCase{"turned135", {90, 135}}, PassCase{"upsideDown", {150, 180}},
                      PassCase{"turnedMinus100", {200, -100}},
                      PassCase{"small", {48, 17, 0, 0, 320, 240, 0.8, 2}},
                      // Sides of 17-18 px: the inner square's sides are
                      // 8 or 9 px, and the profiles reach across the ring.
                      PassCase{"tiny", {17, 25, 0, 0, 320, 240, 0.6, 1}},
                      PassCase{"tinyTilted", {18, -40, 0.3, 0.2, 200, 300, 0.6, 1}},
                      PassCase{"large", {290, 10}}, PassCase{"tiltedRight", {140, 20, 0.35, 0}},
                      PassCase{"tiltedDown", {140, -50, 0, -0.35}},
                      PassCase{"tiltedBoth", {110, 75, 0.3, 0.25}},
                      PassCase{"blurred", {80, 40, 0, 0, 300, 200, 2.0, 0}},
                      PassCase{"noisy", {100, 60, 0.1, 0, 330, 250, 1.0, 6}},
                      PassCase{"nearCorner", {70, 5, 0, 0, 60, 60, 0.6, 1}}),
    [](const auto &info) { return std::string(info.param.name); });

// One respect in which a square differs from the printed marker.
struct FailCase {
  const char *name;
  void (*change)(render::MarkerParams &);
};

class NotTheMarker : public ::testing::TestWithParam<FailCase> {};

TEST_P(NotTheMarker, IsNotReported) {
  for (double rotation : {0.0, 33.0}) {
    // Made anew for each rotation, so the change is applied to the untouched design both times.
    render::MarkerParams p = printedMarker({120, rotation});
    GetParam().change(p);
    const render::Frame f = render::renderMarker(p).frame;
    EXPECT_TRUE(detectIn(f).empty()) << "turned " << rotation;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Squares, NotTheMarker,
    ::testing::Values(FailCase{"noDot", [](render::MarkerParams &p) { p.dot = false; }},
                      FailCase{"blackRingWithoutDot",
                               [](render::MarkerParams &p) {
                                 p.ring = render::grey(0);
                                 p.dot = false;
                               }},
                      FailCase{"filledSquare", [](render::MarkerParams &p) { p.ringWidth = 0.5; }},
                      FailCase{"thinRing", [](render::MarkerParams &p) { p.ringWidth = 0.1; }},
                      FailCase{"greyInside",
                               [](render::MarkerParams &p) { p.inside = render::grey(128); }},
                      FailCase{"wideRing", [](render::MarkerParams &p) { p.ringWidth = 0.38; }}),
    [](const auto &info) { return std::string(info.param.name); });

// The ring's printed shade and the camera's tone curve: any of them is the
// marker, scoring above the default minimum, its corners where they are.
struct ToneCase {
  const char *name;
  std::uint8_t ring;
  void (*tone)(render::Image &);
};

class AnyTone : public ::testing::TestWithParam<ToneCase> {};

render::Frame printedInTone(const ToneCase &c, double rotation, render::MarkerTruth &truth) {
  render::MarkerParams p = printedMarker({120, rotation, 0.1, 0, 320, 240, 0.8, 2});
  p.ring = render::grey(c.ring);
  render::MarkerFrame m = render::renderMarker(p);
  truth = m.truth;
  if (!c.tone) return m.frame;
  render::Image image = render::toImage(m.frame);
  c.tone(image);
  return render::toFrame(image);
}

TEST_P(AnyTone, IsFoundAboveTheDefaultMinimum) {
  for (double rotation : {0.0, 33.0}) {
    render::MarkerTruth truth;
    const render::Frame f = printedInTone(GetParam(), rotation, truth);
    const auto found = detectIn(f);
    ASSERT_EQ(found.size(), 1u) << "turned " << rotation;
    EXPECT_GE(found[0].score, defaultMinScore + 0.1f) << "turned " << rotation;
    // A tone curve moves the half-level crossing of a blurred edge (the
    // rivals' corners move as far on the sweep's tone families).
    EXPECT_LT(cornerError(found[0], truth), GetParam().tone ? 1.0 : 0.3) << "turned " << rotation;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shades, AnyTone,
    ::testing::Values(
        ToneCase{"blackInk", 13, nullptr}, ToneCase{"darkGrey", 51, nullptr},
        ToneCase{"grey35", 89, nullptr}, ToneCase{"grey65", 166, nullptr},
        ToneCase{"lightGrey", 204, nullptr},
        ToneCase{"power04", 128, [](render::Image &i) { render::applyPowerLaw(i, 0.4); }},
        ToneCase{"power25", 128, [](render::Image &i) { render::applyPowerLaw(i, 2.5); }},
        ToneCase{"sCurve", 128, [](render::Image &i) { render::applySCurve(i, 1.0); }},
        ToneCase{"localTone", 128,
                 [](render::Image &i) {
                   render::applyLocalTone(i, {50.0, 0.6});
                 }},
        ToneCase{"blackInkPower04", 13, [](render::Image &i) { render::applyPowerLaw(i, 0.4); }},
        ToneCase{"blackInkPower25", 13, [](render::Image &i) { render::applyPowerLaw(i, 2.5); }},
        ToneCase{"lightGreyPower25", 204, [](render::Image &i) { render::applyPowerLaw(i, 2.5); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AnyTone, TheDesignsShadeScoresHighest) {
  // The score still says how well the frame matches the printed design.
  render::MarkerTruth truth;
  const auto design = detectIn(printedInTone({"design", 128, nullptr}, 20, truth));
  ASSERT_EQ(design.size(), 1u);
  for (std::uint8_t ring : {13, 204}) {
    const auto other = detectIn(printedInTone({"other", ring, nullptr}, 20, truth));
    ASSERT_EQ(other.size(), 1u);
    EXPECT_GT(design[0].score, other[0].score) << "ring " << int(ring);
  }
}

// checkMarker at the true corners of a rendered marker.
MarkerCheck checkAtTruth(const render::MarkerFrame &m) {
  GreyImage grey;
  convertToGrey(packedRgbView(m.frame.data(), m.frame.width, m.frame.height), grey);
  Quad outer, inner;
  for (int k = 0; k < 4; ++k) {
    outer.corner[k] = {m.truth.outer[k].x, m.truth.outer[k].y};
    inner.corner[k] = {m.truth.inner[k].x, m.truth.inner[k].y};
  }
  return checkMarker(grey, outer, inner);
}

// Blur wider than the dot leaves a fraction of its darkness: the dot is
// judged against what the blur leaves of it, and the marker is found, its
// corners in order (the blur costs their precision).
TEST(DefocusedMarker, IsFoundWithItsDot) {
  const Pose poses[] = {{90, 20, 0, 0, 320, 240, 4.5, 1},
                        {60, -30, 0.1, 0, 320, 240, 3.5, 1},
                        {70, 110, 0, 0.1, 300, 260, 4.0, 2}};
  for (const Pose &pose : poses) {
    SCOPED_TRACE(pose.side);
    const render::MarkerFrame m = renderPrinted(pose);
    const auto found = detectIn(m.frame);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_LT(cornerError(found[0], m.truth), 2.0);
  }
}

TEST(RingContrast, MustStandAboveTheNoise) {
  render::MarkerParams p = printedMarker({120, 10});
  p.inside = p.background.colour = render::grey(180);
  p.ring = render::grey(168);
  // 12 grey levels below the paper tell the ring apart in a clean frame and
  // under mild noise...
  EXPECT_GT(checkAtTruth(render::renderMarker(p)).score, 0.5);
  p.effects.noiseSigma = 6;
  EXPECT_GT(checkAtTruth(render::renderMarker(p)).score, 0.5);
  // ...but not under noise whose readings spread by more than a quarter of that.
  p.effects.noiseSigma = 24;
  EXPECT_EQ(checkAtTruth(render::renderMarker(p)).score, 0.0);
  // And a few levels are too few in any frame.
  p.effects.noiseSigma = 0;
  p.ring = render::grey(175);
  EXPECT_EQ(checkAtTruth(render::renderMarker(p)).score, 0.0);
}

TEST(NotTheMarker, DotsBesideTwoCornersAreNotReported) {
  // The marker with a second dot drawn beside the opposite corner.
  const render::MarkerFrame m = renderPrinted({120, 20});
  // Drawn on a copy, so the frame with one dot stays as the control.
  render::Frame f = m.frame;
  const render::PointF c = m.truth.outer[2], i = m.truth.inner[2];
  // Goes on from inner to outer corner by half that distance again. With a 30 px ring the dot's
  // centre lies 15 px beyond both sides that meet there.
  const double dx = c.x + (c.x - i.x) / 2, dy = c.y + (c.y - i.y) / 2;
  for (int y = -4; y <= 4; ++y)
    for (int x = -4; x <= 4; ++x)
      if (x * x + y * y <= 16)
        f.set(static_cast<int>(dx) + x, static_cast<int>(dy) + y, render::grey(0));
  // Without this check the next one would also pass if the detector missed the pose altogether.
  EXPECT_FALSE(detectIn(m.frame).empty());
  EXPECT_TRUE(detectIn(f).empty());
}

TEST(RealMarker, IsFoundWithItsDotBeyondTheBorder) {
  // Turned 45 degrees by the left border: the dot alone lies outside, the
  // other three corners show blank paper, so the dot can only be there.
  const render::MarkerFrame m = renderPrinted({80, 45, 0, 0, 61, 200});
  ASSERT_LT(m.truth.dot.x, -5);
  const auto found = detectIn(m.frame);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_LT(cornerError(found[0], m.truth), 0.3);
  // With the dot in view the marker scores higher.
  const auto inView = detectIn(renderPrinted({80, -135, 0, 0, 61, 200}).frame);
  ASSERT_EQ(inView.size(), 1u);
  EXPECT_GT(inView[0].score, found[0].score);
}

TEST(MarkerFreeFrames, GiveNothing) {
  const int w = 640, h = 480;
  std::vector<render::Frame> frames;
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    frames.push_back(render::noiseFrame(w, h, seed));
    frames.push_back(render::noiseFrame(w, h, seed, 100, 160, true));
    frames.push_back(render::blobFrame(w, h, 80, seed));
  }
  frames.push_back(render::uniformFrame(w, h, render::grey(230)));
  frames.push_back(render::checkerboardFrame(w, h, 40, render::grey(20), render::grey(230)));
  frames.push_back(
      render::plainSquareFrame(w, h, 320, 240, 150, 20, render::grey(128), render::grey(255)));
  for (const render::Frame &f : frames) EXPECT_TRUE(detectIn(f).empty());
  for (const stress::StressCase &c : stress::stressCases()) {
    const stress::Image img = c.make(w, h);
    render::Frame f(w, h);
    // The bytes replace the pixel buffer whole, so the case is made at the frame's own width and
    // height.
    f.pixels = img.bytes;
    EXPECT_TRUE(detectIn(f).empty()) << c.name;
  }
}

struct QuadCase {
  const char *name;
  Quad quad;
  bool usable;
};

class Outline : public ::testing::TestWithParam<QuadCase> {};

TEST_P(Outline, IsUsableOnlyWhenConvexCounterClockwiseAndNotDegenerate) {
  EXPECT_EQ(isUsableQuad(GetParam().quad, 3.0), GetParam().usable);
}

// Image y points down, so `square`, from (10, 10) down, right and up, runs counter-clockwise as
// seen; `clockwise` has the same corners in the other direction and `bowTie` has them in an order
// whose sides cross. Ordered comparisons with NaN are false, so `notANumber` catches a check that
// only rejects values that are too small.
INSTANTIATE_TEST_SUITE_P(
    Quads, Outline,
    ::testing::Values(QuadCase{"square", {{{10, 10}, {10, 50}, {50, 50}, {50, 10}}}, true},
                      QuadCase{"perspective", {{{10, 10}, {14, 50}, {60, 56}, {50, 4}}}, true},
                      QuadCase{"clockwise", {{{10, 10}, {50, 10}, {50, 50}, {10, 50}}}, false},
                      QuadCase{"bowTie", {{{10, 10}, {50, 50}, {10, 50}, {50, 10}}}, false},
                      QuadCase{"threeInALine", {{{10, 10}, {10, 30}, {10, 50}, {50, 10}}}, false},
                      QuadCase{"repeatedCorner", {{{10, 10}, {10, 10}, {50, 50}, {50, 10}}}, false},
                      QuadCase{"sliver", {{{10, 10}, {12, 50}, {14, 10.5}, {13, 10}}}, false},
                      QuadCase{"tiny", {{{10, 10}, {10, 12}, {12, 12}, {12, 10}}}, false},
                      QuadCase{"reflex", {{{10, 10}, {10, 50}, {50, 50}, {20, 20}}}, false},
                      QuadCase{"notANumber", {{{NAN, 10}, {10, 50}, {50, 50}, {50, 10}}}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Outlines as the tracer gives them: a closed chain of 8-neighbour steps.
std::vector<OutlinePixel> chainThrough(const std::vector<OutlinePixel> &corners) {
  std::vector<OutlinePixel> out;
  for (std::size_t k = 0; k < corners.size(); ++k) {
    OutlinePixel a = corners[k];
    const OutlinePixel b = corners[(k + 1) % corners.size()];
    // The end corner is left for the next side to add, so corners are not doubled and the closed
    // chain does not repeat its first pixel: the 60 px square gives 240 pixels.
    while (a.x != b.x || a.y != b.y) {
      out.push_back(a);
      // Each axis moves by the sign of what is left, so the path is diagonal until one axis is
      // used up. From (80, 80) to (48, 82) that is 2 steps to (78, 82), then 30 to the left.
      a.x += (b.x > a.x) - (b.x < a.x);
      a.y += (b.y > a.y) - (b.y < a.y);
    }
  }
  return out;
}

TEST(QuadFit, KeepsFourCornersAndRejectsOtherShapes) {
  QuadFitScratch scratch;
  Quad q;
  // Clockwise on the image, as the tracer runs.
  EXPECT_TRUE(fitQuad(chainThrough({{20, 20}, {80, 20}, {80, 80}, {20, 80}}), scratch, q));
  EXPECT_FALSE(fitQuad(chainThrough({{20, 20}, {80, 20}, {50, 80}}), scratch, q));
  EXPECT_FALSE(
      fitQuad(chainThrough({{20, 20}, {60, 20}, {80, 40}, {80, 80}, {20, 80}}), scratch, q));
  // A corner that blur cut off, 6 px of a 60 px square, still gives four
  // corners, each near one of the square's.
  ASSERT_TRUE(
      fitQuad(chainThrough({{20, 20}, {80, 20}, {80, 74}, {74, 80}, {20, 80}}), scratch, q));
  for (const Vec2 &c : q.corner) {
    double nearest = 1e9;
    for (const Vec2 &s : {Vec2{20, 20}, Vec2{80, 20}, Vec2{80, 80}, Vec2{20, 80}})
      nearest = std::min(nearest, std::hypot(c.x - s.x, c.y - s.y));
    EXPECT_LT(nearest, 6.5);
  }
  // So does a side bent by a couple of pixels (a seam between thresholds).
  EXPECT_TRUE(
      fitQuad(chainThrough({{20, 20}, {80, 20}, {80, 80}, {48, 82}, {20, 80}}), scratch, q));
  std::vector<OutlinePixel> circle;
  for (int i = 0; i < 400; ++i) {
    const double a = -2 * 3.14159265358979 * i / 400;
    const OutlinePixel p{static_cast<int>(std::lround(100 + 40 * std::cos(a))),
                         static_cast<int>(std::lround(100 + 40 * std::sin(a)))};
    if (circle.empty() || p.x != circle.back().x || p.y != circle.back().y) circle.push_back(p);
  }
  EXPECT_FALSE(fitQuad(circle, scratch, q));
}

}  // namespace
}  // namespace ostrel::test
