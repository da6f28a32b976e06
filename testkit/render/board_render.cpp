/*
 * Draws a printed board by following a ray from each sample of the frame back to the page, and
 * projects board points forward through the same lens to tell where they appear. Both directions
 * use the same pose rule, camera point = rotation * board point + translation with the board at z
 * = 0, so they have to change together. The search for a random pose needs only the forward
 * projection: it solves for a depth, then checks that the markers fit.
 */
#include "board_render.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/marker_design.h"
#include "core/marker_ids.h"
#include "raster.h"

namespace ostrel::render {

namespace {

constexpr double degree = std::numbers::pi / 180;
// Printed black reflects a little of the light.
constexpr double ink = 0.06;

using Rotation = std::array<double, 9>;

// The product applies b first and then a; boardRotation relies on that order.
Rotation multiply(const Rotation &a, const Rotation &b) {
  Rotation m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) m[r * 3 + c] += a[r * 3 + k] * b[k * 3 + c];
  return m;
}

// Rodrigues' formula, row-major. The axis must have unit length, as it is not normalised here.
// About (0, 0, 1) by 90 degrees it turns the x axis into the y axis.
Rotation axisRotation(double x, double y, double z, double angle) {
  const double c = std::cos(angle), s = std::sin(angle), v = 1 - c;
  return {c + x * x * v,     x * y * v - z * s, x * z * v + y * s, y * x * v + z * s, c + y * y * v,
          y * z * v - x * s, z * x * v - y * s, z * y * v + x * s, c + z * z * v};
}

// The grey of the printed page at board point (x, y), as a part of the
// paper's: the marker whose square or dot holds the point, else paper.
double pageShade(const BoardPage &page, double x, double y) {
  const MarkerDesign &d = markerDesign;
  const double dotAt = d.dotOffset(), dotR2 = d.dotRadius * d.dotRadius;
  for (const BoardMarkerPlace &m : page.markers) {
    const double u = (x - (m.x - m.side / 2)) / m.side, v = (y - (m.y - m.side / 2)) / m.side;
    if (u >= 0 && u <= 1 && v >= 0 && v <= 1) {
      const double t = d.ringWidth;
      if (!(u > t && u < 1 - t && v > t && v < 1 - t)) return d.ringGrey / 255.0;
      const std::uint16_t word = markerCodewords[static_cast<std::size_t>(m.id)];
      const double cu = (u - d.gridStart()) / d.cellSide(), cv = (v - d.gridStart()) / d.cellSide();
      // The range test comes before the casts, which would truncate -0.5 to cell 0. A codeword of
      // 0 leaves the inside of the ring blank.
      if (word == 0 || !(cu >= 0 && cu < idGridSide && cv >= 0 && cv < idGridSide)) return 1.0;
      return cellIsDark(word, cellIndex(static_cast<int>(cv), static_cast<int>(cu)))
                 ? d.cellGrey / 255.0
                 : 1.0;
    }
    // Reached only by points outside the square, so a dot cannot paint over its own marker.
    // Distances are in units of the marker's side.
    if ((u - dotAt) * (u - dotAt) + (v - dotAt) * (v - dotAt) <= dotR2) return ink;
  }
  return 1.0;
}

// The pixel of camera point (X, Y, Z) through the lens.
PointF pixelOf(const BoardCamera &c, double X, double Y, double Z) {
  const LensModel &l = c.lens;
  return distort(l, {l.fx * X / Z + l.cx, l.fy * Y / Z + l.cy});
}

// Bounds are pixel centres: width 640 with border 3 accepts x from 3 to 636.
bool inFrame(const BoardCamera &c, PointF p, double border) {
  return p.x >= border && p.y >= border && p.x <= c.width - 1 - border &&
         p.y <= c.height - 1 - border;
}

}  // namespace

BoardRenderer::BoardRenderer(BoardCamera camera, BoardPage page)
    : camera_(camera), page_(std::move(page)), grid_(camera.lens, camera.width, camera.height) {}

