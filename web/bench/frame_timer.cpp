// Times the library per frame on the benchmark frames, built natively and
// for Node, so the two builds are timed on the very same bytes:
//
//   ostrel_frame_timer frames <folder>         render the frames (native)
//   ostrel_frame_timer time <folder> [repeats] [call]
//                                              print "time <call> <size> <median ms> <mean ms>"
//                                              (of one call only, for profiles)
//
// The calls: the three functions' findPattern on packed RGB, and through a
// detector ostrel_find_pattern on RGBA (the layout of a page's ImageData)
// and, where the library has it, ostrel_detect.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "answer_frames.h"
#include "ostrel/detector.h"
#include "ostrel/ostrel.h"

namespace ostrel::web {

namespace {

// Realistic frames: one marker on a textured background with camera noise
// and blur, in several poses, at both sizes.
std::vector<NamedFrame> benchFrames() {
  std::vector<NamedFrame> frames;
  for (const auto &[width, height] : {std::pair{640, 480}, std::pair{1280, 720}}) {
    render::Random random(static_cast<std::uint64_t>(width));
    for (int i = 0; i < 6; ++i) {
      render::MarkerParams p;
      p.width = width, p.height = height;
      p.centerX = width * random.uniform(0.35, 0.65);
      p.centerY = height * random.uniform(0.35, 0.65);
      p.size = height * random.uniform(0.25, 0.5);
      p.rotationDeg = random.uniform(0, 360);
      p.tiltX = random.uniform(-0.2, 0.2);
      p.dotRadius = p.size / 28;
      p.background.kind = render::BackgroundKind::texture;
      p.background.seed = random.next();
      p.effects.blurSigma = 0.7, p.effects.noiseSigma = 3, p.effects.noiseSeed = random.next();
      p.supersample = 2;
      frames.push_back(
          {std::to_string(width) + "x" + std::to_string(height) + "_" + std::to_string(i),
           render::renderMarker(p).frame});
    }
  }
  return frames;
}

std::vector<std::uint8_t> rgba(const render::Frame &frame) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(frame.width) * frame.height * 4, 255);
  for (std::size_t i = 0, j = 0; i < frame.pixels.size(); i += 3, j += 4)
    std::copy_n(&frame.pixels[i], 3, &bytes[j]);
  return bytes;
}

double milliseconds(const std::function<void()> &call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void report(const std::string &call, const std::string &size, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  double sum = 0;
  for (double t : times) sum += t;
  std::printf("time %s %s %.3f %.3f\n", call.c_str(), size.c_str(), times[times.size() / 2],
              sum / static_cast<double>(times.size()));
}

int timeFrames(const std::string &folder, int repeats, const std::string &only) {
  std::map<std::string, std::map<std::string, std::vector<double>>> times;  // call, size
  ostrel_detector *detector = ostrel_detector_create();
  if (!detector) return 1;
  for (const NamedFrame &named : readFrames(folder)) {
    const render::Frame &frame = named.frame;
    const std::string size = std::to_string(frame.width) + "x" + std::to_string(frame.height);
    const std::vector<std::uint8_t> pixels = rgba(frame);
    const ostrel_image image = {pixels.data(), frame.width, frame.height, frame.width * 4,
                                OSTREL_RGBA8};
    const ostrel_image packed = {frame.data(), frame.width, frame.height, frame.width * 3,
                                 OSTREL_RGB8};
    std::int32_t x[8], y[8];
    std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"findPattern_rgb", [&] { findPattern(x, y, frame.data(), frame.width, frame.height); }},
        {"find_pattern_rgb", [&] { ostrel_find_pattern(detector, &packed, x, y); }},
        {"find_pattern_rgba", [&] { ostrel_find_pattern(detector, &image, x, y); }},
    };
    ostrel_marker markers[16];
    calls.push_back(
        {"detect_rgba", [&] { ostrel_detect(detector, &image, nullptr, markers, 16); }});
    initOstrel(frame.width, frame.height);
    for (auto &[call, run] : calls) {
      if (!only.empty() && call != only) continue;
      for (int i = 0; i < 3; ++i) run();  // warm: buffers grown, caches filled
      for (int i = 0; i < repeats; ++i) times[call][size].push_back(milliseconds(run));
    }
    finishOstrel();
  }
  ostrel_detector_destroy(detector);
  for (const auto &[call, bySize] : times)
    for (const auto &[size, values] : bySize) report(call, size, values);
  return 0;
}

}  // namespace

}  // namespace ostrel::web

int main(int argc, char **argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: ostrel_frame_timer frames|time <folder> [repeats] [call]\n");
    return 2;
  }
  const std::string command = argv[1], folder = argv[2];
  try {
    if (command == "frames") {
      ostrel::web::writeFrames(ostrel::web::benchFrames(), folder);
      return 0;
    }
    if (command == "time")
      return ostrel::web::timeFrames(folder, argc >= 4 ? std::stoi(argv[3]) : 20,
                                     argc == 5 ? argv[4] : "");
  } catch (const std::exception &e) {
    std::fprintf(stderr, "ostrel_frame_timer: %s\n", e.what());
    return 1;
  }
  return 2;
}
