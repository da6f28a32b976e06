// Paper texture and halftone screens.
#include "print_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ostrel::render {

namespace {

// A uniform value in [0, 1) for a lattice point, from a hash of its place
// (no table, so any sheet size costs nothing to set up).
double latticeValue(std::int64_t ix, std::int64_t iy, std::uint64_t seed) {
  std::uint64_t z = seed ^ (static_cast<std::uint64_t>(ix) * 0x9E3779B97F4A7C15ull) ^
                    (static_cast<std::uint64_t>(iy) * 0xC2B2AE3D27D4EB4Full);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

}  // namespace

double paperFactor(const PaperTexture &t, double u, double v) {
  if (t.amplitude == 0.0) return 1.0;
  const double fx = u * t.cellsPerUnit, fy = v * t.cellsPerUnit;
  const double x0 = std::floor(fx), y0 = std::floor(fy);
  const auto ix = static_cast<std::int64_t>(x0), iy = static_cast<std::int64_t>(y0);
  const double sx = smooth(fx - x0), sy = smooth(fy - y0);
  const double a = latticeValue(ix, iy, t.seed), b = latticeValue(ix + 1, iy, t.seed);
  const double c = latticeValue(ix, iy + 1, t.seed), d = latticeValue(ix + 1, iy + 1, t.seed);
  const double top = a + sx * (b - a), bottom = c + sx * (d - c);
  return 1.0 + t.amplitude * (top + sy * (bottom - top) - 0.5);
}

double halftoneLevel(const Halftone &screen, double u, double v, double level, double ink) {
  if (level <= ink) return ink;
  if (level >= 1.0) return 1.0;
  const double coverage = (1.0 - level) / (1.0 - ink);
  const double a = screen.angleDeg * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  const double su = (u * c + v * s) * screen.cellsPerUnit;
  const double sv = (-u * s + v * c) * screen.cellsPerUnit;
  auto centred = [](double t) { return t - std::floor(t) - 0.5; };  // in [-0.5, 0.5)
  if (coverage <= 0.5) {
    const double x = centred(su), y = centred(sv);
    return x * x + y * y <= coverage / std::numbers::pi ? ink : 1.0;
  }
  // Holes of paper centred on the cells' corners.
  const double x = centred(su + 0.5), y = centred(sv + 0.5);
  return x * x + y * y <= (1.0 - coverage) / std::numbers::pi ? 1.0 : ink;
}

}  // namespace ostrel::render
