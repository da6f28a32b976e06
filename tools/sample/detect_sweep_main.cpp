// ostrel-detect-sweep: how often the trustworthy detection finds the printed
// marker in camera-like frames and how close its corners lie to the truth,
// per marker size and background, and how often it answers on frames
// without a marker. Deterministic frames, so the figures repeat.
//
//   ostrel-detect-sweep [frames per cell] [photo.png ...]
//   OSTREL_SWEEP_CELL=desk-220: that cell alone; OSTREL_SWEEP_DUMP=prefix:
//   the frames not detected correctly as prefixN.png
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/image_view.h"
#include "detect/detect_markers.h"
#include "jpeg_roundtrip.h"
#include "marker_render.h"
#include "printed_scene.h"
#include "read_image.h"
#include "write_png.h"

namespace {

using ostrel::render::Frame;
using ostrel::render::MarkerFrame;
using ostrel::render::PointF;
using ostrel::render::Random;

// Other literals depend on this size: the centre 320, 240 in randomScene and the ranges for cx and
// cy in slantedScene. Change them together.
constexpr int frameWidth = 640, frameHeight = 480;

// A range of marker sides in pixels. main names a cell after `lo` and seeds it from `lo`, so
// moving a lower bound renames the cell and changes its frames.
struct SizeBin {
  double lo, hi;
};
const SizeBin sizeBins[] = {{45, 60}, {60, 90}, {90, 150}, {150, 220}, {220, 300}};

// The values index sceneNames, and main casts its counter 0 to 3 to this type and tests for 2 as
// the photo scene, so the order must stay the same in all three places.
enum class Scene { paper, desk, photo, slant };
const char *sceneNames[] = {"paper", "desk", "photo", "slant"};

// Filled by main from the command line before the first scene is drawn. It stays empty when no
// usable photo is given, and the photo cases are then skipped.
std::vector<ostrel::imageio::RgbImage> photos;

// A 640 x 480 piece of photo `index`, scaled so it covers the frame.
Frame photoBackground(std::size_t index, Random &random) {
  // The index wraps around, so any number of frames can share a few photos, but there must be at
  // least one.
  const ostrel::imageio::RgbImage &img = photos[index % photos.size()];
  Frame out(frameWidth, frameHeight);
  // The larger ratio makes both sides cover the frame. A 1280 x 720 photo gives max(0.5, 0.667),
  // so it becomes about 853 x 480 before the random enlargement, which never shrinks it.
  const double scale = std::max(double(frameWidth) / img.width, double(frameHeight) / img.height) *
                       random.uniform(1.0, 1.6);
  // The offset picks which part of the scaled photo is seen. The floor of 0 keeps the range in
  // order when rounding leaves the scaled side a hair under the frame's.
  const double ox = random.uniform(0, std::max(0.0, img.width * scale - frameWidth));
  const double oy = random.uniform(0, std::max(0.0, img.height * scale - frameHeight));
  for (int y = 0; y < frameHeight; ++y)
    for (int x = 0; x < frameWidth; ++x) {
      // Nearest pixel by truncation. The limit to the last column matters at the right edge, where
      // rounding in the division could step one past it.
      const int sx = std::min(img.width - 1, static_cast<int>((x + ox) / scale));
      const int sy = std::min(img.height - 1, static_cast<int>((y + oy) / scale));
      const std::uint8_t *p = &img.pixels[(static_cast<std::size_t>(sy) * img.width + sx) * 3];
      out.set(x, y, {p[0], p[1], p[2]});
    }
  return out;
}

// Every value comes from the one generator, in this order. Adding, removing or moving a draw
// changes all frames that follow in the cell.
ostrel::sample::SceneParams randomScene(double side, Random &random) {
  ostrel::sample::SceneParams s;
  s.supersample = 3;
  s.pose.width = frameWidth, s.pose.height = frameHeight;
  s.pose.markerSize = side;
  s.pose.sheetMargin = random.uniform(0.25, 0.6);
  // Half the sheet's side times 1.45, a little over the square root of 2, so the corners are
  // allowed for at any rotation. Side 100 with margin 0.25 gives 75 * 1.45 + 4 = 112.75 px.
  const double reach = side * (0.5 + s.pose.sheetMargin) * 1.45 + 4;
  // With a reach of 112.75 the centre falls between 112.75 and 527.25. Once the reach passes 320,
  // both bounds become 320 and the sheet is centred, where the plain bounds would have crossed
  // over.
  s.pose.centerX = random.uniform(std::min(reach, 320.0), std::max(frameWidth - reach, 320.0));
  s.pose.centerY = random.uniform(std::min(reach, 240.0), std::max(frameHeight - reach, 240.0));
  s.pose.rotationDeg = random.uniform(-180, 180);
  // Tilt up to about 35 degrees either way.
  s.pose.tiltX = random.uniform(-0.35, 0.35);
  s.pose.tiltY = random.uniform(-0.35, 0.35);
  s.effects.blurSigma = random.uniform(0.3, 2.0);
  s.effects.noiseSigma = random.uniform(0.0, 4.0);
  s.effects.noiseSeed = random.next();
  s.effects.lightGradient = random.uniform(0.0, 0.35);
  s.effects.lightAngleDeg = random.uniform(0, 360);
  return s;
}

// Keeps a border of 3 pixels: x from 3 to 636 and y from 3 to 476 are accepted.
bool inView(PointF p) {
  return p.x >= 3 && p.y >= 3 && p.x <= frameWidth - 4 && p.y <= frameHeight - 4;
}

// Poses are drawn until the marker, its dot included, is in the frame.
// The sheet's margin changes how the perspective bends the marker, so it is
// set before the marker's place is judged (`margin` < 0: drawn at random).
ostrel::sample::SceneParams sceneInView(double side, Random &random, double margin) {
  // There is no limit on the tries, so `side` must leave poses that fit. Rejected poses use up
  // draws too, which makes the check itself part of what fixes the later frames.
  for (;;) {
    ostrel::sample::SceneParams s = randomScene(side, random);
    if (margin >= 0) s.pose.sheetMargin = margin;
    ostrel::sample::SceneParams probe = s;
    probe.pose.width = probe.pose.height = 1;  // the truth alone: it does not need the pixels
    const MarkerFrame m = ostrel::sample::renderPrintedMarker(probe);
    bool ok = inView(m.truth.dot);
    for (const PointF &p : m.truth.outer) ok = ok && inView(p);
    if (ok) return s;
  }
}

// The marker on paper filling the frame, seen by a pinhole camera (focal
// length 600 px) slanted 20 to 40 degrees about an axis in any direction,
// so that the sides foreshorten as well as converge.
MarkerFrame slantedScene(double side, Random &random) {
  constexpr double pi = 3.14159265358979323846, focal = 600;
  for (;;) {
    const double slant = random.uniform(20, 40) * pi / 180, axis = random.uniform(0, pi);
    const double spin = random.uniform(-pi, pi);
    const double cx = random.uniform(120, 520), cy = random.uniform(100, 380);
    // With no spin and y pointing down, the corners run upper left, lower left, lower right, upper
    // right. The order counts, because correct() compares corners by index.
    const double u[4] = {-0.5, -0.5, 0.5, 0.5}, v[4] = {-0.5, 0.5, 0.5, -0.5};
    const double ax = std::cos(axis), ay = std::sin(axis);
    std::array<PointF, 4> corners;
    for (int i = 0; i < 4; ++i) {
      const double x = side * (u[i] * std::cos(spin) - v[i] * std::sin(spin));
      const double y = side * (u[i] * std::sin(spin) + v[i] * std::cos(spin));
      // Turn about the axis (ax, ay, 0) by the slant.
      const double along = x * ax + y * ay, across = -x * ay + y * ax;
      // The part along the axis keeps its length, while the part across it shrinks by the cosine
      // and gains depth by the sine. At 30 degrees, 100 px across becomes 86.6 px at depth 50,
      // which the projection below scales by 600 / 650 to about 80 px.
      const double px = along * ax - across * std::cos(slant) * ay;
      const double py = along * ay + across * std::cos(slant) * ax;
      const double pz = across * std::sin(slant);
      // The divisor stays well above zero: half the diagonal of a 300 px marker is 212 px, which
      // at 40 degrees gives a depth of at most 136 against the focal length of 600.
      corners[static_cast<std::size_t>(i)] = {cx + focal * px / (focal + pz),
                                              cy + focal * py / (focal + pz)};
    }
    ostrel::render::MarkerParams p =
        ostrel::marker::markerOnPaper(ostrel::markerDesign, frameWidth, frameHeight, side);
    // The explicit corners carry the whole pose, so no rotation or tilt is set here.
    p.corners = corners;
    p.supersample = 3;
    p.effects.blurSigma = random.uniform(0.3, 2.0);
    p.effects.noiseSigma = random.uniform(0.0, 4.0);
    p.effects.noiseSeed = random.next();
    p.effects.lightGradient = random.uniform(0.0, 0.35);
    p.effects.lightAngleDeg = random.uniform(0, 360);
    ostrel::render::MarkerParams probe = p;
    probe.width = probe.height = 1;  // the truth alone
    const MarkerFrame t = ostrel::render::renderMarker(probe);
    bool ok = inView(t.truth.dot);
    for (const PointF &c : t.truth.outer) ok = ok && inView(c);
    if (ok) return ostrel::render::renderMarker(p);
  }
}

// Draws one frame of the given scene together with its true corners. `index` matters to the photo
// scene alone, where it chooses the picture.
MarkerFrame renderScene(Scene scene, double side, Random &random, std::size_t index) {
  if (scene == Scene::slant) return slantedScene(side, random);
  // Margins count in marker sides: 3.0 makes the sheet 7 sides across, 0.25 makes it 1.5 sides,
  // and the negative value keeps the margin drawn by randomScene.
  const double margin = scene == Scene::paper ? 3.0 : scene == Scene::desk ? 0.25 : -1.0;
  ostrel::sample::SceneParams s = sceneInView(side, random, margin);
  if (scene == Scene::paper) {
    // At side 45 the sheet spans about 315 px and does not fill the frame, so white goes on around
    // it.
    s.background.colour = ostrel::render::grey(255);
    return ostrel::sample::renderPrintedMarker(s);
  }
  if (scene == Scene::desk) {
    s.background.kind = ostrel::render::BackgroundKind::texture;
    s.background.colour = ostrel::render::grey(static_cast<std::uint8_t>(random.uniform(40, 200)));
    s.background.contrast = 40;
    s.background.scale = 20;
    s.background.seed = random.next();
    return ostrel::sample::renderPrintedMarker(s);
  }
  // Photo: the sheet rendered over black and over white gives its colour and
  // its coverage; the photo goes where the sheet is not.
  const ostrel::render::Effects effects = s.effects;
  // Blur, noise and light are held back from both renders, since they would upset the subtraction.
  // They are applied once to the finished mix, so that the photo and the sheet get them alike.
  s.effects = {};
  s.background.colour = ostrel::render::grey(0);
  MarkerFrame onBlack = ostrel::sample::renderPrintedMarker(s);
  s.background.colour = ostrel::render::grey(255);
  const MarkerFrame onWhite = ostrel::sample::renderPrintedMarker(s);
  const Frame photo = photoBackground(index, random);
  for (std::size_t i = 0; i < onBlack.frame.pixels.size(); ++i) {
    // Where the sheet hides the background both renders agree and this is 0; where there is no
    // sheet it is 255. An edge byte of 115 on black and 243 on white gives 128, and a photo byte
    // of 100 then adds (12800 + 127) / 255 = 50, making 165.
    const int open = onWhite.frame.pixels[i] - onBlack.frame.pixels[i];  // (1 - coverage) * 255
    onBlack.frame.pixels[i] = static_cast<std::uint8_t>(
        std::clamp(onBlack.frame.pixels[i] + (open * photo.pixels[i] + 127) / 255, 0, 255));
  }
  ostrel::render::applyEffects(onBlack.frame, effects);
  return onBlack;
}

// The frame compressed to JPEG at `quality` and decoded again, as a camera
// or a video link hands it on.
struct Timer {
  double seconds = 0;
  long calls = 0;
  // The largest work figure of a single call, whereas the other fields add up over the calls.
  long long mostWork = 0;
  int budgetSpent = 0;
};

// Runs the detector with its default options and books the cost in `timer`. The workspace is the
// caller's and is handed on from frame to frame, while the result list is new each time.
std::vector<ostrel::FoundMarker> detect(const Frame &f, ostrel::DetectWorkspace &ws, Timer &timer,
                                        ostrel::DetectReport &report) {
  std::vector<ostrel::FoundMarker> found;
  // Room is reserved before the clock starts, so that adding up to 16 markers need not allocate
  // within the measured time.
  found.reserve(16);
  const ostrel::ImageView view = ostrel::packedRgbView(f.data(), f.width, f.height);
  ostrel::DetectOptions options;
  const auto start = std::chrono::steady_clock::now();
  ostrel::detectMarkers(view, options, ws, found, report);
  timer.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ++timer.calls;
  timer.mostWork = std::max<long long>(timer.mostWork, report.work);
  timer.budgetSpent += report.budgetSpent;
  return found;
}

// Nearest rank without interpolation, on a copy because sorting would reorder the caller's list.
// Of 8 values, q = 0.95 gives index 7, the largest, and q = 0.5 gives index 4. An empty list
// yields 0, so a cell with no correct frame prints 0.000.
double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5))];
}

