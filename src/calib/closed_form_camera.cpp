#include "calib/closed_form_camera.h"

#include <cmath>

#include "calib/dense_algebra.h"
#include "pose/small_algebra.h"

namespace ostrel::calib {

namespace {

constexpr int unknowns = 5;  // B11, B22, B13, B23, B33 (B12 = 0 without skew)

// The coefficients of h_i^T B h_j in the unknowns, for columns i and j of h.
void constraint(const Mat3 &h, int i, int j, double *out) {
  const double a0 = h[i], a1 = h[3 + i], a2 = h[6 + i];
  const double b0 = h[j], b1 = h[3 + j], b2 = h[6 + j];
  out[0] = a0 * b0;
  out[1] = a1 * b1;
  out[2] = a0 * b2 + a2 * b0;
  out[3] = a1 * b2 + a2 * b1;
  out[4] = a2 * b2;
}

// Pixels centred on the frame, in units of half its width: the system's
// entries are then of one scale.
struct Normalisation {
  double scale, ox, oy;
  Mat3 matrix;
};

Normalisation normalisation(int width, int height) {
  const double s = 0.5 * width, ox = 0.5 * width, oy = 0.5 * height;
  return {s, ox, oy, Mat3{1 / s, 0, -ox / s, 0, 1 / s, -oy / s, 0, 0, 1}};
}

// The homography in normalised pixels, scaled so that its first two
// columns have unit norm together.
Mat3 normalisedHomography(const Normalisation &n, const Mat3 &pixelHomography) {
  Mat3 h = multiply(n.matrix, pixelHomography);
  double norm2 = 0.0;
  for (int r = 0; r < 3; ++r) norm2 += h[3 * r] * h[3 * r] + h[3 * r + 1] * h[3 * r + 1];
  const double inverse = 1.0 / std::sqrt(norm2);
  for (double &v : h) v *= inverse;
  return h;
}

}  // namespace

ClosedFormCamera closedFormCamera(std::span<const Mat3> homographies, int width, int height) {
  ClosedFormCamera result;
  if (homographies.size() < 2 || width <= 0 || height <= 0) return result;
  const Normalisation n = normalisation(width, height);
  const double s = n.scale, ox = n.ox, oy = n.oy;
  double ata[unknowns * unknowns] = {};
  for (const Mat3 &pixelHomography : homographies) {
    const Mat3 h = normalisedHomography(n, pixelHomography);
    double orthogonal[unknowns], first[unknowns], second[unknowns], equalLength[unknowns];
    constraint(h, 0, 1, orthogonal);
    constraint(h, 0, 0, first);
    constraint(h, 1, 1, second);
    for (int k = 0; k < unknowns; ++k) equalLength[k] = first[k] - second[k];
    for (const double *row : {orthogonal, equalLength}) {
      for (int a = 0; a < unknowns; ++a) {
        for (int b = 0; b < unknowns; ++b) ata[a * unknowns + b] += row[a] * row[b];
      }
    }
  }
  double values[unknowns], vectors[unknowns * unknowns];
  symmetricEigen(unknowns, ata, values, vectors);
  if (!(values[unknowns - 1] > 0.0)) return result;
  result.conditioning = std::sqrt(std::fmax(0.0, values[1]) / values[unknowns - 1]);

  double b[unknowns];
  for (int k = 0; k < unknowns; ++k) b[k] = vectors[k * unknowns];
  if (b[0] < 0.0) {
    for (double &v : b) v = -v;
  }
  if (!(b[0] > 0.0) || !(b[1] > 0.0)) return result;
  const double cx = -b[2] / b[0], cy = -b[3] / b[1];
  const double scale = b[4] - b[2] * b[2] / b[0] - b[3] * b[3] / b[1];
  if (!(scale > 0.0)) return result;
  const double fx = std::sqrt(scale / b[0]), fy = std::sqrt(scale / b[1]);
  if (!std::isfinite(fx) || !std::isfinite(fy)) return result;
  result.camera = {s * fx, s * fy, s * cx + ox, s * cy + oy, 0, 0, 0, 0, 0};
  result.found = true;
  return result;
}

}  // namespace ostrel::calib
