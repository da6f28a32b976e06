#include "pose/marker_pose.h"

#include <cmath>

#include "core/marker_design.h"
#include "pose/lens_model.h"
#include "pose/planar_candidates.h"
#include "pose/plane_homography.h"
#include "pose/pose_refinement.h"

namespace ostrel::pose {

namespace {

// Outer corner i of the detector's order, in units of the half side.
constexpr double outerSigns[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
// The inner square's half side, in units of the outer side.
constexpr double innerHalfSide = markerDesign.innerSide() / 2;

bool finite(const RigidPose &p) {
  for (double v : p.rotation) {
    if (!std::isfinite(v)) return false;
  }
  return std::isfinite(p.translation.x) && std::isfinite(p.translation.y) &&
         std::isfinite(p.translation.z);
}

// The printed face looks along the marker's -z: the camera sees it only
// from the side that axis points to. Corners in mirrored order fit the back
// of the sheet, which no camera sees through the paper.
bool showsPrintedFace(const RigidPose &p) {
  const Mat3 &r = p.rotation;
  const Vec3 &t = p.translation;
  return r[2] * t.x + r[5] * t.y + r[8] * t.z > 0.0;
}

// The mean side of the outer square in the image, pixels.
double outerSideInImage(const ImageCorners &c) { return meanSide(Quad{{c[0], c[1], c[2], c[3]}}); }

// A pose whose corners land, on average, more than this fraction of the
// marker's side from the observed ones explains nothing: the corners are
// not the view of a square (misordered, or not a marker at all).
constexpr double largestFittingError = 0.1;

}  // namespace

ModelCorners markerModel(double side) {
  ModelCorners m;
  for (int i = 0; i < 4; ++i) {
    m[i] = {outerSigns[i][0] * side / 2, outerSigns[i][1] * side / 2, 0.0};
    m[4 + i] = {outerSigns[i][0] * side * innerHalfSide, outerSigns[i][1] * side * innerHalfSide,
                0.0};
  }
  return m;
}

std::optional<MarkerPose> estimateMarkerPose(const ImageCorners &pixels, const CameraModel &camera,
                                             double side) {
  ImageCorners ideal;
  for (int i = 0; i < cornerCount; ++i) {
    const auto p = undistort(camera, normalisedFromPixel(camera, pixels[i]));
    if (!p) return std::nullopt;
    ideal[i] = *p;
  }
  const ModelCorners model = markerModel(side);
  const auto homography = fitPlaneHomography(model, ideal);
  if (!homography) return std::nullopt;
  const auto candidates = planarCandidates(*homography, model, ideal);
  if (!candidates) return std::nullopt;

  // Near the ambiguity both candidates fit almost equally well, and which
  // one is better can change during refinement: refine both, keep the best.
  std::optional<RefinedPose> best;
  for (const RigidPose &candidate : *candidates) {
    if (!finite(candidate)) continue;
    const RefinedPose refined = refinePose(camera, candidate, model, pixels);
    if (!std::isfinite(refined.cost) || !finite(refined.pose)) continue;
    if (!best || refined.cost < best->cost) best = refined;
  }
  if (!best || !showsPrintedFace(best->pose)) return std::nullopt;
  const double rms = std::sqrt(best->cost / cornerCount);
  if (!(rms <= largestFittingError * outerSideInImage(pixels))) return std::nullopt;
  return MarkerPose{best->pose, rms};
}

}  // namespace ostrel::pose
