// ostrel-detect on frames that hold the printed marker: rendered camera-like
// frames and the picture ostrel-marker writes. The corners must be where the
// renderer drew them, starting at the corner by the dot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "overlay.h"
#include "printed_scene.h"
#include "read_image.h"
#include "tool_files.h"
#include "write_png.h"

namespace ostrel::tooltest {
namespace {

const std::string detectTool = OSTREL_DETECT_PATH;
const std::string markerTool = OSTREL_MARKER_PATH;

struct Found {
  int x[8], y[8];
};

// The corners of one JSON line, or nothing when it reports no marker.
std::optional<Found> cornersOfJson(const std::string &line) {
  Found f;
  for (const auto &[key, first] : {std::pair{"\"outer\":", 0}, {"\"inner\":", 4}}) {
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return std::nullopt;
    int *x = f.x + first, *y = f.y + first;
    const int n =
        std::sscanf(line.c_str() + at + std::strlen(key), "[[%d,%d],[%d,%d],[%d,%d],[%d,%d]]",
                    &x[0], &y[0], &x[1], &y[1], &x[2], &y[2], &x[3], &y[3]);
    if (n != 8) return std::nullopt;
  }
  return f;
}

void expectNear(const Found &f, const render::MarkerTruth &truth, double tolerance) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(f.x[i], truth.outer[i].x, tolerance) << "outer " << i;
    EXPECT_NEAR(f.y[i], truth.outer[i].y, tolerance) << "outer " << i;
    EXPECT_NEAR(f.x[4 + i], truth.inner[i].x, tolerance) << "inner " << i;
    EXPECT_NEAR(f.y[4 + i], truth.inner[i].y, tolerance) << "inner " << i;
  }
}

render::MarkerFrame cameraFrame(double rotation, double size, int width = 640, int height = 480) {
  sample::SceneParams s;
  s.pose = {width, height, width / 2.0, height / 2.0, size, 1.5, rotation, 0.15, -0.1};
  s.effects.blurSigma = 0.8;
  s.effects.noiseSigma = 2.0;
  return sample::renderPrintedMarker(s);
}

void writeFrame(const std::string &path, const render::Frame &f) {
  ASSERT_EQ(imageio::writePng(path, {f.width, f.height, f.pixels}), "");
}

TEST(DetectMarker, FindsRenderedMarkersOfSeveralSizesInOneRun) {
  TempDir dir;
  // Different frame sizes in one batch: the library is set up afresh for each.
  const render::MarkerFrame frames[] = {cameraFrame(20, 150), cameraFrame(-35, 90, 400, 300),
                                        cameraFrame(200, 200)};
  std::vector<std::string> args{"--json"};
  for (int i = 0; i < 3; ++i) {
    args.push_back(dir.path(std::string("f").append(std::to_string(i)).append(".png")));
    writeFrame(args.back(), frames[i].frame);
  }
  const RunResult r = run(detectTool, args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const std::optional<Found> f = cornersOfJson(out[i]);
    ASSERT_TRUE(f) << out[i];
    expectNear(*f, frames[i].truth, 5.0);
  }
}

TEST(DetectMarker, OverlayShowsWhatWasFound) {
  TempDir dir;
  const render::MarkerFrame m = cameraFrame(10, 160);
  writeFrame(dir.path("f.png"), m.frame);
  const RunResult r =
      run(detectTool, {"--json", "--overlay", dir.path("o.png"), dir.path("f.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::optional<Found> f = cornersOfJson(r.out);
  ASSERT_TRUE(f) << r.out;
  const imageio::ReadResult o = imageio::readImage(dir.path("o.png"));
  ASSERT_TRUE(o.ok()) << o.error;
  auto colourAt = [&](int x, int y) {
    const std::uint8_t *p = o.image.pixels.data() + (std::size_t(y) * o.image.width + x) * 3;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  auto midpoint = [&](int a, int b) {
    return colourAt((f->x[a] + f->x[b]) / 2, (f->y[a] + f->y[b]) / 2);
  };
  using detect::Rgb;
  auto rgb = [](Rgb c) { return std::array<int, 3>{c.r, c.g, c.b}; };
  EXPECT_EQ(midpoint(0, 1), rgb(detect::outerColour));
  EXPECT_EQ(midpoint(6, 7), rgb(detect::innerColour));
  EXPECT_EQ(midpoint(2, 6), rgb(detect::pairColour));
  // The red ring round corner 0: radius max(6, 480 / 60) = 8.
  EXPECT_EQ(colourAt(f->x[0], f->y[0] - 8), rgb(detect::originColour));
}

TEST(DetectMarker, ThePrintablePictureIsFoundDotCornerFirst) {
  TempDir dir;
  ASSERT_EQ(run(markerTool, {"--size", "200", "--margin", "50", dir.path("m.png")}).status, 0);
  const RunResult r = run(detectTool, {"--json", dir.path("m.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::optional<Found> f = cornersOfJson(r.out);
  ASSERT_TRUE(f) << r.out;
  render::MarkerTruth truth;
  // Pixels 50..249 are the outer square, 100..199 the inner one; the dot is
  // by the top-left corner, and the corners run counter-clockwise.
  truth.outer = {{{50, 50}, {50, 249}, {249, 249}, {249, 50}}};
  truth.inner = {{{99.5, 99.5}, {99.5, 199.5}, {199.5, 199.5}, {199.5, 99.5}}};
  expectNear(*f, truth, 4.0);
}

TEST(DetectMarker, ProfileTimesEveryStageAndChangesNoResult) {
  TempDir dir;
  writeFrame(dir.path("f.png"), cameraFrame(30, 140).frame);
  const RunResult plain = run(detectTool, {"--json", dir.path("f.png")});
  const RunResult profiled = run(detectTool, {"--json", "--profile", dir.path("f.png")});
  ASSERT_EQ(profiled.status, 0) << profiled.err;
  const std::optional<Found> a = cornersOfJson(plain.out), b = cornersOfJson(profiled.out);
  ASSERT_TRUE(a && b) << profiled.out;
  EXPECT_TRUE(std::equal(a->x, a->x + 8, b->x) && std::equal(a->y, a->y + 8, b->y));
  for (const char *stage : {"toGray", "gaussianSmooth", "detectEdges", "dilate", "erode",
                            "findShapes", "pairShapes", "findPattern"}) {
    EXPECT_NE(profiled.out.find(std::string("\"").append(stage).append("\":")), std::string::npos)
        << stage;
  }
  const RunResult text = run(detectTool, {"--profile", dir.path("f.png"), dir.path("f.png")});
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.err.find(dir.path("f.png") + ": profile: toGray "), std::string::npos) << text.err;
  EXPECT_NE(text.err.find("profile, mean of 2 files: toGray "), std::string::npos) << text.err;
}

}  // namespace
}  // namespace ostrel::tooltest
