// ostrel-design-sweep: measures how often findPattern finds and orients the
// printed marker in camera-like frames, for the chosen design and for its
// neighbours (other greys, ring widths, dot sizes), and prints the figures
// as Markdown tables. The frames are deterministic, so the figures are too.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "marker_render.h"
#include "ostrel/ostrel.h"
#include "scene.h"
#include "write_png.h"

namespace {

using ostrel::MarkerDesign;
using ostrel::render::PointF;

constexpr int frameWidth = 640, frameHeight = 480;
const double markerSides[] = {45, 60, 80, 110, 150, 200, 240};
// The camera's blur, a Gaussian of a deviation drawn from this range.
double blurLow = 0.3, blurHigh = 1.2;
// How far the marker turns from upright (degrees) and tilts.
double rotationSpread = 180, tiltSpread = 0.3;

enum class Outcome { correct, misoriented, wrong, missed };

struct Tally {
  int frames = 0, correct = 0, misoriented = 0, wrong = 0, missed = 0;
  void add(Outcome o) {
    ++frames;
    if (o == Outcome::correct) ++correct;
    if (o == Outcome::misoriented) ++misoriented;
    if (o == Outcome::wrong) ++wrong;
    if (o == Outcome::missed) ++missed;
  }
};

// A pose and camera drawn at random for the given marker side. The sheet
// fills the frame, as when the marker is held up to the camera: only the
// marker's own outlines are in view.
ostrel::render::MarkerParams randomFrame(const MarkerDesign &design, double side,
                                         ostrel::render::Random &random) {
  ostrel::render::MarkerParams p =
      ostrel::marker::markerOnPaper(design, frameWidth, frameHeight, side);
  // The dot lies up to 0.95 sides from the centre: keep it in the frame.
  const double reach = std::min(side * 0.95 + 10, frameHeight / 2.0);
  p.centerX = random.uniform(reach, frameWidth - reach);
  p.centerY = random.uniform(reach, frameHeight - reach);
  p.rotationDeg = random.uniform(-rotationSpread, rotationSpread);
  p.tiltX = random.uniform(-tiltSpread, tiltSpread);
  p.tiltY = random.uniform(-tiltSpread, tiltSpread);
  p.supersample = 3;
  p.effects.blurSigma = random.uniform(blurLow, blurHigh);
  p.effects.noiseSigma = random.uniform(0.0, 4.0);
  p.effects.noiseSeed = random.next();
  p.effects.lightGradient = random.uniform(0.0, 0.25);
  p.effects.lightAngleDeg = random.uniform(0, 360);
  return p;
}

// The same, but the sheet (marker plus quiet zone) lies on a desk whose
// texture has about the given brightness, so the sheet's border is in view.
ostrel::scene::SheetScene randomDeskScene(const MarkerDesign &design, double side, double desk,
                                          ostrel::render::Random &random) {
  const ostrel::render::MarkerParams p = randomFrame(design, side, random);
  ostrel::scene::SheetScene s;
  s.design = design;
  s.supersample = p.supersample;
  s.pose.width = frameWidth, s.pose.height = frameHeight;
  s.pose.centerX = p.centerX, s.pose.centerY = p.centerY;
  s.pose.markerSize = side, s.pose.sheetMargin = design.quietZone;
  s.pose.rotationDeg = p.rotationDeg, s.pose.tiltX = p.tiltX, s.pose.tiltY = p.tiltY;
  s.background.kind = ostrel::render::BackgroundKind::texture;
  s.background.colour = ostrel::render::grey(static_cast<std::uint8_t>(desk));
  s.background.contrast = 30;
  s.background.scale = 25;
  s.background.seed = random.next();
  s.effects = p.effects;
  return s;
}

double distance(PointF a, int x, int y) { return std::hypot(a.x - x, a.y - y); }

Outcome judge(const ostrel::render::MarkerTruth &truth, const std::int32_t *x,
              const std::int32_t *y, double side) {
  const double tolerance = std::max(4.0, 0.06 * side);
  auto matches = [&](int shift) {
    for (int i = 0; i < 4; ++i) {
      const int k = (i + shift) % 4;
      if (distance(truth.outer[k], x[i], y[i]) > tolerance) return false;
      if (distance(truth.inner[k], x[4 + i], y[4 + i]) > tolerance) return false;
    }
    return true;
  };
  if (matches(0)) return Outcome::correct;
  for (int shift = 1; shift < 4; ++shift) {
    if (matches(shift)) return Outcome::misoriented;
  }
  return Outcome::wrong;
}

// Where frames that were not detected correctly go, when asked for.
const char *dumpFolder = nullptr;
double currentSide = 0;
int dumped = 0;

void dump(const ostrel::render::MarkerFrame &m, Outcome outcome) {
  if (!dumpFolder || outcome == Outcome::correct) return;
  static const char *names[] = {"correct", "misoriented", "wrong", "missed"};
  const std::string path = std::string(dumpFolder) + "/" + std::to_string(dumped++) + "-side" +
                           std::to_string(static_cast<int>(currentSide)) + "-" +
                           names[static_cast<int>(outcome)];
  ostrel::imageio::writePng(path + ".png", {m.frame.width, m.frame.height, m.frame.pixels});
  if (std::FILE *f = std::fopen((path + ".txt").c_str(), "w")) {
    for (const auto *q : {&m.truth.outer, &m.truth.inner}) {
      for (const PointF &p : *q) std::fprintf(f, " (%.1f,%.1f)", p.x, p.y);
      std::fprintf(f, "\n");
    }
    std::fclose(f);
  }
}

Outcome detectOnce(const ostrel::render::MarkerFrame &m, double side) {
  std::int32_t x[8], y[8];
  const Outcome outcome = findPattern(x, y, m.frame.data(), m.frame.width, m.frame.height) != 1
                              ? Outcome::missed
                              : judge(m.truth, x, y, side);
  dump(m, outcome);
  return outcome;
}

// Every design meets the same poses: the generator restarts per design.
// `desk` < 0: the sheet fills the frame; otherwise the desk's brightness.
std::vector<Tally> measure(const MarkerDesign &design, int framesPerSide, double desk = -1) {
  ostrel::render::Random random(2024);
  std::vector<Tally> perSide;
  for (const double side : markerSides) {
    currentSide = side;
    Tally t;
    for (int i = 0; i < framesPerSide; ++i) {
      const ostrel::render::MarkerFrame m =
          desk < 0 ? ostrel::render::renderMarker(randomFrame(design, side, random))
                   : ostrel::scene::drawSheetScene(randomDeskScene(design, side, desk, random));
      t.add(detectOnce(m, side));
    }
    perSide.push_back(t);
  }
  return perSide;
}

double percent(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

void printHeader(const char *what) {
  std::printf("\n| %s | correct | misoriented | wrong corners | not found |", what);
  for (const double side : markerSides) std::printf(" %g px |", side);
  std::printf("\n|---|---|---|---|---|");
  for (std::size_t i = 0; i < std::size(markerSides); ++i) std::printf("---|");
  std::printf("\n");
}

void printRow(const std::string &label, const std::vector<Tally> &perSide) {
  Tally all;
  for (const Tally &t : perSide) {
    all.frames += t.frames, all.correct += t.correct, all.misoriented += t.misoriented;
    all.wrong += t.wrong, all.missed += t.missed;
  }
  std::printf("| %s | %.1f%% | %.1f%% | %.1f%% | %.1f%% |", label.c_str(),
              percent(all.correct, all.frames), percent(all.misoriented, all.frames),
              percent(all.wrong, all.frames), percent(all.missed, all.frames));
  for (const Tally &t : perSide) std::printf(" %.0f%% |", percent(t.correct, t.frames));
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  const std::string section = argc > 1 ? argv[1] : "all";
  const int frames = argc > 2 ? std::atoi(argv[2]) : 20;
  const bool known = section == "all" || section == "grey" || section == "softgrey" ||
                     section == "upright-sharp" || section == "upright-soft" ||
                     section == "upright-softer" || section == "width" || section == "dot" ||
                     section == "desk";
  if (!known || frames < 1 || argc > 4) {
    std::fprintf(stderr,
                 "usage: ostrel-design-sweep "
                 "[all|grey|softgrey|upright-sharp|upright-soft|upright-softer|width|dot|desk "
                 "[FRAMES_PER_SIZE "
                 "[FOLDER_FOR_MISSES]]]\n");
    return 2;
  }
  if (argc == 4) dumpFolder = argv[3];
  auto wanted = [&](const char *name) { return section == "all" || section == name; };
  initOstrel(frameWidth, frameHeight);
  const MarkerDesign chosen = ostrel::markerDesign;
  std::printf(
      "%d frames of %dx%d per marker side; correct = every corner within max(4 px, 6%% "
      "of the side) of the truth, starting at the dotted corner\n",
      frames, frameWidth, frameHeight);

  if (wanted("grey")) printHeader("ring grey");
  for (const int grey : {0, 64, 96, 128, 160, 192, 224}) {
    if (!wanted("grey")) break;
    MarkerDesign d = chosen;
    d.ringGrey = static_cast<std::uint8_t>(grey);
    printRow(std::to_string(grey) + (grey == chosen.ringGrey ? " (chosen)" : ""),
             measure(d, frames));
  }
  if (wanted("softgrey")) {
    // The same greys under a softer camera: lighter rings lose their edges first.
    blurLow = 1.2, blurHigh = 2.2;
    printHeader("ring grey, blur 1.2-2.2 px");
    for (const int grey : {96, 128, 160, 192}) {
      MarkerDesign d = chosen;
      d.ringGrey = static_cast<std::uint8_t>(grey);
      printRow(std::to_string(grey) + (grey == chosen.ringGrey ? " (chosen)" : ""),
               measure(d, frames));
    }
    blurLow = 0.3, blurHigh = 1.2;
  }
  // Nearly upright markers: their edges run along the pixel grid, where the
  // gradient of a soft, low-contrast edge is weakest.
  struct Softness {
    const char *section, *label;
    double low, high;
  };
  for (const Softness &soft : {Softness{"upright-sharp", "upright, blur 0.3-1.0 px", 0.3, 1.0},
                               Softness{"upright-soft", "upright, blur 1.0-1.6 px", 1.0, 1.6},
                               Softness{"upright-softer", "upright, blur 1.6-2.4 px", 1.6, 2.4}}) {
    if (!wanted(soft.section)) continue;
    blurLow = soft.low, blurHigh = soft.high, rotationSpread = 8, tiltSpread = 0.15;
    printHeader(soft.label);
    for (const int grey : {0, 64, 96, 128, 160}) {
      MarkerDesign d = chosen;
      d.ringGrey = static_cast<std::uint8_t>(grey);
      printRow(std::to_string(grey) + (grey == chosen.ringGrey ? " (chosen)" : ""),
               measure(d, frames));
    }
    blurLow = 0.3, blurHigh = 1.2, rotationSpread = 180, tiltSpread = 0.3;
  }
  if (wanted("width")) printHeader("ring width");
  for (const double width : {0.18, 0.22, 0.25, 0.3}) {
    if (!wanted("width")) break;
    MarkerDesign d = chosen;
    d.ringWidth = width;
    char label[40];
    std::snprintf(label, sizeof label, "%.2f%s", width,
                  width == chosen.ringWidth ? " (chosen)" : "");
    printRow(label, measure(d, frames));
  }
  if (wanted("dot")) printHeader("dot radius");
  for (const double radius : {0.02, 0.025, 0.03, 0.035, 0.04}) {
    if (!wanted("dot")) break;
    MarkerDesign d = chosen;
    d.dotRadius = radius;
    char label[40];
    std::snprintf(label, sizeof label, "%.3f%s", radius,
                  radius == chosen.dotRadius ? " (chosen)" : "");
    printRow(label, measure(d, frames));
  }
  if (wanted("desk")) {
    // The sheet's own border in view: a closed outline met before the marker.
    printHeader("sheet on a desk of grey");
    for (const int desk : {90, 160, 230}) {
      printRow(std::to_string(desk), measure(chosen, frames, desk));
    }
  }
  finishOstrel();
  return 0;
}
