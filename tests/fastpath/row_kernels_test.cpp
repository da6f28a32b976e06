// The integer decisions of the row kernels against the double-precision
// arithmetic of the straightforward stages, over every input they can meet,
// and the SSE2 kernels against the portable ones on random rows of every
// width up to a few vectors.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "filters/filter_rows.h"
#include "reference/edge_detector.h"
#include "render.h"

namespace ostrel {
namespace {

TEST(EdgeDirection, IntegerPairEqualsAngleForEveryGradient) {
  const int g = largestGradientComponent;
  for (int gx = -g; gx <= g; ++gx) {
    for (int gy = -g; gy <= g; ++gy) {
      ASSERT_EQ(acrossEdgeExact(gx, gy), reference::acrossEdge(gx, gy)) << gx << ", " << gy;
    }
  }
}

// The grey of one colour by the rule itself, written out here rather than
// taken from the library: 0.11 blue, plus 0.3 red, plus 0.59 green, in that
// order in double precision, truncated.
std::uint8_t greyByTheRule(int red, int green, int blue) {
  double t = 0.11 * blue;
  t = t + 0.3 * red;
  t = t + 0.59 * green;
  return static_cast<std::uint8_t>(t);
}

// All 2^24 colours, one red value per row of 65536 pixels.
template <class Rows>
void expectGrayOfEveryColour() {
  std::vector<std::uint8_t> rgb(65536 * 3), out(65536);
  for (int r = 0; r < 256; ++r) {
    for (int i = 0; i < 65536; ++i) {
      rgb[3 * i] = static_cast<std::uint8_t>(r);
      rgb[3 * i + 1] = static_cast<std::uint8_t>(i >> 8);
      rgb[3 * i + 2] = static_cast<std::uint8_t>(i);
    }
    Rows::gray(rgb.data(), out.data(), 65536);
    for (int i = 0; i < 65536; ++i) {
      ASSERT_EQ(out[i], greyByTheRule(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]))
          << r << ", " << (i >> 8) << ", " << (i & 255);
    }
  }
}

TEST(GrayRow, PortableFollowsTheRuleForEveryColour) { expectGrayOfEveryColour<ScalarRows>(); }

// Every colour in every colour layout a host may hand in, with random alpha
// bytes, then rows of every width up to a few vectors (so that every tail
// path runs), each against the grey rule applied to the colours the test put
// where the layout says.
template <class Rows>
void expectGrayOfEveryColourInEveryLayout() {
  const ColourLayout layouts[] = {rgbLayout, bgrLayout, rgbaLayout, bgraLayout};
  render::Random random(5);
  for (const ColourLayout &layout : layouts) {
    const auto n = static_cast<std::size_t>(layout.bytes);
    std::vector<std::uint8_t> pixels(65536 * n), out(65536);
    for (int r = 0; r < 256; r += 1) {
      for (std::size_t i = 0; i < 65536; ++i) {
        std::uint8_t *p = &pixels[n * i];
        for (std::size_t c = 0; c < n; ++c) p[c] = static_cast<std::uint8_t>(random.next());
        p[layout.red] = static_cast<std::uint8_t>(r);
        p[layout.green] = static_cast<std::uint8_t>(i >> 8);
        p[layout.blue] = static_cast<std::uint8_t>(i);
      }
      Rows::gray(pixels.data(), layout, out.data(), 65536);
      for (std::size_t i = 0; i < 65536; ++i) {
        ASSERT_EQ(out[i], grayOf(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(i >> 8),
                                 static_cast<std::uint8_t>(i)))
            << "bytes " << layout.bytes << " red at " << layout.red << " colour " << r << ", "
            << (i >> 8) << ", " << (i & 255);
      }
    }
    for (int width = 1; width <= 130; ++width) {
      std::vector<std::uint8_t> row(n * static_cast<std::size_t>(width)), got(width + 1, 7);
      for (auto &b : row)
        b = static_cast<std::uint8_t>(random.next() % 3 == 0 ? 128 : random.next());
      Rows::gray(row.data(), layout, got.data(), width);
      for (int x = 0; x < width; ++x) {
        const std::uint8_t *p = &row[n * static_cast<std::size_t>(x)];
        ASSERT_EQ(got[x], grayOf(p[layout.red], p[layout.green], p[layout.blue])) << width;
      }
      ASSERT_EQ(got[width], 7) << "wrote past the row, width " << width;
    }
  }
}

TEST(GrayRow, PortableFollowsTheRuleInEveryLayout) {
  expectGrayOfEveryColourInEveryLayout<ScalarRows>();
}

#if OSTREL_HAVE_SSE2

TEST(GrayRow, Sse2FollowsTheRuleForEveryColour) { expectGrayOfEveryColour<Sse2Rows>(); }
TEST(GrayRow, Sse2FollowsTheRuleInEveryLayout) { expectGrayOfEveryColourInEveryLayout<Sse2Rows>(); }

#if OSTREL_HAVE_AVX2_DISPATCH
TEST(GrayRow, Avx2FollowsTheRuleForEveryColour) {
  if (!hasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
  expectGrayOfEveryColour<Avx2Rows>();
}
TEST(GrayRow, Avx2FollowsTheRuleInEveryLayout) {
  if (!hasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
  expectGrayOfEveryColourInEveryLayout<Avx2Rows>();
}
#endif

// Random rows whose values come from a few chosen ranges, so that sums reach
// their largest values and comparisons meet equal neighbours.
struct Rows {
  std::array<std::vector<std::uint8_t>, 5> bytes;
  Rows(int width, std::uint64_t seed) {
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

// A vector kernel set and the portable one on the same inputs; outputs
// start from different fills so that a column one set leaves unwritten shows
// up.
template <class Fast>
void expectSameAsPortable() {
  for (int width = 7; width <= 150; ++width) {
    for (std::uint64_t seed = 0; seed < 8; ++seed) {
      const Rows in(width, seed * 131 + static_cast<std::uint64_t>(width));
      const Rows pairs(width, seed + 7);
      std::vector<std::uint8_t> pairCodes(static_cast<std::size_t>(width));
      for (int x = 0; x < width; ++x) pairCodes[static_cast<std::size_t>(x)] = pairs.row(0)[x] % 4;
      const std::uint8_t *g[5] = {in.row(0), in.row(1), in.row(2), in.row(3), in.row(4)};
      const std::uint8_t *three[3] = {in.row(0), in.row(1), in.row(2)};
      const std::uint8_t *bright[3] = {in.row(2), in.row(3), in.row(4)};
      Temps ta(width), tb(width);
      const auto n = static_cast<std::size_t>(width);
      auto check = [&](const char *what, auto kernel) {
        std::vector<std::uint8_t> a(n, 1), b(n, 2), a2(n, 3), b2(n, 4);
        kernel(ScalarRows{}, a.data(), a2.data(), ta);
        kernel(Fast{}, b.data(), b2.data(), tb);
        // Columns a kernel does not name keep their fills; compare the rest.
        for (std::size_t x = 0; x < n; ++x) {
          if (a[x] != 1 || b[x] != 2) {
            ASSERT_EQ(a[x], b[x]) << what << " width " << width << " x " << x;
          }
          // A pair code matters only where the magnitude allows an edge.
          if ((a2[x] != 3 || b2[x] != 4) && a[x] >= weakEdgeMagnitude) {
            ASSERT_EQ(a2[x], b2[x]) << what << " width " << width << " x " << x;
          }
        }
      };
      check("smooth", [&](auto rows, std::uint8_t *out, std::uint8_t *, Temps &t) {
        decltype(rows)::smooth(g, out, t.get(), width);
      });
      check("gradient", [&](auto rows, std::uint8_t *out, std::uint8_t *pair, Temps &t) {
        decltype(rows)::gradient(three, out, pair, t.get(), width);
      });
      // The smoothing that also makes the gradient's vertical sums of the row
      // above it: the same smoothed row, and from the sums (the two outer
      // columns filled one by one) the same gradient as from the rows.
      const std::uint8_t *above[2] = {in.row(0), in.row(1)};
      check("smoothAndSums", [&](auto rows, std::uint8_t *out, std::uint8_t *, Temps &t) {
        decltype(rows)::smoothAndSums(g, out, above, t.get(), width);
      });
      check("gradientFromSums", [&](auto rows, std::uint8_t *out, std::uint8_t *pair, Temps &t) {
        std::vector<std::uint8_t> below(in.row(4), in.row(4) + width);
        decltype(rows)::smoothAndSums(g, below.data(), above, t.get(), width);
        const std::uint8_t *s[3] = {above[0], above[1], below.data()};
        sobelSumsAt(s, t.get(), 1);
        sobelSumsAt(s, t.get(), width - 2);
        if constexpr (std::is_same_v<decltype(rows), ScalarRows>) {
          // The portable set's answer from the rows themselves.
          ScalarRows::gradient(s, out, pair, t.get(), width);
        } else {
          decltype(rows)::gradientFromSums(out, pair, t.get(), width);
        }
      });
      bool said[2] = {};
      int call = 0;
      check("edge", [&](auto rows, std::uint8_t *out, std::uint8_t *, Temps &) {
        said[call++] = decltype(rows)::edge(three, pairCodes.data(), bright, out, width);
        // The answer tells whether the row has an edge pixel.
        bool any = false;
        for (int x = 0; x < width; ++x) any = any || out[x] != 0;
        EXPECT_EQ(said[call - 1], any) << "width " << width;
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
      ASSERT_EQ(portableBits, fastBits) << "pack width " << width;
    }
  }
}

TEST(RowKernels, Sse2EqualsPortableAtEveryWidth) { expectSameAsPortable<Sse2Rows>(); }

#if OSTREL_HAVE_AVX2_DISPATCH
TEST(RowKernels, Avx2EqualsPortableAtEveryWidth) {
  if (!hasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
  expectSameAsPortable<Avx2Rows>();
}
#endif

#endif  // OSTREL_HAVE_SSE2

}  // namespace
}  // namespace ostrel
