/*
 * Generates calibration scenes whose true camera and board poses are known, and measures how far
 * an estimate lies from them. A view starts as a random pose, has its markers projected through
 * the lens formula, is drawn again if too few fall in the frame, and then gets its noise;
 * makeViews also hides markers in some views. One seeded generator is passed by reference through
 * these steps, so adding, removing or reordering a draw changes everything after it. The finished
 * views become labelled point matches, which misidentify can then corrupt.
 */
#include "calibration_scenes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pose/small_algebra.h"

namespace ostrel::testing {

using pose::CameraModel;
using pose::RigidPose;

namespace {

double radians(double deg) { return deg * std::numbers::pi / 180.0; }

// Half the frame's width subtends half the angle: 640 pixels at 60 degrees give 320 / tan(30) =
// 554.26, and 1280 at 90 give 640.
double focalFor(int width, double fovDeg) { return 0.5 * width / std::tan(radians(fovDeg / 2)); }

Mat3 product(const Mat3 &a, const Mat3 &b) {
  Mat3 c{};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j) c[r * 3 + k] += a[r * 3 + j] * b[j * 3 + k];
  return c;
}

Vec2 distortWritten(const CameraModel &c, double x, double y) {
  const double rr = x * x + y * y;
  const double radial = 1 + c.k1 * rr + c.k2 * rr * rr + c.k3 * rr * rr * rr;
  return {x * radial + 2 * c.p1 * x * y + c.p2 * (rr + 2 * x * x),
          y * radial + c.p1 * (rr + 2 * y * y) + 2 * c.p2 * x * y};
}

// Newton's method with a numerical Jacobian, from the distorted point.
Vec2 undistortWritten(const CameraModel &c, Vec2 d) {
  Vec2 p = d;
  for (int i = 0; i < 50; ++i) {
    const Vec2 f = distortWritten(c, p.x, p.y);
    const double ex = f.x - d.x, ey = f.y - d.y;
    // Without distortion the first residual is exactly zero, so the loop ends here with p still
    // equal to d.
    if (std::hypot(ex, ey) < 1e-14) break;
    // The forward differences only approximate the Jacobian. That affects the speed of
    // convergence, not the stopping test, which uses the residual itself.
    const double h = 1e-7;
    const Vec2 fx = distortWritten(c, p.x + h, p.y), fy = distortWritten(c, p.x, p.y + h);
    const double a = (fx.x - f.x) / h, b = (fy.x - f.x) / h, cc = (fx.y - f.y) / h,
                 dd = (fy.y - f.y) / h;
    const double det = a * dd - b * cc;
    // The 2 x 2 system solved by Cramer's rule. ex and ey were computed before p changes, so
    // updating x first does not disturb y.
    p.x -= (dd * ex - b * ey) / det;
    p.y -= (a * ey - cc * ex) / det;
  }
  return p;
}

// Each call uses two draws and discards the sine partner, so no state is kept between calls. The +
// 1.0 keeps u1 above zero, where the logarithm is finite.
double gaussian(std::mt19937_64 &rng) {
  // Box-Muller on the generator's own bits: the same numbers with every
  // standard library.
  const double u1 = (static_cast<double>(rng() >> 11) + 1.0) / 9007199254740993.0;
  const double u2 = static_cast<double>(rng() >> 11) / 9007199254740992.0;
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

double uniform(std::mt19937_64 &rng, double lo, double hi) {
  return lo + (hi - lo) * (static_cast<double>(rng() >> 11) / 9007199254740992.0);
}

struct BoardExtent {
  double width, height;
};

// Marker positions are centres, so half a side is added to reach the outer edge. The size is
// measured from the origin, where the board must begin. For 4 x 3 markers of side 40 and gap 10 it
// is 190 x 140.
BoardExtent extent(const std::vector<calib::BoardPlacement> &board) {
  double w = 0, h = 0;
  for (const auto &m : board) {
    w = std::max(w, m.x + m.side / 2);
    h = std::max(h, m.y + m.side / 2);
  }
  return {w, h};
}

// The seen markers of the board under `pose`: those whose eight corners
// all land at least a pixel inside the frame.
SyntheticView project(const TestCamera &camera, const std::vector<calib::BoardPlacement> &board,
                      const RigidPose &pose) {
  SyntheticView view{pose, {}, {}};
  for (int m = 0; m < static_cast<int>(board.size()); ++m) {
    const pose::ModelCorners model = calib::boardCorners(board[m]);
    pose::ImageCorners corners;
    bool inside = true;
    for (int i = 0; i < pose::cornerCount && inside; ++i) {
      const auto p = projectPoint(camera.camera, pose, {model[i].x, model[i].y});
      // p is tested first because a point behind the camera has no pixel to compare. One failing
      // corner ends the loop and discards the whole marker, so partly filled corners are never
      // stored.
      inside = p && p->x >= 1 && p->y >= 1 && p->x <= camera.width - 1 && p->y <= camera.height - 1;
      if (p) corners[i] = *p;
    }
    if (!inside) continue;
    view.markers.push_back(m);
    view.corners.push_back(corners);
  }
  return view;
}

// The draws are made even when noise is 0, so a seed gives the same poses and hidden markers at
// every noise level. Noise comes after the frame test, so a corner can end up slightly past the
// one-pixel margin.
void addNoise(SyntheticView &view, double noise, std::mt19937_64 &rng) {
  for (auto &corners : view.corners) {
    for (Vec2 &p : corners) {
      p.x += noise * gaussian(rng);
      p.y += noise * gaussian(rng);
    }
  }
}

void hideThird(SyntheticView &view, std::size_t boardSize, std::mt19937_64 &rng) {
  // The third is of the whole board, not of the markers seen: with 12 on the board and 6 seen, 4
  // go and 2 stay. The second bound leaves at least one. The view must not be empty, since the
  // unsigned subtraction would wrap.
  const std::size_t hide = std::min(boardSize / 3, view.markers.size() - 1);
  for (std::size_t k = 0; k < hide; ++k) {
    const std::size_t i = rng() % view.markers.size();
    // markers and corners are parallel arrays, so the same index leaves both.
    view.markers.erase(view.markers.begin() + static_cast<long>(i));
    view.corners.erase(view.corners.begin() + static_cast<long>(i));
  }
}

// The board's centre placed on the ray of a random pixel, at the distance
// that gives it the chosen width in the frame.
RigidPose randomPose(const TestCamera &camera, BoardExtent e, double tiltDeg, double fill,
                     std::mt19937_64 &rng) {
  RigidPose pose;
  pose.rotation = tiltedRotation(tiltDeg, uniform(rng, 0, 360), uniform(rng, -180, 180));
  const CameraModel &c = camera.camera;
  // Solves fx * width / depth = fill * frame width for the depth. With fx 640, a board 190 wide,
  // fill 0.5 and a 1280 frame, the depth is 190. Tilt and distortion then alter the width actually
  // seen.
  const double depth = c.fx * e.width / (fill * camera.width);
  const double u = uniform(rng, 0.2, 0.8) * camera.width,
               v = uniform(rng, 0.2, 0.8) * camera.height;
  // The ray ignores distortion, so with a distorting lens the centre appears somewhat away from
  // (u, v).
  const Vec3 centre{depth * (u - c.cx) / c.fx, depth * (v - c.cy) / c.fy, depth};
  // The pose places the board's origin, which is a corner, so the rotated offset from there to the
  // centre is subtracted. The board lies in z = 0, hence no third column.
  const Vec3 turned{pose.rotation[0] * e.width / 2 + pose.rotation[1] * e.height / 2,
                    pose.rotation[3] * e.width / 2 + pose.rotation[4] * e.height / 2,
                    pose.rotation[6] * e.width / 2 + pose.rotation[7] * e.height / 2};
  pose.translation = centre - turned;
  return pose;
}

}  // namespace

TestCamera camera60() {
  const double f = focalFor(640, 60);
  return {"640x480 60deg", 640, 480, {f, f * 1.001, 323.5, 236.25, 0, 0, 0, 0, 0}};
}

TestCamera camera90() {
  const double f = focalFor(1280, 90);
  return {"1280x720 90deg", 1280, 720, {f, f * 0.999, 642.0, 358.5, 0, 0, 0, 0, 0}};
}

TestCamera camera90Barrel() {
  const double f = focalFor(1280, 90);
  return {"1280x720 90deg barrel", 1280, 720, {f, f, 637.5, 362.0, -0.25, 0.08, 0, 0, 0}};
}

TestCamera camera90FullLens() {
  const double f = focalFor(1280, 90);
  // The values after the principal point are k1, k2, p1, p2, k3: the third radial term comes last,
  // after the tangential pair.
  return {"1280x720 90deg five-term lens",
          1280,
          720,
          {f, f * 1.0005, 644.0, 356.0, -0.25, 0.08, 0.0006, -0.0004, -0.006}};
}

// Markers are stored row by row, so index r * columns + c identifies one. With side 40 and gap 10
// on four columns, index 5 is centred at (70, 70).
std::vector<calib::BoardPlacement> gridBoard(int columns, int rows, double side, double gap) {
  std::vector<calib::BoardPlacement> board;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      board.push_back({side / 2 + c * (side + gap), side / 2 + r * (side + gap), side});
    }
  }
  return board;
}

