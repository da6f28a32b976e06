// ostrel_detect beside OpenCV's cv::aruco::detectMarkers (and findPattern and
// AprilTag) on the detection sweep's scenes, one thread, in one run. Two
// families of frames:
//   own_marker: the same 48 scenes, each detector on the version with its
//               own marker in it (the work it does for a host);
//   same_pixels: every detector on the very same frames, the ones with this
//               library's marker;
// and marker_free: 48 photographs, textures and noise frames.
// One iteration handles one frame, cycling through the family.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "marker_patterns.h"
#include "photo_library.h"
#include "render.h"
#include "scene.h"
#include "sweep_detectors.h"

namespace {

using namespace ostrel::sweep;
using namespace ostrel::scene;
using ostrel::render::Frame;

constexpr int sceneCount = 48;

struct Frames {
  std::vector<Frame> ostrel, aruco, apriltag, markerFree;
};

const Frames &frames() {
  static const Frames f = [] {
    Frames out;
    const std::vector<Frame> photos = loadPhotos(defaultPhotoFolder);
    const PinholeCamera camera;
    ostrel::render::Random random(77);
    const MarkerPattern own = ostrelPattern();
    for (int i = 0; i < sceneCount; ++i) {
      const double low = 45 + (i % 6) * 42.5;
      Backdrop backdrop = backdrops[i % 3];
      if (backdrop == Backdrop::photo && photos.empty()) backdrop = Backdrop::desk;
      const CameraScene s = randomCameraScene(camera, backdrop, low, low + 42.5, photos, random, i);
      out.ostrel.push_back(drawCameraScene(camera, s, own));
      out.aruco.push_back(drawCameraScene(camera, s, arucoPattern(i % 50)));
      out.apriltag.push_back(drawCameraScene(camera, s, apriltagPattern(i % 587)));
      if (!photos.empty() && i % 2 == 0) {
        out.markerFree.push_back(
            cropPhoto(photos[i % photos.size()], frameWidth, frameHeight, random));
      } else {
        out.markerFree.push_back(
            ostrel::render::blobFrame(frameWidth, frameHeight, 30, random.next()));
      }
    }
    return out;
  }();
  return f;
}

void run(benchmark::State &state, Detector detector, const std::vector<Frame> *set) {
  std::size_t i = 0;
  double seconds = 0;
  for (auto _ : state) {
    const Detection d = detector.detect((*set)[i]);
    benchmark::DoNotOptimize(d.answers.size());
    seconds += d.seconds;
    i = (i + 1) % set->size();
  }
  state.SetItemsProcessed(state.iterations());
  // The detection call alone (the wrappers' copies and conversions left out).
  state.counters["call_ms"] = benchmark::Counter(1e3 * seconds / state.iterations());
}

void registerAll() {
  const Frames &f = frames();
  std::vector<std::pair<Detector, const std::vector<Frame> *>> own;
  own.push_back({ostrelDetectDetector(), &f.ostrel});
  own.push_back({findPatternDetector(), &f.ostrel});
  own.push_back({arucoDetector(), &f.aruco});
  own.push_back({arucoDetector(true), &f.aruco});
  own.push_back({apriltagDetector(), &f.apriltag});
  for (const auto &[detector, set] : own) {
    const std::string name = detector.key;
    benchmark::RegisterBenchmark(("own_marker/" + name).c_str(), run, detector, set);
  }
  for (const auto &[detector, set] : own) {
    benchmark::RegisterBenchmark(("same_pixels/" + detector.key).c_str(), run, detector, &f.ostrel);
  }
  for (const auto &[detector, set] : own) {
    benchmark::RegisterBenchmark(("marker_free/" + detector.key).c_str(), run, detector,
                                 &f.markerFree);
  }
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  registerAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
