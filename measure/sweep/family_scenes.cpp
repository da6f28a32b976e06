#include "family_scenes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/marker_design.h"
#include "marker_patterns.h"
#include "photo_library.h"
#include "print_ink.h"
#include "sweep_tally.h"

namespace ostrel::sweep {

namespace {

using render::PointF;
using Matrix = std::array<double, 9>;

constexpr double degrees = std::numbers::pi / 180.0;

Matrix product(const Matrix &a, const Matrix &b) {
  Matrix c{};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j) c[r * 3 + k] += a[r * 3 + j] * b[j * 3 + k];
  return c;
}

// Rotation by `angle` about the unit axis (x, y, z).
Matrix axisRotation(double x, double y, double z, double angle) {
  const double c = std::cos(angle), s = std::sin(angle), v = 1 - c;
  return {c + x * x * v,     x * y * v - z * s, x * z * v + y * s, y * x * v + z * s, c + y * y * v,
          y * z * v - x * s, z * x * v - y * s, z * y * v + x * s, c + z * z * v};
}

// The pose turned by `turn` in the marker's plane, then tilted by `tilt`
// about the image direction `tiltDirection`, its centre's image at
// (px, py) and its mean side `target` pixels (as the standard scenes).
void setPose(scene::PlanePose &pose, const PinholeCamera &camera, double turn, double tiltDirection,
             double tilt, double px, double py, double target) {
  const Matrix r = product(axisRotation(std::cos(tiltDirection), std::sin(tiltDirection), 0, tilt),
                           axisRotation(0, 0, 1, turn));
  std::copy(r.begin(), r.end(), pose.rotation);
  double z = camera.f / target;
  for (int pass = 0; pass < 3; ++pass) {
    pose.translation[0] = z * (px - camera.cx) / camera.f;
    pose.translation[1] = z * (py - camera.cy) / camera.f;
    pose.translation[2] = z;
    z *= scene::imageSide(camera, pose) / target;
  }
}

bool inFrame(PointF p, int width, int height, double margin) {
  return p.x >= margin && p.y >= margin && p.x <= width - 1 - margin && p.y <= height - 1 - margin;
}

// Points along the outline of a plane rectangle (its sides bend under a
// lens, so the corners alone do not bound it).
std::vector<std::array<double, 2>> outline(const scene::PlaneRect &r) {
  std::vector<std::array<double, 2>> out;
  constexpr int steps = 4;
  for (int i = 0; i < steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    out.push_back({r.uLow + t * (r.uHigh - r.uLow), r.vLow});
    out.push_back({r.uHigh, r.vLow + t * (r.vHigh - r.vLow)});
    out.push_back({r.uHigh - t * (r.uHigh - r.uLow), r.vHigh});
    out.push_back({r.uLow, r.vHigh - t * (r.vHigh - r.vLow)});
  }
  return out;
}

std::vector<std::array<double, 2>> dotOutline() {
  const MarkerDesign d = markerDesign;
  std::vector<std::array<double, 2>> out{{d.dotOffset(), d.dotOffset()}};
  for (int k = 0; k < 16; ++k) {
    const double a = 2 * std::numbers::pi * k / 16;
    out.push_back(
        {d.dotOffset() + d.dotRadius * std::cos(a), d.dotOffset() + d.dotRadius * std::sin(a)});
  }
  return out;
}

// The standard scenes keep the square and a margin that holds the dot.
constexpr scene::PlaneRect markerWithDot{-0.17, 1.17, -0.17, 1.17};
// The hard negative with the rivals beside the marker: the row of three.
constexpr scene::PlaneRect rowOfThree{-1.6, 2.6, -0.17, 1.17};
// Its sheet: each rival's white border included.
constexpr scene::PlaneRect rowSheet{-1.75, 2.75, -0.3, 1.3};

bool allInFrame(const PinholeCamera &camera, const scene::HardScene &s,
                const std::vector<std::array<double, 2>> &points, double margin) {
  for (const auto &p : points) {
    if (!inFrame(scene::sensorPoint(camera, s, p[0], p[1]), s.base.width, s.base.height, margin))
      return false;
  }
  return true;
}

// Edges of the frame, by the image direction pointing out of it.
struct Edge {
  double outwardDeg;
  // Signed distance of p beyond the edge (positive outside), in pixels.
  double beyond(PointF p, int width, int height) const {
    if (outwardDeg == 180) return -0.5 - p.x;
    if (outwardDeg == 0) return p.x - (width - 0.5);
    if (outwardDeg == 270) return -0.5 - p.y;
    return p.y - (height - 0.5);
  }
};
constexpr Edge edges[] = {{180}, {0}, {270}, {90}};

std::array<PointF, 4> outerCorners(const PinholeCamera &camera, const scene::HardScene &s) {
  return {scene::sensorPoint(camera, s, 0, 0), scene::sensorPoint(camera, s, 0, 1),
          scene::sensorPoint(camera, s, 1, 1), scene::sensorPoint(camera, s, 1, 0)};
}

// One try at a pose: its rotation and, for the placements at an edge,
// which edge and where along it.
struct Try {
  double turn = 0, tiltDirection = 0, tilt = 0;
  const Edge *edge = nullptr;
  double along = 0;
};

// The image of the marker's centre `depth` pixels inside the try's edge.
PointF atEdge(const Try &t, double depth, int w, int h) {
  if (t.edge->outwardDeg == 180) return {-0.5 + depth, t.along};
  if (t.edge->outwardDeg == 0) return {w - 0.5 - depth, t.along};
  if (t.edge->outwardDeg == 270) return {t.along, -0.5 + depth};
  return {t.along, h - 0.5 - depth};
}

void setPose(scene::HardScene &s, const PinholeCamera &camera, const Try &t, PointF centre,
             double target) {
  setPose(s.base.pose, camera, t.turn, t.tiltDirection, t.tilt, centre.x, centre.y, target);
}

// Cut: the marker moved across the edge until `cut` of its square's area
// lies beyond it (the share falls as it moves in), the dot well inside and
// no other edge near the square.
bool cutByTheEdge(const PinholeCamera &camera, scene::HardScene &s, const Try &t, double cut,
                  double target) {
  const int w = s.base.width, h = s.base.height;
  double in = 1.2 * target, out = -0.2 * target;
  for (int step = 0; step < 40; ++step) {
    const double mid = 0.5 * (in + out);
    setPose(s, camera, t, atEdge(t, mid, w, h), target);
    (shareOutside(outerCorners(camera, s), w, h) > cut ? out : in) = mid;
  }
  setPose(s, camera, t, atEdge(t, in, w, h), target);
  if (std::abs(shareOutside(outerCorners(camera, s), w, h) - cut) > 0.002) return false;
  if (!allInFrame(camera, s, dotOutline(), 3)) return false;
  for (const auto &p : outline({0, 1, 0, 1})) {
    const PointF q = scene::sensorPoint(camera, s, p[0], p[1]);
    for (const Edge &other : edges) {
      if (&other != t.edge && other.beyond(q, w, h) > -2.5) return false;
    }
  }
  return true;
}

// The whole square 2 px inside the frame, the dot wholly 1 px beyond the edge.
bool dotBeyondTheEdge(const PinholeCamera &camera, const scene::HardScene &s, const Try &t) {
  if (!allInFrame(camera, s, outline({0, 1, 0, 1}), 2)) return false;
  for (const auto &p : dotOutline()) {
    if (t.edge->beyond(scene::sensorPoint(camera, s, p[0], p[1]), s.base.width, s.base.height) < 1)
      return false;
  }
  return true;
}

// A pose for `placement`, at a fixed tilt when tiltDeg > 0 (else the
// standard 0-35 degrees), its mean side `target`; false when none is found.
bool place(const LevelSetup &setup, scene::HardScene &s, EdgePlacement placement, double cut,
           const scene::PlaneRect &keepInFrame, double target, render::Random &random) {
  const PinholeCamera &camera = setup.camera;
  const int w = s.base.width, h = s.base.height;
  const std::vector<std::array<double, 2>> kept = outline(keepInFrame);
  for (int attempt = 0; attempt < 20000; ++attempt) {
    Try t;
    t.tiltDirection = random.uniform(0, 2 * std::numbers::pi);
    const double tiltDeg = setup.knobs.tiltDeg > 0 ? setup.knobs.tiltDeg : random.uniform(0, 35);
    t.tilt = tiltDeg * degrees;
    t.edge = &edges[random.next() % 4];
    t.turn = random.uniform(0, 2 * std::numbers::pi);
    if (placement == EdgePlacement::inside) {
      const double reach = std::min(0.95 * target, h / 2.0 - 4);
      setPose(s, camera, t, {random.uniform(reach, w - reach), random.uniform(reach, h - reach)},
              target);
      if (allInFrame(camera, s, kept, 2)) return true;
      continue;
    }
    // The dot's direction from the marker's centre is plane (-1, -1): 225
    // degrees turned by `turn` in the image. Toward the edge, or away.
    const double toward = placement == EdgePlacement::dotOutside ? random.uniform(-40, 40)
                                                                 : 180 + random.uniform(-50, 50);
    t.turn = (t.edge->outwardDeg + toward - 225) * degrees;
    const bool vertical = t.edge->outwardDeg == 180 || t.edge->outwardDeg == 0;
    const double length = vertical ? h : w, reach = std::min(0.75 * target, length / 2 - 4);
    t.along = random.uniform(reach, length - reach);
    if (placement == EdgePlacement::dotOutside) {
      setPose(s, camera, t, atEdge(t, random.uniform(0.35, 1.0) * target, w, h), target);
      if (dotBeyondTheEdge(camera, s, t)) return true;
    } else if (cutByTheEdge(camera, s, t, cut, target)) {
      return true;
    }
  }
  return false;
}

// Clips a polygon to the half-plane where keep(p) >= 0 (keep linear in p).
template <class Keep>
std::vector<PointF> clip(const std::vector<PointF> &polygon, const Keep &keep) {
  std::vector<PointF> out;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const PointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    const double ka = keep(a), kb = keep(b);
    if (ka >= 0) out.push_back(a);
    if ((ka >= 0) != (kb >= 0)) {
      const double t = ka / (ka - kb);
      out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  }
  return out;
}

double area(const std::vector<PointF> &p) {
  double twice = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const PointF a = p[i], b = p[(i + 1) % p.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::abs(twice) / 2;
}

}  // namespace

double shareOutside(const std::array<PointF, 4> &quad, int width, int height) {
  std::vector<PointF> p(quad.begin(), quad.end());
  const double whole = area(p);
  if (whole <= 0) return 0;
  p = clip(p, [](PointF q) { return q.x + 0.5; });
  p = clip(p, [width](PointF q) { return width - 0.5 - q.x; });
  p = clip(p, [](PointF q) { return q.y + 0.5; });
  p = clip(p, [height](PointF q) { return height - 0.5 - q.y; });
  return 1.0 - (p.size() >= 3 ? area(p) : 0.0) / whole;
}

LevelSetup levelSetup(const HardKnobs &knobs, const std::vector<HardNegative> &negatives) {
  LevelSetup s;
  s.knobs = knobs;
  s.camera = cameraFor(knobs);
  s.lens = lensFor(knobs, s.camera);
  if (knobs.k1 != 0.0) {
    s.undistortion =
        std::make_shared<render::UndistortionGrid>(s.lens, knobs.frameWidth, knobs.frameHeight);
  }
  for (const HardNegative &n : negatives) {
    if (n.name == knobs.negative) s.negative = n;
  }
  return s;
}

std::optional<FamilyScene> familyScene(const LevelSetup &setup,
                                       const std::vector<render::Frame> &photos,
                                       render::Random &random, int index) {
  const HardKnobs &k = setup.knobs;
  const int w = k.frameWidth, h = k.frameHeight;
  FamilyScene out;
  out.band = index % bandCount;
  double lo = sizeBands[out.band].low * k.sideScale, hi = sizeBands[out.band].high * k.sideScale;
  if (!k.side.empty()) lo = k.side.lo, hi = k.side.hi;
  std::vector<scene::Backdrop> choices;
  for (const scene::Backdrop b : scene::backdrops) {
    if (b == scene::Backdrop::photo ? !photos.empty() : !k.photoBackdrop) choices.push_back(b);
  }
  if (choices.empty()) choices.push_back(scene::Backdrop::paper);  // no photographs
  const scene::Backdrop backdrop = choices[(index / bandCount) % choices.size()];
  const bool beside = setup.negative && setup.negative->withOwnMarker;
  // The row of three markers fits the frame only up to a third of its width.
  if (beside) hi = std::min(hi, 0.9 * w / 4.2), lo = std::min(lo, 0.8 * hi);

  for (int tries = 0; tries < 20; ++tries) {
    scene::HardScene &s = out.scene;
    s = {};
    s.base = scene::randomCameraScene(setup.camera, backdrop, lo, hi, photos, random, index, w, h);
    s.base.desk.scale *= k.sideScale;  // the same desk, seen at a higher resolution
    if (static_cast<double>(w) * h > 4e6) s.base.supersample = 2;
    s.lens = setup.lens;
    s.undistortion = setup.undistortion;
    s.wobble = wobbleFor(k, h, random);
    if (s.undistortion || k.wobble > 0) {
      // The backdrop reaches as far as the lens and the shutter see.
      const scene::IdealBounds seen = scene::idealBounds(s);
      s.backdropOrigin = seen.origin;
      s.backdropWidth = seen.width, s.backdropHeight = seen.height;
      if (s.base.backdrop == scene::Backdrop::photo) {
        s.base.photo = std::make_shared<render::Frame>(scene::cropPhoto(
            photos[random.next() % photos.size()], seen.width, seen.height, random));
      }
    }
    if (beside) s.sheet = rowSheet;
    if (beside && s.base.backdrop == scene::Backdrop::desk) {
      const double m = s.base.sheetMargin;
      s.sheet = {rowSheet.uLow - m, rowSheet.uHigh + m, -m, 1 + m};
    }

    const EdgePlacement placement = k.edgeCut < 0    ? EdgePlacement::inside
                                    : k.edgeCut == 0 ? EdgePlacement::dotOutside
                                                     : EdgePlacement::cut;
    const scene::PlaneRect keep = beside ? rowOfThree : markerWithDot;
    const bool standardPose = placement == EdgePlacement::inside && k.tiltDeg <= 0 && !beside &&
                              allInFrame(setup.camera, s, outline(keep), 2);
    if (!standardPose) {
      const double target = scene::imageSide(setup.camera, s.base.pose);
      if (!place(setup, s, placement, k.edgeCut, keep, target, random)) continue;
    }

    if (!k.paperGrey.empty()) {
      // The light dims everything: the backdrop by as much as the paper
      // falls from the level the standard scene drew.
      const double standardPaper = s.base.paper;
      s.base.paper = k.paperGrey.lo == k.paperGrey.hi
                         ? k.paperGrey.lo
                         : random.uniform(k.paperGrey.lo, k.paperGrey.hi);
      s.backdropLight = s.base.paper / standardPaper;
    }
    s.camera = cameraEffectsFor(k, s.base.paper, w, random);
    if (k.noiseSigma.empty()) {
      // The standard sweep's noise, of one deviation at every level.
      s.camera.noise = {0.0, s.base.effects.noiseSigma, s.base.effects.noiseSeed};
    }
    s.base.effects.noiseSigma = 0.0;

    const std::array<PointF, 4> ideal{scene::project(setup.camera, s.base.pose, 0, 0),
                                      scene::project(setup.camera, s.base.pose, 0, 1),
                                      scene::project(setup.camera, s.base.pose, 1, 1),
                                      scene::project(setup.camera, s.base.pose, 1, 0)};
    if (k.occluder) {
      const MarkerDesign d = markerDesign;
      render::MarkerOutline m;
      m.corners = ideal;
      m.ringWidth = d.ringWidth;
      m.dot = {d.dotOffset(), d.dotOffset()};
      m.dotRadius = d.dotRadius;
      out.occluder = render::placeOccluder(*k.occluder, k.occluderShare, m, random);
      if (!out.occluder) continue;
      s.occluder = out.occluder->occluder;
    }
    out.idDraw = random.next();
    const std::array<PointF, 4> truth = outerCorners(setup.camera, s);
    out.side = scene::meanSide(truth);
    out.cornersOutside = 0;
    for (const PointF &c : truth) out.cornersOutside += !inFrame(c, w, h, -0.5);
    out.outsideShare = shareOutside(truth, w, h);
    return out;
  }
  return std::nullopt;
}

TruthMap truthOf(const LevelSetup &setup, const FamilyScene &scene) {
  return [camera = setup.camera, s = scene.scene](double u, double v) {
    return scene::sensorPoint(camera, s, u, v);
  };
}

scene::MarkerPattern printedPattern(MarkerKind kind, int id, const PrintInk &ink) {
  const scene::MarkerPattern design = kind == MarkerKind::ostrel  ? ostrelPattern()
                                      : kind == MarkerKind::aruco ? arucoPattern(id)
                                                                  : apriltagPattern(id);
  const PrintInk as = kind == MarkerKind::ostrel ? ink : PrintInk{designRing(), ink.black};
  if (as.ring == designRing() && as.black == designBlack) return design;
  return inked(design, as);
}

}  // namespace ostrel::sweep
