/*
 * Wraps the C detector interface in the tool's own types. A search writes its markers into storage
 * kept by the object, and detect copies them out, adding a pose to each when a camera is given.
 * The options are settled once in the constructor, while every search reuses the same marker
 * array. projectMarkerPoint needs no detector: it turns a point on a posed marker into a pixel
 * position.
 */
#include "validated_detector.h"

#include "ostrel/detector.h"

namespace ostrel::detect {

namespace {

// ostrel_detect fills at most this many markers per frame; more printed
// markers than this in one frame are not expected of a camera scene.
constexpr int markerCapacity = 16;

ostrel_camera cameraOf(const PoseRequest &p) {
  ostrel_camera c{};
  c.fx = p.fx, c.fy = p.fy, c.cx = p.cx, c.cy = p.cy;
  for (int i = 0; i < 5; ++i) c.distortion[i] = p.distortion[i];
  return c;
}

ValidatedMarker markerOf(const ostrel_marker &m) {
  ValidatedMarker out;
  for (int i = 0; i < 4; ++i) {
    out.outer[i] = {m.outer[i][0], m.outer[i][1]};
    out.inner[i] = {m.inner[i][0], m.inner[i][1]};
  }
  out.score = m.score;
  out.id = m.id;
  return out;
}

}  // namespace

// The options and the markers of the last search.
struct ValidatedDetector::Found {
  ostrel_options options{};
  ostrel_marker markers[markerCapacity]{};
};

// A detector that could not be created doesn't throw here; the null handle is turned into an error
// code by search.
ValidatedDetector::ValidatedDetector(const SearchLimits &limits)
    : detector_(ostrel_detector_create()), found_(std::make_unique<Found>()) {
  // The defaults must come first, as they would otherwise overwrite the limits given by the
  // caller.
  ostrel_options_init(&found_->options);
  if (limits.minScore) found_->options.min_score = *limits.minScore;
  if (limits.workBudget) found_->options.work_budget = *limits.workBudget;
}

ValidatedDetector::~ValidatedDetector() { ostrel_detector_destroy(detector_); }

std::int64_t ValidatedDetector::workBudget() const { return found_->options.work_budget; }

std::int32_t ValidatedDetector::search(const imageio::RgbImage &frame) {
  if (!detector_) return OSTREL_ERROR_NO_MEMORY;
  // Rows are packed without padding, so one row is width * 3 bytes: 1920 for 640 pixels.
  const ostrel_image image{frame.pixels.data(), frame.width, frame.height, frame.width * 3,
                           OSTREL_RGB8};
  return ostrel_detect(detector_, &image, &found_->options, found_->markers, markerCapacity);
}

Validated ValidatedDetector::detect(const imageio::RgbImage &frame,
                                    const std::optional<PoseRequest> &pose) {
  Validated out;
  const int32_t n = search(frame);
  const ostrel_marker *found = found_->markers;
  // A negative result is an error code; zero or more is the number of markers filled in.
  if (n < 0) {
    out.error = ostrel_error_string(n);
    return out;
  }
  ostrel_detect_report report{};
  // Asked after the search, because the report describes the detector's latest run.
  if (ostrel_detector_report(detector_, &report) == OSTREL_OK) {
    out.budgetSpent = report.budget_spent != 0;
  }
  for (int32_t i = 0; i < n; ++i) {
    ValidatedMarker m = markerOf(found[i]);
    if (pose) {
      const ostrel_camera camera = cameraOf(*pose);
      ostrel_pose p{};
      const int32_t r = ostrel_estimate_pose(&found[i], &camera, pose->side, &p);
      // A negative result stops the frame with an error and 1 delivers a pose. With any other
      // result the marker is still listed, only without a pose.
      if (r < 0) {
        out.error = ostrel_error_string(r);
        return out;
      }
      if (r == 1) {
        MarkerPose mp;
        for (int k = 0; k < 9; ++k) mp.rotation[k] = p.rotation[k];
        for (int k = 0; k < 3; ++k) mp.translation[k] = p.translation[k];
        mp.reprojectionError = p.reprojection_error;
        m.pose = mp;
      }
    }
    out.markers.push_back(m);
  }
  return out;
}

// Moves the point into the camera's frame, divides by depth, applies the distortion, then scales
// by the focal length and adds the image centre. With no rotation or distortion, translation
// (0,0,2), x = 0.5, fx = 800 and cx = 320, u is 0.25 and the pixel's x is 520.
PointF projectMarkerPoint(const MarkerPose &pose, const PoseRequest &c, double x, double y,
                          double z) {
  const auto &r = pose.rotation;
  const double cx = r[0] * x + r[1] * y + r[2] * z + pose.translation[0];
  const double cy = r[3] * x + r[4] * y + r[5] * z + pose.translation[1];
  const double cz = r[6] * x + r[7] * y + r[8] * z + pose.translation[2];
  // This also keeps a zero depth out of the division below.
  if (cz <= 0) return {-1e6f, -1e6f};  // behind the camera: off any frame
  const double u = cx / cz, v = cy / cz;
  // The usual radial (k1, k2, k3) and tangential (p1, p2) distortion.
  const auto &d = c.distortion;
  const double r2 = u * u + v * v;
  // The coefficients are stored as k1, k2, p1, p2, k3, so the third radial term uses index 4.
  const double radial = 1 + d[0] * r2 + d[1] * r2 * r2 + d[4] * r2 * r2 * r2;
  const double du = u * radial + 2 * d[2] * u * v + d[3] * (r2 + 2 * u * u);
  const double dv = v * radial + d[2] * (r2 + 2 * v * v) + 2 * d[3] * u * v;
  return {static_cast<float>(c.fx * du + c.cx), static_cast<float>(c.fy * dv + c.cy)};
}

}  // namespace ostrel::detect
