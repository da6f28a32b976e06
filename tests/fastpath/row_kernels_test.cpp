// The integer decisions of the row kernels against the double-precision
// arithmetic of the straightforward stages, over every input they can meet,
// and the SSE2 kernels against the portable ones on random rows of every
// width up to a few vectors.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "filters/filter_rows.h"
#include "reference/edge_detector.h"
#include "render.h"
#include "support/row_kernel_check.h"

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

// Every colour in every colour layout a host may hand in, then rows of
// every width (support/row_kernel_check.h).
template <class Rows>
void expectGrayOfEveryColourInEveryLayout() {
  const std::optional<test::KernelDifference> d = test::firstGreyDifference<Rows>(5);
  EXPECT_FALSE(d) << d->what << " width " << d->width << " at " << d->column << ": the rule "
                  << d->portable << ", the kernel " << d->fast;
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

// A vector kernel set gives the portable set's rows (support/row_kernel_check.h).
template <class Fast>
void expectSameAsPortable() {
  const std::optional<test::KernelDifference> d = test::firstKernelDifference<Fast>();
  EXPECT_FALSE(d) << d->what << " width " << d->width << " column " << d->column << ": portable "
                  << d->portable << ", vector " << d->fast;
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
