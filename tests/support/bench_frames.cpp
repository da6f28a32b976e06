/*
 * Builds the frames from a fixed table of scene poses and from noise with constant seeds, then
 * keeps them for reuse. A family pairs a name with a generator function. framesOf calls that
 * function the first time a name and size are requested, and later requests get the stored vector.
 */
#include "support/bench_frames.h"

#include <map>
#include <tuple>

namespace ostrel::bench {

namespace {

// A pose and a scene, scaled to the frame: the marker side is a fraction of
// the frame height, its centre a fraction of the frame.
struct Scene {
  double centerX, centerY, size;
  double rotationDeg, tiltX, tiltY;
  render::BackgroundKind background;
  double blurSigma, noiseSigma, lightGradient;
};

constexpr Scene scenes[] = {
    {0.50, 0.50, 0.42, 12.0, 0.15, -0.10, render::BackgroundKind::texture, 1.2, 3.0, 0.25},
    {0.40, 0.55, 0.30, -28.0, -0.20, 0.15, render::BackgroundKind::clutter, 1.0, 4.0, 0.15},
    {0.62, 0.45, 0.55, 41.0, 0.05, 0.25, render::BackgroundKind::texture, 1.6, 2.5, 0.35},
};

// Turns the fractions of a scene into pixels. At 640x480 the first scene has its centre at (320,
// 240), a side of 0.42 * 480 = 201.6 and a dot radius of about 8.06.
render::Frame renderScene(const Scene &s, int width, int height, std::uint64_t seed) {
  render::MarkerParams p;
  p.width = width;
  p.height = height;
  p.centerX = s.centerX * width;
  p.centerY = s.centerY * height;
  p.size = s.size * height;
  p.rotationDeg = s.rotationDeg;
  p.tiltX = s.tiltX;
  p.tiltY = s.tiltY;
  p.dotRadius = p.size * 0.04;
  p.background.kind = s.background;
  p.background.scale = height / 20.0;
  p.background.seed = seed;
  p.effects.blurSigma = s.blurSigma;
  p.effects.noiseSigma = s.noiseSigma;
  p.effects.noiseSeed = seed * 7919 + 1;
  p.effects.lightGradient = s.lightGradient;
  p.effects.lightAngleDeg = 30.0 * static_cast<double>(seed);
  p.supersample = 2;
  return render::renderMarker(p).frame;
}

}  // namespace

std::vector<render::Frame> realisticFrames(int width, int height) {
  std::vector<render::Frame> frames;
  std::uint64_t seed = 1;
  // Seeds follow table order, 1 to 3, and also set the light angle to 30, 60 and 90 degrees, so
  // reordering the scenes changes their frames.
  for (const Scene &s : scenes) frames.push_back(renderScene(s, width, height, seed++));
  return frames;
}

std::vector<render::Frame> noiseFrames(int width, int height) {
  std::vector<render::Frame> frames;
  frames.push_back(render::noiseFrame(width, height, 11));
  frames.push_back(render::noiseFrame(width, height, 12, 0, 255, true));
  return frames;
}

const std::vector<FrameFamily> &frameFamilies() {
  static const std::vector<FrameFamily> families = {
      {"realistic", realisticFrames},
      {"noise", noiseFrames},
  };
  return families;
}

const std::vector<render::Frame> &framesOf(const FrameFamily &family, int width, int height) {
  // The name is part of the key, so two families sharing a name would share frames. Map nodes stay
  // put on insertion, which keeps references returned earlier valid.
  static std::map<std::tuple<std::string, int, int>, std::vector<render::Frame>> cache;
  const auto key = std::make_tuple(std::string(family.name), width, height);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, family.generate(width, height)).first;
  return it->second;
}

}  // namespace ostrel::bench
