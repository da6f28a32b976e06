// ostrel-detect on frames that hold the printed marker: rendered camera-like
// frames and the picture ostrel-marker writes. The corners must be where the
// renderer drew them, starting at the corner by the dot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "overlay.h"
#include "read_image.h"
#include "scene.h"
#include "tool_files.h"
#include "write_png.h"

namespace ostrel::tooltest {
namespace {

// Runs the two command-line tools as child programs and checks what they print, write and return.
// Most tests draw a frame with known corner positions, save it as a PNG in a temporary folder, run
// the detector on it, and parse its standard output back into numbers to compare with the drawn
// truth. Two small parsers serve the two JSON forms: whole-pixel corners under --compat, and the
// default report with id, score, sub-pixel corners and an optional pose. Overlay tests also read
// the written picture back and look at single pixels. Corner order matters throughout, since
// results and truth are compared index by index.
const std::string detectTool = OSTREL_DETECT_PATH;
const std::string markerTool = OSTREL_MARKER_PATH;

// Indices 0 to 3 are the outer corners and 4 to 7 the inner ones, so outer corner i pairs with
// inner corner i + 4.
struct Found {
  int x[8], y[8];
};

// The corners of one JSON line, or nothing when it reports no marker.
std::optional<Found> cornersOfJson(const std::string &line) {
  Found f;
  // The number beside each key is the index of its first corner in Found, so both squares go
  // through the same parsing code.
  for (const auto &[key, first] : {std::pair{"\"outer\":", 0}, {"\"inner\":", 4}}) {
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return std::nullopt;
    int *x = f.x + first, *y = f.y + first;
    // sscanf returns how many numbers it stored, and 8 means four full x,y pairs. The %d fields
    // accept whole numbers only: on "49.5," the first field takes 49, the following '.' does not
    // match the comma, and the count stops at 1.
    const int n =
        std::sscanf(line.c_str() + at + std::strlen(key), "[[%d,%d],[%d,%d],[%d,%d],[%d,%d]]",
                    &x[0], &y[0], &x[1], &y[1], &x[2], &y[2], &x[3], &y[3]);
    if (n != 8) return std::nullopt;
  }
  return f;
}

// Compares corner i with truth corner i, so the right square reported from another starting corner
// or in the other direction fails too. The tolerance applies to x and y separately, not to the
// distance between the points.
void expectNear(const Found &f, const render::MarkerTruth &truth, double tolerance) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(f.x[i], truth.outer[i].x, tolerance) << "outer " << i;
    EXPECT_NEAR(f.y[i], truth.outer[i].y, tolerance) << "outer " << i;
    EXPECT_NEAR(f.x[4 + i], truth.inner[i].x, tolerance) << "inner " << i;
    EXPECT_NEAR(f.y[4 + i], truth.inner[i].y, tolerance) << "inner " << i;
  }
}

// Draws a marker sheet in the middle of the frame, with blur and noise added, and returns the
// picture together with its true corners. With the default size the centre is (320, 240); dividing
// by 2.0 keeps the half pixel of an odd size. The default id 0 is the one the tests look for in
// "marker id 0".
render::MarkerFrame cameraFrame(double rotation, double size, int width = 640, int height = 480,
                                int id = 0) {
  scene::SheetScene s;
  s.id = id;
  s.pose = {width, height, width / 2.0, height / 2.0, size, 1.5, rotation, 0.15, -0.1};
  s.effects.blurSigma = 0.8;
  s.effects.noiseSigma = 2.0;
  return scene::drawSheetScene(s);
}

// The ASSERT inside this helper returns from the helper only. A failed write marks the test as
// failed, but the calling test goes on and runs the tool without a good input file.
void writeFrame(const std::string &path, const render::Frame &f) {
  ASSERT_EQ(imageio::writePng(path, {f.width, f.height, f.pixels}), "");
}

