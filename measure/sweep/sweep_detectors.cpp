/*
 * Wraps four detection calls as Detector values that the sweep can run and judge alike. Each
 * factory fills in names, marker kind and corner order, then stores a closure that takes a frame,
 * reads the clock just around the library call and copies the results into answers. Setup and the
 * unpacking of results stay outside the measured time. Apart from findPattern, the closures keep
 * their library objects in a shared state, which lives as long as any copy of the Detector.
 */
#include "sweep_detectors.h"

#include <apriltag/apriltag.h>
#include <apriltag/tag36h11.h>

#include <chrono>
#include <opencv2/aruco.hpp>
#include <opencv2/core.hpp>

#include "ostrel/detector.h"
#include "ostrel/ostrel.h"

namespace ostrel::sweep {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<std::uint8_t> greyOf(const render::Frame &f) {
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(f.width) * f.height);
  for (std::size_t i = 0; i < grey.size(); ++i) {
    const std::uint8_t *p = f.data() + 3 * i;
    // The weights add up to 256, so the shift by 8 keeps the range: white (255, 255, 255) gives
    // 255 * 256 >> 8 = 255, and no cast overflows.
    grey[i] = static_cast<std::uint8_t>((77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8);
  }
  return grey;
}

}  // namespace

Detector findPatternDetector() {
  Detector d{"findPattern (compatible)",
             "findPattern",
             MarkerKind::ostrel,
             ostrelCorners,
             nullptr,
             nullptr};
  d.detect = [](const render::Frame &f) {
    static bool ready = false;
    // The flag is static, so all copies of this detector share it: initOstrel runs once, with the
    // first frame's size, and before the clock starts so that its cost is not timed.
    if (!ready) initOstrel(f.width, f.height), ready = true;
    std::int32_t x[8], y[8];
    const auto start = Clock::now();
    const std::int32_t found = findPattern(x, y, f.data(), f.width, f.height);
    Detection out{{}, secondsSince(start)};
    if (found == 1) {
      Answer a;
      for (int i = 0; i < 4; ++i) {
        a.outer[i] = {double(x[i]), double(y[i])};
        // The eight points come as two groups: 0 to 3 are the outer corners, 4 to 7 the inner ones
        // in the same order.
        a.inner[i] = {double(x[4 + i]), double(y[4 + i])};
      }
      a.hasInner = true;
      out.answers.push_back(a);
    }
    return out;
  };
  return d;
}

Detector arucoDetector(bool refineCorners) {
  // This setting holds for the whole process, so it also limits OpenCV work done elsewhere after
  // this call.
  cv::setNumThreads(1);
  struct State {
    cv::Ptr<cv::aruco::Dictionary> dictionary =
        cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_50);
    cv::Ptr<cv::aruco::DetectorParameters> parameters = cv::aruco::DetectorParameters::create();
  };
  // std::function needs a copyable closure, so the state sits behind a shared pointer and copies
  // reuse one dictionary and one parameter set.
  auto state = std::make_shared<State>();
  if (refineCorners) state->parameters->cornerRefinementMethod = cv::aruco::CORNER_REFINE_SUBPIX;
  // Top-left, top-right, bottom-right, bottom-left of the marker's picture.
  Detector d{refineCorners ? "ArUco 4x4 (OpenCV, sub-pixel corners)" : "ArUco 4x4 (OpenCV)",
             refineCorners ? "aruco_detectMarkers_subpix" : "aruco_detectMarkers",
             MarkerKind::aruco,
             {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
             nullptr,
             nullptr};
  d.detect = [state](const render::Frame &f) {
    // The Mat only borrows the frame's pixels. The constructor takes a non-const pointer, hence
    // the cast; nothing is copied, so the frame must stay alive during the call.
    const cv::Mat image(f.height, f.width, CV_8UC3, const_cast<std::uint8_t *>(f.data()));
    std::vector<std::vector<cv::Point2f>> corners;
    std::vector<int> ids;
    const auto start = Clock::now();
    cv::aruco::detectMarkers(image, state->dictionary, corners, ids, state->parameters);
    Detection out{{}, secondsSince(start)};
    for (std::size_t m = 0; m < ids.size(); ++m) {
      Answer a;
      for (int i = 0; i < 4; ++i) a.outer[i] = {corners[m][i].x, corners[m][i].y};
      a.id = ids[m];
      out.answers.push_back(a);
    }
    return out;
  };
  return d;
}

