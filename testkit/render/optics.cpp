// Convolution by sparse kernels, and the kernels of motion and defocus.
#include "optics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ostrel::render {

namespace {

// The middle part of a row, where no clamping is needed, is a plain loop
// the compiler vectorises.
void addShifted(float *row, const float *source, int width, int dx, float weight) {
  // Pixels from begin up to end have x + dx inside the row; those before repeat the first source
  // pixel and those after repeat the last. With width 5 and dx = 2, begin is 0 and end is 3, so
  // pixels 3 and 4 take source pixel 4. Clamping end to begin keeps the three loops disjoint when
  // the shift exceeds the width. The row needs at least one pixel.
  const int begin = std::clamp(-dx, 0, width), end = std::clamp(width - dx, begin, width);
  for (int x = 0; x < begin; ++x) {
    for (int c = 0; c < 3; ++c) row[3 * x + c] += weight * source[c];
  }
  // A shift of a whole width or more leaves this part empty, and the pointers below would then be
  // formed outside the row.
  if (end > begin) {
    const float *from = source + 3 * static_cast<std::ptrdiff_t>(begin + dx);
    float *to = row + 3 * static_cast<std::ptrdiff_t>(begin);
    for (int i = 0; i < 3 * (end - begin); ++i) to[i] += weight * from[i];
  }
  const float *last = source + 3 * static_cast<std::ptrdiff_t>(width - 1);
  for (int x = end; x < width; ++x) {
    for (int c = 0; c < 3; ++c) row[3 * x + c] += weight * last[c];
  }
}

// The length of [a0, a1] within [b0, b1].
double overlap(double a0, double a1, double b0, double b1) {
  return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// Scales the weights to sum to 1, so a flat area keeps its brightness after convolve. The sum must
// not be zero unless the kernel is empty, in which case nothing is divided.
void normalise(Kernel &k) {
  double sum = 0.0;
  for (const Tap &t : k) sum += t.weight;
  for (Tap &t : k) t.weight = static_cast<float>(t.weight / sum);
}

}  // namespace

void addShiftedRow(float *row, const float *source, int width, int dx, float weight) {
  addShifted(row, source, width, dx, weight);
}

void convolve(Image &image, const Kernel &kernel) {
  const int w = image.width, h = image.height;
  if (w <= 0 || h <= 0 || kernel.empty()) return;
  // The kernel builders return exactly this tap for a negligible blur, so comparing the float for
  // equality is enough to skip the copy.
  if (kernel.size() == 1 && kernel[0].dx == 0 && kernel[0].dy == 0 && kernel[0].weight == 1.0f) {
    return;
  }
  // Taps read rows above and below the current one, so results go to a second image; writing in
  // place would feed blurred rows back in. Rows are accumulated with +=, so they have to start at
  // zero.
  Image out(w, h);
  const std::size_t stride = static_cast<std::size_t>(w) * 3;
  for (int y = 0; y < h; ++y) {
    float *row = &out.values[static_cast<std::size_t>(y) * stride];
    for (const Tap &t : kernel) {
      const int sy = std::clamp(y + t.dy, 0, h - 1);
      addShifted(row, &image.values[static_cast<std::size_t>(sy) * stride], w, t.dx, t.weight);
    }
  }
  image.values.swap(out.values);
}

Kernel motionKernel(double length, double angleDeg) {
  const double a = angleDeg * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  // Stepping along the longer component keeps the divisor of slope at 0.7 or more and the slope
  // within [-1, 1].
  const bool alongX = std::abs(c) >= std::abs(s);
  const double half = 0.5 * std::max(length, 0.0) * (alongX ? std::abs(c) : std::abs(s));
  if (half < 1e-9) return {{0, 0, 1.0f}};
  // Across-axis offset per unit step along the major axis.
  const double slope = alongX ? s / c : c / s;
  const int reach = static_cast<int>(std::ceil(half + 0.5));
  Kernel k;
  for (int step = -reach; step <= reach; ++step) {
    // The end steps get only the part of their unit cell that the segment fills. For length 4 at
    // angle 0, half is 2: steps -1 to 1 weigh 1, steps -2 and 2 weigh 0.5, and after normalising
    // these become 0.25 and 0.125.
    const double weight = overlap(step - 0.5, step + 0.5, -half, half);
    if (weight <= 0.0) continue;
    const double across = step * slope;
    // Flooring keeps share in [0, 1) for negative offsets too: -0.6 gives low = -1 and share =
    // 0.4, so row -1 gets 0.6 of the weight and row 0 gets 0.4.
    const double low = std::floor(across), share = across - low;
    const int lowInt = static_cast<int>(low);
    for (const auto &[offset, part] :
         {std::pair{lowInt, 1.0 - share}, std::pair{lowInt + 1, share}}) {
      if (part <= 0.0) continue;
      const Tap t = alongX ? Tap{step, offset, static_cast<float>(weight * part)}
                           : Tap{offset, step, static_cast<float>(weight * part)};
      k.push_back(t);
    }
  }
  normalise(k);
  return k;
}

Kernel discKernel(double radius) {
  radius = std::max(radius, 0.0);
  if (radius < 1e-9) return {{0, 0, 1.0f}};
  constexpr int samples = 16;
  const int reach = static_cast<int>(std::ceil(radius + 0.5));
  const double r2 = radius * radius;
  Kernel k;
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      int inside = 0;
      for (int j = 0; j < samples; ++j) {
        const double y = dy - 0.5 + (j + 0.5) / samples;
        for (int i = 0; i < samples; ++i) {
          const double x = dx - 0.5 + (i + 0.5) / samples;
          inside += x * x + y * y <= r2;
        }
      }
      // The raw sample count serves as the weight, since normalise divides out the scale. A radius
      // under about 0.044 reaches no sample and leaves the kernel empty, which convolve treats as
      // no blur.
      if (inside > 0) k.push_back({dx, dy, static_cast<float>(inside)});
    }
  }
  normalise(k);
  return k;
}

Kernel gaussianKernel1D(double sigma, bool alongX) {
  if (sigma < 1e-9) return {{0, 0, 1.0f}};
  // At least one neighbour on each side is kept; sigma = 1.5 gives radius 5 and so 11 taps.
  const int radius = std::max(1, static_cast<int>(std::ceil(3.0 * sigma)));
  Kernel k;
  for (int i = -radius; i <= radius; ++i) {
    const float w = static_cast<float>(std::exp(-0.5 * i * i / (sigma * sigma)));
    k.push_back(alongX ? Tap{i, 0, w} : Tap{0, i, w});
  }
  normalise(k);
  return k;
}

void applyMotionBlur(Image &image, double length, double angleDeg) {
  convolve(image, motionKernel(length, angleDeg));
}

void applyDefocusDisc(Image &image, double radius) { convolve(image, discKernel(radius)); }

void applyGaussianBlur(Image &image, double sigma) {
  if (sigma <= 0.0) return;
  convolve(image, gaussianKernel1D(sigma, true));
  convolve(image, gaussianKernel1D(sigma, false));
}

}  // namespace ostrel::render
