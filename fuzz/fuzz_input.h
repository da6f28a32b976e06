// Turns fuzzer bytes into frames and edge maps: raw bytes, or filled
// quadrilaterals and rings drawn from a few coordinates, which reach the shape
// stages far more often than noise does.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ostrel::fuzz {

struct Corner {
  int x, y;
};
using Quad = std::array<Corner, 4>;

// Whether (x, y) lies inside or on the convex quadrilateral q, whichever way
// it turns.
inline bool insideQuad(const Quad &q, int x, int y) {
  bool anyPositive = false, anyNegative = false;
  for (int i = 0; i < 4; ++i) {
    const Corner a = q[i], b = q[(i + 1) % 4];
    const long long cross = static_cast<long long>(b.x - a.x) * (y - a.y) -
                            static_cast<long long>(b.y - a.y) * (x - a.x);
    anyPositive |= cross > 0;
    anyNegative |= cross < 0;
  }
  return !(anyPositive && anyNegative);
}

inline Quad takeQuad(FuzzedDataProvider &in, int width, int height) {
  Quad q{};
  for (Corner &c : q) {
    c.x = in.ConsumeIntegralInRange<int>(-4, width + 4);
    c.y = in.ConsumeIntegralInRange<int>(-4, height + 4);
  }
  return q;
}

// Paints `value` into every byte of the pixels that the quadrilateral covers;
// with `ring`, only between it and a copy shrunk towards its centre.
inline void paintQuad(std::vector<std::uint8_t> &rgb, int width, int height, const Quad &q,
                      std::uint8_t value, bool ring) {
  Quad inner = q;
  if (ring) {
    const int cx = (q[0].x + q[1].x + q[2].x + q[3].x) / 4;
    const int cy = (q[0].y + q[1].y + q[2].y + q[3].y) / 4;
    for (Corner &c : inner) c = {cx + (c.x - cx) / 2, cy + (c.y - cy) / 2};
  }
  int x0 = width, x1 = -1, y0 = height, y1 = -1;
  for (const Corner &c : q) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  for (int y = std::max(0, y0); y <= std::min(height - 1, y1); ++y) {
    for (int x = std::max(0, x0); x <= std::min(width - 1, x1); ++x) {
      if (!insideQuad(q, x, y) || (ring && insideQuad(inner, x, y))) continue;
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
      rgb[at] = rgb[at + 1] = rgb[at + 2] = value;
    }
  }
}

// A square ring turned by a small angle, light background, darker ring, and
// a dot by one corner: the kind of frame that reaches every stage.
inline void paintMarker(FuzzedDataProvider &in, std::vector<std::uint8_t> &rgb, int width,
                        int height) {
  const int side = std::min(width, height);
  const double size = in.ConsumeIntegralInRange<int>(side / 3, std::max(side / 3, side - 4));
  // Mostly inside the frame, sometimes across its edge.
  const int margin = static_cast<int>(size * 0.6);
  const double cx = in.ConsumeIntegralInRange<int>(std::min(margin, width / 2),
                                                   std::max(width - margin, width / 2));
  const double cy = in.ConsumeIntegralInRange<int>(std::min(margin, height / 2),
                                                   std::max(height - margin, height / 2));
  const double turn = in.ConsumeIntegralInRange<int>(-20, 20) * 0.0174533;
  const double ring = in.ConsumeIntegralInRange<int>(20, 35) / 100.0;
  const std::uint8_t background = in.ConsumeIntegralInRange<std::uint8_t>(170, 255);
  const std::uint8_t ink = in.ConsumeIntegralInRange<std::uint8_t>(0, 150);
  std::fill(rgb.begin(), rgb.end(), background);
  auto square = [&](double half) {
    Quad q{};
    const double c = std::cos(turn), s = std::sin(turn);
    const double ux[4] = {-1, 1, 1, -1}, uy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i)
      q[i] = {static_cast<int>(cx + half * (ux[i] * c - uy[i] * s)),
              static_cast<int>(cy + half * (ux[i] * s + uy[i] * c))};
    return q;
  };
  paintQuad(rgb, width, height, square(size / 2), ink, false);
  paintQuad(rgb, width, height, square(size / 2 * (1 - 2 * ring)), background, false);
  const Quad dot = square(size / 2 * 1.12);
  const int r = std::max(1, static_cast<int>(size / 25));
  paintQuad(rgb, width, height,
            {Corner{dot[0].x - r, dot[0].y - r},
             {dot[0].x + r, dot[0].y - r},
             {dot[0].x + r, dot[0].y + r},
             {dot[0].x - r, dot[0].y + r}},
            ink, false);
}

// A width x height RGB frame from the remaining bytes.
inline std::vector<std::uint8_t> takeFrame(FuzzedDataProvider &in, int width, int height) {
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
  std::vector<std::uint8_t> rgb(bytes, in.ConsumeIntegral<std::uint8_t>());
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {
      // Raw content, repeated to fill the frame.
      const std::vector<std::uint8_t> raw =
          in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(1, 4096));
      if (!raw.empty())
        for (std::size_t i = 0; i < bytes; ++i) rgb[i] = raw[i % raw.size()];
      break;
    }
    case 1: {
      const int shapes = in.ConsumeIntegralInRange<int>(0, 6);
      for (int s = 0; s < shapes && in.remaining_bytes() > 0; ++s) {
        const Quad q = takeQuad(in, width, height);
        const std::uint8_t value = in.ConsumeIntegral<std::uint8_t>();
        paintQuad(rgb, width, height, q, value, in.ConsumeBool());
      }
      break;
    }
    default:
      paintMarker(in, rgb, width, height);
      // Noise on top, a few bytes changed at random places.
      for (int n = in.ConsumeIntegralInRange<int>(0, 64); n > 0 && in.remaining_bytes() > 0; --n)
        rgb[in.ConsumeIntegralInRange<std::size_t>(0, bytes - 1)] =
            in.ConsumeIntegral<std::uint8_t>();
      break;
  }
  return rgb;
}

}  // namespace ostrel::fuzz
