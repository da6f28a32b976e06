// Shot and read noise, and the gain that follows the readout.
#include "sensor_noise.h"

#include <algorithm>
#include <cmath>

namespace ostrel::render {

double noiseSigma(const SensorNoise &noise, double level) {
  return std::sqrt(noise.shot * std::max(level, 0.0) + noise.read * noise.read);
}

SensorNoise noiseWithSigmaAt(double level, double sigma, double readShare, std::uint64_t seed) {
  const double variance = sigma * sigma;
  readShare = std::clamp(readShare, 0.0, 1.0);
  SensorNoise n;
  n.read = std::sqrt(readShare * variance);
  n.shot = level > 0.0 ? (1.0 - readShare) * variance / level : 0.0;
  if (level <= 0.0) n.read = sigma;
  n.seed = seed;
  return n;
}

namespace {

// A deviate of mean 0 and deviation 1 from one draw: the sum of the four
// 16-bit uniforms in a 64-bit value (variance 4 / 12), scaled by sqrt(3).
// A quarter of the draws of Random::normal, with the same shape.
double fastNormal(Random &random) {
  const std::uint64_t bits = random.next();
  double sum = 0.0;
  for (int i = 0; i < 4; ++i) sum += static_cast<double>((bits >> (16 * i)) & 0xFFFF) + 0.5;
  return (sum / 65536.0 - 2.0) * 1.7320508075688772;
}

}  // namespace

void applySensorNoise(Image &image, const SensorNoise &noise) {
  if (noise.shot <= 0.0 && noise.read <= 0.0) return;
  Random random(noise.seed);
  const double readVariance = noise.read * noise.read;
  for (float &v : image.values) {
    const double sigma =
        std::sqrt(noise.shot * std::max(static_cast<double>(v), 0.0) + readVariance);
    v += static_cast<float>(sigma * fastNormal(random));
  }
}

void applyGain(Image &image, double gain) {
  const float g = static_cast<float>(gain);
  for (float &v : image.values) v *= g;
}

}  // namespace ostrel::render