Frame BoardRenderer::draw(const BoardShot &shot) const {
  const LensModel &l = camera_.lens;
  const Rotation &r = shot.pose.rotation;
  const std::array<double, 3> &t = shot.pose.translation;
  // The board's normal in the camera's frame, and its distance along it.
  const double nx = r[2], ny = r[5], nz = r[8];
  const double along = nx * t[0] + ny * t[1] + nz * t[2];
  auto scene = [&](double px, double py) -> Colour {
    PointF ideal;
    double level = shot.backdrop;
    if (grid_.at(px, py, ideal)) {
      const double dx = (ideal.x - l.cx) / l.fx, dy = (ideal.y - l.cy) / l.fy;
      const double facing = nx * dx + ny * dy + nz;
      // Points p of the board's plane satisfy n . p = along; putting p = s * (dx, dy, 1) gives the
      // depth s. A ray parallel to the board gets -1, so it shows the backdrop, as does one that
      // meets the plane behind the camera.
      const double s = facing != 0 ? along / facing : -1;
      if (s > 0) {
        // The point on the board: the transposed rotation of (s d - t).
        const double X = s * dx - t[0], Y = s * dy - t[1], Z = s - t[2];
        const double bx = r[0] * X + r[3] * Y + r[6] * Z, by = r[1] * X + r[4] * Y + r[7] * Z;
        if (bx >= 0 && bx <= page_.width && by >= 0 && by <= page_.height) {
          double shade = pageShade(page_, bx, by);
          // Where cards overlap, the last in the list wins. Their grey scales with the paper: 0.45
          // under paper 235 gives 105.75.
          for (const Card &card : shot.cards) {
            if (bx >= card.left && bx <= card.right && by >= card.top && by <= card.bottom)
              shade = card.grey;
          }
          level = shade * shot.paper;
        }
      }
    }
    return {level, level, level};
  };
  Frame frame(camera_.width, camera_.height);
  rasterise(frame, shot.supersample, scene);
  applyEffects(frame, shot.effects);
  return frame;
}

std::optional<PointF> projectBoardPoint(const BoardCamera &camera, const BoardPose &pose, double x,
                                        double y) {
  const Rotation &r = pose.rotation;
  const std::array<double, 3> &t = pose.translation;
  const double X = r[0] * x + r[1] * y + t[0], Y = r[3] * x + r[4] * y + t[1],
               Z = r[6] * x + r[7] * y + t[2];
  // Written as a negation so that a NaN depth is refused too; pixelOf divides by Z.
  if (!(Z > 0)) return std::nullopt;
  return pixelOf(camera, X, Y, Z);
}

std::optional<std::array<PointF, 8>> markerCornersInFrame(const BoardCamera &camera,
                                                          const BoardPose &pose,
                                                          const BoardMarkerPlace &m) {
  // Top left, bottom left, bottom right, top right, with y down. A marker of side 10 at the origin
  // has outer corners (-5, -5), (-5, 5), (5, 5), (5, -5).
  static constexpr double signs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  const double half[2] = {m.side / 2, m.side * markerDesign.innerSide() / 2};
  std::array<PointF, 8> corners;
  for (int ring = 0; ring < 2; ++ring) {
    for (int i = 0; i < 4; ++i) {
      const auto p = projectBoardPoint(camera, pose, m.x + signs[i][0] * half[ring],
                                       m.y + signs[i][1] * half[ring]);
      if (!p) return std::nullopt;
      corners[ring * 4 + i] = *p;
    }
  }
  return corners;
}

bool markerInFrame(const BoardCamera &camera, const BoardPose &pose, const BoardMarkerPlace &m) {
  // The dot reaches 0.16 of the side beyond the square, the quiet zone's
  // samples lie a tenth out.
  const double reach = m.side * 0.67;
  // 0.67 covers both the dot, 0.5 + 0.16 = 0.66, and the samples at 0.6. Nine points, the middle
  // and the rim of that square, stand for the whole area.
  for (const double dx : {-reach, 0.0, reach}) {
    for (const double dy : {-reach, 0.0, reach}) {
      const auto p = projectBoardPoint(camera, pose, m.x + dx, m.y + dy);
      if (!p || !inFrame(camera, *p, 3)) return false;
    }
  }
  return true;
}

// The tilt axis (cos, sin, 0) has unit length, as axisRotation needs. The spin is the right-hand
// factor, so it acts on the board first.
std::array<double, 9> boardRotation(double tiltDeg, double axisDeg, double spinDeg) {
  return multiply(
      axisRotation(std::cos(axisDeg * degree), std::sin(axisDeg * degree), 0, tiltDeg * degree),
      axisRotation(0, 0, 1, spinDeg * degree));
}

