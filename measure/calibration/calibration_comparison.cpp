// The library's calibration beside OpenCV's calibrateCamera on the same
// synthetic correspondences, its board pose beside single markers and
// OpenCV's solvePnP, and the refinement step through the Schur complement
// beside the dense normal equations. Prints Markdown tables
// (docs/calibration.md).
//
//   ostrel-calibration-comparison [seeds]   (default 10 scenes per row)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <opencv2/calib3d.hpp>
#include <string>
#include <vector>

#include "board_pose_sweep.h"
#include "calib/calibration.h"
#include "calib/camera_refinement.h"
#include "calibration_scenes.h"
#include "dense_step.h"
#include "pose/marker_pose.h"

namespace {

using ostrel::calib::CalibrationView;
using ostrel::pose::CameraModel;
using ostrel::testing::TestCamera;
using Clock = std::chrono::steady_clock;

// Each table uses this board. The 12 in misidentifyMarkers and the words "4 x 3 markers, 96
// corners" in a heading are written out by hand from it (12 markers of 8 corners), so they must
// change together with it.
const auto layout = ostrel::testing::gridBoard(4, 3, 40, 10);

// The steady clock cannot be set back while a solver runs, and the double keeps fractions of a
// millisecond, which the Schur complement column needs.
double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The common form into which each library's result is brought, so that Tally can treat all solvers
// alike. When calibrated is false, the other fields are not read.
struct Estimate {
  bool calibrated = false;
  CameraModel camera;
  double rms = 0.0;
  double milliseconds = 0.0;
};

using Solver = std::function<Estimate(const std::vector<CalibrationView> &, const TestCamera &)>;

// Wraps the library's calibration as a Solver. Any status other than calibrated becomes a refusal
// in the Estimate, and the RMS is the one the library itself reports.
Estimate ostrelSolver(const std::vector<CalibrationView> &views, const TestCamera &camera,
                      ostrel::calib::LensTerm terms) {
  ostrel::calib::CalibrationOptions options;
  options.width = camera.width;
  options.height = camera.height;
  // One choice governs both k3 and the tangential pair, so no row lets one be judged for
  // significance while the other is forced in.
  options.k3 = options.tangential = terms;
  const auto start = Clock::now();
  const auto r = ostrel::calib::calibrateCamera(views, options);
  Estimate e{r.status == ostrel::calib::CalibrationStatus::calibrated, r.camera, r.rms, 0.0};
  e.milliseconds = millisecondsSince(start);
  return e;
}

// Wraps cv::calibrateCamera as a Solver. The flags are passed through unchanged: 0 estimates all
// five lens terms, CALIB_FIX_K3 leaves k3 out.
Estimate openCvSolver(const std::vector<CalibrationView> &views, const TestCamera &camera,
                      int flags) {
  std::vector<std::vector<cv::Point3f>> board;
  std::vector<std::vector<cv::Point2f>> pixels;
  for (const auto &v : views) {
    // A new inner list is opened in both arrays for each view, even one without points, because
    // OpenCV pairs board[i] with pixels[i] by position.
    board.emplace_back();
    pixels.emplace_back();
    for (const auto &p : v.points) {
      // The board is flat, so z is 0 for every corner. The narrowing to float costs little:
      // between 1024 and 2048 neighbouring floats lie about 0.00012 px apart, far below the
      // smallest noise of 0.05 px.
      board.back().emplace_back(static_cast<float>(p.board.x), static_cast<float>(p.board.y), 0.f);
      pixels.back().emplace_back(static_cast<float>(p.pixel.x), static_cast<float>(p.pixel.y));
    }
  }
  cv::Mat k, d;
  std::vector<cv::Mat> rotations, translations;
  // The clock starts only after the points have been converted, so OpenCV is not charged for the
  // change of format.
  const auto start = Clock::now();
  Estimate e;
  e.rms = cv::calibrateCamera(board, pixels, cv::Size(camera.width, camera.height), k, d, rotations,
                              translations, flags);
  e.milliseconds = millisecondsSince(start);
  // OpenCV returns an RMS and no verdict on the views, so its rows never count a refused scene.
  e.calibrated = true;
  // The braces fill CameraModel by position: fx, fy, cx, cy, then k1, k2, p1, p2, k3. The last
  // five follow OpenCV's own coefficient order, so d is read straight through; reordering the
  // members of CameraModel would silently mix up the terms.
  e.camera = {k.at<double>(0, 0), k.at<double>(1, 1), k.at<double>(0, 2),
              k.at<double>(1, 2), d.at<double>(0),    d.at<double>(1),
              d.at<double>(2),    d.at<double>(3),    d.at<double>(4)};
  return e;
}

struct NamedSolver {
  const char *name;
  Solver solve;
};

// The position in this array also indexes the tallies, and its order is the order of the printed
// rows. The second and third entries estimate the same five terms, which makes them the most
// direct comparison between the libraries.
const NamedSolver solvers[] = {
    {"Ostrel (k3, p1, p2 when significant)",
     [](const auto &v, const auto &c) {
       return ostrelSolver(v, c, ostrel::calib::LensTerm::whenSignificant);
     }},
    {"Ostrel (all five terms)",
     [](const auto &v, const auto &c) {
       return ostrelSolver(v, c, ostrel::calib::LensTerm::estimated);
     }},
    {"OpenCV (default: all five terms)",
     [](const auto &v, const auto &c) { return openCvSolver(v, c, 0); }},
    {"OpenCV (k3 fixed)",
     [](const auto &v, const auto &c) { return openCvSolver(v, c, cv::CALIB_FIX_K3); }},
};

// Gathers one solver's results over the scenes of one table row. Refused scenes are counted but
// enter neither the worst values nor the sums.
struct Tally {
  int scenes = 0, refused = 0;
  double focal = 0.0, principal = 0.0, mapLargest = 0.0;  // worst
  double mapRms = 0.0, rms = 0.0, milliseconds = 0.0;     // sums
  void add(const Estimate &e, const TestCamera &truth) {
    ++scenes;
    if (!e.calibrated) {
      ++refused;
      return;
    }
    const CameraModel &t = truth.camera, &c = e.camera;
    // The focal error is relative, and the worse of fx and fy counts: an estimate of 1010 for a
    // true 1000 gives 0.01, which print shows as 1.000 percent.
    focal = std::max({focal, std::fabs(c.fx / t.fx - 1), std::fabs(c.fy / t.fy - 1)});
    // The distance between the two principal points in pixels: 3 px off in x and 4 px in y count
    // as 5.
    principal = std::max(principal, std::hypot(c.cx - t.cx, c.cy - t.cy));
    const auto map = ostrel::testing::distortionMapError(truth, c);
    mapLargest = std::max(mapLargest, map.largest);
    mapRms += map.rms;
    rms += e.rms;
    milliseconds += e.milliseconds;
  }
  // The sums are divided by the scenes that were calibrated: with 10 scenes and 2 refused, by 8.
  // The scene goes into the first column although it is the second parameter.
  void print(const char *name, const char *scene) const {
    const double n = scenes - refused;
    // The eight columns must match the headings in calibrationTables. A count of refusals follows
    // the last bar, outside the columns, and its temporary string lives until printf returns.
    std::printf("| %s | %s | %.3f | %.2f | %.3f | %.3f | %.4f | %.1f |%s\n", scene, name,
                100 * focal, principal, mapRms / n, mapLargest, rms / n, milliseconds / n,
                refused ? (" refused " + std::to_string(refused)).c_str() : "");
  }
};

std::vector<CalibrationView> viewsOf(const TestCamera &camera, int count, double noise,
                                     std::uint64_t seed) {
  return ostrel::testing::boardViews(camera, layout, count, noise, seed);
}

// A wrongly identified marker in a third of the views: its corners taken
// for those of the marker five places on.
void misidentifyMarkers(std::vector<CalibrationView> &views) {
  // Starts with view 0 and takes every third: of 25 views, the nine numbered 0, 3, up to 24.
  for (std::size_t v = 0; v < views.size(); v += 3) {
    // Picks the marker that owns the view's first point, so the marker is certain to be seen
    // there. The view must hold at least one point.
    const int marker = views[v].points[0].marker;
    // The remainder keeps the false identity on the board, so marker 9 becomes 2, and a shift of 5
    // among 12 can never give the marker its own place.
    ostrel::testing::misidentify(views[v], layout, marker, (marker + 5) % 12);
  }
}

void calibrationTables(int seeds) {
  // The order matters: the table of misidentified markers further down picks its cameras as
  // entries 0 and 2.
  const TestCamera cameras[] = {ostrel::testing::camera60(), ostrel::testing::camera90(),
                                ostrel::testing::camera90Barrel(),
                                ostrel::testing::camera90FullLens()};
  std::printf(
      "## Calibration beside OpenCV's calibrateCamera (%d scenes per row; board 4 x 3 markers, "
      "96 corners; tilt 10-50 deg; a third of the markers hidden in every other view)\n\n",
      seeds);
  std::printf(
      "Focal and principal point: worst over the scenes; distortion map over the whole frame "
      "(every 8th pixel): root mean square (mean over the scenes) and largest (worst); "
      "reprojection RMS and time: mean.\n\n");
  for (const TestCamera &camera : cameras) {
    std::printf("### %s (k1 %g, k2 %g, p1 %g, p2 %g, k3 %g)\n\n", camera.name.c_str(),
                camera.camera.k1, camera.camera.k2, camera.camera.p1, camera.camera.p2,
                camera.camera.k3);
    std::printf(
        "| views, noise | solver | focal %% | principal px | map RMS px | map largest px | "
        "reprojection px | ms |\n|---|---|---|---|---|---|---|---|\n");
    for (const int count : {15, 25, 40}) {
      for (const double noise : {0.05, 0.2}) {
        // Fresh tallies for each pair of view count and noise, one per solver, so nothing carries
        // over from the row before.
        Tally tallies[std::size(solvers)];
        for (int seed = 1; seed <= seeds; ++seed) {
          // The views are made once per seed and given to every solver, so differences within a
          // group of rows come from the solvers and not from the scenes.
          const auto views = viewsOf(camera, count, noise, seed);
          for (std::size_t s = 0; s < std::size(solvers); ++s) {
            tallies[s].add(solvers[s].solve(views, camera), camera);
          }
        }
        // The label is chosen by hand because std::to_string(0.05) would print 0.050000. A third
        // noise level would need its own label here.
        const std::string scene = std::to_string(count) + ", " + (noise < 0.1 ? "0.05" : "0.2");
        for (std::size_t s = 0; s < std::size(solvers); ++s) {
          tallies[s].print(solvers[s].name, scene.c_str());
        }
      }
    }
    std::printf("\n");
  }

  std::printf(
      "### A wrongly identified marker in every third view (25 views, noise 0.1 px)\n\n"
      "| camera | solver | focal %% | principal px | map RMS px | map largest px | "
      "reprojection px | ms |\n|---|---|---|---|---|---|---|---|\n");
  for (const TestCamera &camera : {cameras[0], cameras[2]}) {
    Tally tallies[std::size(solvers)];
    for (int seed = 1; seed <= seeds; ++seed) {
      auto views = viewsOf(camera, 25, 0.1, seed);
      // The corruption is done before the solvers run, so all of them face the same false markers.
      misidentifyMarkers(views);
      for (std::size_t s = 0; s < std::size(solvers); ++s) {
        tallies[s].add(solvers[s].solve(views, camera), camera);
      }
    }
    for (std::size_t s = 0; s < std::size(solvers); ++s) {
      tallies[s].print(solvers[s].name, camera.name.c_str());
    }
  }
  std::printf("\n");
}

// How often the default keeps k3 or the tangential terms, per lens; the
// closed form's conditioning and the coverage figures of the same views,
// and of face-on views.
void lensTermAndCoverageTables(int seeds) {
  const TestCamera cameras[] = {ostrel::testing::camera60(), ostrel::testing::camera90(),
                                ostrel::testing::camera90Barrel(),
                                ostrel::testing::camera90FullLens()};
  // Ten times the scenes of the other tables, since how often a term is kept is a frequency: with
  // the default of 10 seeds there are 100 scenes, and the counts read as percentages.
  const int scenes = 10 * seeds;
  std::printf(
      "## Lens terms kept by the default, conditioning and coverage (%d scenes per lens, 20 "
      "views, noise 0.1 px)\n\n"
      "| camera | k3 kept | p1, p2 kept | conditioning | face-on conditioning, refused | "
      "cells of 16 | reach | tilt least / median / largest deg | normal spread deg |\n"
      "|---|---|---|---|---|---|---|---|---|\n",
      scenes);
  for (const TestCamera &camera : cameras) {
    // The lens terms are left unset on purpose: the library's default choice is what the first two
    // columns count.
    ostrel::calib::CalibrationOptions options;
    options.width = camera.width;
    options.height = camera.height;
    // Values reported as least start at a ceiling and can only fall, such as 16 cells or a spread
    // of 180 degrees; the largest tilt starts at 0 and can only rise.
    int k3 = 0, tangential = 0, cells = 16;
    double conditioning = 1.0, reach = 1.0, least = 90.0, median = 0.0, largest = 0.0,
           spread = 180.0;
    for (int seed = 1; seed <= scenes; ++seed) {
      const auto r = ostrel::calib::calibrateCamera(viewsOf(camera, 20, 0.1, seed), options);
      k3 += r.k3Estimated;
      tangential += r.tangentialEstimated;
      conditioning = std::min(conditioning, r.conditioning);
      cells = std::min(cells, r.coverage.cellsCovered);
      reach = std::min(reach, r.coverage.radialReach);
      least = std::min(least, r.coverage.tiltMinDeg);
      // Adds up to the mean of the scenes' medians, not a median over all views: medians of 20 and
      // 30 degrees in two scenes give 25.
      median += r.coverage.tiltMedianDeg / scenes;
      largest = std::max(largest, r.coverage.tiltMaxDeg);
      spread = std::min(spread, r.coverage.normalSpreadDeg);
    }
    double faceOn = 0.0;
    int refused = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
      const auto r = ostrel::calib::calibrateCamera(
          ostrel::testing::calibrationViews(
              ostrel::testing::faceOnViews(camera, layout, 20, 0.05, seed), layout),
          options);
      // Here the largest value is kept, where the ordinary views keep the least, so the two
      // columns show how far apart the two kinds of views stay at their closest.
      faceOn = std::max(faceOn, r.conditioning);
      // Only the verdict of degenerate views counts as refused; a failure of another kind would
      // not show in this column.
      refused += r.status == ostrel::calib::CalibrationStatus::degenerateViews;
    }
    std::printf(
        "| %s | %d | %d | %.3f (least) | %.1e (largest), %d of %d | %d (least) | %.2f (least) | "
        "%.1f / %.1f / %.1f | %.1f (least) |\n",
        camera.name.c_str(), k3, tangential, conditioning, faceOn, refused, seeds, cells, reach,
        least, median, largest, spread);
  }
  std::printf(
      "\nFace-on views: 20 views with the board facing the camera, noise 0.05 px; refused: "
      "as degenerate views.\n\n");
}

