// The marker scene: a projected unit square carrying a ring and a dot, drawn
// with supersampling over a plain, textured or cluttered background.
#include <algorithm>
#include <cmath>

#include "raster.h"
#include "render.h"

namespace ostrel::render {

namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;

// A plane projective map, (u, v) -> ((a u + b v + c) / w, (d u + e v + f) / w)
// with w = g u + h v + 1, stored row by row. The renderer keeps its own map,
// square-to-quadrilateral fit and inverse on purpose rather than the
// library's (src/core/geometry.h): it draws the truth the detection and the
// pose are measured against, so a fault in the library's geometry must not
// move the truth along with the answers.
struct Homography {
  double m[9];

  PointF apply(double u, double v) const {
    const double w = m[6] * u + m[7] * v + m[8];
    return {(m[0] * u + m[1] * v + m[2]) / w, (m[3] * u + m[4] * v + m[5]) / w};
  }
};

// The map from the unit square to the quadrilateral whose corners are the
// images of (0,0), (0,1), (1,1), (1,0), in that order.
Homography squareToQuad(const std::array<PointF, 4> &q) {
  const PointF p0 = q[0], p1 = q[3], p2 = q[2], p3 = q[1];  // (0,0) (1,0) (1,1) (0,1)
  const double dx1 = p1.x - p2.x, dx2 = p3.x - p2.x, dx3 = p0.x - p1.x + p2.x - p3.x;
  const double dy1 = p1.y - p2.y, dy2 = p3.y - p2.y, dy3 = p0.y - p1.y + p2.y - p3.y;
  const double det = dx1 * dy2 - dx2 * dy1;
  const double g = (dx3 * dy2 - dx2 * dy3) / det;
  const double h = (dx1 * dy3 - dx3 * dy1) / det;
  return {{p1.x - p0.x + g * p1.x, p3.x - p0.x + h * p3.x, p0.x, p1.y - p0.y + g * p1.y,
           p3.y - p0.y + h * p3.y, p0.y, g, h, 1.0}};
}

Homography inverse(const Homography &hm) {
  const double *m = hm.m;
  Homography r{{m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]}};
  // Scaling does not change a projective map; normalise so m[8] is 1 again.
  for (double &v : r.m) v /= r.m[8];
  return r;
}

// Image corners of the pose: tilt as a perspective division in the square's
// own frame, then rotation and translation.
std::array<PointF, 4> poseCorners(const MarkerParams &p) {
  const double half = p.size / 2.0;
  const PointF local[4] = {{-half, -half}, {-half, half}, {half, half}, {half, -half}};
  const double c = std::cos(p.rotationDeg * degree), s = std::sin(p.rotationDeg * degree);
  std::array<PointF, 4> out;
  for (int i = 0; i < 4; ++i) {
    const double w = 1.0 - (p.tiltX * local[i].x + p.tiltY * local[i].y) / p.size;
    const double x = local[i].x / w, y = local[i].y / w;
    out[i] = {p.centerX + x * c + y * s, p.centerY - x * s + y * c};
  }
  return out;
}

MarkerTruth truthOf(const Homography &h, double t) {
  MarkerTruth truth;
  const double ou[4] = {0, 0, 1, 1}, ov[4] = {0, 1, 1, 0};
  const double iu[4] = {t, t, 1 - t, 1 - t}, iv[4] = {t, 1 - t, 1 - t, t};
  for (int i = 0; i < 4; ++i) {
    truth.outer[i] = h.apply(ou[i], ov[i]);
    truth.inner[i] = h.apply(iu[i], iv[i]);
  }
  // Where the detector looks: half the corner pair's separation beyond the
  // outer corner, measured on the image (under perspective this differs a
  // little from the square's own (-t/2, -t/2)).
  truth.dot = {truth.outer[0].x + (truth.outer[0].x - truth.inner[0].x) / 2,
               truth.outer[0].y + (truth.outer[0].y - truth.inner[0].y) / 2};
  return truth;
}

// Value noise: random levels on a lattice of `scale` pixels, smoothly
// interpolated.
struct Texture {
  int cols = 0;
  double scale = 1.0;
  std::vector<double> lattice;

  Texture() = default;
  Texture(int width, int height, const Background &bg) : scale(std::max(1.0, bg.scale)) {
    cols = static_cast<int>(width / scale) + 3;
    const int rows = static_cast<int>(height / scale) + 3;
    Random random(bg.seed);
    lattice.resize(static_cast<std::size_t>(cols) * rows);
    for (double &v : lattice) v = bg.contrast * (random.uniform() - 0.5);
  }

  double at(double x, double y) const {
    if (lattice.empty()) return 0.0;
    const double fx = std::max(0.0, x / scale + 1.0), fy = std::max(0.0, y / scale + 1.0);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double sx = smooth(fx - ix), sy = smooth(fy - iy);
    auto l = [&](int cx, int cy) { return lattice[static_cast<std::size_t>(cy) * cols + cx]; };
    const double top = l(ix, iy) + sx * (l(ix + 1, iy) - l(ix, iy));
    const double bottom = l(ix, iy + 1) + sx * (l(ix + 1, iy + 1) - l(ix, iy + 1));
    return top + sy * (bottom - top);
  }
  static double smooth(double t) { return t * t * (3.0 - 2.0 * t); }
};

