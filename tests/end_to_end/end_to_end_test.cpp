// The whole library on rendered camera frames: the marker is found, its
// corners land on the ring's corners, output 0 is the dotted corner and the
// order is counter-clockwise; frames without a marker leave the outputs alone.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "ostrel/ostrel.h"
#include "render.h"
#include "support/detection.h"

namespace ostrel::test {
namespace {

// Pixels between a reported corner and the drawn one: an outline runs along
// the edge pixels beside the ring's boundary and cuts its blurred corners.
constexpr double tolerance = 6.0;

struct Pose {
  const char *name;
  double cx, cy, size, rotation, tiltX, tiltY;
  render::Effects effects;
  render::Background background = {};
};

void PrintTo(const Pose &p, std::ostream *os) {
  *os << p.name << " (centre " << p.cx << "," << p.cy << ", size " << p.size << ", rotation "
      << p.rotation << ", tilt " << p.tiltX << "," << p.tiltY << ")";
}

render::MarkerParams paramsFor(const Pose &pose) {
  render::MarkerParams p;
  p.centerX = pose.cx, p.centerY = pose.cy, p.size = pose.size;
  p.rotationDeg = pose.rotation, p.tiltX = pose.tiltX, p.tiltY = pose.tiltY;
  p.effects = pose.effects;
  p.background = pose.background;
  return p;
}

class FindsMarker : public ::testing::TestWithParam<Pose> {};

TEST_P(FindsMarker, ReportsOrderedCornersOfRingAndDot) {
  const render::MarkerFrame m = render::renderMarker(paramsFor(GetParam()));
  const Detection d = detect(m.frame);
  ASSERT_EQ(d.found, 1);
  const Verdict v = judge(d, m.truth);
  EXPECT_LE(v.outerError, tolerance);
  EXPECT_LE(v.innerError, tolerance);
  EXPECT_TRUE(v.dotFirst);
  EXPECT_TRUE(v.sameOrder);
  EXPECT_TRUE(v.counterClockwise);
}

TEST_P(FindsMarker, SecondCallGivesTheSameResult) {
  const render::MarkerFrame m = render::renderMarker(paramsFor(GetParam()));
  initOstrel(m.frame.width, m.frame.height);
  Detection a, b;
  a.found = findPattern(a.x.data(), a.y.data(), m.frame.data(), m.frame.width, m.frame.height);
  b.found = findPattern(b.x.data(), b.y.data(), m.frame.data(), m.frame.width, m.frame.height);
  finishOstrel();
  EXPECT_EQ(a.found, b.found);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
}

const render::Effects camera{0.3, 30, 1.0, 3.0, 11};
const render::Background texture{render::BackgroundKind::texture, render::grey(235), 40, 24};
// Dark specks too small to pass for a shape; larger blobs that the scan meets
// before the marker would be taken for its outline.
const render::Background specks{render::BackgroundKind::clutter, render::grey(240), 140, 5, 80};

INSTANTIATE_TEST_SUITE_P(
    Poses, FindsMarker,
    ::testing::Values(Pose{"Upright", 320, 240, 160, 0, 0, 0, camera},
                      Pose{"Sharp", 320, 240, 160, 0, 0, 0, {}},
                      Pose{"Rotated30", 300, 250, 140, 30, 0, 0, camera},
                      Pose{"Rotated135", 340, 230, 180, 135, 0, 0, camera},
                      Pose{"Rotated250Small", 150, 120, 100, 250, 0, 0, camera},
                      Pose{"TiltedRight", 400, 260, 150, 10, 0.25, 0, camera},
                      Pose{"TiltedUp", 260, 220, 150, 300, 0, -0.25, camera},
                      Pose{"TiltedBoth", 330, 250, 200, 80, 0.2, 0.2, camera},
                      Pose{"StrongLightAndNoise", 320, 240, 160, 45, 0, 0, {0.6, 200, 1.2, 6.0, 3}},
                      Pose{"Textured", 320, 240, 160, 20, 0.1, 0, camera, texture},
                      Pose{"Cluttered", 320, 240, 160, 200, 0, 0.1, camera, specks}),
    [](const auto &info) { return std::string(info.param.name); });

// Every twenty degrees, with a mild tilt that changes with the angle.
std::vector<Pose> turningPoses() {
  std::vector<Pose> poses;
  for (int i = 0; i < 18; ++i) {
    const double angle = 7 + 20 * i;
    poses.push_back({"Turning",
                     300 + 3.0 * i,
                     230 + 2.0 * i,
                     130,
                     angle,
                     0.15 * (i % 3 - 1),
                     0.1 * (i % 2),
                     {0.3, angle, 1.0, 3.0, static_cast<std::uint64_t>(i)}});
  }
  return poses;
}

INSTANTIATE_TEST_SUITE_P(Turning, FindsMarker, ::testing::ValuesIn(turningPoses()));

// One set-up serving frames of different content in turn: a busy frame
// (whose searches stop once two shapes are found, leaving most of its edge
// map behind in the trace buffer), a sparse one, one without a marker, the
// busy one again. Each must get the answer that a fresh set-up gives it;
// repeating one frame could not show this, since it rewrites exactly the
// pixels the previous run left marked.
TEST(FrameSequence, EveryFrameGetsTheAnswerOfAFreshStart) {
  // The busy frame's marker lies at the left, so the scan finds it early
  // and leaves the edges of the texture right of it unsearched.
  const render::Background fineTexture{render::BackgroundKind::texture, render::grey(200), 110, 5};
  const render::Frame busy =
      render::renderMarker(paramsFor(Pose{"Busy", 150, 240, 150, 200, 0, 0.1, {}, fineTexture}))
          .frame;
  const render::Frame textured =
      render::renderMarker(paramsFor(Pose{"Textured", 200, 250, 170, 20, 0.1, 0, camera, texture}))
          .frame;
  const render::Frame sparse =
      render::renderMarker(paramsFor(Pose{"Sharp", 470, 250, 140, 35, 0, 0, {}})).frame;
  const render::Frame blank = render::uniformFrame(640, 480, render::grey(250));
  const render::Frame noisy = render::noiseFrame(640, 480, 9, 108, 147);
  const std::vector<const render::Frame *> sequence{&busy,   &sparse,   &blank,  &busy, &noisy,
                                                    &sparse, &textured, &sparse, &busy};
  std::vector<Detection> fresh;
  for (const render::Frame *f : sequence) fresh.push_back(detect(*f));
  initOstrel(640, 480);
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    Detection d;
    d.found = findPattern(d.x.data(), d.y.data(), sequence[i]->data(), 640, 480);
    EXPECT_EQ(d.found, fresh[i].found) << "frame " << i;
    EXPECT_EQ(d.x, fresh[i].x) << "frame " << i;
    EXPECT_EQ(d.y, fresh[i].y) << "frame " << i;
  }
  finishOstrel();
  // The sequence holds frames with and without a marker.
  EXPECT_EQ(fresh[0].found, 1);
  EXPECT_EQ(fresh[1].found, 1);
  EXPECT_EQ(fresh[2].found, 0);
}

struct Empty {
  const char *name;
  render::Frame frame;
};

void PrintTo(const Empty &e, std::ostream *os) { *os << e.name; }

class NoMarker : public ::testing::TestWithParam<Empty> {};

TEST_P(NoMarker, ReturnsZeroAndLeavesOutputsUntouched) {
  const Detection d = detect(GetParam().frame);
  EXPECT_EQ(d.found, 0);
  EXPECT_TRUE(d.untouched());
}

render::Frame squareWithCamera() {
  render::Frame f =
      render::plainSquareFrame(320, 240, 160, 120, 100, 20, render::grey(128), render::grey(240));
  render::applyEffects(f, camera);
  return f;
}

// A grey card seen by the camera: light, blur and strong sensor noise.
render::Frame cameraNoise() {
  render::Frame f = render::uniformFrame(320, 240, render::grey(128));
  render::applyEffects(f, {0.3, 0, 1.0, 12.0, 5});
  return f;
}

render::Frame markerOf(int w, int h) {
  render::MarkerParams p;
  p.width = w, p.height = h, p.centerX = w / 2.0, p.centerY = h / 2.0, p.size = 4;
  p.dotRadius = 1;
  return render::renderMarker(p).frame;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, NoMarker,
    ::testing::Values(Empty{"White", render::uniformFrame(320, 240, render::grey(255))},
                      Empty{"Black", render::uniformFrame(320, 240, render::grey(0))},
                      Empty{"Colour", render::uniformFrame(97, 61, {30, 160, 90})},
                      Empty{"Noise", render::noiseFrame(320, 240, 9, 108, 147)},
                      Empty{"CameraNoise", cameraNoise()},
                      Empty{"ColourNoise", render::noiseFrame(101, 77, 10, 100, 140, true)},
                      Empty{"PlainSquare", squareWithCamera()}, Empty{"SixWide", markerOf(6, 40)},
                      Empty{"SixHigh", markerOf(40, 6)},
                      Empty{"OnePixel", render::uniformFrame(1, 1, render::grey(0))}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::test
