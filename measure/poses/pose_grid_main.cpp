// ostrel-pose-grid: measures how often findPattern finds and correctly orders
// the marker over a grid of poses, for choosing the renderer's defaults and
// the poses the end-to-end tests use.
//
//   ostrel-pose-grid [ring=128] [width=0.25] [dot=0 (auto)] [bg=240] [blur=1] [noise=3]
//                    [light=0.3] [step=15] [tol=6] [list=0]
//                    [texture=0 (contrast)] [specks=0 (count)] [dotfactor=0]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "render.h"
#include "support/detection.h"

using namespace ostrel;

namespace {

// Starts from the defaults and lets each name=value argument overwrite its entry, split at the
// first equals sign. An argument without one is skipped, a name that nothing reads has no effect,
// and text that is not a number counts as 0.
std::map<std::string, double> parseArguments(int argc, char **argv) {
  std::map<std::string, double> a{{"ring", 128},   {"width", 0.25}, {"dot", 0},     {"bg", 240},
                                  {"blur", 1},     {"noise", 3},    {"light", 0.3}, {"step", 15},
                                  {"tol", 6},      {"list", 0},     {"texture", 0}, {"specks", 0},
                                  {"dotfactor", 0}};
  for (int i = 1; i < argc; ++i) {
    const char *eq = std::strchr(argv[i], '=');
    if (eq) a[std::string(argv[i], static_cast<std::size_t>(eq - argv[i]))] = std::atof(eq + 1);
  }
  return a;
}

// Asks for the outer corners and the dot's centre to keep 12 pixels from the frame's edges: in a
// frame 640 wide, x must lie from 12 to 627.
bool inside(const render::MarkerTruth &t, int width, int height) {
  auto in = [&](render::PointF q) {
    return q.x >= 12 && q.y >= 12 && q.x <= width - 13 && q.y <= height - 13;
  };
  for (const render::PointF &q : t.outer)
    if (!in(q)) return false;
  return in(t.dot);
}

struct Tally {
  int frames = 0, found = 0, correct = 0;
};

}  // namespace

int main(int argc, char **argv) {
  auto a = parseArguments(argc, argv);
  const double sizes[] = {50, 70, 100, 140, 200, 240};
  const double tilts[][2] = {{0, 0}, {0.25, 0}, {0, -0.25}, {0.2, 0.2}};
  // The fixed seed makes a repeated run with the same arguments draw the same centres.
  render::Random jitter(2024);
  std::map<double, Tally> bySize;
  Tally all;
  double worstOuter = 0, worstInner = 0;
  for (double size : sizes) {
    // With the default step of 15 there are 24 rotations, so 24 * 4 tilts = 96 frames a size and
    // 576 in all.
    for (double rot = 0; rot < 360; rot += a["step"]) {
      for (const auto &tilt : tilts) {
        render::MarkerParams p;
        p.width = 640, p.height = 480;
        p.size = size, p.rotationDeg = rot, p.tiltX = tilt[0], p.tiltY = tilt[1];
        p.ring = render::grey(static_cast<std::uint8_t>(a["ring"]));
        p.ringWidth = a["width"];
        p.dotRadius = a["dot"];
        // A positive dotfactor overrides dot. With width 0.25 and dotfactor 0.3, size 50 gives
        // 3.75 pixels, while size 200 gives 15, which the clamp lowers to 10.
        if (a["dotfactor"] > 0) {  // the dot's radius as a fraction of the ring's thickness
          p.dotRadius = std::clamp(a["dotfactor"] * size * p.ringWidth, 3.0, 10.0);
        }
        p.background.colour = p.inside = render::grey(static_cast<std::uint8_t>(a["bg"]));
        if (a["texture"] > 0) {
          p.background.kind = render::BackgroundKind::texture;
          p.background.contrast = a["texture"];
        }
        if (a["specks"] > 0) {  // small dark clutter, a number of specks
          // This replaces the whole background but keeps its colour, so specks win over texture
          // when both are asked for.
          p.background = {render::BackgroundKind::clutter, p.background.colour, 140, 5,
                          static_cast<int>(a["specks"])};
        }
        // The noise seed follows from the pose: rotation 15 at size 70 gives 1570. The four tilts
        // of a rotation share it, so they differ in tilt and centre, not in seed.
        p.effects = {a["light"], rot * 0.7, a["blur"], a["noise"],
                     static_cast<std::uint64_t>(rot * 100 + size)};
        // Draw centres until the whole marker and its dot lie well inside.
        render::MarkerFrame m;
        do {
          // Size 240 gives a margin of 192. The cap at half the height matters for sizes above
          // 300, where the lower bound of the draw would otherwise pass the upper one.
          const double margin = std::min(size * 0.8, p.height / 2.0);
          p.centerX = jitter.uniform(margin, p.width - margin);
          p.centerY = jitter.uniform(margin, p.height - margin);
          m = render::renderMarker(p);
        } while (!inside(m.truth, p.width, p.height));
        const test::Verdict v = test::judge(test::detect(m.frame), m.truth);
        Tally &t = bySize[size];
        const bool ok = v.correct(a["tol"]);
        for (Tally *x : {&t, &all}) x->frames++, x->found += v.found, x->correct += ok;
        // Only correct frames count here, since the error of one miss would hide how exact the
        // good answers are.
        if (ok)
          worstOuter = std::max(worstOuter, v.outerError),
          worstInner = std::max(worstInner, v.innerError);
        if (a["list"] > 0 && !ok) {
          std::printf(
              "  miss size=%g rot=%g tilt=(%g,%g) centre=(%.3f,%.3f) found=%d outerErr=%.1f "
              "innerErr=%.1f dotFirst=%d order=%d ccw=%d\n",
              size, rot, tilt[0], tilt[1], p.centerX, p.centerY, v.found, v.outerError,
              v.innerError, v.dotFirst, v.sameOrder, v.counterClockwise);
        }
      }
    }
  }
  // The map is ordered by its key, so the sizes print from small to large.
  for (const auto &[size, t] : bySize) {
    std::printf("size %3g: found %3d/%3d, correct %3d/%3d (%.0f%%)\n", size, t.found, t.frames,
                t.correct, t.frames, 100.0 * t.correct / t.frames);
  }
  std::printf(
      "all: found %d/%d, correct %d/%d (%.1f%%); worst error of correct ones: outer %.2f, inner "
      "%.2f\n",
      all.found, all.frames, all.correct, all.frames, 100.0 * all.correct / all.frames, worstOuter,
      worstInner);
}