// OpenCV's iterative solvePnP on every seen corner, with the true camera.
ostrel::testing::PoseErrors openCvBoardPoses(const TestCamera &camera,
                                             const ostrel::testing::SceneOptions &options,
                                             int misread) {
  ostrel::testing::PoseErrors e;
  const CameraModel &c = camera.camera;
  const cv::Matx33d k(c.fx, 0, c.cx, 0, c.fy, c.cy, 0, 0, 1);
  // The same coefficient order as in openCvSolver, which is also the order solvePnP expects.
  const std::vector<double> d{c.k1, c.k2, c.p1, c.p2, c.k3};
  for (const auto &view : ostrel::testing::makeViews(camera, layout, options)) {
    std::vector<cv::Point3d> board;
    std::vector<cv::Point2d> pixels;
    for (std::size_t m = 0; m < view.markers.size(); ++m) {
      // With a misread marker, placementFor can name another place on the board, while the pixels
      // below stay those of the marker really seen. The false pairs reach solvePnP unfiltered.
      const auto model = ostrel::calib::boardCorners(
          layout[ostrel::testing::placementFor(view, m, misread, layout.size())]);
      for (int i = 0; i < 8; ++i) {
        board.emplace_back(model[i].x, model[i].y, 0.0);
        pixels.emplace_back(view.corners[m][i].x, view.corners[m][i].y);
      }
    }
    cv::Mat rvec, tvec, r;
    // A failed view adds no error, so the medians cover only the views that were solved.
    if (!cv::solvePnP(board, pixels, k, d, rvec, tvec)) {
      ++e.boardsRefused;
      continue;
    }
    cv::Rodrigues(rvec, r);
    ostrel::Mat3 rotation;
    // Fills the nine entries row by row: i = 5 is row 1, column 2.
    for (int i = 0; i < 9; ++i) rotation[i] = r.at<double>(i / 3, i % 3);
    e.boardRotationDeg.push_back(ostrel::testing::rotationErrorDeg(rotation, view.truth.rotation));
    const auto &t = view.truth.translation;
    // The error is relative to the true distance of the board: 2 units off at 500 gives 0.004,
    // printed as 0.4 percent.
    e.boardTranslation.push_back(
        std::hypot(tvec.at<double>(0) - t.x, tvec.at<double>(1) - t.y, tvec.at<double>(2) - t.z) /
        std::hypot(t.x, t.y, t.z));
  }
  return e;
}

