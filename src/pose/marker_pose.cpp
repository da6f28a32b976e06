/*
 * Turns eight pixel corners into a pose, giving up at the first stage that fails. The homography
 * and the two candidates are computed from undistorted points, while the refinement compares with
 * the original pixels through the lens model. The refined winner must then pass the facing and
 * error tests.
 */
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

}  // namespace

// Column 2 of the rotation is the marker's z axis in camera coordinates. A positive product with
// the translation means it points away from the camera: with no rotation and t = (0, 0, 5) the
// result is 5, so the printed face is seen.
bool showsPrintedFace(const RigidPose &p) {
  const Mat3 &r = p.rotation;
  const Vec3 &t = p.translation;
  return r[2] * t.x + r[5] * t.y + r[8] * t.z > 0.0;
}

double outerSideInImage(const ImageCorners &c) { return meanSide(Quad{{c[0], c[1], c[2], c[3]}}); }

ModelCorners markerModel(double side) {
  ModelCorners m;
  for (int i = 0; i < 4; ++i) {
    m[i] = {outerSigns[i][0] * side / 2, outerSigns[i][1] * side / 2, 0.0};
    // innerHalfSide is already a fraction of the whole side, so there is no further halving: side
    // 40 puts outer corners at +-20 and inner ones at +-10.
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
  const auto candidates = planarCandidates(*homography, planeOf(model), ideal);
  if (!candidates) return std::nullopt;
  const auto best = betterRefined(*candidates, [&](const RigidPose &candidate) {
    return refinePose(camera, candidate, model, pixels);
  });
  if (!best || !showsPrintedFace(best->pose)) return std::nullopt;
  // The cost sums squared distances over the corners: 32 over eight corners gives an error of 2
  // pixels.
  const double rms = std::sqrt(best->cost / cornerCount);
  if (!(rms <= largestFittingError * outerSideInImage(pixels))) return std::nullopt;
  return MarkerPose{best->pose, rms};
}

}  // namespace ostrel::pose