// Random ellipses placed so that none reaches the circle around the marker.
std::vector<Ellipse> clutter(const MarkerParams &p, const MarkerTruth &truth) {
  const Background &bg = p.background;
  PointF centre{};
  for (const PointF &c : truth.outer) centre.x += c.x / 4, centre.y += c.y / 4;
  double keepOut = 0.0;
  for (const PointF &c : truth.outer)
    keepOut = std::max(keepOut, std::hypot(c.x - centre.x, c.y - centre.y));
  keepOut += p.ringWidth * p.size + 14.0;  // the dot and its blur

  Random random(bg.seed);
  std::vector<Ellipse> out;
  for (int tries = 0; tries < bg.count * 50 && static_cast<int>(out.size()) < bg.count; ++tries) {
    Ellipse e;
    e.cx = random.uniform(0, p.width);
    e.cy = random.uniform(0, p.height);
    e.rx = bg.scale * random.uniform(0.5, 1.5);
    e.ry = bg.scale * random.uniform(0.5, 1.5);
    e.setAngle(random.uniform(0, 3.14159265358979323846));
    const double shade = random.uniform(bg.contrast / 4, bg.contrast);
    e.colour = {std::max(0.0, bg.colour.r - shade), std::max(0.0, bg.colour.g - shade),
                std::max(0.0, bg.colour.b - shade)};
    if (std::hypot(e.cx - centre.x, e.cy - centre.y) > keepOut + std::max(e.rx, e.ry)) {
      out.push_back(e);
    }
  }
  return out;
}

// A quarter of the ring's thickness at the dotted corner, within [3, 10]: the
// larger the marker, the farther a detected corner may lie from the drawn
// one, and the sample moves by half as much again.
double autoDotRadius(const MarkerTruth &truth) {
  const PointF a = truth.outer[0], b = truth.inner[0];
  const double thickness = std::hypot(a.x - b.x, a.y - b.y) / std::sqrt(2.0);
  return std::clamp(thickness / 4.0, 3.0, 10.0);
}

}  // namespace

MarkerFrame renderMarker(const MarkerParams &p) {
  const Homography toImage = squareToQuad(p.corners ? *p.corners : poseCorners(p));
  const Homography toSquare = inverse(toImage);
  const double t = std::min(p.ringWidth, 0.5);
  MarkerFrame out{Frame(p.width, p.height), truthOf(toImage, t)};

  const Texture texture = p.background.kind == BackgroundKind::texture
                              ? Texture(p.width, p.height, p.background)
                              : Texture();
  const EllipseLayer blobs(
      p.background.kind == BackgroundKind::clutter ? clutter(p, out.truth) : std::vector<Ellipse>{},
      p.width, p.height);
  const Colour ring = colourOf(p.ring), inside = colourOf(p.inside), dot = colourOf(p.dotColour);
  const Colour cell = colourOf(p.cellColour);
  auto darkCell = [&p](const PointF &uv) {
    const double cu = (uv.x - p.cellStart) / p.cellSide, cv = (uv.y - p.cellStart) / p.cellSide;
    if (!(cu >= 0 && cu < 4 && cv >= 0 && cv < 4)) return false;
    const int index = 4 * static_cast<int>(cv) + static_cast<int>(cu);
    return ((p.cells >> (15 - index)) & 1) != 0;
  };
  const Colour plain = colourOf(p.background.colour);
  const PointF dotAt = out.truth.dot;
  const double dotR = p.dotRadius > 0 ? p.dotRadius : autoDotRadius(out.truth);
  const double dotR2 = dotR * dotR;

  auto scene = [&](double x, double y) -> Colour {
    if (p.dot && (x - dotAt.x) * (x - dotAt.x) + (y - dotAt.y) * (y - dotAt.y) <= dotR2) {
      return dot;
    }
    const PointF uv = toSquare.apply(x, y);
    if (uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1) {
      const bool inner = uv.x > t && uv.x < 1 - t && uv.y > t && uv.y < 1 - t;
      if (!inner) return ring;
      return p.cells != 0 && darkCell(uv) ? cell : inside;
    }
    const double d = texture.at(x, y);
    return blobs.at(x, y, {plain.r + d, plain.g + d, plain.b + d});
  };
  rasterise(out.frame, p.supersample, scene);
  applyEffects(out.frame, p.effects);
  return out;
}

Frame plainSquareFrame(int width, int height, double centerX, double centerY, double size,
                       double rotationDeg, Rgb square, Rgb background) {
  MarkerParams p;
  p.width = width, p.height = height;
  p.centerX = centerX, p.centerY = centerY, p.size = size, p.rotationDeg = rotationDeg;
  p.ringWidth = 0.5;
  p.ring = square;
  p.dot = false;
  p.background.colour = background;
  return renderMarker(p).frame;
}

}  // namespace ostrel::render