Mat3 tiltedRotation(double tiltDeg, double axisDeg, double spinDeg) {
  const double s = radians(spinDeg), t = radians(tiltDeg), a = radians(axisDeg);
  const Mat3 spin{std::cos(s), -std::sin(s), 0, std::sin(s), std::cos(s), 0, 0, 0, 1};
  // Rodrigues about the unit axis (cos a, sin a, 0).
  const double x = std::cos(a), y = std::sin(a), ct = std::cos(t), st = std::sin(t);
  const Mat3 tilt{ct + x * x * (1 - ct),
                  x * y * (1 - ct),
                  y * st,
                  x * y * (1 - ct),
                  ct + y * y * (1 - ct),
                  -x * st,
                  -y * st,
                  x * st,
                  ct};
  // The spin acts first and leaves the board's normal alone, so the normal ends up exactly tiltDeg
  // from the optical axis whatever the spin.
  return product(tilt, spin);
}

std::optional<Vec2> projectPoint(const CameraModel &c, const RigidPose &pose, Vec2 b) {
  const double *r = pose.rotation.data();
  const double x = r[0] * b.x + r[1] * b.y + pose.translation.x;
  const double y = r[3] * b.x + r[4] * b.y + pose.translation.y;
  const double z = r[6] * b.x + r[7] * b.y + pose.translation.z;
  // Written as a negation so that a NaN depth is refused along with zero and negative ones, before
  // the division.
  if (!(z > 0)) return std::nullopt;
  const Vec2 d = distortWritten(c, x / z, y / z);
  return Vec2{c.fx * d.x + c.cx, c.fy * d.y + c.cy};
}