// Corners are compared index by index, so a marker found in the right place but turned by a
// quarter counts as wrong.
bool correct(const ostrel::FoundMarker &m, const ostrel::render::MarkerTruth &t, double side,
             std::vector<double> &errors) {
  // 4 px up to a side of about 67, then 6 % of the side: 12 px at side 200.
  const double tolerance = std::max(4.0, 0.06 * side);
  std::vector<double> e;
  for (int i = 0; i < 4; ++i) {
    const double d = std::hypot(m.outer[i][0] - t.outer[i].x, m.outer[i][1] - t.outer[i].y);
    if (d > tolerance) return false;
    e.push_back(d);
    // Inner corners add to the error figures but do not decide whether the answer is correct.
    e.push_back(std::hypot(m.inner[i][0] - t.inner[i].x, m.inner[i][1] - t.inner[i].y));
  }
  // Added only after all four outer corners have passed, so a wrong answer leaves no partial
  // errors behind. Each correct frame adds eight distances.
  errors.insert(errors.end(), e.begin(), e.end());
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  // The count comes first, so it has to be given whenever photos are.
  const int perCell = argc > 1 ? std::atoi(argv[1]) : 40;
  for (int i = 2; i < argc; ++i) {
    ostrel::imageio::ReadResult r = ostrel::imageio::readImage(argv[i]);
    // Files that cannot be read, or are under 64 pixels on a side, are dropped without a message.
    if (r.ok() && r.image.width >= 64 && r.image.height >= 64) photos.push_back(std::move(r.image));
  }
  ostrel::DetectWorkspace ws;
  Timer markerTime, emptyTime;
  std::printf("| scene | side | frames | correct | wrong | missed | median px | p95 px |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  std::vector<double> allErrors;
  const char *dumpPrefix = std::getenv("OSTREL_SWEEP_DUMP");
  int dumped = 0;
  for (int sc = 0; sc < 4; ++sc) {
    if (sc == 2 && photos.empty()) continue;
    for (const SizeBin &bin : sizeBins) {
      // OSTREL_SWEEP_CELL=desk-220 runs that cell alone.
      const std::string cell = std::string(sceneNames[sc]) + "-" + std::to_string(int(bin.lo));
      // The filter covers the table alone; the marker-free frames further down run in any case.
      if (const char *only = std::getenv("OSTREL_SWEEP_CELL"); only && cell != only) continue;
      // The seed depends only on the scene and the bin, 1220 for desk-220, so a cell run alone
      // draws the same frames as in a full sweep.
      Random random(1000 * sc + static_cast<std::uint64_t>(bin.lo));
      int good = 0, wrong = 0, missed = 0;
      std::vector<double> errors;
      for (int n = 0; n < perCell; ++n) {
        const double side = random.uniform(bin.lo, bin.hi);
        MarkerFrame m = renderScene(static_cast<Scene>(sc), side, random, n);
        // JPEG on a third of the frames, at qualities cameras use.
        if (n % 3 == 2)
          ostrel::sweep::jpegRoundTrip(m.frame, 60 + static_cast<int>(random.uniform(0, 35)));
        ostrel::DetectReport report;
        const auto found = detect(m.frame, ws, markerTime, report);
        // Only the first marker found is judged. A wrong one in front counts as wrong even if a
        // later one would match, and correct frames skip the dump below.
        if (found.empty()) {
          ++missed;
        } else if (correct(found[0], m.truth, side, errors)) {
          ++good;
          continue;
        } else {
          ++wrong;
        }
        // The limit of 40 pictures holds for the whole run, not per cell. The frame is written as
        // the detector saw it, after any JPEG step.
        if (dumpPrefix && dumped < 40) {
          const std::string path = std::string(dumpPrefix) + std::to_string(dumped++) + ".png";
          ostrel::imageio::writePng(path, {m.frame.width, m.frame.height, m.frame.pixels});
          // Goes to stderr so that the table on stdout stays whole. True corners stand in round
          // brackets, found ones in square brackets.
          std::fprintf(stderr, "%s: %s side %.0f found %zu cand %d; truth", path.c_str(),
                       sceneNames[sc], side, found.size(), report.candidates);
          for (auto &p : m.truth.outer) std::fprintf(stderr, " (%.1f,%.1f)", p.x, p.y);
          if (!found.empty())
            for (int i = 0; i < 4; ++i)
              std::fprintf(stderr, " [%.1f,%.1f]", found[0].outer[i][0], found[0].outer[i][1]);
          std::fprintf(stderr, "\n");
        }
      }
      allErrors.insert(allErrors.end(), errors.begin(), errors.end());
      // The share is of correct frames, while wrong and missed are counts; the pixel errors cover
      // correct frames only.
      std::printf("| %s | %.0f-%.0f | %d | %.1f %% | %d | %d | %.3f | %.3f |\n", sceneNames[sc],
                  bin.lo, bin.hi, perCell, 100.0 * good / perCell, wrong, missed,
                  percentile(errors, 0.5), percentile(errors, 0.95));
    }
  }
  std::printf("\nall corners: median %.3f px, 95th percentile %.3f px\n",
              percentile(allErrors, 0.5), percentile(allErrors, 0.95));

  // Frames without a marker.
  int answered = 0, emptyFrames = 0;
  // A generator of its own, so these frames do not depend on which cells ran before.
  Random random(77);
  // A frame counts once as answered, however many markers were reported on it.
  auto tryEmpty = [&](const Frame &f) {
    ostrel::DetectReport report;
    answered += !detect(f, ws, emptyTime, report).empty();
    ++emptyFrames;
  };
  // Five kinds take turns, so 40 per cell gives 400 rounds, 80 of each kind. Without photos the
  // last kind is left out and 320 frames are tried, which is why emptyFrames is counted
  // separately.
  for (int n = 0; n < perCell * 10; ++n) {
    const int kind = n % 5;
    if (kind == 0) tryEmpty(ostrel::render::noiseFrame(frameWidth, frameHeight, random.next()));
    if (kind == 1) {
      Frame f(frameWidth, frameHeight);
      ostrel::render::MarkerParams p;
      p.dot = false;
      p.ringWidth = 0.5;
      p.size = 0;
      Frame paper =
          ostrel::render::uniformFrame(frameWidth, frameHeight, ostrel::render::grey(230));
      // A braced list is evaluated from left to right, so the draws keep a fixed order, which
      // plain function arguments would not guarantee.
      ostrel::render::applyEffects(
          paper, {random.uniform(0, 0.4), random.uniform(0, 360), random.uniform(0, 2),
                  random.uniform(0, 6), random.next()});
      tryEmpty(paper);
    }
    // A marker one pixel wide and without its dot leaves practically nothing but the texture.
    if (kind == 2) {
      ostrel::render::MarkerParams p;
      p.size = 1;
      p.dot = false;
      p.background.kind = ostrel::render::BackgroundKind::texture;
      p.background.contrast = random.uniform(30, 200);
      p.background.scale = random.uniform(4, 40);
      p.background.colour = ostrel::render::grey(128);
      p.background.seed = random.next();
      tryEmpty(ostrel::render::renderMarker(p).frame);
    }
    if (kind == 3) {
      Frame f = ostrel::render::blobFrame(frameWidth, frameHeight, 60, random.next());
      ostrel::sweep::jpegRoundTrip(f, 70);
      tryEmpty(f);
    }
    if (kind == 4 && !photos.empty()) {
      // n / 5 rises by one each time this kind comes up (n = 4 gives 0, n = 9 gives 1), so the
      // photos are used in turn.
      Frame f = photoBackground(static_cast<std::size_t>(n / 5), random);
      ostrel::render::applyEffects(
          f, {0, 0, random.uniform(0, 1.5), random.uniform(0, 4), random.next()});
      tryEmpty(f);
    }
  }
  std::printf("marker-free frames: %d, answered on %d\n", emptyFrames, answered);
  // The floor of 1 avoids dividing by zero when the cell filter let no marker frame through.
  std::printf("time per frame: %.3f ms with a marker, %.3f ms without\n",
              1e3 * markerTime.seconds / std::max(1L, markerTime.calls),
              1e3 * emptyTime.seconds / std::max(1L, emptyTime.calls));
  std::printf(
      "most work units in one frame: %lld with a marker, %lld without; budget spent on %d\n",
      markerTime.mostWork, emptyTime.mostWork, markerTime.budgetSpent + emptyTime.budgetSpent);
  // The exit code does not reflect the figures: a poor detection rate still ends with 0.
  return 0;
}
