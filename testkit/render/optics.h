// Blur from the optics and from movement during the exposure. Each is a
// convolution of the picture with the picture of a point (the kernel):
// - motion blur: the camera or the marker moves steadily while the shutter
//   is open, so a point draws a line segment of uniform brightness;
// - defocus: an out-of-focus point spreads over the lens aperture's image,
//   a disc of uniform brightness (a pillbox); a Gaussian is the usual
//   stand-in once lens aberrations and the sensor's own blur smooth the
//   disc's rim.
// The kernels are sums of a few weighted shifts of the picture, applied a
// row at a time, so the cost is the kernel's size times the frame's, with
// one scratch frame and no allocation per pixel; the frame's edge pixels
// repeat outward.
#pragma once

#include <vector>

#include "image_plane.h"

namespace ostrel::render {

// out(x, y) += weight * in(x + dx, y + dy).
struct Tap {
  int dx = 0, dy = 0;
  float weight = 0.0f;
};
using Kernel = std::vector<Tap>;

// out = sum over taps of weight * shifted input.
void convolve(Image &image, const Kernel &kernel);

// row[x] += weight * source[min(max(x + dx, 0), width - 1)] for each of the
// `width` RGB pixels of a row.
void addShiftedRow(float *row, const float *source, int width, int dx, float weight);

// A line segment of `length` pixels centred on the pixel, in the direction
// (cos angle, sin angle) of the image (0: along x, 90: along y, which grows
// downward). The segment is integrated over unit steps along its major axis
// and split between the two nearest rows (or columns) across it, so every
// length and angle is drawn without gaps. Lengths under 1 px barely blur.
Kernel motionKernel(double length, double angleDeg);
// A uniform disc of `radius` pixels, each tap weighted by the share of its
// pixel the disc covers (16 x 16 samples a pixel).
Kernel discKernel(double radius);
// A sampled Gaussian of deviation sigma out to 3 sigma, along x or along y.
Kernel gaussianKernel1D(double sigma, bool alongX);

void applyMotionBlur(Image &image, double length, double angleDeg);
void applyDefocusDisc(Image &image, double radius);
// Separable: a pass along x, then one along y.
void applyGaussianBlur(Image &image, double sigma);

}  // namespace ostrel::render
