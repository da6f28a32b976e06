// How a camera turns the light it measured into output levels. Sensors
// respond linearly to light; what a frame's bytes hold depends on the
// camera's tone rendering, which differs from camera to camera and from
// shot to shot: a power law (the encoding gamma, or a deliberate exposure
// curve), an S-shaped contrast curve (the "vivid" look), and on phones a
// local tone mapping that lifts shadows and holds back highlights region
// by region. Every operator here is monotonic in the pixel's own level, so
// the order of levels in a neighbourhood survives, but no fixed ratio of
// levels does.
#pragma once

#include "image_plane.h"

namespace ostrel::render {

// out = 255 * (in / 255)^gamma on every channel, negative input taken as 0.
// gamma < 1 lifts the shadows (encoding gammas are about 1/2.2 = 0.45),
// gamma > 1 darkens them.
void applyPowerLaw(Image &image, double gamma);

// An S-shaped contrast curve on [0, 1]: two power laws of exponent
// c = 1 + strength meeting at `pivot`,
//   x < pivot:  pivot (x / pivot)^c
//   x >= pivot: 1 - (1 - pivot) ((1 - x) / (1 - pivot))^c,
// so 0, 1 and the pivot stay put, levels below the pivot get darker and
// above it lighter, and the slope at the pivot is c (at black and white it
// is 0: the toe and shoulder of a film curve). strength 0 is the identity.
double sCurve(double x, double strength, double pivot = 0.5);
// sCurve on every channel, levels as fractions of 255 (clamped to [0, 1]).
void applySCurve(Image &image, double strength, double pivot = 0.5);

// Local tone mapping as phone cameras apply it: the brightness B of a large
// neighbourhood (a Gaussian of deviation `radius` pixels over the pixels'
// mean channel) sets a gain (key / B)^strength for every channel, kept within
// [1 / maxGain, maxGain]. Dark regions are lifted and bright ones held back
// (strength 1 flattens the large-scale brightness to `key` entirely), while
// the contrast within a neighbourhood, in / B, is kept.
struct LocalTone {
  double radius = 60.0;   // pixels
  double strength = 0.5;  // 0: none, 1: every region at the key
  double key = 128.0;     // the level a region is pulled toward
  double maxGain = 8.0;   // bounds the gain both ways
};
void applyLocalTone(Image &image, const LocalTone &tone);

// Blurs a single-channel plane with a Gaussian of deviation `sigma`,
// approximated by three running-mean passes each way (cost independent of
// sigma); edge values repeat outward.
void smoothLarge(std::vector<float> &plane, int width, int height, double sigma);

}  // namespace ostrel::render