std::vector<SyntheticView> makeViews(const TestCamera &camera,
                                     const std::vector<calib::BoardPlacement> &board,
                                     const SceneOptions &options) {
  std::mt19937_64 rng(options.seed);
  const BoardExtent e = extent(board);
  std::vector<SyntheticView> views;
  // Rejected poses do not count, and nothing else ends the loop, so the options must let half the
  // board fit in the frame.
  while (static_cast<int>(views.size()) < options.views) {
    const double tilt = uniform(rng, options.tiltMinDeg, options.tiltMaxDeg);
    const double fill = uniform(rng, options.fillMin, options.fillMax);
    SyntheticView view = project(camera, board, randomPose(camera, e, tilt, fill, rng));
    if (view.markers.size() * 2 < board.size()) continue;
    const int every = options.hideThirdEvery;
    // Counts accepted views: with 2, the views at indices 1, 3, 5 and so on lose markers. Testing
    // every > 0 first avoids a remainder by zero.
    if (every > 0 && static_cast<int>(views.size()) % every == every - 1) {
      hideThird(view, board.size(), rng);
    }
    addNoise(view, options.noise, rng);
    views.push_back(std::move(view));
  }
  return views;
}

std::vector<SyntheticView> faceOnViews(const TestCamera &camera,
                                       const std::vector<calib::BoardPlacement> &board, int count,
                                       double noise, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  const BoardExtent e = extent(board);
  std::vector<SyntheticView> views;
  while (static_cast<int>(views.size()) < count) {
    SyntheticView view =
        project(camera, board, randomPose(camera, e, 0.0, uniform(rng, 0.35, 0.8), rng));
    if (view.markers.size() * 2 < board.size()) continue;
    addNoise(view, noise, rng);
    views.push_back(std::move(view));
  }
  return views;
}

