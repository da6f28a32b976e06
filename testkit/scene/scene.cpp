/*
 * Draws a marker on paper in two ways that share the camera effects at the end. The sheet path
 * renders the paper, a mask of where it lies, and the marker at the corners the first render
 * reports, then blends them. The camera path works backwards: it inverts the plane's projection
 * and asks what each image sample sees, taking the backdrop where there is no sheet. The random
 * scenes search for a pose with the forward projection that drawCameraScene inverts, so both
 * depend on one convention for plane coordinates.
 */
#include "scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/geometry.h"
#include "core/marker_design.h"
#include "jpeg_roundtrip.h"
#include "marker_render.h"
#include "photo_library.h"
#include "raster.h"

namespace ostrel::scene {

namespace {

// The sheet drawn as the renderer's square ring whose inner square is the
// marker: the ring is the quiet zone. Its truth's inner corners are then the
// marker's outer corners under the very same projective map.
render::MarkerParams sheetParams(const SheetScene &s) {
  // The margin is in marker sides but the ring is a fraction of the whole square: a 160-pixel
  // marker with q = 0.25 gives a square of 240 and a ring of 0.25 / 1.5 = 1/6 of it, 40 pixels,
  // which leaves 160 inside.
  render::MarkerParams p;
  p.width = s.pose.width, p.height = s.pose.height;
  const double q = s.pose.sheetMargin;
  p.centerX = s.pose.centerX, p.centerY = s.pose.centerY, p.size = s.pose.markerSize * (1 + 2 * q);
  p.rotationDeg = s.pose.rotationDeg, p.tiltX = s.pose.tiltX, p.tiltY = s.pose.tiltY;
  p.ringWidth = q / (1 + 2 * q);
  p.ring = p.inside = render::grey(s.design.paperGrey);
  p.dot = false;
  p.background = s.background;
  p.supersample = s.supersample;
  return p;
}

render::MarkerParams markerParams(const SheetScene &s, const std::array<render::PointF, 4> &at) {
  render::MarkerParams p =
      marker::markerOnPaper(s.design, s.pose.width, s.pose.height, meanSide(at), s.id);
  p.corners = at;
  p.supersample = s.supersample;
  return p;
}

// Each byte: the marker where the sheet covers the pixel, the background
// elsewhere, mixed by the sheet's coverage at its edges.
void overlaySheet(render::Frame &scene, const render::Frame &marker,
                  const render::Frame &coverage) {
  // The three frames share one index, so they must have the same size. Adding 127 rounds to
  // nearest, and coverage 0 or 255 keeps a byte exactly; c = 128 with marker 200 over scene 100
  // gives 38427 / 255 = 150.
  for (std::size_t i = 0; i < scene.pixels.size(); ++i) {
    const int c = coverage.pixels[i];
    scene.pixels[i] =
        static_cast<std::uint8_t>((c * marker.pixels[i] + (255 - c) * scene.pixels[i] + 127) / 255);
  }
}

// Plane (u, v, 1) to homogeneous image coordinates.
Mat3 planeToImage(const PinholeCamera &c, const PlanePose &p) {
  // The plane has no third coordinate, so the rotation's third column drops out. The translation
  // belongs to (0.5, 0.5), so half of each remaining column is taken off to reach (0, 0): without
  // rotation, (0, 0, 1) becomes (-0.5, -0.5, 1).
  const double *r = p.rotation, *t = p.translation;
  Mat3 m;
  for (int row = 0; row < 3; ++row) {
    m[row * 3 + 0] = r[row * 3 + 0];
    m[row * 3 + 1] = r[row * 3 + 1];
    m[row * 3 + 2] = t[row] - 0.5 * (r[row * 3 + 0] + r[row * 3 + 1]);
  }
  const Mat3 k{c.f, 0, c.cx, 0, c.f, c.cy, 0, 0, 1};
  return multiply(k, m);
}

// Rotation by `angle` about the unit axis (x, y, z).
Mat3 axisRotation(double x, double y, double z, double angle) {
  // Rodrigues' formula, row-major; the result is a rotation only when the axis has length 1.
  const double c = std::cos(angle), s = std::sin(angle), v = 1 - c;
  return {c + x * x * v,     x * y * v - z * s, x * z * v + y * s, y * x * v + z * s, c + y * y * v,
          y * z * v - x * s, z * x * v - y * s, z * y * v + x * s, c + z * z * v};
}

bool inFrame(render::PointF p, int width, int height) {
  return p.x >= 2 && p.y >= 2 && p.x <= width - 3 && p.y <= height - 3;
}

double sampleBilinear(const render::Frame &f, double x, double y, int channel) {
  x = std::clamp(x, 0.0, f.width - 1.0), y = std::clamp(y, 0.0, f.height - 1.0);
  // The cell starts at width - 2 at the latest so that its right neighbour exists: x = 639 in a
  // frame 640 wide gives ix = 638 and sx = 1. The frame needs at least two columns and two rows.
  const int ix = std::min(static_cast<int>(x), f.width - 2),
            iy = std::min(static_cast<int>(y), f.height - 2);
  const double sx = x - ix, sy = y - iy;
  auto at = [&](int px, int py) {
    return double(f.pixels[(static_cast<std::size_t>(py) * f.width + px) * 3 + channel]);
  };
  const double top = at(ix, iy) + sx * (at(ix + 1, iy) - at(ix, iy));
  const double bottom = at(ix, iy + 1) + sx * (at(ix + 1, iy + 1) - at(ix, iy + 1));
  return top + sy * (bottom - top);
}

}  // namespace

double meanSide(const std::array<render::PointF, 4> &q) {
  return ostrel::meanSide(
      Quad{{{q[0].x, q[0].y}, {q[1].x, q[1].y}, {q[2].x, q[2].y}, {q[3].x, q[3].y}}});
}

render::MarkerFrame drawSheetScene(const SheetScene &s) {
  const render::MarkerParams sheet = sheetParams(s);
  render::MarkerFrame out = render::renderMarker(sheet);

  // The same geometry in white on black, so each byte is the sheet's share of the pixel. The whole
  // background is reset, as a texture left in it would count as coverage.
  render::MarkerParams mask = sheet;
  mask.ring = mask.inside = render::grey(255);
  mask.background = render::Background{};
  mask.background.colour = render::grey(0);
  const render::Frame coverage = render::renderMarker(mask).frame;

  render::MarkerFrame marker = render::renderMarker(markerParams(s, out.truth.inner));
  overlaySheet(out.frame, marker.frame, coverage);
  render::applyEffects(out.frame, s.effects);
  // Until here the truth is the sheet's, whose outer corners are the paper's edge.
  out.truth = marker.truth;
  return out;
}

const char *backdropName(Backdrop b) {
  switch (b) {
    case Backdrop::paper:
      return "paper";
    case Backdrop::photo:
      return "photo";
    case Backdrop::desk:
      return "desk";
  }
  return "?";
}

// w is the point's depth, which must not be 0. With the default camera and pose, (0, 0) lands on
// (19.5, -60.5), so a result may lie outside the frame.
render::PointF project(const PinholeCamera &camera, const PlanePose &pose, double u, double v) {
  const Mat3 h = planeToImage(camera, pose);
  const double w = h[6] * u + h[7] * v + h[8];
  return {(h[0] * u + h[1] * v + h[2]) / w, (h[3] * u + h[4] * v + h[5]) / w};
}

// The corners go round the square so that neighbours share a side. For a marker facing the camera
// the result is f / depth: 600 pixels at depth 1.
double imageSide(const PinholeCamera &camera, const PlanePose &pose) {
  return meanSide({project(camera, pose, 0, 0), project(camera, pose, 0, 1),
                   project(camera, pose, 1, 1), project(camera, pose, 1, 0)});
}

render::Frame deskTexture(const render::Background &desk, int width, int height) {
  // The renderer's textured background alone: its marker drawn far outside.
  render::MarkerParams p;
  p.width = width, p.height = height;
  p.corners = std::array<render::PointF, 4>{
      render::PointF{-900, -900}, {-900, -890}, {-890, -890}, {-890, -900}};
  p.dot = false;
  p.background = desk;
  p.supersample = 1;
  return render::renderMarker(p).frame;
}

render::Frame drawCameraScene(const PinholeCamera &camera, const CameraScene &s,
                              const MarkerPattern &pattern) {
  const Mat3 toPlane = inverse(planeToImage(camera, s.pose));
  const render::Frame deskFrame =
      s.backdrop == Backdrop::desk ? deskTexture(s.desk, s.width, s.height) : render::Frame();
  const double margin = s.backdrop == Backdrop::desk ? s.sheetMargin : markerDesign.quietZone;
  auto scene = [&](double x, double y) -> render::Colour {
    // w is one over the depth. Without the test w > 0 below, points behind the camera would fold
    // back on to valid (u, v).
    const double w = toPlane[6] * x + toPlane[7] * y + toPlane[8];
    const double u = (toPlane[0] * x + toPlane[1] * y + toPlane[2]) / w;
    const double v = (toPlane[3] * x + toPlane[4] * y + toPlane[5]) / w;
    const bool onSheet =
        w > 0 && (s.backdrop == Backdrop::paper ||
                  (u >= -margin && u <= 1 + margin && v >= -margin && v <= 1 + margin));
    if (onSheet) {
      double g = 1.0;
      if (u >= 0 && u <= 1 && v >= 0 && v <= 1) {
        g = pattern.inside(u, v);
      } else if (pattern.outside) {
        // A pattern without outside marks may leave this function empty; inside must be set.
        const double mark = pattern.outside(u, v);
        if (mark >= 0) g = mark;
      }
      const double level = g * s.paper;
      return {level, level, level};
    }
    const render::Frame &back = s.backdrop == Backdrop::photo ? *s.photo : deskFrame;
    return {sampleBilinear(back, x, y, 0), sampleBilinear(back, x, y, 1),
            sampleBilinear(back, x, y, 2)};
  };
  render::Frame frame(s.width, s.height);
  render::rasterise(frame, s.supersample, scene);
  render::applyEffects(frame, s.effects);
  // JPEG comes last so that it also compresses the blur and the noise.
  if (s.jpegQuality > 0) jpegRoundTrip(frame, s.jpegQuality);
  return frame;
}

// The order of the draws is part of the result: moving or adding one changes the later values for
// the same seed.
CameraScene randomCameraScene(const PinholeCamera &camera, Backdrop backdrop, double sideLow,
                              double sideHigh, const std::vector<render::Frame> &photos,
                              render::Random &random, int index, int width, int height) {
  CameraScene s;
  s.width = width, s.height = height;
  s.backdrop = backdrop;
  const double target = random.uniform(sideLow, sideHigh);
  double turn = random.uniform(0, 2 * std::numbers::pi);
  const double tiltDirection = random.uniform(0, 2 * std::numbers::pi);
  double tilt = random.uniform(0, 35) * std::numbers::pi / 180;
  // Only a pose that fits ends the loop, so the sides asked for must suit the frame: even upright
  // and untilted, a 300-pixel marker with its margins spans 1.34 x 300 = 402 pixels.
  for (int attempt = 1;; ++attempt) {
    // A large marker turned by about 45 degrees, its dot pointing up or
    // down, does not fit in the frame's height: after many misses, turn it
    // anew and tilt it less.
    if (attempt % 60 == 0) {
      turn = random.uniform(0, 2 * std::numbers::pi);
      tilt *= 0.8;
    }
    // The turn in the marker's own plane comes first, then the tilt about an axis in the image
    // plane, so the tilt's direction does not depend on the turn.
    const Mat3 r = multiply(axisRotation(std::cos(tiltDirection), std::sin(tiltDirection), 0, tilt),
                            axisRotation(0, 0, 1, turn));
    std::copy(r.begin(), r.end(), s.pose.rotation);
    // The centre where the marker and its dot can stay in view.
    const double reach = std::min(0.95 * target, height / 2.0 - 4);
    // 0.95 sides is about half the diagonal of the 1.34-side square tested below. The cap keeps
    // the range of py from inverting: at height 480 reach stops at 236, leaving 236 to 244.
    const double px = random.uniform(reach, width - reach);
    const double py = random.uniform(reach, height - reach);
    // The depth of a marker facing the camera: 600 / 150 = 4. Tilt changes the measured side, so
    // the depth is corrected in proportion (140 measured gives 4 x 140 / 150 = 3.73), and x and y
    // follow it to keep the centre at (px, py).
    double z = camera.f / target;
    for (int pass = 0; pass < 3; ++pass) {
      s.pose.translation[0] = z * (px - camera.cx) / camera.f;
      s.pose.translation[1] = z * (py - camera.cy) / camera.f;
      s.pose.translation[2] = z;
      z *= imageSide(camera, s.pose) / target;
    }
    // The marker's square and a margin that holds the dot in view; the
    // quiet zone may leave the frame.
    bool fits = true;
    // Four corners are enough: the square stays convex in the image, so its inside is in view when
    // they are.
    for (const double u : {-0.17, 1.17}) {
      for (const double v : {-0.17, 1.17})
        fits = fits && inFrame(project(camera, s.pose, u, v), width, height);
    }
    if (fits) break;
  }
  s.paper = random.uniform(170, 250);
  s.sheetMargin = random.uniform(0.3, 0.9);
  if (backdrop == Backdrop::photo) {
    // The index is taken modulo the number of photographs, so there must be at least one. The crop
    // has the frame's size because it is sampled at the frame's own pixel positions.
    s.photo = std::make_shared<render::Frame>(
        cropPhoto(photos[random.next() % photos.size()], width, height, random));
  }
  s.desk.kind = render::BackgroundKind::texture;
  const double deskGrey = random.uniform(40, 200);
  s.desk.colour = {static_cast<std::uint8_t>(deskGrey), static_cast<std::uint8_t>(deskGrey * 0.85),
                   static_cast<std::uint8_t>(deskGrey * 0.7)};
  s.desk.contrast = random.uniform(10, 60);
  s.desk.scale = random.uniform(6, 40);
  s.desk.seed = random.next();
  s.effects.blurSigma = random.uniform(0.3, 2.0);
  s.effects.noiseSigma = random.uniform(0.0, 4.0);
  s.effects.noiseSeed = random.next();
  s.effects.lightGradient = random.uniform(0.0, 0.35);
  s.effects.lightAngleDeg = random.uniform(0, 360);
  // Indices 0, 3, 6 and so on get a quality of 60 to 91; the others make no draw here.
  s.jpegQuality = index % 3 == 0 ? static_cast<int>(random.uniform(60, 92)) : 0;
  return s;
}

}  // namespace ostrel::scene
