// The host's floating-point modes never reach the detection: findPattern runs
// under fixed modes and hands the host's back unchanged.
#include "core/float_environment.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ostrel/ostrel.h"
#include "render.h"

namespace {

#if defined(__i386__) || defined(__x86_64__)
// Bits 15 and 6 of the SSE control register MXCSR: the first turns denormal results into zero, the
// second reads denormal operands as zero.
constexpr std::uint32_t flushToZero = 0x8000, denormalsAreZero = 0x0040;
std::uint32_t readSse() {
  std::uint32_t value;
  __asm__ volatile("stmxcsr %0" : "=m"(value));
  return value;
}
void writeSse(std::uint32_t value) { __asm__ volatile("ldmxcsr %0" : : "m"(value)); }
#endif

// A third, computed at run time so that the current rounding mode applies.
double third() {
  volatile double one = 1.0, three = 3.0;
  return one / three;
}

// Each round sets the host's modes, enters the scope, checks the fixed modes inside it, and after
// the closing brace has run the destructor checks that the host's modes are back.
TEST(FloatEnvironment, FixesRoundingInsideAndRestoresTheHostsModes) {
  const double nearestThird = third();
  for (int mode : {FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
#if defined(__i386__) || defined(__x86_64__)
    // Read after fesetround, so the saved value holds this round's rounding bits as well as the
    // two flags.
    const std::uint32_t hostSse = readSse() | flushToZero | denormalsAreZero;
    writeSse(hostSse);
#endif
    {
      const ostrel::FloatEnvironmentScope fixed;
      EXPECT_EQ(std::fegetround(), FE_TONEAREST);
      // The double nearest to 1/3 lies below it, so rounding down or toward zero gives the same
      // bits; this line can fail only for FE_UPWARD, and the fegetround check covers the other two
      // modes.
      EXPECT_EQ(third(), nearestThird);
#if defined(__i386__) || defined(__x86_64__)
      EXPECT_EQ(readSse() & (flushToZero | denormalsAreZero), 0u);
#endif
    }
    EXPECT_EQ(std::fegetround(), mode);
#if defined(__i386__) || defined(__x86_64__)
    // Compares the whole register, so the rounding bits and the sticky exception flags must come
    // back too, not just the two flags set above.
    EXPECT_EQ(readSse(), hostSse);
    writeSse(hostSse & ~(flushToZero | denormalsAreZero));
#endif
  }
  std::fesetround(FE_TONEAREST);
}

// Zeroed members give entries that findPattern leaves unwritten a fixed value, so comparing two
// answers never reads indeterminate memory.
struct Answer {
  std::int32_t result = 0;
  std::int32_t x[8] = {}, y[8] = {};
  bool operator==(const Answer &o) const {
    return result == o.result && !std::memcmp(x, o.x, sizeof x) && !std::memcmp(y, o.y, sizeof y);
  }
};

// Needs at least one frame, since the first sets the size passed to initOstrel; setup runs under
// the caller's modes too, so it is tested along with the detection.
std::vector<Answer> detectAll(const std::vector<ostrel::render::Frame> &frames) {
  std::vector<Answer> answers;
  initOstrel(frames.front().width, frames.front().height);
  for (const auto &frame : frames) {
    Answer a;
    a.result = findPattern(a.x, a.y, frame.data(), frame.width, frame.height);
    answers.push_back(a);
  }
  finishOstrel();
  return answers;
}

TEST(FloatEnvironment, AnswersDoNotDependOnTheHostsModes) {
  std::vector<ostrel::render::Frame> frames;
  // A dark scene just bright enough to be found: its background colour
  // converts to grey 96 when rounding to nearest but to 95, too dark for the
  // edge thresholds, when rounding down; the ring's converts to 50 either way.
  ostrel::render::MarkerParams dark;
  dark.width = 320, dark.height = 240, dark.centerX = 160.5, dark.centerY = 120.5;
  dark.size = 100, dark.supersample = 1;
  dark.ring = {50, 50, 55};
  dark.inside = dark.background.colour = {80, 95, 145};
  frames.push_back(ostrel::render::renderMarker(dark).frame);
  // Sizes run from 100 to 128 and turns from 0 to 119 degrees; i = 5 gives tilts of 0.08 and
  // -0.03.
  for (int i = 0; i < 8; ++i) {
    ostrel::render::MarkerParams p;
    p.width = 320, p.height = 240, p.centerX = 150 + 3 * i, p.centerY = 118 + 2 * i;
    p.size = 100 + 4 * i;
    p.rotationDeg = 17.0 * i;
    p.tiltX = 0.04 * (i % 3), p.tiltY = -0.03 * (i % 2);
    p.effects.noiseSigma = 2.0, p.effects.noiseSeed = 11 + i;
    frames.push_back(ostrel::render::renderMarker(p).frame);
  }
  const std::vector<Answer> expected = detectAll(frames);
  int found = 0;
  for (const Answer &a : expected) found += a.result;
  ASSERT_EQ(expected.front().result, 1) << "the dark scene must be found when rounding to nearest";
  // The dark scene adds 1 to the sum, so passing needs a find among the noisy frames as well.
  ASSERT_GT(found, 1);

  for (int mode : {FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
#if defined(__i386__) || defined(__x86_64__)
    const std::uint32_t hostSse = readSse();
    writeSse(hostSse | flushToZero | denormalsAreZero);
#endif
    const std::vector<Answer> got = detectAll(frames);
#if defined(__i386__) || defined(__x86_64__)
    writeSse(hostSse);
#endif
    // Back to nearest before the comparisons, so neither they nor later tests run under the host
    // mode.
    std::fesetround(FE_TONEAREST);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_TRUE(got[i] == expected[i]) << "frame " << i << ", rounding mode " << mode;
    }
  }
}

}  // namespace