void boardPoseTable(int seeds) {
  TestCamera barrel = ostrel::testing::camera60();
  barrel.name = "640x480 60deg barrel";
  // A negative k1 draws points towards the centre, which is the barrel shape the name promises.
  barrel.camera.k1 = -0.25, barrel.camera.k2 = 0.08;
  const int views = 30 * seeds;
  std::printf(
      "## Board pose beside single markers and OpenCV's solvePnP (%d views; the board half the "
      "frame's width, a quarter of its area; tilt 0-60 deg; noise 0.1 px; a third of the markers "
      "hidden in every view; the true camera)\n\n"
      "| camera | pose | median rotation error deg | median translation error %% |\n"
      "|---|---|---|---|\n",
      views);
  for (const int misread : {0, 1}) {
    for (const TestCamera &camera : {ostrel::testing::camera60(), barrel}) {
      ostrel::testing::SceneOptions options;
      options.views = views;
      options.noise = 0.1;
      options.tiltMinDeg = 0, options.tiltMaxDeg = 60;
      // Equal limits fix the board's size, so the tables vary in tilt but not in scale. The
      // heading's "half the frame's width" repeats this 0.5.
      options.fillMin = options.fillMax = 0.5;
      options.hideThirdEvery = 1;
      options.seed = 23;
      // Both calls receive the same options, seed included, and the same misread count; changing
      // them for one side only would end the comparison.
      const auto ours = ostrel::testing::boardPoseSweep(camera, layout, options, misread);
      const auto theirs = openCvBoardPoses(camera, options, misread);
      const std::string scene = camera.name + (misread ? ", one marker misread per view" : "");
      const char *name = scene.c_str();
      std::printf("| %s | Ostrel board | %.4f | %.4f |\n", name,
                  ostrel::testing::median(ours.boardRotationDeg),
                  100 * ostrel::testing::median(ours.boardTranslation));
      std::printf("| %s | Ostrel single marker | %.4f | %.4f |\n", name,
                  ostrel::testing::median(ours.markerRotationDeg),
                  100 * ostrel::testing::median(ours.markerTranslation));
      std::printf("| %s | OpenCV solvePnP, all corners | %.4f | %.4f |\n", name,
                  ostrel::testing::median(theirs.boardRotationDeg),
                  100 * ostrel::testing::median(theirs.boardTranslation));
    }
  }
  std::printf("\n");
}

