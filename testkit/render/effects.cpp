// Lighting, blur and noise: what a camera adds to the ideal picture.
#include <algorithm>
#include <cmath>

#include "render.h"

namespace ostrel::render {

namespace {

using Plane = std::vector<double>;  // width * height * 3 values

// Brightness grows linearly along the light direction, by `strength` across
// the frame, centred on 1.
void light(Plane &p, int w, int h, double strength, double angleDeg) {
  const double a = angleDeg * 3.14159265358979323846 / 180.0;
  const double ux = std::cos(a), uy = std::sin(a);
  // The frame's extent along the light direction, so t runs from about -0.5 to 0.5 between
  // opposite sides or corners. Strength 0.4 thus gives factors from 0.8 to 1.2.
  const double span = std::abs(ux) * w + std::abs(uy) * h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double t = ((x - w / 2.0) * ux + (y - h / 2.0) * uy) / span;
      const double factor = 1.0 + strength * t;
      for (int c = 0; c < 3; ++c) p[(static_cast<std::size_t>(y) * w + x) * 3 + c] *= factor;
    }
  }
}

std::vector<double> gaussianKernel(double sigma) {
  // Three sigmas each way: sigma 1.5 gives radius 5 and 11 weights. Sigma must be above 0, which
  // applyEffects checks.
  const int radius = std::max(1, static_cast<int>(std::ceil(3.0 * sigma)));
  std::vector<double> k(2 * radius + 1);
  double sum = 0.0;
  for (int i = -radius; i <= radius; ++i)
    sum += k[i + radius] = std::exp(-0.5 * i * i / (sigma * sigma));
  // Weights that sum to 1 keep an even area at its brightness.
  for (double &v : k) v /= sum;
  return k;
}

// Separable Gaussian blur; the frame's edge pixels repeat outward.
void blur(Plane &p, int w, int h, double sigma) {
  const std::vector<double> k = gaussianKernel(sigma);
  const int r = static_cast<int>(k.size() / 2);
  Plane tmp(p.size());
  auto pass = [&](const Plane &src, Plane &dst, bool horizontal) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        for (int c = 0; c < 3; ++c) {
          double acc = 0.0;
          for (int i = -r; i <= r; ++i) {
            const int sx = horizontal ? std::clamp(x + i, 0, w - 1) : x;
            const int sy = horizontal ? y : std::clamp(y + i, 0, h - 1);
            acc += k[i + r] * src[(static_cast<std::size_t>(sy) * w + sx) * 3 + c];
          }
          dst[(static_cast<std::size_t>(y) * w + x) * 3 + c] = acc;
        }
      }
    }
  };
  // Each pass reads neighbours of pixels already written, so source and target must be different
  // planes.
  pass(p, tmp, true);
  pass(tmp, p, false);
}

}  // namespace

void applyEffects(Frame &frame, const Effects &e) {
  const int w = frame.width, h = frame.height;
  // An empty frame would give the blur's clamp an upper bound below its lower one.
  if (w <= 0 || h <= 0) return;
  Plane p(frame.pixels.begin(), frame.pixels.end());
  if (e.lightGradient != 0.0) light(p, w, h, e.lightGradient, e.lightAngleDeg);
  if (e.blurSigma > 0.0) blur(p, w, h, e.blurSigma);
  if (e.noiseSigma > 0.0) {
    // Seeded afresh on each call, so equal settings repeat the same noise. It follows the blur and
    // stays sharp from pixel to pixel.
    Random random(e.noiseSeed);
    for (double &v : p) v += e.noiseSigma * random.normal();
  }
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Clamped before the cast, since converting an out-of-range double to a byte is undefined.
    frame.pixels[i] = static_cast<std::uint8_t>(std::clamp(std::round(p[i]), 0.0, 255.0));
  }
}

}  // namespace ostrel::render
