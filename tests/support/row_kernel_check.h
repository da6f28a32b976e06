// A vector set of row kernels against the portable one, on random rows of
// every width from 7 to 150 (so that every tail path runs): smoothing, the
// gradient, the smoothing that also makes the gradient's sums, the gradient
// from those sums, the edge decision and the packing of an edge row into
// bits; and any set's grey kernels against the grey rule in every colour
// layout. Free of any test framework, so that the WebAssembly check under
// Node runs the very same comparisons as the native tests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "filters/filter_rows.h"
#include "filters/filter_rules.h"
#include "render.h"

namespace ostrel::test {

// Where the two sets first part: the kernel, the row's width, the column (or
// the packed word) and the two values there.
struct KernelDifference {
  std::string what;
  int width = 0;
  int column = 0;
  unsigned long long portable = 0;
  unsigned long long fast = 0;
};

namespace row_check {

// Random rows whose values come from a few chosen ranges, so that sums reach
// their largest values and comparisons meet equal neighbours.
struct RandomRows {
  std::array<std::vector<std::uint8_t>, 5> bytes;
  RandomRows(int width, std::uint64_t seed) {
    render::Random random(seed);
    const int mode = static_cast<int>(seed % 4);
    for (auto &row : bytes) {
      row.resize(static_cast<std::size_t>(width));
      for (auto &v : row) {
        const auto r = static_cast<unsigned>(random.next());
        switch (mode) {
          case 0:
            v = static_cast<std::uint8_t>(r);
            break;
          case 1:
            v = static_cast<std::uint8_t>(250 + r % 6);
            break;
          case 2:
            v = (r & 1) ? 255 : 0;
            break;
          default:
            v = static_cast<std::uint8_t>(110 + r % 20);
            break;
        }
      }
    }
  }
  const std::uint8_t *row(int i) const { return bytes[static_cast<std::size_t>(i)].data(); }
};

struct Temps {
  std::vector<std::uint16_t> a, b, c;
  std::vector<std::int16_t> d, e;
  explicit Temps(int width)
      : a(static_cast<std::size_t>(width)), b(a.size()), c(a.size()), d(a.size()), e(a.size()) {}
  RowTemps get() { return {a.data(), b.data(), c.data(), d.data(), e.data()}; }
};

}  // namespace row_check

template <class Fast>
std::optional<KernelDifference> firstKernelDifference() {
  using row_check::Temps;
  for (int width = 7; width <= 150; ++width) {
    for (std::uint64_t seed = 0; seed < 8; ++seed) {
      const row_check::RandomRows in(width, seed * 131 + static_cast<std::uint64_t>(width));
      const row_check::RandomRows pairs(width, seed + 7);
      std::vector<std::uint8_t> pairCodes(static_cast<std::size_t>(width));
      for (int x = 0; x < width; ++x) pairCodes[static_cast<std::size_t>(x)] = pairs.row(0)[x] % 4;
      const std::uint8_t *g[5] = {in.row(0), in.row(1), in.row(2), in.row(3), in.row(4)};
      const std::uint8_t *three[3] = {in.row(0), in.row(1), in.row(2)};
      const std::uint8_t *bright[3] = {in.row(2), in.row(3), in.row(4)};
      const std::uint8_t *above[2] = {in.row(0), in.row(1)};
      Temps ta(width), tb(width);
      const auto n = static_cast<std::size_t>(width);
      std::optional<KernelDifference> found;
      auto differ = [&](const char *what, int column, unsigned long long portable,
                        unsigned long long fast) {
        if (!found) found = KernelDifference{what, width, column, portable, fast};
      };
      // Outputs start from different fills, so that a column one set leaves
      // unwritten shows up; a pair code matters only where the magnitude
      // allows an edge.
      auto check = [&](const char *what, auto kernel) {
        std::vector<std::uint8_t> a(n, 1), b(n, 2), a2(n, 3), b2(n, 4);
        kernel(ScalarRows{}, a.data(), a2.data(), ta);
        kernel(Fast{}, b.data(), b2.data(), tb);
        for (std::size_t x = 0; x < n && !found; ++x) {
          if ((a[x] != 1 || b[x] != 2) && a[x] != b[x]) differ(what, int(x), a[x], b[x]);
          if ((a2[x] != 3 || b2[x] != 4) && a[x] >= weakEdgeMagnitude && a2[x] != b2[x])
            differ(what, int(x), a2[x], b2[x]);
        }
      };
      check("smooth", [&](auto rows, std::uint8_t *out, std::uint8_t *, Temps &t) {
        decltype(rows)::smooth(g, out, t.get(), width);
      });
      check("gradient", [&](auto rows, std::uint8_t *out, std::uint8_t *pair, Temps &t) {
        decltype(rows)::gradient(three, out, pair, t.get(), width);
      });
      check("smoothAndSums", [&](auto rows, std::uint8_t *out, std::uint8_t *, Temps &t) {
        decltype(rows)::smoothAndSums(g, out, above, t.get(), width);
      });
      // The gradient from the sums that smoothAndSums left (the two outer
      // columns filled one by one) against the portable gradient of the rows.
      check("gradientFromSums", [&](auto rows, std::uint8_t *out, std::uint8_t *pair, Temps &t) {
        std::vector<std::uint8_t> below(in.row(4), in.row(4) + width);
        decltype(rows)::smoothAndSums(g, below.data(), above, t.get(), width);
        const std::uint8_t *s[3] = {above[0], above[1], below.data()};
        sobelSumsAt(s, t.get(), 1);
        sobelSumsAt(s, t.get(), width - 2);
        if constexpr (std::is_same_v<decltype(rows), ScalarRows>) {
          ScalarRows::gradient(s, out, pair, t.get(), width);
        } else {
          decltype(rows)::gradientFromSums(out, pair, t.get(), width);
        }
      });
      // The edge kernel's answer tells whether the row has an edge pixel.
      check("edge", [&](auto rows, std::uint8_t *out, std::uint8_t *, Temps &) {
        const bool said = decltype(rows)::edge(three, pairCodes.data(), bright, out, width);
        bool any = false;
        for (int x = 0; x < width; ++x) any = any || out[x] != 0;
        if (said != any) differ("edge (whether the row has an edge)", 0, any, said);
      });
      // Packing an edge row into bits; the bytes past the row are set, and
      // must not show.
      std::vector<std::uint8_t> plane(static_cast<std::size_t>(bitWords(width) * bitsPerWord), 255);
      for (int x = 0; x < width; ++x)
        plane[static_cast<std::size_t>(x)] = in.row(3)[x] & 0x80 ? 255 : 0;
      std::vector<BitWord> portableBits(static_cast<std::size_t>(bitWords(width)), 1);
      std::vector<BitWord> fastBits(portableBits.size(), 2);
      ScalarRows::pack(plane.data(), portableBits.data(), width);
      Fast::pack(plane.data(), fastBits.data(), width);
      for (std::size_t w = 0; w < portableBits.size(); ++w)
        if (portableBits[w] != fastBits[w]) differ("pack", int(w), portableBits[w], fastBits[w]);
      if (found) return found;
    }
  }
  return std::nullopt;
}

// The grey kernels of `Rows` against the grey rule (grayOf): all 2^24
// colours in every colour layout, one red value per row of 65536 pixels with
// random bytes in the places the layout leaves unread (the packed RGB kernel
// too, for that layout), then rows of every width from 1 to 150 with grey
// pixels (all three colours equal, which take their own correction) among
// them, nothing written past the row.
template <class Rows>
std::optional<KernelDifference> firstGreyDifference(std::uint64_t seed) {
  render::Random random(seed);
  const ColourLayout layouts[] = {rgbLayout, bgrLayout, rgbaLayout, bgraLayout};
  for (const ColourLayout &layout : layouts) {
    const auto n = static_cast<std::size_t>(layout.bytes);
    const std::string what = "grey in layout of " + std::to_string(layout.bytes) +
                             " bytes, red at " + std::to_string(layout.red);
    std::vector<std::uint8_t> pixels(65536 * n), out(65536), packed(65536);
    for (int r = 0; r < 256; ++r) {
      for (std::size_t i = 0; i < 65536; ++i) {
        std::uint8_t *p = &pixels[n * i];
        for (std::size_t c = 0; c < n; ++c) p[c] = static_cast<std::uint8_t>(random.next());
        p[layout.red] = static_cast<std::uint8_t>(r);
        p[layout.green] = static_cast<std::uint8_t>(i >> 8);
        p[layout.blue] = static_cast<std::uint8_t>(i);
      }
      Rows::gray(pixels.data(), layout, out.data(), 65536);
      const bool rgb = layout == rgbLayout;
      if (rgb) Rows::gray(pixels.data(), packed.data(), 65536);
      for (std::size_t i = 0; i < 65536; ++i) {
        const std::uint8_t expected =
            grayOf(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(i >> 8),
                   static_cast<std::uint8_t>(i));
        const int colour = static_cast<int>((static_cast<std::size_t>(r) << 16) | i);
        if (out[i] != expected) return KernelDifference{what, 65536, colour, expected, out[i]};
        if (rgb && packed[i] != expected)
          return KernelDifference{"grey of packed RGB", 65536, colour, expected, packed[i]};
      }
    }
    for (int width = 1; width <= 150; ++width) {
      std::vector<std::uint8_t> row(n * static_cast<std::size_t>(width));
      for (auto &b : row)
        b = static_cast<std::uint8_t>(random.next() % 3 == 0 ? 128 : random.next());
      for (int x = 0; x < width; x += 3) {
        const auto level = static_cast<std::uint8_t>(random.next());
        std::uint8_t *p = &row[n * static_cast<std::size_t>(x)];
        p[layout.red] = p[layout.green] = p[layout.blue] = level;
      }
      std::vector<std::uint8_t> got(static_cast<std::size_t>(width) + 1, 7);
      Rows::gray(row.data(), layout, got.data(), width);
      for (int x = 0; x < width; ++x) {
        const std::uint8_t *p = &row[n * static_cast<std::size_t>(x)];
        const std::uint8_t expected = grayOf(p[layout.red], p[layout.green], p[layout.blue]);
        if (got[static_cast<std::size_t>(x)] != expected)
          return KernelDifference{what + ", a row", width, x, expected, got[std::size_t(x)]};
      }
      if (got[static_cast<std::size_t>(width)] != 7)
        return KernelDifference{what + ", past the row", width, width, 7, got[std::size_t(width)]};
    }
  }
  return std::nullopt;
}

}  // namespace ostrel::test
