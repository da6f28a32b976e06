// The reference follower computes its angles apart from the library, from
// the C library's long double functions. On every argument the follower
// forms in frames up to 640 x 480 (the quotient dy / dx of an offset, and
// 2 / sqrt(d) of a squared distance d beyond 4), the two must round to the
// same double; only where long double cannot decide the rounding does the
// reference take the library's value, and then that value must be one of the
// two candidates. Those places (about one argument in two hundred) must stay
// rare, or the reference would check little.
#include "reference/follower_maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/portable_math.h"

namespace ostrel {
namespace {

constexpr int widest = 640;
constexpr int highest = 480;

struct Tally {
  std::int64_t arguments = 0;
  std::int64_t uncertain = 0;
};

// One argument: the library's value must be the reference's own rounding,
// or, where that is uncertain, the double on the other side.
::testing::AssertionResult agrees(reference::OwnRounding own, double library, Tally &tally) {
  ++tally.arguments;
  if (own.certain) {
    if (library == own.value) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "library " << library << ", long double " << own.value;
  }
  ++tally.uncertain;
  if (library == own.value || library == own.alternative) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "library " << library << " is neither " << own.value << " nor " << own.alternative;
}

TEST(ReferenceFollowerMaths, ArcTangentOfEveryOffsetAgreesWithTheLibrary) {
  Tally tally;
  for (int dx = -widest; dx <= widest; ++dx) {
    if (dx == 0) continue;  // the follower takes a quarter turn there
    for (int dy = -highest; dy <= highest; ++dy) {
      const double q = static_cast<double>(dy) / static_cast<double>(dx);
      ASSERT_TRUE(agrees(reference::ownAtan(q), portableAtan(q), tally)) << dx << ", " << dy;
      ASSERT_EQ(reference::followerAtan(q), portableAtan(q)) << dx << ", " << dy;
    }
  }
  EXPECT_LT(tally.uncertain * 100, tally.arguments) << tally.uncertain << " uncertain";
}

TEST(ReferenceFollowerMaths, ArcSineOfEveryDistanceAgreesWithTheLibrary) {
  Tally tally;
  const std::int64_t farthest = std::int64_t{widest} * widest + std::int64_t{highest} * highest;
  for (std::int64_t squared = 5; squared <= farthest; ++squared) {
    const double v = 2 / std::sqrt(static_cast<double>(squared));
    ASSERT_TRUE(agrees(reference::ownAsin(v), portableAsin(v), tally)) << squared;
    ASSERT_EQ(reference::followerAsin(v), portableAsin(v)) << squared;
  }
  EXPECT_LT(tally.uncertain * 100, tally.arguments) << tally.uncertain << " uncertain";
}

}  // namespace
}  // namespace ostrel
