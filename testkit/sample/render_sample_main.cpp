// ostrel-render-sample: renders the sample frame of the README's main job,
// the printed marker photographed at an angle over a textured table, and
// prints where its corners truly are.
#include <cstdio>

#include "scene.h"
#include "write_image.h"

namespace {

ostrel::scene::SheetScene sampleScene() {
  ostrel::scene::SheetScene s;
  // The sheet runs off the frame's left and bottom edges, as when the marker
  // is held up to the camera: its border is no closed outline, so the first
  // two outlines the detector meets are the ring's.
  s.pose = {640, 480, 250.0, 300.0, 200.0, 0.9, 14.0, 0.22, -0.12};
  s.background.kind = ostrel::render::BackgroundKind::texture;
  s.background.colour = ostrel::render::grey(150);
  s.background.contrast = 70.0;
  s.background.scale = 18.0;
  s.background.seed = 11;
  s.effects.lightGradient = 0.15;
  s.effects.lightAngleDeg = 30.0;
  s.effects.blurSigma = 0.9;
  s.effects.noiseSigma = 2.5;
  s.effects.noiseSeed = 5;
  return s;
}

void printCorners(const char *label, const std::array<ostrel::render::PointF, 4> &q) {
  std::printf("%s", label);
  for (const auto &p : q) std::printf(" (%.1f,%.1f)", p.x, p.y);
  std::printf("\n");
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: ostrel-render-sample OUTPUT.png|OUTPUT.jpg\n");
    return 2;
  }
  const ostrel::render::MarkerFrame m = ostrel::scene::drawSheetScene(sampleScene());
  const ostrel::imageio::RgbImage image{m.frame.width, m.frame.height, m.frame.pixels};
  const std::string problem = ostrel::imageio::writeImage(argv[1], image);
  if (!problem.empty()) {
    std::fprintf(stderr, "ostrel-render-sample: %s\n", problem.c_str());
    return 1;
  }
  std::printf("rendered %s (%d x %d); the marker's true corners:\n", argv[1], image.width,
              image.height);
  printCorners("  outer", m.truth.outer);
  printCorners("  inner", m.truth.inner);
  return 0;
}
