// Calibration and board pose through the real tool chain, on rendered
// frames: ostrel-marker --board prints the board and writes its layout; the
// test kit draws views of that layout with a known camera (tilt, blur,
// noise, JPEG); tools/videoio encodes them into an MP4 file; ostrel-calibrate
// --json calibrates from it. Beside it, OpenCV's calibrateCamera on the same
// detected corners of the same views (the views and markers the library
// used). Then the board's pose on rendered frames beside single markers'.
// Prints Markdown tables (docs/calibration.md).
//
//   ostrel-calibration-videos calibration [seeds] [folder]   (default 3 seeds)
//   ostrel-calibration-videos poses [views]                   (default 300 views)
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <numbers>
#include <opencv2/calib3d.hpp>
#include <string>
#include <vector>

#include "board_file.h"
#include "board_render.h"
#include "camera_file.h"
#include "jpeg_roundtrip.h"
#include "ostrel/calibration.h"
#include "video.h"

namespace {

using ostrel::render::LensModel;
using ostrel::render::PointF;
using ostrel::render::Random;
namespace scene = ostrel::render;

// One camera row of the tables. The name is printed in the first column; the camera holds the
// frame size and the true lens that each estimate is measured against.
struct Camera {
  const char *name;
  scene::BoardCamera camera;
};

// 640 x 480 with a 60 degree horizontal view; 1280 x 720 with a 90 degree
// view, without and with barrel distortion. Principal points a little off
// the frame's centre, as real cameras have them.
std::vector<Camera> cameras() {
  // Focal length in pixels is half the width over the tangent of half the view angle: 320 / tan 30
  // deg = 554.3 for 640 pixels, and 640 / tan 45 deg = 640 for 1280 pixels.
  const double f60 = 320 / std::tan(std::numbers::pi / 6), f90 = 640;
  return {{"640x480 60deg", {640, 480, LensModel{f60, f60 * 1.001, 322.5, 236.0}}},
          {"1280x720 90deg", {1280, 720, LensModel{f90, f90 * 1.001, 645.0, 354.5}}},
          {"1280x720 90deg barrel",
           {1280, 720, LensModel{f90, f90 * 1.001, 645.0, 354.5, -0.25, 0.08}}}};
}

// Returns what the command wrote to standard output. The text goes through the shell, so
// redirections such as the one in toolEstimate work. A failed command still returns its partial
// output and only leaves a note on stderr, so callers must judge success by the output or the
// files it left.
std::string run(const std::string &command) {
  std::string out;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // pclose waits for the child to end, so files the command writes are complete by the time run
  // returns; printBoard reads one straight after.
  if (pclose(pipe) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return out;
}

// The board as ostrel-marker prints it, read back from its layout.
struct Board {
  std::string json;  // the layout's path
  scene::BoardPage page;
  std::vector<ostrel_board_marker> markers;
};

// Runs ostrel-marker for a 4x3 board, then reads the layout from board.json beside the SVG. The
// command's failure is not returned by run, so an unreadable layout is what ends the program here.
// The filter in calibration() counts on this grid's 12 markers.
Board printBoard(const std::string &folder) {
  Board b;
  b.json = folder + "/board.json";
  run(std::string(OSTREL_MARKER_PATH) + " --board 4x3 --size 40 --gap 10 " + folder + "/board.svg");
  const ostrel::board::BoardFile file = ostrel::board::readBoardFile(b.json);
  if (!file.problem.empty()) {
    std::fprintf(stderr, "%s\n", file.problem.c_str());
    std::exit(1);
  }
  // The layout is kept twice: as the library's own marker structs for the calibration and pose
  // calls, and as a page for the renderer. Both come from the same file, so drawn and expected
  // positions agree.
  b.markers = file.markers;
  b.page.width = file.width, b.page.height = file.height;
  for (const ostrel_board_marker &m : file.markers)
    b.page.markers.push_back({m.id, m.x, m.y, m.side});
  return b;
}

// A camera's shot of the board: blur, noise, uneven light, and JPEG in
// every other frame.
scene::BoardShot shotFor(const scene::BoardPose &pose, Random &random) {
  // The draws come from the caller's generator in this fixed order. Adding, removing or reordering
  // one changes each later value, and so the following poses too. JPEG is not applied here: the
  // callers do that after drawing.
  scene::BoardShot s;
  s.pose = pose;
  s.paper = random.uniform(190, 245);
  s.backdrop = random.uniform(40, 140);
  s.effects.blurSigma = random.uniform(0.5, 1.2);
  s.effects.noiseSigma = random.uniform(0.5, 3.0);
  s.effects.noiseSeed = random.next();
  s.effects.lightGradient = random.uniform(0, 0.25);
  s.effects.lightAngleDeg = random.uniform(0, 360);
  s.supersample = 3;
  return s;
}

// Renders `count` views into an MP4 file, one frame each.
void writeClip(const scene::BoardRenderer &renderer, int count, std::uint64_t seed,
               const std::string &path) {
  // The seed decides the poses, shot effects and JPEG qualities alike, so the same seed and
  // renderer give the same sequence of views.
  Random random(seed);
  scene::ViewRange range;
  // These limits, like those in shotFor, are repeated as text in the heading calibration() prints;
  // change both together.
  range.tiltMinDeg = 10, range.tiltMaxDeg = 50, range.fillMin = 0.45, range.fillMax = 0.85;
  range.centreSpread = 0.7;
  ostrel::videoio::VideoWriter writer;
  ostrel::videoio::VideoSettings settings;
  settings.width = renderer.camera().width, settings.height = renderer.camera().height;
  settings.framesPerSecond = 10;
  // An empty string means success. The first failure stays in problem, stops the loop, skips
  // finish() and ends the program below, so no later step works on a broken clip.
  std::string problem = writer.create(path, settings);
  for (int v = 0; v < count && problem.empty(); ++v) {
    // The pose is drawn in its own statement before shotFor, which keeps the order of random draws
    // defined.
    const scene::BoardPose pose =
        scene::randomBoardPose(renderer.camera(), renderer.page(), range, random);
    ostrel::render::Frame frame = renderer.draw(shotFor(pose, random));
    // Even frames get the JPEG pass, so 15 views have 8 of them. The quality is drawn on those
    // frames alone, which makes this condition part of the random sequence.
    if (v % 2 == 0) ostrel::scene::jpegRoundTrip(frame, static_cast<int>(random.uniform(75, 92)));
    // The time stamp in seconds has to follow framesPerSecond: at 10 per second, frame 7 is
    // written at 0.7.
    problem = writer.write({frame.width, frame.height, frame.pixels}, v / 10.0);
  }
  if (problem.empty()) problem = writer.finish();
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), problem.c_str());
    std::exit(1);
  }
}

