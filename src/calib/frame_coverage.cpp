/*
 * Used pixels are reduced to the share of a coarse grid they touch and their farthest reach from
 * the centre, and the poses to the board's tilts and the widest angle between two of its normals.
 * The two verdicts at the end compare these figures with fixed thresholds, so they must be set
 * last.
 */
#include "calib/frame_coverage.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/portable_math.h"

namespace ostrel::calib {

namespace {

constexpr int gridCells = 4;
constexpr double degreesPerRadian = 180.0 / std::numbers::pi;

// Rounding can carry the product of two unit vectors just past 1, where the arc cosine has no
// value; hence the clamp.
double angleDeg(double cosine) {
  return portableAcos(std::clamp(cosine, -1.0, 1.0)) * degreesPerRadian;
}

}  // namespace

Coverage frameCoverage(std::span<const std::span<const Vec2>> usedPoints,
                       std::span<const pose::RigidPose> poses, int width, int height) {
  Coverage c;
  bool cell[gridCells][gridCells] = {};
  const double hx = 0.5 * width, hy = 0.5 * height;
  const double halfDiagonal = std::sqrt(hx * hx + hy * hy);
  for (const auto &points : usedPoints) {
    for (const Vec2 &p : points) {
      // At width 640, x = 500 gives 3.125 and column 3, while x = 640 gives 4 and is clamped to 3.
      // Points outside the frame count for the nearest edge cell instead of indexing past the
      // array.
      const int col =
          std::clamp(static_cast<int>(std::floor(p.x * gridCells / width)), 0, gridCells - 1);
      const int row =
          std::clamp(static_cast<int>(std::floor(p.y * gridCells / height)), 0, gridCells - 1);
      cell[row][col] = true;
      const double r = std::sqrt((p.x - hx) * (p.x - hx) + (p.y - hy) * (p.y - hy));
      // A reach of 1 is the frame's corner.
      c.radialReach = std::fmax(c.radialReach, r / halfDiagonal);
    }
  }
  for (const auto &row : cell)
    c.cellsCovered += static_cast<int>(std::count(row, row + gridCells, true));
  c.cellShare = c.cellsCovered / double(gridCells * gridCells);

  // The board's normal is its z axis, the rotation's third column.
  std::vector<double> tilts;
  // The absolute value makes a normal towards the camera and one away from it count alike, so
  // tilts run from 0 (face-on) to 90 degrees.
  for (const pose::RigidPose &p : poses) tilts.push_back(angleDeg(std::fabs(p.rotation[8])));
  if (!tilts.empty()) {
    std::sort(tilts.begin(), tilts.end());
    c.tiltMinDeg = tilts.front();
    c.tiltMaxDeg = tilts.back();
    const std::size_t n = tilts.size();
    c.tiltMedianDeg = n % 2 == 1 ? tilts[n / 2] : 0.5 * (tilts[n / 2 - 1] + tilts[n / 2]);
  }
  // Stays at 1 with fewer than two poses, which gives a spread of zero.
  double smallestCosine = 1.0;
  for (std::size_t i = 0; i < poses.size(); ++i) {
    const Mat3 &a = poses[i].rotation;
    for (std::size_t j = i + 1; j < poses.size(); ++j) {
      const Mat3 &b = poses[j].rotation;
      // The smallest cosine belongs to the widest angle, so one arc cosine after the loops is
      // enough.
      smallestCosine = std::fmin(smallestCosine, a[2] * b[2] + a[5] * b[5] + a[8] * b[8]);
    }
  }
  c.normalSpreadDeg = angleDeg(smallestCosine);
  // A share of 0.75 is 12 of the 16 cells.
  c.coversFrame = c.cellShare >= 0.75 && c.radialReach >= 0.8;
  c.tiltsEnough = c.normalSpreadDeg >= 20.0 && c.tiltMedianDeg >= 10.0;
  return c;
}

}  // namespace ostrel::calib
