// The noise of an image sensor. Light arrives as photons, so the count a
// pixel collects varies with a variance proportional to the count itself
// (shot noise); the readout adds a constant deviation on top (read noise).
// In output levels a pixel at level v therefore varies with deviation
// sqrt(shot * v + read^2): dim scenes are noisier relative to their
// signal, and a camera's gain, applied after the readout, multiplies the
// noise along with the signal.
#pragma once

#include <cstdint>

#include "image_plane.h"

namespace ostrel::render {

struct SensorNoise {
  double shot = 0.0;  // variance per grey level of signal
  double read = 0.0;  // deviation at black, in grey levels
  std::uint64_t seed = 1;
};

// The deviation of a pixel at `level` (negative levels count as 0).
double noiseSigma(const SensorNoise &noise, double level);

// A noise whose deviation at `level` is `sigma`, `readShare` of its variance
// there from the readout and the rest from shot noise.
SensorNoise noiseWithSigmaAt(double level, double sigma, double readShare = 0.3,
                             std::uint64_t seed = 1);

// Adds to every channel of every pixel an independent deviate of
// noiseSigma(noise, value), from render::Random's bits (the sum of four
// uniforms, as Random::normal), so the frames are the same on every
// platform.
void applySensorNoise(Image &image, const SensorNoise &noise);

// The camera's gain (ISO): every value times `gain`.
void applyGain(Image &image, double gain);

}  // namespace ostrel::render