// Every frame's markers, as ostrel-calibrate finds them.
std::vector<std::vector<ostrel_marker>> detectClip(const std::string &path) {
  // Decodes the clip and runs one detector over its frames in order. A clip that won't open gives
  // an empty list, and the first frame that can't be read or decoded ends the loop, keeping those
  // before it.
  std::vector<std::vector<ostrel_marker>> frames;
  ostrel::videoio::VideoReader reader;
  if (!reader.open(path).empty()) return frames;
  ostrel_detector *detector = ostrel_detector_create();
  ostrel::videoio::VideoFrame frame;
  while (reader.next(frame) && reader.picture(frame).empty()) {
    // Borrows the decoded frame's pixels, so it is built anew for each frame. The row stride is
    // width * 3 because the rows have no padding.
    const ostrel_image image = {frame.image.pixels.data(), frame.image.width, frame.image.height,
                                frame.image.width * 3, OSTREL_RGB8};
    std::vector<ostrel_marker> found(OSTREL_MARKER_IDS);
    const int n = ostrel_detect(detector, &image, nullptr, found.data(), OSTREL_MARKER_IDS);
    // A negative result is treated as no markers. The frame still gets an entry, an empty one,
    // which calibration() filters out later.
    found.resize(static_cast<std::size_t>(std::max(n, 0)));
    frames.push_back(std::move(found));
  }
  ostrel_detector_destroy(detector);
  return frames;
}

// While calibrated is false the other fields hold defaults, and Tally::add counts the scene as
// refused without reading them.
struct Estimate {
  bool calibrated = false;
  LensModel lens;
  double rms = 0;
  int views = 0;
};

