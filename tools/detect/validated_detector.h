// The library's trustworthy detection as the tool uses it: ostrel_detect's
// validated markers (sub-pixel corners and a score), and with a camera and
// the printed side, each marker's pose from ostrel_estimate_pose.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image.h"

struct ostrel_detector;

namespace ostrel::detect {

struct PointF {
  float x = 0, y = 0;
  bool operator==(const PointF &) const = default;
};

struct MarkerPose {
  std::array<double, 9> rotation{};  // row-major; camera x right, y down, z forward
  std::array<double, 3> translation{};
  double reprojectionError = 0;  // pixels
};

// What the pose needs: the camera (focal lengths, principal point and the
// distortion k1, k2, p1, p2, k3, all in pixels' terms) and the ring's
// printed outer side, in the unit the translation is wanted in.
struct PoseRequest {
  double fx = 0, fy = 0, cx = 0, cy = 0;
  std::array<double, 5> distortion{};
  double side = 0;
};

struct ValidatedMarker {
  std::array<PointF, 4> outer{};  // counter-clockwise, [0] by the dot
  std::array<PointF, 4> inner{};  // inner[i] beside outer[i]
  float score = 0;
  int id = -1;                     // the id its cells show; -1: too small or blurred to read
  std::optional<MarkerPose> pose;  // with a PoseRequest, when one fits
};

struct Validated {
  std::vector<ValidatedMarker> markers;  // best first
  bool budgetSpent = false;              // the search stopped at its work budget
  std::string error;                     // the library's refusal, if any
};

// ostrel_options as the command line sets them: unset fields keep the
// library's defaults (ostrel_options_init).
struct SearchLimits {
  std::optional<float> minScore;           // 0..1
  std::optional<std::int64_t> workBudget;  // >= 0; 0: no limit
};

class ValidatedDetector {
 public:
  explicit ValidatedDetector(const SearchLimits &limits = {});
  ~ValidatedDetector();
  ValidatedDetector(const ValidatedDetector &) = delete;
  ValidatedDetector &operator=(const ValidatedDetector &) = delete;

  // The markers of `frame`, with their poses when `pose` is given.
  Validated detect(const imageio::RgbImage &frame, const std::optional<PoseRequest> &pose);

  // One ostrel_detect call and nothing else (what --profile times): the
  // count of markers, or a negative OSTREL_ERROR_ code.
  std::int32_t search(const imageio::RgbImage &frame);

  // The work budget in force: the one given, or the library's default.
  std::int64_t workBudget() const;

 private:
  ostrel_detector *detector_;
  struct Found;
  std::unique_ptr<Found> found_;
};

// Where the marker's point (x, y, z), in its own frame, falls in the image.
PointF projectMarkerPoint(const MarkerPose &pose, const PoseRequest &camera, double x, double y,
                          double z);

}  // namespace ostrel::detect
