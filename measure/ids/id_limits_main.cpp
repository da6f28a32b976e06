// ostrel-id-limits: where the cells of an id marker can be read. The
// detection sweep's camera scenes (its backdrops, turns, tilts, light, noise
// and JPEG) are drawn with a random id at each marker side and camera blur;
// for every marker found at the right corners the decoding's verdict, taken
// whatever the cells' size, is tallied by what the detection measured: the
// smallest cell's side in pixels and the edge blur's deviation as a share of
// it. The readable region is where no verdict is a wrong id and nearly all
// are the right one. Prints Markdown tables. Deterministic frames.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "core/image_view.h"
#include "core/marker_ids.h"
#include "detect/detect_markers.h"
#include "marker_patterns.h"
#include "photo_library.h"
#include "scene.h"

namespace {

using namespace ostrel;
using render::Frame;
using render::Random;
using scene::Backdrop;
using scene::CameraScene;

struct Verdicts {
  int found = 0, right = 0, wrong = 0, none = 0, reportedWrong = 0, reported = 0;
  void add(const Verdicts &v) {
    found += v.found, right += v.right, wrong += v.wrong, none += v.none;
    reportedWrong += v.reportedWrong, reported += v.reported;
  }
};

const scene::PinholeCamera camera;

bool cornersRight(const FoundMarker &m, const CameraScene &s) {
  const double tolerance = std::max(4.0, 0.06 * scene::imageSide(camera, s.pose));
  const double plan[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int k = 0; k < 4; ++k) {
    const render::PointF t = scene::project(camera, s.pose, plan[k][0], plan[k][1]);
    if (std::hypot(m.outer[k][0] - t.x, m.outer[k][1] - t.y) > tolerance) return false;
  }
  return true;
}

// The bins: cell sides of a quarter pixel, blur shares of a tenth.
int cellBin(double pixels) { return static_cast<int>(std::floor(pixels * 4)); }
int blurBin(double share) { return std::min(15, static_cast<int>(std::floor(share * 10))); }

}  // namespace

int main(int argc, char **argv) {
  int scenesPerCell = argc > 1 ? std::atoi(argv[1]) : 40;
  if (scenesPerCell < 1) {
    std::fprintf(stderr, "usage: ostrel-id-limits [SCENES_PER_SIDE_AND_BLUR]\n");
    return 2;
  }
  const std::vector<Frame> photos = scene::loadPhotos(scene::defaultPhotoFolder);
  const double sides[] = {16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 70, 80};
  const double blurs[] = {0.3, 0.7, 1.0, 1.5, 2.0, 2.5, 3.0};
  std::map<std::pair<int, int>, Verdicts> byBins;
  std::map<std::pair<double, double>, Verdicts> byScene;
  Random random(77);
  int index = 0;
  for (double side : sides)
    for (double blur : blurs) {
      std::vector<CameraScene> scenes;
      std::vector<int> ids;
      for (int n = 0; n < scenesPerCell; ++n) {
        const Backdrop backdrop = scene::backdrops[n % (photos.empty() ? 2 : 3)];
        const Backdrop chosen =
            photos.empty() && backdrop == Backdrop::photo ? Backdrop::desk : backdrop;
        CameraScene s =
            scene::randomCameraScene(camera, chosen, side, side + 4, photos, random, index++);
        s.effects.blurSigma = blur;
        scenes.push_back(s);
        ids.push_back(static_cast<int>(random.next() % markerIdCount));
      }
      std::vector<std::future<Frame>> frames;
      for (int n = 0; n < scenesPerCell; ++n)
        frames.push_back(std::async(std::launch::async, [&, n] {
          return scene::drawCameraScene(camera, scenes[n], sweep::ostrelPattern(ids[n]));
        }));
      DetectWorkspace workspace;
      for (int n = 0; n < scenesPerCell; ++n) {
        const Frame f = frames[n].get();
        std::vector<FoundMarker> found;
        DetectReport report;
        detectMarkers(packedRgbView(f.data(), f.width, f.height), {}, workspace, found, report);
        for (const FoundMarker &m : found) {
          if (!cornersRight(m, scenes[n])) continue;
          Verdicts v;
          v.found = 1;
          v.right = m.cells.decoded == ids[n];
          v.wrong = m.cells.decoded >= 0 && m.cells.decoded != ids[n];
          v.none = m.cells.decoded < 0;
          v.reported = m.id >= 0;
          v.reportedWrong = m.id >= 0 && m.id != ids[n];
          const double share = m.cells.blur > 0 ? m.cells.blur / m.cells.cellPixels : 9;
          byBins[{cellBin(m.cells.cellPixels), blurBin(share)}].add(v);
          byScene[{side, blur}].add(v);
          break;
        }
      }
    }

  std::printf("### Verdicts by marker side and camera blur (%d scenes each)\n\n", scenesPerCell);
  std::printf(
      "Found at the right corners; decoded right / decoded wrong / undecided, whatever "
      "the cells' size; then ids reported (with the reading's limits) and wrong ones.\n\n");
  std::printf(
      "| side px | blur px | found | right | wrong | undecided | reported | reported wrong |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const auto &[key, v] : byScene)
    std::printf("| %g | %g | %d | %d | %d | %d | %d | %d |\n", key.first, key.second, v.found,
                v.right, v.wrong, v.none, v.reported, v.reportedWrong);

  std::printf(
      "\n### Verdicts by measured cell side and blur share (blur deviation / cell side)\n\n");
  std::printf(
      "| cell px | blur share | found | right | wrong | undecided |\n|---|---|---|---|---|---|\n");
  for (const auto &[key, v] : byBins)
    std::printf("| %.2f-%.2f | %.1f-%.1f | %d | %d | %d | %d |\n", key.first / 4.0,
                (key.first + 1) / 4.0, key.second / 10.0, (key.second + 1) / 10.0, v.found, v.right,
                v.wrong, v.none);
  return 0;
}
