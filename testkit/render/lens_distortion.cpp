// The distortion model, its inverse by Newton's method, and a grid of the
// inverse for drawing whole frames.
#include "lens_distortion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel::render {

namespace {

// Partial derivatives of the distorted point by the ideal one, both normalised: xy is d x_d / d y.
// They must follow distortNormalised term by term, or the Newton steps go astray.
struct Jacobian {
  double xx, xy, yx, yy;
};

Jacobian jacobian(const LensModel &l, double x, double y) {
  const double r2 = x * x + y * y;
  const double radial = 1 + l.k1 * r2 + l.k2 * r2 * r2 + l.k3 * r2 * r2 * r2;
  // d radial / d (r^2)
  const double dRadial = l.k1 + 2 * l.k2 * r2 + 3 * l.k3 * r2 * r2;
  return {radial + 2 * x * x * dRadial + 2 * l.p1 * y + 6 * l.p2 * x,
          2 * x * y * dRadial + 2 * l.p1 * x + 2 * l.p2 * y,
          2 * x * y * dRadial + 2 * l.p1 * x + 2 * l.p2 * y,
          radial + 2 * y * y * dRadial + 6 * l.p1 * y + 2 * l.p2 * x};
}

// The radius r at which d(r f(r)) / dr = 1 + 3 k1 r^2 + 5 k2 r^4 + 7 k3 r^6
// first reaches 0.
double firstFold(const LensModel &l) {
  auto slope = [&](double r) {
    const double r2 = r * r;
    return 1 + 3 * l.k1 * r2 + 5 * l.k2 * r2 * r2 + 7 * l.k3 * r2 * r2 * r2;
  };
  constexpr double limit = 10.0, step = 1e-2;
  // A coarse scan brackets the first sign change, which bisection then refines. For k1 = -0.35
  // alone the slope is 1 - 1.05 r^2, about 0.012 at 0.97 and -0.008 at 0.98, so the bracket is
  // that step and the result 0.976. The tangential terms play no part.
  for (double r = step; r <= limit; r += step) {
    if (slope(r) <= 0) {
      double lo = r - step, hi = r;
      for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (slope(mid) > 0 ? lo : hi) = mid;
      }
      // The slope is positive at lo throughout, so the radius returned lies on the side where the
      // map still grows.
      return lo;
    }
  }
  // With an infinite fold, the radius test in undistortInside passes for every finite solution.
  return std::numeric_limits<double>::infinity();
}

}  // namespace

PointF distortNormalised(const LensModel &l, PointF p) {
  const double x = p.x, y = p.y, r2 = x * x + y * y;
  const double radial = 1 + l.k1 * r2 + l.k2 * r2 * r2 + l.k3 * r2 * r2 * r2;
  return {x * radial + 2 * l.p1 * x * y + l.p2 * (r2 + 2 * x * x),
          y * radial + l.p1 * (r2 + 2 * y * y) + 2 * l.p2 * x * y};
}

PointF distort(const LensModel &l, PointF ideal) {
  const PointF d = distortNormalised(l, {(ideal.x - l.cx) / l.fx, (ideal.y - l.cy) / l.fy});
  return {l.cx + l.fx * d.x, l.cy + l.fy * d.y};
}

double foldRadius(const LensModel &lens) { return firstFold(lens); }

namespace {

// Takes the fold from the caller because finding it is a scan of its own: the grid does that once
// and passes the result for each point.
Undistorted undistortInside(const LensModel &l, PointF distorted, double fold) {
  const double tx = (distorted.x - l.cx) / l.fx, ty = (distorted.y - l.cy) / l.fy;
  double x = tx, y = ty;
  auto residual = [&](double px, double py, double &ex, double &ey) {
    const PointF d = distortNormalised(l, {px, py});
    ex = d.x - tx, ey = d.y - ty;
    // The squared length, so the 1e-24 below stands for a residual of 1e-12.
    return ex * ex + ey * ey;
  };
  double ex = 0, ey = 0;
  double error = residual(x, y, ex, ey);
  Undistorted out;
  for (int i = 0; i < 100 && error > 1e-24; ++i) {
    out.iterations = i + 1;
    const Jacobian j = jacobian(l, x, y);
    const double det = j.xx * j.yy - j.xy * j.yx;
    // Written as a negated comparison so that a NaN determinant also stops the loop. The error is
    // still above the threshold here, so the result comes out as not converged.
    if (!(std::abs(det) > 1e-300)) break;
    // Solves J s = e by Cramer's rule; the step is subtracted, since e is the distorted point
    // minus the target.
    const double sx = (j.yy * ex - j.xy * ey) / det, sy = (j.xx * ey - j.yx * ex) / det;
    // Shorten the step until it helps: near the fold a full step overshoots.
    double scale = 1.0, nx = x, ny = y, nex = ex, ney = ey, next = error;
    for (int halve = 0; halve < 40; ++halve, scale *= 0.5) {
      nx = x - scale * sx, ny = y - scale * sy;
      next = residual(nx, ny, nex, ney);
      if (next < error) break;
    }
    // No shortened step lowered the residual. x and y still hold the best point so far, as they
    // change only on an improvement.
    if (!(next < error)) break;
    x = nx, y = ny, ex = nex, ey = ney, error = next;
  }
  out.point = {l.cx + l.fx * x, l.cy + l.fy * y};
  // A point beyond the fold can solve the equations too, so a small residual is not enough. With
  // k1 = -0.35, r = 1.2 also images at 1.2 (1 - 0.504) = 0.595, but 1.2 is past the fold at 0.976
  // and is refused.
  out.converged = error <= 1e-24 && std::hypot(x, y) < fold;
  return out;
}

// One Newton step from `guess` (an ideal pixel) toward the ideal pixel of
// `distorted`: from a guess within a few thousandths of a pixel it lands
// within about 1e-9 px.
PointF polish(const LensModel &l, PointF distorted, PointF guess) {
  const double tx = (distorted.x - l.cx) / l.fx, ty = (distorted.y - l.cy) / l.fy;
  const double x = (guess.x - l.cx) / l.fx, y = (guess.y - l.cy) / l.fy;
  const PointF d = distortNormalised(l, {x, y});
  const double ex = d.x - tx, ey = d.y - ty;
  const Jacobian j = jacobian(l, x, y);
  const double det = j.xx * j.yy - j.xy * j.yx;
  // The same solve as in undistortInside but with neither shortening nor a check, so it relies on
  // the guess being close; the grid uses it only in cells whose centre passed the test.
  const double sx = (j.yy * ex - j.xy * ey) / det, sy = (j.xx * ey - j.yx * ex) / det;
  return {l.cx + l.fx * (x - sx), l.cy + l.fy * (y - sy)};
}

}  // namespace