Detector apriltagDetector() {
  struct State {
    apriltag_detector_t *detector = apriltag_detector_create();
    apriltag_family_t *family = tag36h11_create();
    State() {
      apriltag_detector_add_family(detector, family);
      detector->nthreads = 1;
    }
    ~State() {
      // The detector still refers to the family added to it, so it has to go first.
      apriltag_detector_destroy(detector);
      tag36h11_destroy(family);
    }
    // A copy would destroy the same two library objects a second time.
    State(const State &) = delete;
    State &operator=(const State &) = delete;
  };
  auto state = std::make_shared<State>();
  // The tag's corners wrap counter-clockwise from its bottom-left as the
  // library draws it (checked by the sweep's calibration on upright frames).
  Detector d{"AprilTag 36h11", "apriltag", MarkerKind::apriltag, {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
             nullptr,          nullptr};
  d.detect = [state](const render::Frame &f) {
    // The grey conversion a host would add is made outside the timing.
    std::vector<std::uint8_t> grey = greyOf(f);
    // The third value is the stride: greyOf packs rows without padding, so it equals the width.
    // `grey` must outlive the detection call.
    image_u8_t image{f.width, f.height, f.width, grey.data()};
    const auto start = Clock::now();
    zarray_t *found = apriltag_detector_detect(state->detector, &image);
    Detection out{{}, secondsSince(start)};
    for (int k = 0; k < zarray_size(found); ++k) {
      apriltag_detection_t *det = nullptr;
      zarray_get(found, k, &det);
      Answer a;
      // The library puts pixel centres at half-integers: (x, y) here is its (x + 0.5, y + 0.5).
      for (int i = 0; i < 4; ++i) a.outer[i] = {det->p[i][0] - 0.5, det->p[i][1] - 0.5};
      a.id = det->id;
      out.answers.push_back(a);
    }
    // This frees the detections that `det` pointed to, so corners and ids have to be copied out
    // before it.
    apriltag_detections_destroy(found);
    return out;
  };
  return d;
}

Detector ostrelDetectDetector() {
  struct State {
    ostrel_detector *detector = ostrel_detector_create();
    ~State() { ostrel_detector_destroy(detector); }
    State() = default;
    State(const State &) = delete;
    State &operator=(const State &) = delete;
  };
  auto state = std::make_shared<State>();
  Detector d{"ostrel_detect", "ostrel_detect", MarkerKind::ostrel, ostrelCorners, nullptr, nullptr};
  d.detect = [state](const render::Frame &f) {
    const ostrel_image image{f.data(), f.width, f.height, f.width * 3, OSTREL_RGB8};
    ostrel_marker markers[8];
    const auto start = Clock::now();
    // At most 8 markers fit the array. A result of zero or below skips the loop and leaves the
    // answers empty.
    const std::int32_t n = ostrel_detect(state->detector, &image, nullptr, markers, 8);
    Detection out{{}, secondsSince(start)};
    for (std::int32_t m = 0; m < n; ++m) {
      Answer a;
      for (int i = 0; i < 4; ++i) {
        a.outer[i] = {markers[m].outer[i][0], markers[m].outer[i][1]};
        a.inner[i] = {markers[m].inner[i][0], markers[m].inner[i][1]};
      }
      a.hasInner = true;
      a.id = markers[m].id;
      out.answers.push_back(a);
    }
    return out;
  };
  // Shares its state with `detect`, so it describes the latest detection made through any copy of
  // this Detector; call it after `detect` and before the next frame.
  d.lastWork = [state] {
    ostrel_detect_report report{};
    ostrel_detector_report(state->detector, &report);
    return WorkReport{report.work, report.budget_spent != 0};
  };
  return d;
}

}  // namespace ostrel::sweep