// The five distortion terms run k1, k2, p1, p2, k3, the order poses() uses in the other direction
// and OpenCV uses as well.
LensModel lensOf(const ostrel_camera &c) {
  return {c.fx,
          c.fy,
          c.cx,
          c.cy,
          c.distortion[0],
          c.distortion[1],
          c.distortion[2],
          c.distortion[3],
          c.distortion[4]};
}

// Runs ostrel-calibrate on the clip and takes the lens from its JSON. Output that doesn't parse as
// a camera yields an uncalibrated estimate.
Estimate toolEstimate(const Board &board, const std::string &clip) {
  const std::string out = run(std::string(OSTREL_CALIBRATE_PATH) + " --json " + board.json + " " +
                              clip + " 2>/dev/null");
  Estimate e;
  const ostrel::board::CameraFile file = ostrel::board::parseCameraJson(out);
  // This test must come before json::parse, which throws on malformed text such as the empty
  // output of a command that failed.
  if (!file.problem.empty()) return e;
  const nlohmann::json doc = nlohmann::json::parse(out);
  e.calibrated = true;
  e.lens = lensOf(file.camera);
  e.rms = doc.at("rms").get<double>();
  e.views = doc.at("views_used").get<int>();
  return e;
}

// The corners the library used: each used view's kept markers.
struct UsedCorners {
  // board and pixels run in parallel: entry [v][i] of one is the same corner as entry [v][i] of
  // the other, as calibrateCamera requires. all repeats the pixel corners of every view in one
  // flat list for the hull.
  std::vector<std::vector<cv::Point3f>> board;
  std::vector<std::vector<cv::Point2f>> pixels;
  std::vector<PointF> all;
};

// frames and reports must match index for index, so frames has to be the very list that was handed
// to the calibration call, after filtering.
UsedCorners usedCorners(const Board &board, const std::vector<std::vector<ostrel_marker>> &frames,
                        const std::vector<ostrel_view_report> &reports) {
  UsedCorners used;
  // Corner order around the marker's centre; with y pointing down it runs top left, bottom left,
  // bottom right, top right. It must match the index order of outer and inner in ostrel_marker, or
  // board points pair with the wrong pixels.
  static constexpr double signs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (std::size_t v = 0; v < frames.size(); ++v) {
    const ostrel_view_report &r = reports[v];
    if (r.outcome != OSTREL_VIEW_USED) continue;
    used.board.emplace_back();
    used.pixels.emplace_back();
    for (const ostrel_marker &m : frames[v]) {
      const auto place = std::find_if(board.markers.begin(), board.markers.end(),
                                      [&](auto &b) { return b.id == m.id; });
      // Rejecting negative ids here keeps the word index and shift on the next line valid.
      if (m.id < 0 || place == board.markers.end()) continue;
      // One bit per marker id, 32 to a word: id 37 is bit 5 of word 1. A set bit means the
      // calibration dropped that marker from this view.
      if (r.dropped_ids[m.id / 32] >> (m.id % 32) & 1u) continue;
      for (int ring = 0; ring < 2; ++ring) {
        // The inner outline has half the marker's side. For a 40 mm marker the outer corners lie
        // 20 mm from the centre along each axis and the inner ones 10 mm.
        const double half = place->side * (ring == 0 ? 0.5 : 0.25);
        for (int i = 0; i < 4; ++i) {
          const float *p = ring == 0 ? m.outer[i] : m.inner[i];
          used.board.back().emplace_back(static_cast<float>(place->x + signs[i][0] * half),
                                         static_cast<float>(place->y + signs[i][1] * half), 0.f);
          used.pixels.back().emplace_back(p[0], p[1]);
          used.all.push_back({p[0], p[1]});
        }
      }
    }
  }
  return used;
}