Undistorted undistort(const LensModel &lens, PointF distorted) {
  return undistortInside(lens, distorted, firstFold(lens));
}

UndistortionGrid::UndistortionGrid(const LensModel &lens, int width, int height, int step,
                                   double tolerance)
    : lens_(lens),
      fold_(firstFold(lens)),
      step_(std::max(step, 1)),
      cols_(std::max(width, 1) / step_ + 2),
      rows_(std::max(height, 1) / step_ + 2),
      points_(static_cast<std::size_t>(cols_) * rows_),
      cells_(points_.size(), Cell::exact) {
  // Holds 0 or 1 for each grid point, so that adding four entries counts a cell's usable corners.
  std::vector<char> valid(points_.size());
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < cols_; ++c) {
      // Grid points start half a pixel outside the frame so that every
      // sample of every pixel falls inside a cell.
      const Undistorted u = undistortInside(lens, {c * step_ - 0.5, r * step_ - 0.5}, fold_);
      points_[static_cast<std::size_t>(r) * cols_ + c] = u.point;
      valid[static_cast<std::size_t>(r) * cols_ + c] = u.converged;
    }
  }
  // A cell is stored under its top left grid point. The entries of the last row and column start
  // no cell, and at() clamps its indices so as not to read them.
  for (int r = 0; r + 1 < rows_; ++r) {
    for (int c = 0; c + 1 < cols_; ++c) {
      const std::size_t i = static_cast<std::size_t>(r) * cols_ + c;
      const int corners = valid[i] + valid[i + 1] + valid[i + cols_] + valid[i + cols_ + 1];
      if (corners == 0) cells_[i] = Cell::none;
      // With one to three good corners the fold crosses the cell, which keeps its initial exact:
      // interpolating would mix in a point that is no solution.
      if (corners < 4) continue;
      const Undistorted centre =
          undistortInside(lens, {(c + 0.5) * step_ - 0.5, (r + 0.5) * step_ - 0.5}, fold_);
      const PointF a = points_[i], b = points_[i + 1], d = points_[i + cols_],
                   e = points_[i + cols_ + 1];
      const PointF guess{0.25 * (a.x + b.x + d.x + e.x), 0.25 * (a.y + b.y + d.y + e.y)};
      const PointF at{(c + 0.5) * step_ - 0.5, (r + 0.5) * step_ - 0.5};
      // Equal weights of 1/4 are what at() uses at the centre, so this repeats its result there,
      // with and without the step.
      const PointF p = polish(lens, at, guess);
      auto within = [&](PointF q) {
        return std::hypot(q.x - centre.point.x, q.y - centre.point.y) <= tolerance;
      };
      if (centre.converged && within(guess)) {
        cells_[i] = Cell::interpolated;
      } else if (centre.converged && within(p)) {
        cells_[i] = Cell::polished;
      }
    }
  }
}

bool UndistortionGrid::at(double x, double y, PointF &ideal) const {
  // Undoes the half pixel offset of the grid points: with step 8, x = 100 gives gx = 12.5625,
  // hence column 12 and sx = 0.5625. Outside the grid the clamped cell is extrapolated.
  const double gx = (x + 0.5) / step_, gy = (y + 0.5) / step_;
  const int c = std::clamp(static_cast<int>(std::floor(gx)), 0, cols_ - 2);
  const int r = std::clamp(static_cast<int>(std::floor(gy)), 0, rows_ - 2);
  const std::size_t i = static_cast<std::size_t>(r) * cols_ + c;
  // Here ideal is left as it was, whereas a failed exact solution below still writes its last
  // point to it.
  if (cells_[i] == Cell::none) return false;
  if (cells_[i] == Cell::exact) {
    const Undistorted u = undistortInside(lens_, {x, y}, fold_);
    ideal = u.point;
    return u.converged;
  }
  const double sx = gx - c, sy = gy - r;
  const PointF a = points_[i], b = points_[i + 1], d = points_[i + cols_],
               e = points_[i + cols_ + 1];
  const double topX = a.x + sx * (b.x - a.x), topY = a.y + sx * (b.y - a.y);
  const double bottomX = d.x + sx * (e.x - d.x), bottomY = d.y + sx * (e.y - d.y);
  ideal = {topX + sy * (bottomX - topX), topY + sy * (bottomY - topY)};
  if (cells_[i] == Cell::polished) ideal = polish(lens_, {x, y}, ideal);
  return true;
}

}  // namespace ostrel::render