void stepTimingTable() {
  std::printf(
      "## One refinement step: normal equations and their solution, Schur complement beside "
      "dense (1280x720 90deg barrel, noise 0.1 px)\n\n"
      "| views | parameters | Schur complement ms | dense ms | largest step difference |\n"
      "|---|---|---|---|---|\n");
  const TestCamera camera = ostrel::testing::camera90Barrel();
  // All nine camera parameters are free. The 9 in the loops and in the printed parameter count
  // below relies on that.
  const ostrel::calib::FreeParameters free{true, true, true, true, true, true, true, true, true};
  for (const int count : {15, 25, 40}) {
    ostrel::testing::SceneOptions options;
    options.views = count;
    options.noise = 0.1;
    const auto synthetic = ostrel::testing::makeViews(camera, layout, options);
    const auto views = ostrel::testing::calibrationViews(synthetic, layout);
    std::vector<std::vector<ostrel::Vec2>> board(views.size()), pixels(views.size());
    std::vector<ostrel::calib::ViewPoints> points;
    std::vector<ostrel::pose::RigidPose> poses;
    for (std::size_t v = 0; v < views.size(); ++v) {
      for (const auto &p : views[v].points)
        board[v].push_back(p.board), pixels[v].push_back(p.pixel);
      points.push_back({board[v], pixels[v]});
      // The step is taken at the true poses and the true camera, so the residuals come from the
      // pixel noise alone.
      poses.push_back(synthetic[v].truth);
    }
    constexpr int repeats = 10;
    ostrel::calib::NormalEquations equations;
    ostrel::calib::RefinementStep step;
    auto start = Clock::now();
    for (int r = 0; r < repeats; ++r) {
      // Building the equations belongs to the timed work, as the dense routine also starts from
      // the points.
      ostrel::calib::buildNormalEquations(camera.camera, poses, points, free, equations);
      ostrel::calib::solveDampedStep(equations, 1e-3, free, step);
    }
    const double schur = millisecondsSince(start) / repeats;
    std::vector<double> dense;
    start = Clock::now();
    for (int r = 0; r < repeats; ++r) {
      // The damping of 1e-3 must equal the one given to solveDampedStep; otherwise the two steps
      // would differ by more than rounding.
      dense = ostrel::testing::denseDampedStep(camera.camera, poses, points, free, 1e-3);
    }
    const double denseTime = millisecondsSince(start) / repeats;
    double difference = 0.0;
    for (int k = 0; k < 9; ++k)
      difference = std::max(difference, std::fabs(step.camera[k] - dense[k]));
    for (std::size_t v = 0; v < poses.size(); ++v) {
      for (int k = 0; k < 6; ++k) {
        // The dense solution holds the nine camera entries first, then six per view: view 2, entry
        // 3 lies at 9 + 12 + 3 = 24.
        difference = std::max(difference, std::fabs(step.poses[v][k] - dense[9 + 6 * v + k]));
      }
    }
    // Each view adds six pose parameters to the nine of the camera, so 25 views make 159.
    std::printf("| %d | %d | %.3f | %.1f | %.1e |\n", count, 9 + 6 * count, schur, denseTime,
                difference);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char **argv) {
  // Text that is not a number becomes 0 through atoi and is raised to 1, as are zero and negative
  // counts, so each table has at least one scene.
  const int seeds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  calibrationTables(seeds);
  lensTermAndCoverageTables(seeds);
  boardPoseTable(seeds);
  stepTimingTable();
  return 0;
}