TEST(DetectMarker, FindsRenderedMarkersOfSeveralSizesInOneRun) {
  TempDir dir;
  // Different frame sizes in one batch: the library is set up afresh for each.
  const render::MarkerFrame frames[] = {cameraFrame(20, 150), cameraFrame(-35, 90, 400, 300),
                                        cameraFrame(200, 200)};
  // With --compat the corners are printed as whole numbers, which is the form cornersOfJson can
  // read.
  std::vector<std::string> args{"--json", "--compat"};
  for (int i = 0; i < 3; ++i) {
    args.push_back(dir.path(std::string("f").append(std::to_string(i)).append(".png")));
    writeFrame(args.back(), frames[i].frame);
  }
  const RunResult r = run(detectTool, args);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> out = lines(r.out);
  // One output line per input file, in the order of the arguments; the loop below relies on this
  // when it pairs out[i] with frames[i].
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
      run(detectTool, {"--json", "--compat", "--overlay", dir.path("o.png"), dir.path("f.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::optional<Found> f = cornersOfJson(r.out);
  ASSERT_TRUE(f) << r.out;
  const imageio::ReadResult o = imageio::readImage(dir.path("o.png"));
  ASSERT_TRUE(o.ok()) << o.error;
  // Reads one pixel from rows of 3-byte pixels without padding: in a picture 640 wide, (10, 2)
  // starts at byte (2 * 640 + 10) * 3 = 3870. There is no range check, so the point must lie
  // inside the picture.
  auto colourAt = [&](int x, int y) {
    const std::uint8_t *p = o.image.pixels.data() + (std::size_t(y) * o.image.width + x) * 3;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // Takes indices into Found. The pairs used below are 0-1 for an outer side, 6-7 for an inner
  // side, and 2-6 for the line that joins an outer corner to its inner partner.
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
  const RunResult r = run(detectTool, {"--json", "--compat", dir.path("m.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::optional<Found> f = cornersOfJson(r.out);
  ASSERT_TRUE(f) << r.out;
  render::MarkerTruth truth;
  // Pixels 50..249 are the outer square, 100..199 the inner one; the dot is
  // by the top-left corner, and the corners run counter-clockwise.
  truth.outer = {{{50, 50}, {50, 249}, {249, 249}, {249, 50}}};
  truth.inner = {{{99.5, 99.5}, {99.5, 199.5}, {199.5, 199.5}, {199.5, 99.5}}};
  // The tolerance is far below the side lengths of 199 and 100 pixels, so an answer that starts at
  // the wrong corner cannot pass.
  expectNear(*f, truth, 4.0);
}

// --profile times the library call of the mode that runs, and changes no
// result; the stages one by one are ostrel-profile's.
TEST(DetectMarker, ProfileTimesTheCallOfTheModeThatRuns) {
  TempDir dir;
  writeFrame(dir.path("f.png"), cameraFrame(30, 140).frame);
  for (const bool compat : {true, false}) {
    std::vector<std::string> args{"--json", dir.path("f.png")};
    // Options are inserted at the front, which leaves the file path as the last argument in all
    // the runs of this loop.
    if (compat) args.insert(args.begin(), "--compat");
    const RunResult plain = run(detectTool, args);
    args.insert(args.begin(), "--profile");
    const RunResult profiled = run(detectTool, args);
    ASSERT_EQ(profiled.status, 0) << profiled.err;
    const std::string call = compat ? "findPattern" : "ostrel_detect";
    // The searched text starts with the comma before the profile member, so that erasing from here
    // leaves the rest of the JSON line well formed.
    const std::size_t at = profiled.out.find(",\"profile\":{\"" + call + "\":");
    ASSERT_NE(at, std::string::npos) << profiled.out;
    // Without the timing, the line is the unprofiled one.
    std::string withoutTiming = profiled.out;
    // Erases from the comma up to and including the first '}' after it. With the comma at 100 and
    // the brace at 130 the length is 130 + 1 - 100 = 31. This holds as long as the profile object
    // has no object nested inside it.
    withoutTiming.erase(at, withoutTiming.find('}', at) + 1 - at);
    EXPECT_EQ(withoutTiming, plain.out);
    for (const char *stage : {"toGray", "gaussianSmooth", "findShapes", "grey"}) {
      EXPECT_EQ(profiled.out.find(stage), std::string::npos) << stage;
    }
  }
  // The same file is given twice so that the report has a mean over 2 files to print as well as a
  // line per file. In text mode the timings go to stderr, apart from the results on stdout.
  const RunResult text = run(detectTool, {"--profile", dir.path("f.png"), dir.path("f.png")});
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.err.find(dir.path("f.png") + ": profile: ostrel_detect "), std::string::npos)
      << text.err;
  EXPECT_NE(text.err.find("profile, mean of 2 files: ostrel_detect "), std::string::npos)
      << text.err;
  const RunResult compat = run(detectTool, {"--compat", "--profile", dir.path("f.png")});
  EXPECT_NE(compat.err.find(": profile: findPattern "), std::string::npos) << compat.err;
}

// ---- The validated markers, the tool's default answer -----------------

struct ValidatedLine {
  int id = -2;
  float score = 0;
  float outer[4][2] = {}, inner[4][2] = {};
  bool hasPose = false;
  double rotation[9] = {}, translation[3] = {}, error = 0;
};

// The markers of one JSON line of the default report.
std::vector<ValidatedLine> markersOfJson(const std::string &line) {
  std::vector<ValidatedLine> out;
  std::size_t at = line.find("\"markers\":[");
  while (at != std::string::npos) {
    at = line.find("{\"id\":", at);
    if (at == std::string::npos) break;
    ValidatedLine m;
    const char *p = line.c_str() + at;
    // Pointers to the rows of the two corner arrays, so that o[i][0] is x and o[i][1] is y of
    // outer corner i.
    float(*o)[2] = m.outer;
    float(*n)[2] = m.inner;
    const int got = std::sscanf(
        p,
        "{\"id\":%d,\"score\":%f,\"outer\":[[%f,%f],[%f,%f],[%f,%f],[%f,%f]],\"inner\":[[%f,%f],"
        "[%f,%f],[%f,%f],[%f,%f]]",
        &m.id, &m.score, &o[0][0], &o[0][1], &o[1][0], &o[1][1], &o[2][0], &o[2][1], &o[3][0],
        &o[3][1], &n[0][0], &n[0][1], &n[1][0], &n[1][1], &n[2][0], &n[2][1], &n[3][0], &n[3][1]);
    // 18 is the id, the score and 8 corners of two coordinates each.
    if (got != 18) break;
    // This may be the brace that closes the nested pose object rather than the marker itself.
    // Either serves, since the next round only searches onwards from here for the next {"id":.
    const std::size_t end = line.find('}', at);
    const std::size_t pose = line.find("\"pose\":{\"rotation\":[", at);
    // A pose belongs to this marker only if it comes before the next one starts. With markers at
    // 20 and 400 and a pose at 600, the first marker gets none. After the last marker find returns
    // npos, the largest value, so a pose found there is accepted. Searching from at + 1 steps over
    // this marker's own opening.
    if (pose != std::string::npos && pose < line.find("{\"id\":", at + 1)) {
      double *r = m.rotation, *t = m.translation;
      // 13 is nine rotation numbers, three translation numbers and the error; with fewer the
      // marker counts as having no pose.
      m.hasPose =
          std::sscanf(
              line.c_str() + pose,
              "\"pose\":{\"rotation\":[%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf],\"translation\":["
              "%lf,%lf,%lf],\"reprojection_error\":%lf",
              &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6], &r[7], &r[8], &t[0], &t[1], &t[2],
              &m.error) == 13;
    }
    out.push_back(m);
    at = end;
  }
  return out;
}

// The same index-by-index check as expectNear, for the fractional corners of the default report.
void expectWithin(const ValidatedLine &m, const render::MarkerTruth &truth, double tolerance) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(m.outer[i][0], truth.outer[i].x, tolerance) << "outer " << i;
    EXPECT_NEAR(m.outer[i][1], truth.outer[i].y, tolerance) << "outer " << i;
    EXPECT_NEAR(m.inner[i][0], truth.inner[i].x, tolerance) << "inner " << i;
    EXPECT_NEAR(m.inner[i][1], truth.inner[i].y, tolerance) << "inner " << i;
  }
}

TEST(DetectValidated, ReportsSubPixelCornersAndAScoreByDefault) {
  TempDir dir;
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
    const std::vector<ValidatedLine> markers = markersOfJson(out[i]);
    ASSERT_EQ(markers.size(), 1u) << out[i];
    EXPECT_GT(markers[0].score, 0.5f);
    EXPECT_EQ(markers[0].id, 0);  // the plain marker
    // No --camera was given, so no pose may be reported.
    EXPECT_FALSE(markers[0].hasPose);
    // Whole-pixel corners are 2 to 3.5 px off; these must be within one.
    expectWithin(markers[0], frames[i].truth, 1.0);
  }
  // args[0] is "--json", so args[1] is the path of the first frame; this run gives the text form
  // for it.
  const RunResult text = run(detectTool, {args[1]});
  // rfind with position 0 can match only at the very start, so a result of 0 means the output
  // begins with this text.
  EXPECT_EQ(text.out.rfind(args[1] + ": marker id 0 score ", 0), 0u) << text.out;
  EXPECT_NE(text.out.find(" outer ("), std::string::npos) << text.out;
}

// The id is in every form of the answer: the text line, the JSON object and
// the overlay's label under the marker.
TEST(DetectValidated, PrintsAndWritesTheMarkersId) {
  TempDir dir;
  const render::MarkerFrame m = cameraFrame(25, 160, 640, 480, 77);
  writeFrame(dir.path("f.png"), m.frame);
  const RunResult text = run(detectTool, {dir.path("f.png")});
  EXPECT_EQ(text.out.rfind(dir.path("f.png") + ": marker id 77 score ", 0), 0u) << text.out;
  const RunResult json = run(detectTool, {"--json", dir.path("f.png")});
  const std::vector<ValidatedLine> markers = markersOfJson(json.out);
  ASSERT_EQ(markers.size(), 1u) << json.out;
  EXPECT_EQ(markers[0].id, 77);
  ASSERT_EQ(run(detectTool, {"--overlay", dir.path("o.png"), dir.path("f.png")}).status, 0);
  const imageio::ReadResult overlay = imageio::readImage(dir.path("o.png"));
  ASSERT_TRUE(overlay.ok()) << overlay.error;
  double bottom = 0;
  // Image y grows downwards, so the largest y among the outer corners is the marker's lowest
  // point.
  for (const auto &corner : markers[0].outer) bottom = std::max(bottom, double(corner[1]));
  int green = 0;
  // Starting 3 rows below the lowest corner keeps the count to what is drawn under the marker.
  for (int y = static_cast<int>(bottom) + 3; y < overlay.image.height; ++y)
    for (int x = 0; x < overlay.image.width; ++x) {
      const std::uint8_t *p = &overlay.image.pixels[(std::size_t(y) * overlay.image.width + x) * 3];
      // Adds 1 for each pixel of exactly this green. The label's shape is not checked, only that
      // more than 40 such pixels are there.
      green += p[0] == 0 && p[1] == 200 && p[2] == 0;
    }
  EXPECT_GT(green, 40) << "no label under the marker";
}

TEST(DetectValidated, ThePrintablePictureIsFoundDotCornerFirst) {
  TempDir dir;
  ASSERT_EQ(run(markerTool, {"--size", "200", "--margin", "50", dir.path("m.png")}).status, 0);
  const RunResult r = run(detectTool, {"--json", dir.path("m.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<ValidatedLine> markers = markersOfJson(r.out);
  ASSERT_EQ(markers.size(), 1u) << r.out;
  // The outer square covers pixels 50..249, so its corners lie at 49.5 and
  // 249.5 in pixel-centre coordinates; the inner square's at 99.5 and 199.5.
  render::MarkerTruth truth;
  // Pixel k reaches from k - 0.5 to k + 0.5, so pixels 50 to 249 span 49.5 to 249.5, which is the
  // 200 asked for with --size.
  truth.outer = {{{49.5, 49.5}, {49.5, 249.5}, {249.5, 249.5}, {249.5, 49.5}}};
  truth.inner = {{{99.5, 99.5}, {99.5, 199.5}, {199.5, 199.5}, {199.5, 99.5}}};
  expectWithin(markers[0], truth, 1.0);
}

// The pose the tool reports must put the marker's corners back where the
// tool found them, through the camera it was given, distortion included.
TEST(DetectValidated, CameraAndSideAddAPoseThatReprojectsTheCorners) {
  TempDir dir;
  writeFrame(dir.path("f.png"), cameraFrame(25, 160).frame);
  // These must stay the same numbers as in the --camera and --side arguments below, because the
  // test projects with this copy what the tool solved with its own.
  const detect::PoseRequest camera{520, 500, 322, 236, {0.05, -0.01, 0.001, -0.002, 0}, 0.1};
  const RunResult r =
      run(detectTool, {"--json", "--camera", "520,500,322,236,0.05,-0.01,0.001,-0.002,0", "--side",
                       "0.1", dir.path("f.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<ValidatedLine> markers = markersOfJson(r.out);
  ASSERT_EQ(markers.size(), 1u) << r.out;
  const ValidatedLine &m = markers[0];
  ASSERT_TRUE(m.hasPose) << r.out;
  // A positive z puts the marker in front of the camera.
  EXPECT_GT(m.translation[2], 0);
  detect::MarkerPose pose;
  for (int i = 0; i < 9; ++i) pose.rotation[i] = m.rotation[i];
  for (int i = 0; i < 3; ++i) pose.translation[i] = m.translation[i];
  for (int row = 0; row < 3; ++row) {  // a rotation: orthonormal rows
    for (int other = 0; other < 3; ++other) {
      // The product of a row with itself must be 1 and with another row 0. The numbers come from
      // the printed JSON, so it must carry enough digits to stay within 1e-6.
      double dot = 0;
      for (int k = 0; k < 3; ++k) dot += m.rotation[row * 3 + k] * m.rotation[other * 3 + k];
      EXPECT_NEAR(dot, row == other ? 1.0 : 0.0, 1e-6);
    }
  }
  // Half of the 0.1 side: the marker's origin is its centre and its corners lie in the plane z =
  // 0. The order below is that of the reported corners, going from (-s, -s) to (-s, s) first.
  const double s = 0.05;
  const double corners[4][2] = {{-s, -s}, {-s, s}, {s, s}, {s, -s}};
  for (int i = 0; i < 4; ++i) {
    const detect::PointF p =
        detect::projectMarkerPoint(pose, camera, corners[i][0], corners[i][1], 0);
    // The allowance grows with the error the tool itself reports: an error of 0.2 allows 3 * 0.2 +
    // 0.5 = 1.1 pixels on each axis.
    EXPECT_NEAR(p.x, m.outer[i][0], 3 * m.error + 0.5) << "corner " << i;
    EXPECT_NEAR(p.y, m.outer[i][1], 3 * m.error + 0.5) << "corner " << i;
  }
  // Here the camera is given as four numbers only, without the distortion terms.
  const RunResult text =
      run(detectTool, {"--camera", "520,500,322,236", "--side", "0.1", dir.path("f.png")});
  EXPECT_NE(text.out.find(" pose rotation ("), std::string::npos) << text.out;
}

TEST(DetectValidated, OverlayDrawsTheRefinedOutlinesAndThePosesAxes) {
  TempDir dir;
  writeFrame(dir.path("f.png"), cameraFrame(10, 160).frame);
  const detect::PoseRequest camera{600, 600, 320, 240, {}, 0.1};
  const RunResult r = run(detectTool, {"--json", "--camera", "600,600,320,240", "--side", "0.1",
                                       "--overlay", dir.path("o.png"), dir.path("f.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<ValidatedLine> markers = markersOfJson(r.out);
  ASSERT_EQ(markers.size(), 1u) << r.out;
  ASSERT_TRUE(markers[0].hasPose);
  const imageio::ReadResult o = imageio::readImage(dir.path("o.png"));
  ASSERT_TRUE(o.ok()) << o.error;
  // Rounds to the nearest pixel, since the refined corners and projected points are fractional;
  // the point must again lie inside the picture.
  auto colourAt = [&](double x, double y) {
    const int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
    const std::uint8_t *p = o.image.pixels.data() + (std::size_t(py) * o.image.width + px) * 3;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  using detect::Rgb;
  auto rgb = [](Rgb c) { return std::array<int, 3>{c.r, c.g, c.b}; };
  const ValidatedLine &m = markers[0];
  // A quarter along outer side 0-1 (the axes cross the middle of the marker).
  EXPECT_EQ(colourAt(0.75 * m.outer[0][0] + 0.25 * m.outer[1][0],
                     0.75 * m.outer[0][1] + 0.25 * m.outer[1][1]),
            rgb(detect::outerColour));
  detect::MarkerPose pose;
  for (int i = 0; i < 9; ++i) pose.rotation[i] = m.rotation[i];
  for (int i = 0; i < 3; ++i) pose.translation[i] = m.translation[i];
  // Halfway along the x and y axes drawn from the centre.
  const detect::PointF x = detect::projectMarkerPoint(pose, camera, 0.025, 0, 0);
  const detect::PointF y = detect::projectMarkerPoint(pose, camera, 0, 0.025, 0);
  EXPECT_EQ(colourAt(x.x, x.y), rgb(detect::axisColours[0]));
  EXPECT_EQ(colourAt(y.x, y.y), rgb(detect::axisColours[1]));
}

// When the work budget runs out the text report says so on stderr (the JSON
// line says "budget_spent"); --budget 0 lifts the limit.
TEST(DetectValidated, ASpentBudgetIsSaidInTextAndJson) {
  TempDir dir;
  writeFrame(dir.path("f.png"), cameraFrame(20, 150).frame);
  const RunResult text = run(detectTool, {"--budget", "1", dir.path("f.png")});
  // Running out of budget is not an error: the status stays 0, and only the message on stderr
  // tells this answer from a frame that has no marker.
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, dir.path("f.png") + ": no marker\n");
  EXPECT_EQ(text.err, "ostrel-detect: " + dir.path("f.png") +
                          ": the work budget (1 units) ran out before the search was done; "
                          "markers may be missing (--budget N raises it, 0 lifts it)\n");
  const RunResult json = run(detectTool, {"--json", "--budget", "1", dir.path("f.png")});
  EXPECT_NE(json.out.find(",\"budget_spent\":true}"), std::string::npos) << json.out;
  const RunResult unlimited = run(detectTool, {"--budget", "0", dir.path("f.png")});
  EXPECT_EQ(unlimited.err, "");
  EXPECT_EQ(unlimited.out.rfind(dir.path("f.png") + ": marker id 0 score ", 0), 0u)
      << unlimited.out;
  // A budget per pixel: one unit a pixel is what the frame passes spend.
  const RunResult perPixel = run(detectTool, {"--budget", "-1", dir.path("f.png")});
  EXPECT_EQ(perPixel.out, dir.path("f.png") + ": no marker\n");
  EXPECT_EQ(perPixel.err,
            "ostrel-detect: " + dir.path("f.png") +
                ": the work budget (1 units per pixel) ran out before the search "
                "was done; markers may be missing (--budget N raises it, 0 lifts it)\n");
  const RunResult byDefault = run(detectTool, {"--budget", "-10", dir.path("f.png")});
  EXPECT_EQ(byDefault.out, unlimited.out);
}

// --min-score keeps the markers scoring at least that much: the marker's own
// score keeps it, anything above drops it.
TEST(DetectValidated, MinScoreKeepsOnlyMarkersScoringThatMuch) {
  TempDir dir;
  writeFrame(dir.path("f.png"), cameraFrame(20, 150).frame);
  const std::vector<ValidatedLine> found =
      markersOfJson(run(detectTool, {"--json", dir.path("f.png")}).out);
  ASSERT_EQ(found.size(), 1u);
  // Keeps the raised limit below 1: even a score of just under 0.999 gives no more than 0.9995.
  ASSERT_LT(found[0].score, 0.999f);
  char atScore[32], above[32];
  // The step of 0.0005 is larger than what rounding to four decimals can shift, so the two limits
  // stay on either side of the score: 0.8730 gives 0.8725 and 0.8735.
  std::snprintf(atScore, sizeof atScore, "%.4f", found[0].score - 0.0005);
  std::snprintf(above, sizeof above, "%.4f", found[0].score + 0.0005);
  EXPECT_EQ(
      markersOfJson(run(detectTool, {"--json", "--min-score", atScore, dir.path("f.png")}).out)
          .size(),
      1u);
  const RunResult none = run(detectTool, {"--min-score", above, dir.path("f.png")});
  // Dropping the only marker by its score still counts as a successful run, reported like a frame
  // without one.
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out, dir.path("f.png") + ": no marker\n");
}

// Text and JSON give the pose in one form: the rotation matrix and the
// translation, digit for digit the same, and the same reprojection error.
TEST(DetectValidated, TextAndJsonGiveThePoseInTheSameDigits) {
  TempDir dir;
  writeFrame(dir.path("f.png"), cameraFrame(25, 160).frame);
  const std::vector<std::string> args{"--camera", "520,500,322,236,0.05,-0.01,0,0,0", "--side",
                                      "0.1", dir.path("f.png")};
  const RunResult text = run(detectTool, args);
  std::vector<std::string> jsonArgs = args;
  jsonArgs.insert(jsonArgs.begin(), "--json");
  const RunResult json = run(detectTool, jsonArgs);
  ASSERT_EQ(text.status, 0) << text.err;
  // Returns the text between an opening string and the next closing character. The values are
  // compared as text and not as numbers, so a difference in the digits printed shows up as well.
  auto between = [](const std::string &s, const std::string &open, char close) {
    const std::size_t at = s.find(open);
    if (at == std::string::npos) return std::string("(missing)");
    const std::size_t from = at + open.size();
    return s.substr(from, s.find(close, from) - from);
  };
  const std::string rotation = between(text.out, " pose rotation (", ')');
  // Eight commas mean nine numbers. This also makes the next comparison meaningful, as two
  // "(missing)" results would be equal.
  EXPECT_EQ(std::count(rotation.begin(), rotation.end(), ','), 8) << rotation;
  EXPECT_EQ(rotation, between(json.out, "\"rotation\":[", ']'));
  EXPECT_EQ(between(text.out, ") translation (", ')'), between(json.out, "\"translation\":[", ']'));
  // The error ends at a space in the text form and at the closing brace of the pose object in
  // JSON, where it is the last member.
  EXPECT_EQ(between(text.out, ") error ", ' '), between(json.out, "\"reprojection_error\":", '}'));
}

// A marker found stays reported when its overlay cannot be written.
TEST(DetectValidated, AnUnwritableOverlayKeepsTheMarkersFound) {
  TempDir dir;
  writeFrame(dir.path("f.png"), cameraFrame(20, 150).frame);
  // "blocker" is an ordinary file, so no file can be created at blocker/o.png below it.
  writeFile(dir.path("blocker"), "a file where a folder should be");
  const RunResult r = run(detectTool, {"--overlay", dir.path("blocker/o.png"), dir.path("f.png")});
  // The failed overlay shows in the exit status and on stderr, while the marker line still goes to
  // stdout.
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out.rfind(dir.path("f.png") + ": marker id 0 score ", 0), 0u) << r.out;
  EXPECT_NE(r.err.find(": overlay not written: "), std::string::npos) << r.err;
}

TEST(DetectValidated, NothingOnFramesWithoutAMarker) {
  TempDir dir;
  writeFrame(dir.path("noise.png"), render::noiseFrame(320, 240, 7));
  writeFrame(dir.path("plain.png"), render::uniformFrame(320, 240, render::grey(180)));
  const RunResult r = run(detectTool, {dir.path("noise.png"), dir.path("plain.png")});
  EXPECT_EQ(r.status, 0) << r.err;
  // Finding nothing is a normal result with status 0, and each file still gets its own line, in
  // argument order.
  EXPECT_EQ(lines(r.out), (std::vector<std::string>{dir.path("noise.png") + ": no marker",
                                                    dir.path("plain.png") + ": no marker"}));
}

}  // namespace
}  // namespace ostrel::tooltest
