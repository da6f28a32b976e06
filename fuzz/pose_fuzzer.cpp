// ostrel_estimate_pose on any input: raw bytes as corners, camera and side
// (NaN, infinities and denormals included), or a plausible camera looking at
// a square with disturbed corners, which reaches the homography, the two
// candidates and the refinement. Whatever comes in, the call returns one of
// its documented results, leaves the pose untouched unless it returns 1,
// gives the same bits twice, and a pose it returns is a rotation with finite
// values.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ostrel/detector.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void rawInput(FuzzedDataProvider &in, ostrel_marker &m, ostrel_camera &c, double &side) {
  in.ConsumeData(&m, sizeof m);
  in.ConsumeData(&c, sizeof c);
  in.ConsumeData(&side, sizeof side);
}

// A square of the given side at a plausible distance, its corners moved by
// up to `spread` pixels each, through a camera of plausible lens.
void plausibleInput(FuzzedDataProvider &in, ostrel_marker &m, ostrel_camera &c, double &side) {
  c.fx = in.ConsumeFloatingPointInRange<double>(50, 3000);
  c.fy = c.fx * in.ConsumeFloatingPointInRange<double>(0.8, 1.25);
  c.cx = in.ConsumeFloatingPointInRange<double>(-100, 1000);
  c.cy = in.ConsumeFloatingPointInRange<double>(-100, 800);
  for (double &k : c.distortion) k = in.ConsumeFloatingPointInRange<double>(-0.5, 0.5);
  side = in.ConsumeFloatingPointInRange<double>(1e-3, 1e3);
  const double centreX = in.ConsumeFloatingPointInRange<double>(0, 640);
  const double centreY = in.ConsumeFloatingPointInRange<double>(0, 480);
  const double half = in.ConsumeFloatingPointInRange<double>(2, 300);
  const double spread = in.ConsumeFloatingPointInRange<double>(0, half);
  static const double signs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (int i = 0; i < 8; ++i) {
    const double h = i < 4 ? half : half / 2;
    float *p = i < 4 ? m.outer[i] : m.inner[i - 4];
    p[0] = static_cast<float>(centreX + signs[i % 4][0] * h +
                              in.ConsumeFloatingPointInRange<double>(-spread, spread));
    p[1] = static_cast<float>(centreY + signs[i % 4][1] * h +
                              in.ConsumeFloatingPointInRange<double>(-spread, spread));
  }
}

bool isRotation(const double *r) {
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      const double d = r[a] * r[b] + r[3 + a] * r[3 + b] + r[6 + a] * r[6 + b];
      if (!(std::fabs(d - (a == b ? 1.0 : 0.0)) < 1e-6)) return false;
    }
  }
  const double det = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                     r[2] * (r[3] * r[7] - r[4] * r[6]);
  return std::fabs(det - 1.0) < 1e-6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  ostrel_marker marker{};
  ostrel_camera camera{};
  double side = 0.0;
  if (in.ConsumeBool()) {
    rawInput(in, marker, camera, side);
  } else {
    plausibleInput(in, marker, camera, side);
  }
  ostrel_pose pose, before, again;
  std::memset(&pose, 0xa5, sizeof pose);
  before = pose;
  const std::int32_t result = ostrel_estimate_pose(&marker, &camera, side, &pose);
  check(result == 1 || result == 0 || result == OSTREL_ERROR_ARGUMENT ||
        result == OSTREL_ERROR_CAMERA);
  if (result != 1) {
    check(std::memcmp(&pose, &before, sizeof pose) == 0);
    return 0;
  }
  for (double v : pose.rotation) check(std::isfinite(v));
  for (double v : pose.translation) check(std::isfinite(v));
  check(std::isfinite(pose.reprojection_error) && pose.reprojection_error >= 0.0);
  check(isRotation(pose.rotation));
  check(ostrel_estimate_pose(&marker, &camera, side, &again) == 1);
  check(std::memcmp(&pose, &again, sizeof pose) == 0);
  return 0;
}
