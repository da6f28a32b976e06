// Shot and read noise, and the gain that follows the readout.
#include "sensor_noise.h"

#include <algorithm>
#include <cmath>

namespace ostrel::render {

// The variances add, not the sigmas: shot 0.5, level 100 and read 5 give sqrt(50 + 25), about
// 8.66.
double noiseSigma(const SensorNoise &noise, double level) {
  return std::sqrt(noise.shot * std::max(level, 0.0) + noise.read * noise.read);
}

// Inverts noiseSigma: level 100, sigma 4 and share 0.25 give read 2 and shot 0.12. At level 0 or
// below, shot noise vanishes, so read noise carries it all.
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

void applySensorNoise(Image &image, const SensorNoise &noise) {
  if (noise.shot <= 0.0 && noise.read <= 0.0) return;
  // Seeding here makes the same image and settings repeat the same noise.
  Random random(noise.seed);
  const double readVariance = noise.read * noise.read;
  for (float &v : image.values) {
    const double sigma =
        std::sqrt(noise.shot * std::max(static_cast<double>(v), 0.0) + readVariance);
    v += static_cast<float>(sigma * random.normal());
  }
}

void applyGain(Image &image, double gain) {
  const float g = static_cast<float>(gain);
  for (float &v : image.values) v *= g;
}

}  // namespace ostrel::render