BoardPose randomBoardPose(const BoardCamera &camera, const BoardPage &page, const ViewRange &range,
                          Random &random) {
  double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
  for (const BoardMarkerPlace &m : page.markers) {
    left = std::min(left, m.x - m.side / 2), right = std::max(right, m.x + m.side / 2);
    top = std::min(top, m.y - m.side / 2), bottom = std::max(bottom, m.y + m.side / 2);
  }
  const double midX = (left + right) / 2, midY = (top + bottom) / 2, span = right - left;
  const LensModel &l = camera.lens;
  double shrink = 1.0;
  BoardPose pose;
  // Draws whole poses until one fits; there is no other way out of the loop. The first 49 attempts
  // use the full size, attempts 50 to 99 use 0.9 of it, the next fifty 0.81, so the result can be
  // smaller than fillMin.
  for (int attempt = 1;; ++attempt) {
    if (attempt % 50 == 0) shrink *= 0.9;  // what does not fit at this size may at a smaller
    const double tilt = random.uniform(range.tiltMinDeg, range.tiltMaxDeg);
    pose.rotation =
        boardRotation(tilt, random.uniform(0, 360), random.uniform(-range.spinDeg, range.spinDeg));
    const double fill = shrink * random.uniform(range.fillMin, range.fillMax);
    const double spread = range.centreSpread;
    const double px = camera.width * (0.5 + spread * random.uniform(-0.5, 0.5));
    const double py = camera.height * (0.5 + spread * random.uniform(-0.5, 0.5));
    const Rotation &r = pose.rotation;
    // The markers' middle on the ray through (px, py), at the depth whose
    // picture of the markers' width is the fill asked for: found by
    // halving, since a lens with distortion stretches the picture unevenly.
    const auto place = [&](double z) {
      const double rx = (px - l.cx) / l.fx, ry = (py - l.cy) / l.fy;
      // Solves rotation * (midX, midY, 0) + translation = z * (rx, ry, 1), which keeps the middle
      // on the ray at any z. The ray ignores distortion, so the middle may appear a little off
      // (px, py).
      pose.translation = {z * rx - (r[0] * midX + r[1] * midY),
                          z * ry - (r[3] * midX + r[4] * midY), z - (r[6] * midX + r[7] * midY)};
      const auto a = projectBoardPoint(camera, pose, left, midY);
      const auto b = projectBoardPoint(camera, pose, right, midY);
      // An edge behind the camera counts as a huge picture, which drives the search to a greater
      // depth.
      return a && b ? std::hypot(b->x - a->x, b->y - a->y) : 1e300;
    };
    // The depth for a board facing a lens without distortion: fx 600, span 0.2, fill 0.5 and width
    // 640 give 120 / 320 = 0.375, searched between 0.075 and 1.875.
    const double guess = l.fx * span / (fill * camera.width);
    double near = 0.2 * guess, far = 5 * guess;
    for (int step = 0; step < 50; ++step) {
      // The geometric mean halves the ratio between the bounds, so the first trial is the guess
      // itself. Too large a picture moves the near bound out, otherwise the far bound comes in.
      const double z = std::sqrt(near * far);
      (place(z) > fill * camera.width ? near : far) = z;
    }
    // place() writes the pose, and the last trial may have been the near bound, so the pose is set
    // again for the depth kept.
    const double seen = place(far);
    // Rejects a pose whose wanted width was not met within 2 %, as when the answer lies outside
    // the bracket.
    bool fits = std::fabs(seen / (fill * camera.width) - 1) < 0.02;
    for (const BoardMarkerPlace &m : page.markers) fits = fits && markerInFrame(camera, pose, m);
    if (fits) return pose;
  }
}

std::vector<Card> cardsOver(const BoardPage &page, const std::vector<int> &hidden) {
  std::vector<Card> cards;
  // Entries are positions in page.markers, not marker ids, and must be in range.
  for (const int i : hidden) {
    const BoardMarkerPlace &m = page.markers[static_cast<std::size_t>(i)];
    // A little beyond the square: the marker's own dot may show, its
    // neighbours' quiet zones stay clear.
    const double reach = m.side * 0.56;
    cards.push_back({m.x - reach, m.y - reach, m.x + reach, m.y + reach});
  }
  return cards;
}

}  // namespace ostrel::render
