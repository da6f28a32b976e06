#include "calib/point_homography.h"

#include "calib/dense_algebra.h"
#include "pose/homography_conditioning.h"

namespace ostrel::calib {

namespace {

// Points on one line leave a second direction of (nearly) zero error in
// the conditioned system besides the solution: then the fit is not a
// homography of the plane. With conditioned points a real view's second
// smallest eigenvalue is of the order of the largest.
constexpr double undeterminedRatio = 1e-10;

}  // namespace

std::optional<Mat3> fitPointHomography(std::span<const Vec2> from, std::span<const Vec2> to) {
  if (from.size() < 4 || from.size() != to.size()) return std::nullopt;
  const auto tf = pose::conditioningOf(from);
  const auto tt = pose::conditioningOf(to);
  if (!tf || !tt) return std::nullopt;

  // Each pair gives two rows of A h = 0; h is the eigenvector of A^T A
  // with the smallest eigenvalue.
  double ata[81] = {};
  for (std::size_t i = 0; i < from.size(); ++i) {
    const Vec2 m = pose::applySimilarity(*tf, from[i]);
    const Vec2 p = pose::applySimilarity(*tt, to[i]);
    const double rows[2][9] = {{m.x, m.y, 1, 0, 0, 0, -m.x * p.x, -m.y * p.x, -p.x},
                               {0, 0, 0, m.x, m.y, 1, -m.x * p.y, -m.y * p.y, -p.y}};
    for (const auto &row : rows) {
      for (int j = 0; j < 9; ++j) {
        for (int k = 0; k < 9; ++k) ata[j * 9 + k] += row[j] * row[k];
      }
    }
  }
  double values[9], vectors[81];
  symmetricEigen(9, ata, values, vectors);
  if (!(values[1] > undeterminedRatio * values[8])) return std::nullopt;
  Mat3 conditioned;
  for (int k = 0; k < 9; ++k) conditioned[k] = vectors[k * 9];
  return pose::unconditioned(conditioned, *tf, *tt);
}

}  // namespace ostrel::calib
