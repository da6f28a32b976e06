// The host's floating-point modes never reach the detection: findPattern runs
// under fixed modes and hands the host's back unchanged.
#include "api/float_environment.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>

namespace {

#if defined(__i386__) || defined(__x86_64__)
// Bits 15 and 6 of the SSE control register MXCSR. The first turns denormal results into zero, the
// second reads denormal inputs as zero.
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
  // volatile keeps the compiler from working out the quotient itself, where the mode set at run
  // time would have no effect.
  volatile double one = 1.0, three = 3.0;
  return one / three;
}

TEST(FloatEnvironment, FixesRoundingInsideAndRestoresTheHostsModes) {
  // Taken before any mode is changed, as the value to expect inside the scope.
  const double nearestThird = third();
  for (int mode : {FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
#if defined(__i386__) || defined(__x86_64__)
    // Read after fesetround, so that it holds the new rounding mode together with the two added
    // bits.
    const std::uint32_t hostSse = readSse() | flushToZero | denormalsAreZero;
    writeSse(hostSse);
#endif
    {
      // The constructor sets the fixed modes and the destructor puts the host's back, so the
      // closing brace of this block is what the checks below it depend on.
      const ostrel::FloatEnvironmentScope fixed;
      EXPECT_EQ(std::fegetround(), FE_TONEAREST);
      EXPECT_EQ(third(), nearestThird);
#if defined(__i386__) || defined(__x86_64__)
      EXPECT_EQ(readSse() & (flushToZero | denormalsAreZero), 0u);
#endif
    }
    EXPECT_EQ(std::fegetround(), mode);
#if defined(__i386__) || defined(__x86_64__)
    // Compares the whole register, so its rounding bits and exception flags must come back as well
    // as the two bits set above.
    EXPECT_EQ(readSse(), hostSse);
    // Clears the two bits before the next round; the rounding mode is reset after the loop.
    writeSse(hostSse & ~(flushToZero | denormalsAreZero));
#endif
  }
  std::fesetround(FE_TONEAREST);
}

}  // namespace
