/*
 * Builds the least-squares system of a calibration in full and solves it by general elimination.
 * Both public functions first accumulate the normal equations over all views, then replace the
 * rows and columns of fixed camera parameters by unit ones, since their zero columns would make
 * the matrix singular. One solves once for a damped step, the other once per camera parameter for
 * a block of the inverse. Either returns an empty vector when a solve fails.
 */
#include "dense_step.h"

#include "pose/small_algebra.h"

namespace ostrel::testing {

namespace {

constexpr int nc = calib::cameraParameterCount;
constexpr int np = calib::poseParameterCount;

// J^T J and -J^T r over every parameter; fixed camera parameters have zero
// columns.
void denseNormalEquations(const pose::CameraModel &camera, std::span<const pose::RigidPose> poses,
                          std::span<const calib::ViewPoints> views,
                          const calib::FreeParameters &free, std::vector<double> &jtj,
                          std::vector<double> &jtr) {
  // Camera parameters come first, then one block per view: with nine and six, parameter 1 of view
  // 2 is column 9 + 12 + 1 = 22. `poses` must hold an entry for each view.
  const int n = nc + np * static_cast<int>(views.size());
  jtj.assign(static_cast<std::size_t>(n) * n, 0.0);
  jtr.assign(n, 0.0);
  std::vector<double> row(n);
  for (std::size_t v = 0; v < views.size(); ++v) {
    for (std::size_t i = 0; i < views[v].board.size(); ++i) {
      Vec2 p;
      calib::ProjectionDerivatives d;
      calib::projectBoardPoint(camera, poses[v], views[v].board[i], p, &d);
      // The residual is projected minus observed, so subtracting row times r below gives the
      // right-hand side of a descent step.
      const double r[2] = {p.x - views[v].pixels[i].x, p.y - views[v].pixels[i].y};
      for (int k = 0; k < 2; ++k) {
        std::fill(row.begin(), row.end(), 0.0);
        for (int a = 0; a < nc; ++a) row[a] = free[a] ? d.camera[k][a] : 0.0;
        for (int a = 0; a < np; ++a) row[nc + np * v + a] = d.pose[k][a];
        for (int a = 0; a < n; ++a) {
          jtr[a] -= row[a] * r[k];
          for (int b = 0; b < n; ++b) jtj[static_cast<std::size_t>(a) * n + b] += row[a] * row[b];
        }
      }
    }
  }
}

}  // namespace

std::vector<double> denseDampedStep(const pose::CameraModel &camera,
                                    std::span<const pose::RigidPose> poses,
                                    std::span<const calib::ViewPoints> views,
                                    const calib::FreeParameters &free, double damping) {
  std::vector<double> jtj, jtr;
  denseNormalEquations(camera, poses, views, free, jtj, jtr);
  const int n = static_cast<int>(jtr.size());
  for (int a = 0; a < n; ++a) {
    double &d = jtj[static_cast<std::size_t>(a) * n + a];
    // With damping 0.5 a diagonal of 4 becomes 6; the 1e-12 keeps a zero diagonal from staying
    // zero when damping is positive.
    d += damping * (d + 1e-12);
  }
  // This follows the damping so that fixed diagonals end at exactly 1.
  for (int a = 0; a < nc; ++a) {
    if (free[a]) continue;
    for (int b = 0; b < n; ++b) {
      jtj[static_cast<std::size_t>(a) * n + b] = jtj[static_cast<std::size_t>(b) * n + a] =
          a == b ? 1.0 : 0.0;
    }
    jtr[a] = 0.0;
  }
  std::vector<double> step(n);
  if (!pose::solveLinear(n, jtj.data(), jtr.data(), step.data())) return {};
  return step;
}

std::vector<double> denseCameraCovariance(const pose::CameraModel &camera,
                                          std::span<const pose::RigidPose> poses,
                                          std::span<const calib::ViewPoints> views,
                                          const calib::FreeParameters &free) {
  std::vector<double> jtj, jtr;
  denseNormalEquations(camera, poses, views, free, jtj, jtr);
  const int n = static_cast<int>(jtr.size());
  for (int a = 0; a < nc; ++a) {
    if (free[a]) continue;
    for (int b = 0; b < n; ++b) {
      jtj[static_cast<std::size_t>(a) * n + b] = jtj[static_cast<std::size_t>(b) * n + a] =
          a == b ? 1.0 : 0.0;
    }
  }
  // Column c of the inverse solves J^T J x = e_c.
  std::vector<double> covariance(nc * nc, 0.0);
  for (int c = 0; c < nc; ++c) {
    // Each column starts from a fresh copy, so nothing the solver writes into its matrix reaches
    // the next.
    std::vector<double> a = jtj, b(n, 0.0), x(n);
    b[c] = 1.0;
    if (!pose::solveLinear(n, a.data(), b.data(), x.data())) return {};
    // The solve spans the poses too, so the block includes their coupling to the camera. A fixed
    // parameter's unit diagonal is reported as 0.
    for (int r = 0; r < nc; ++r) covariance[r * nc + c] = free[r] && free[c] ? x[r] : 0.0;
  }
  return covariance;
}

}  // namespace ostrel::testing