// Calibrates with OpenCV from the given corners. With flags 0 it fits all five distortion terms;
// CALIB_FIX_K3 holds k3 at zero, since no starting guess is passed. At least one view is required,
// as calibrateCamera throws on empty input.
Estimate openCvEstimate(const UsedCorners &used, const scene::BoardCamera &camera, int flags) {
  cv::Mat k, d;
  std::vector<cv::Mat> rotations, translations;
  Estimate e;
  e.rms = cv::calibrateCamera(used.board, used.pixels, cv::Size(camera.width, camera.height), k, d,
                              rotations, translations, flags);
  e.calibrated = true;
  e.views = static_cast<int>(used.board.size());
  // The matrix holds fx and fy on its diagonal and the principal point in its third column; the
  // distortion vector already has the order LensModel is filled in.
  e.lens = {k.at<double>(0, 0), k.at<double>(1, 1), k.at<double>(0, 2),
            k.at<double>(1, 2), d.at<double>(0),    d.at<double>(1),
            d.at<double>(2),    d.at<double>(3),    d.at<double>(4)};
  return e;
}

// The convex hull of the points, counter-clockwise (monotone chain).
std::vector<PointF> hull(std::vector<PointF> p) {
  std::sort(p.begin(), p.end(),
            [](auto a, auto b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // Twice the signed area of the triangle o, a, b: positive for a counter-clockwise turn with y
  // up, zero when the three lie on a line.
  const auto cross = [](PointF o, PointF a, PointF b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<PointF> h(2 * p.size());
  std::size_t k = 0;
  // First chain, left to right. Popping on zero as well as on a negative turn drops duplicates and
  // points in the middle of an edge.
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // Second chain, right to left. The bound t stops it from popping points of the first chain: for
  // a unit square that chain ends with k = 3, so t = 4.
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  // The second chain ends on the starting point again, so the last entry is cut. The unit square
  // gives (0,0), (1,0), (1,1), (0,1).
  h.resize(k > 1 ? k - 1 : k);
  return h;
}

// A point is inside when it lies left of, or on, each edge. This relies on the counter-clockwise
// order hull() returns; a reversed polygon would reject its own interior. An empty hull contains
// nothing.
bool insideHull(const std::vector<PointF> &h, double x, double y) {
  for (std::size_t i = 0; i < h.size(); ++i) {
    const PointF a = h[i], b = h[(i + 1) % h.size()];
    if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < 0) return false;
  }
  return !h.empty();
}

// The difference between two lenses' distortion maps (each pixel's
// displacement p - K undistort(K^-1 p), by the test kit's own lens model)
// on every 8th pixel: the root mean square over the whole frame, and the
// largest inside the hull of the corners used.
struct MapError {
  double rms = 0, largestCovered = 0;
};

// Compares the lenses by where they move each grid point. The point's own coordinates cancel in
// the subtraction, so d is the distance in pixels between the two undistorted positions.
MapError mapError(const scene::BoardCamera &truth, const LensModel &estimate,
                  const std::vector<PointF> &covered) {
  const auto displacement = [](const LensModel &l, double x, double y) {
    const auto u = ostrel::render::undistort(l, {x, y});
    return PointF{x - u.point.x, y - u.point.y};
  };
  MapError e;
  double sum = 0;
  int count = 0;
  // The bounds include the right and bottom edges: 640 x 480 gives 81 columns by 61 rows, 4941
  // samples.
  for (int y = 0; y <= truth.height; y += 8) {
    for (int x = 0; x <= truth.width; x += 8) {
      const PointF a = displacement(truth.lens, x, y), b = displacement(estimate, x, y);
      const double d = std::hypot(a.x - b.x, a.y - b.y);
      sum += d * d;
      ++count;
      if (insideHull(covered, x, y)) e.largestCovered = std::max(e.largestCovered, d);
    }
  }
  e.rms = std::sqrt(sum / count);
  return e;
}

// Gathers one table row over the videos of a camera and view count. Worst values are kept as
// running maxima, the others as sums that print() turns into means.
struct Tally {
  int scenes = 0, refused = 0;
  double focal = 0, principal = 0, mapCovered = 0;  // worst
  double mapRms = 0, rms = 0, views = 0;            // sums
  void add(const Estimate &e, const scene::BoardCamera &truth, const std::vector<PointF> &covered) {
    ++scenes;
    // A refused scene adds to no error figure, so a solver that refuses hard videos can look
    // better; the refused count at the end of the row shows it.
    if (!e.calibrated) {
      ++refused;
      return;
    }
    const LensModel &t = truth.lens, &c = e.lens;
    // Relative error of the worse of the two focal lengths, kept as a fraction: 0.002 is printed
    // as 0.200 percent.
    focal = std::max({focal, std::fabs(c.fx / t.fx - 1), std::fabs(c.fy / t.fy - 1)});
    principal = std::max(principal, std::hypot(c.cx - t.cx, c.cy - t.cy));
    const MapError map = mapError(truth, c, covered);
    mapRms += map.rms;
    mapCovered = std::max(mapCovered, map.largestCovered);
    rms += e.rms;
    views += e.views;
  }
  void print(const char *scene, const char *solver) const {
    // Means divide by the calibrated scenes alone: with 3 scenes and 1 refused, the sums are
    // divided by 2.
    const double n = scenes - refused;
    std::printf("| %s | %s | %.3f | %.2f | %.3f | %.3f | %.3f | %.1f |%s\n", scene, solver,
                100 * focal, principal, mapRms / n, mapCovered, rms / n, views / n,
                refused ? (" refused " + std::to_string(refused)).c_str() : "");
  }
};

// For each camera, view count and seed: renders a clip, calibrates it with the tool, then repeats
// detection and calibration in-process to learn which views and markers were used. Those corners
// go to OpenCV, so the solvers are compared on equal input.
int calibration(int seeds, const std::string &folder) {
  std::filesystem::create_directories(folder);
  const Board board = printBoard(folder);
  std::printf(
      "### Calibration from rendered videos through ostrel-calibrate, beside OpenCV's "
      "calibrateCamera on the same corners (%d videos per row; board 4 x 3 markers of 40 mm, "
      "96 corners; tilt 10-50 deg; blur 0.5-1.2 px, noise 0.5-3 levels, JPEG 75-92 in every "
      "other frame, then H.264)\n\n",
      seeds);
  std::printf(
      "Focal and principal point: worst over the videos; distortion map (every 8th pixel): root "
      "mean square over the whole frame (mean over the videos) and largest inside the hull of "
      "the corners used (worst); reprojection RMS and views used: mean.\n\n");
  std::printf(
      "| camera, views | solver | focal %% | principal px | map RMS px | map largest in the "
      "views' hull px | reprojection px | views used |\n|---|---|---|---|---|---|---|---|\n");
  const std::vector<Camera> all = cameras();
  for (std::size_t camera = 0; camera < all.size(); ++camera) {
    const Camera &c = all[camera];
    const scene::BoardRenderer renderer(c.camera, board.page);
    for (const int views : {15, 25, 40}) {
      Tally ostrelTally, openCvTally, openCvFixedTally;
      for (int seed = 1; seed <= seeds; ++seed) {
        const std::string clip = folder + "/" + std::to_string(camera) + "-" +
                                 std::to_string(views) + "-" + std::to_string(seed) + ".mp4";
        // The seed depends on view count and seed number but not on the camera: 15 views with seed
        // 1 give 15001, 25 views give 25001. Sequences of different view counts stay apart up to
        // 10000 seeds.
        writeClip(renderer, views, 1000 * views + seed, clip);
        const Estimate tool = toolEstimate(board, clip);
        // The same detections, calibrated through the library's C entry
        // point: the views and markers it used go to OpenCV.
        auto frames = detectClip(clip);
        // ostrel-calibrate takes a video's frames with two of the board's
        // markers or more.
        std::erase_if(frames, [&](const std::vector<ostrel_marker> &f) {
          // Ids 0 to 11 belong to the 4x3 board of printBoard, so the 12 must follow the grid. The
          // filter has to select the same frames as the tool, or the two calibrations work on
          // different views.
          return std::count_if(f.begin(), f.end(), [](auto &m) { return m.id >= 0 && m.id < 12; }) <
                 2;
        });
        // The views point into the vectors in frames, so frames must not change from here until
        // the calibration call has returned.
        std::vector<ostrel_calibration_view> calls;
        for (const auto &f : frames)
          calls.push_back({f.data(), static_cast<std::int32_t>(f.size())});
        std::vector<ostrel_view_report> reports(calls.size());
        ostrel_calibration result;
        ostrel_calibrate_camera(calls.data(), static_cast<int>(calls.size()), board.markers.data(),
                                static_cast<int>(board.markers.size()), c.camera.width,
                                c.camera.height, &result, reports.data());
        // Compared exactly, because both calibrations are meant to run on the same detections. A
        // difference warns that the corners passed to OpenCV may not be those the tool used; the
        // run goes on.
        if (tool.calibrated && lensOf(result.camera).fx != tool.lens.fx)
          std::fprintf(stderr, "the tool and the library's call disagree on %s\n", c.name);
        const UsedCorners used = usedCorners(board, frames, reports);
        const std::vector<PointF> covered = hull(used.all);
        ostrelTally.add(tool, c.camera, covered);
        if (!used.board.empty()) {
          openCvTally.add(openCvEstimate(used, c.camera, 0), c.camera, covered);
          openCvFixedTally.add(openCvEstimate(used, c.camera, cv::CALIB_FIX_K3), c.camera, covered);
        }
      }
      const std::string row = std::string(c.name) + ", " + std::to_string(views);
      ostrelTally.print(row.c_str(), "ostrel-calibrate");
      openCvTally.print(row.c_str(), "OpenCV calibrateCamera (all five terms)");
      openCvFixedTally.print(row.c_str(), "OpenCV calibrateCamera (k3 fixed)");
      // Rows appear as soon as a camera and view count is done, even when the output goes to a
      // file.
      std::fflush(stdout);
    }
  }
  return 0;
}

// Angle in degrees of the rotation between two 3x3 matrices stored as nine numbers. For the
// identity against a quarter turn about z, the squared differences sum to 4, so asin(2 / 2.828) is
// 45 degrees, doubled to 90.
double rotationErrorDeg(const std::array<double, 9> &a, const double *b) {
  // |A - B| (Frobenius) = 2 sqrt(2) sin(angle / 2): accurate for small angles.
  double sum = 0.0;
  for (int i = 0; i < 9; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  // Rounding can push the quotient just above 1, where asin would return NaN; min prevents that.
  return 2.0 * std::asin(std::min(1.0, std::sqrt(sum) / (2.0 * std::sqrt(2.0)))) * 180.0 /
         std::numbers::pi;
}

// Length of the error vector over the true distance, so the result is a fraction that poses()
// turns into percent. The true translation must not be zero.
double relativeError(const std::array<double, 3> &truth, const double *t) {
  return std::hypot(t[0] - truth[0], t[1] - truth[1], t[2] - truth[2]) /
         std::hypot(truth[0], truth[1], truth[2]);
}

// Takes a copy because it sorts. An even count averages the middle two: 1, 2, 4, 10 gives 3. No
// values at all give NaN, which the table shows when no pose was found.
double median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// Draws each view, detects its markers once, and feeds the same detections to the board pose and
// to single-marker poses. The true camera is passed in, so calibration error plays no part.
int poses(int views) {
  const std::string folder = std::filesystem::temp_directory_path() / "ostrel-board-poses";
  std::filesystem::create_directories(folder);
  const Board board = printBoard(folder);
  std::printf(
      "### Board pose beside single markers on rendered frames (%d views; the board's markers "
      "half the frame's width, a quarter of its area; tilt 0-60 deg; blur 0.5-1.2 px, noise "
      "0.5-3 levels, JPEG in every other frame; a card over a third of the markers in every "
      "view; the true camera)\n\n",
      views);
  std::printf(
      "| camera | pose | median rotation error deg | median translation error %% | poses |\n"
      "|---|---|---|---|---|\n");
  const double f60 = 320 / std::tan(std::numbers::pi / 6);
  const Camera cams[] = {
      {"640x480 60deg", {640, 480, LensModel{f60, f60, 322.5, 236.0}}},
      {"640x480 60deg barrel", {640, 480, LensModel{f60, f60, 322.5, 236.0, -0.25, 0.08}}}};
  for (const Camera &c : cams) {
    const scene::BoardRenderer renderer(c.camera, board.page);
    const LensModel &l = c.camera.lens;
    const ostrel_camera camera = {l.fx, l.fy, l.cx, l.cy, {l.k1, l.k2, l.p1, l.p2, l.k3}};
    // Created anew with a fixed seed for each camera, so runs repeat and both cameras start from
    // the same random sequence.
    Random random(77);
    scene::ViewRange range;
    range.tiltMinDeg = 0, range.tiltMaxDeg = 60, range.fillMin = range.fillMax = 0.5;
    range.centreSpread = 0.3;
    std::vector<double> boardRotation, boardTranslation, markerRotation, markerTranslation;
    ostrel_detector *detector = ostrel_detector_create();
    for (int v = 0; v < views; ++v) {
      const scene::BoardPose truth = scene::randomBoardPose(c.camera, board.page, range, random);
      scene::BoardShot shot = shotFor(truth, random);
      std::vector<int> order(board.page.markers.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
      // Fisher-Yates shuffle: position i - 1 swaps with one of the positions 0 to i - 1, so each
      // marker index stays in the list exactly once.
      for (std::size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[random.next() % i]);
      // Keeps the first third of the shuffled list: 4 of the 12 markers get a card, which leaves
      // at most 8 for the detector.
      order.resize(order.size() / 3);
      shot.cards = scene::cardsOver(board.page, order);
      ostrel::render::Frame frame = renderer.draw(shot);
      if (v % 2 == 0) ostrel::scene::jpegRoundTrip(frame, static_cast<int>(random.uniform(75, 92)));
      const ostrel_image image = {frame.data(), frame.width, frame.height, frame.width * 3,
                                  OSTREL_RGB8};
      std::vector<ostrel_marker> found(64);
      const int n = std::max(0, ostrel_detect(detector, &image, nullptr, found.data(), 64));
      found.resize(static_cast<std::size_t>(n));
      ostrel_pose pose;
      // Views without a pose are left out of the medians; the count in the table's last column
      // shows how many succeeded.
      if (ostrel_estimate_board_pose(found.data(), n, board.markers.data(),
                                     static_cast<int>(board.markers.size()), &camera, &pose) == 1) {
        boardRotation.push_back(rotationErrorDeg(truth.rotation, pose.rotation));
        boardTranslation.push_back(100 * relativeError(truth.translation, pose.translation));
      }
      for (const ostrel_marker &m : found) {
        const auto place = std::find_if(board.markers.begin(), board.markers.end(),
                                        [&](auto &b) { return b.id == m.id; });
        // An id that isn't on the board has no known size or position, and place must not be
        // dereferenced for it.
        if (place == board.markers.end()) continue;
        if (ostrel_estimate_pose(&m, &camera, place->side, &pose) != 1) continue;
        // The marker's frame is the board's shifted to the marker's centre.
        const auto &r = truth.rotation;
        // The true marker centre in camera coordinates, R * (x, y, 0) + T; the third column of R
        // drops out because the board is flat. With no rotation and T = (0, 0, 400), a marker at
        // (75, 25) has its centre at (75, 25, 400).
        const std::array<double, 3> t = {r[0] * place->x + r[1] * place->y + truth.translation[0],
                                         r[3] * place->x + r[4] * place->y + truth.translation[1],
                                         r[6] * place->x + r[7] * place->y + truth.translation[2]};
        markerRotation.push_back(rotationErrorDeg(truth.rotation, pose.rotation));
        markerTranslation.push_back(100 * relativeError(t, pose.translation));
      }
    }
    ostrel_detector_destroy(detector);
    std::printf("| %s | ostrel_estimate_board_pose | %.4f | %.4f | %zu of %d views |\n", c.name,
                median(boardRotation), median(boardTranslation), boardRotation.size(), views);
    std::printf("| %s | ostrel_estimate_pose, each marker | %.4f | %.4f | %zu markers |\n", c.name,
                median(markerRotation), median(markerTranslation), markerRotation.size());
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

// Picks the table to produce. Counts below 1 are raised to 1, and since atoi gives 0 for text that
// isn't a number, such an argument runs once instead of using the default. An unknown or missing
// mode prints the usage and returns 2.
int main(int argc, char **argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "calibration") {
    const int seeds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::string folder =
        argc > 3 ? argv[3]
                 : (std::filesystem::temp_directory_path() / "ostrel-calibration-videos").string();
    return calibration(seeds, folder);
  }
  if (mode == "poses") return poses(argc > 2 ? std::max(1, std::atoi(argv[2])) : 300);
  std::fputs("usage: ostrel-calibration-videos calibration [seeds] [folder] | poses [views]\n",
             stderr);
  return 2;
}