std::vector<calib::CalibrationView> calibrationViews(
    const std::vector<SyntheticView> &views, const std::vector<calib::BoardPlacement> &board) {
  std::vector<calib::CalibrationView> out;
  for (const SyntheticView &v : views) {
    calib::CalibrationView cv;
    for (std::size_t k = 0; k < v.markers.size(); ++k) {
      const pose::ModelCorners model = calib::boardCorners(board[v.markers[k]]);
      for (int i = 0; i < pose::cornerCount; ++i) {
        cv.points.push_back({{model[i].x, model[i].y}, v.corners[k][i], v.markers[k]});
      }
    }
    out.push_back(std::move(cv));
  }
  return out;
}

std::vector<calib::CalibrationView> boardViews(const TestCamera &camera,
                                               const std::vector<calib::BoardPlacement> &board,
                                               int count, double noise, std::uint64_t seed) {
  SceneOptions options;
  options.views = count;
  options.noise = noise;
  options.seed = seed;
  return calibrationViews(makeViews(camera, board, options), board);
}

void misidentify(calib::CalibrationView &view, const std::vector<calib::BoardPlacement> &board,
                 int marker, int as) {
  const pose::ModelCorners from = calib::boardCorners(board[static_cast<std::size_t>(marker)]);
  const pose::ModelCorners to = calib::boardCorners(board[static_cast<std::size_t>(as)]);
  for (calib::PointMatch &p : view.points) {
    if (p.marker != marker) continue;
    for (int i = 0; i < pose::cornerCount; ++i) {
      // Exact comparison works because calibrationViews copied these coordinates from the same
      // boardCorners results.
      if (p.board.x == from[i].x && p.board.y == from[i].y) {
        // The pixel and the marker label stay, so a result can still name the marker. Leaving the
        // loop keeps the new coordinates from being matched against the remaining corners.
        p.board = {to[i].x, to[i].y};
        break;
      }
    }
  }
}

MapError distortionMapError(const TestCamera &truth, const CameraModel &estimate, double reach) {
  // Each camera's own focal lengths and centre are used both ways, so two distortion-free cameras
  // differ by practically nothing here even if their focal lengths disagree; those need comparing
  // separately.
  const auto displacement = [](const CameraModel &c, double u, double v) {
    const Vec2 ideal = undistortWritten(c, {(u - c.cx) / c.fx, (v - c.cy) / c.fy});
    return Vec2{u - (c.fx * ideal.x + c.cx), v - (c.fy * ideal.y + c.cy)};
  };
  MapError e;
  double sum = 0.0;
  int count = 0;
  const double hx = 0.5 * truth.width, hy = 0.5 * truth.height;
  const double limit = reach * std::hypot(hx, hy);
  for (int y = 0; y <= truth.height; y += 8) {
    for (int x = 0; x <= truth.width; x += 8) {
      // The strict comparison keeps the frame's corners when reach is 1.
      if (std::hypot(x - hx, y - hy) > limit) continue;
      const Vec2 a = displacement(truth.camera, x, y), b = displacement(estimate, x, y);
      const double d = std::hypot(a.x - b.x, a.y - b.y);
      e.largest = std::max(e.largest, d);
      sum += d * d;
      ++count;
    }
  }
  e.rms = count > 0 ? std::sqrt(sum / count) : 0.0;
  return e;
}

double rotationErrorDeg(const Mat3 &a, const Mat3 &b) {
  // |A - B| (Frobenius) = 2 sqrt(2) sin(angle / 2): accurate for small angles.
  double sum = 0.0;
  for (int i = 0; i < 9; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  // The clamp stops rounding from pushing the argument past 1, where asin gives NaN. For a half
  // turn the squares sum to 8, the ratio is 1 and the result 180.
  const double half = std::asin(std::min(1.0, std::sqrt(sum) / (2.0 * std::sqrt(2.0))));
  return 2.0 * half * 180.0 / std::numbers::pi;
}

}  // namespace ostrel::testing
