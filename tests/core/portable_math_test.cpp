// The library's own arc functions: correctly rounded wherever a more precise
// reference can tell, and the C library's answers at the special values.
#include "core/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace {

using ostrel::portableAcos;
using ostrel::portableAsin;
using ostrel::portableAtan;

// How far `got` lies from the precise value, in units of the last place of a
// double there.
double ulpsFrom(double got, long double precise) {
  const double nearest = static_cast<double>(precise);
  const double ulp = std::nextafter(std::fabs(nearest), INFINITY) - std::fabs(nearest);
  return static_cast<double>(std::fabs(static_cast<long double>(got) - precise) / ulp);
}

// Arguments the stages produce: ratios of pixel offsets, cosines between
// pixel steps, narrowing radii over distances.
std::vector<double> offsetRatios() {
  std::vector<double> values;
  for (int dx = 1; dx <= 300; ++dx)
    for (int dy = -300; dy <= 300; dy += 3) values.push_back(double(dy) / dx);
  return values;
}
std::vector<double> stepCosines() {
  std::vector<double> values;
  for (int a = -9; a <= 9; ++a)
    for (int b = -9; b <= 9; ++b)
      for (int c = -9; c <= 9; ++c)
        for (int d = -9; d <= 9; ++d) {
          if ((a == 0 && b == 0) || (c == 0 && d == 0)) continue;
          const double cosine =
              (double(a) * c + double(b) * d) /
              (std::sqrt(double(a * a + b * b)) * std::sqrt(double(c * c + d * d)));
          if (cosine >= -1.0 && cosine <= 1.0) values.push_back(cosine);
        }
  return values;
}
std::vector<double> radiusOverDistance() {
  std::vector<double> values;
  for (int squared = 5; squared < 200000; squared += 7)
    values.push_back(2.0 / std::sqrt(double(squared)));
  // Distances across frames up to 1920 x 1080 and beyond.
  for (int squared = 200000; squared < 20000000; squared += 97)
    values.push_back(2.0 / std::sqrt(double(squared)));
  return values;
}

struct Case {
  const char *name;
  std::function<double(double)> portable;
  std::function<long double(long double)> precise;
  std::vector<double> arguments;
};

TEST(PortableMath, RoundsToTheNearestDouble) {
  if (std::numeric_limits<long double>::digits < 64) GTEST_SKIP() << "no wider reference here";
  const Case cases[] = {
      {"atan", [](double x) { return portableAtan(x); }, [](long double x) { return std::atan(x); },
       offsetRatios()},
      {"acos", [](double x) { return portableAcos(x); }, [](long double x) { return std::acos(x); },
       stepCosines()},
      {"asin", [](double x) { return portableAsin(x); }, [](long double x) { return std::asin(x); },
       radiusOverDistance()},
  };
  for (const Case &c : cases) {
    int wrong = 0;
    for (double x : c.arguments) {
      // The reference carries 11 bits more than a double; beyond half an ulp
      // plus its own error the result was not the nearest double.
      const double error = ulpsFrom(c.portable(x), c.precise(x));
      if (error > 0.5 + 1.0 / 512) {
        if (++wrong <= 5) ADD_FAILURE() << c.name << "(" << x << ") is " << error << " ulp off";
      }
    }
    EXPECT_EQ(wrong, 0) << c.name << " over " << c.arguments.size() << " arguments";
  }
}

// Most calls end after the quick evaluation; the rest fall back on the full
// one. Either way the result must be the full evaluation's, bit for bit.
TEST(PortableMath, QuickPathGivesTheFullEvaluationsBits) {
  std::vector<double> arguments = offsetRatios();
  for (double x : stepCosines()) arguments.push_back(x);
  for (double x : radiusOverDistance()) arguments.push_back(x);
  std::uint64_t state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double unit = static_cast<double>(state >> 11) * 0x1p-53;  // [0, 1)
    arguments.push_back(2 * unit - 1);
    arguments.push_back(std::ldexp(unit, static_cast<int>(state % 64) - 32));
  }
  int differing = 0;
  auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  for (double x : arguments) {
    constexpr auto full = ostrel::FirstAttempt::full;
    const bool equal = same(portableAtan(x), portableAtan(x, full)) &&
                       same(portableAsin(x), portableAsin(x, full)) &&
                       same(portableAcos(x), portableAcos(x, full));
    if (!equal && ++differing <= 5) ADD_FAILURE() << "quick and full differ at " << x;
  }
  EXPECT_EQ(differing, 0) << "over " << arguments.size() << " arguments";
}

TEST(PortableMath, SpecialValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double halfPi = 1.5707963267948966, pi = 3.141592653589793;
  EXPECT_EQ(portableAtan(0.0), 0.0);
  EXPECT_TRUE(std::signbit(portableAtan(-0.0)));
  EXPECT_EQ(portableAtan(1.0), 0.7853981633974483);
  EXPECT_EQ(portableAtan(-1.0), -0.7853981633974483);
  EXPECT_EQ(portableAtan(INFINITY), halfPi);
  EXPECT_EQ(portableAtan(-INFINITY), -halfPi);
  EXPECT_EQ(portableAtan(1e-300), 1e-300);
  EXPECT_TRUE(std::isnan(portableAtan(nan)));

  EXPECT_EQ(portableAsin(1.0), halfPi);
  EXPECT_EQ(portableAsin(-1.0), -halfPi);
  EXPECT_EQ(portableAsin(0.5), std::asin(0.5));
  EXPECT_EQ(portableAsin(0.0), 0.0);
  EXPECT_TRUE(std::isnan(portableAsin(std::nextafter(1.0, 2.0))));
  EXPECT_TRUE(std::isnan(portableAsin(nan)));

  EXPECT_EQ(portableAcos(1.0), 0.0);
  EXPECT_EQ(portableAcos(-1.0), pi);
  EXPECT_EQ(portableAcos(0.0), halfPi);
  EXPECT_EQ(portableAcos(0.5), std::acos(0.5));
  // A cosine that rounded just past 1 (a straight run) or -1 has no angle.
  EXPECT_TRUE(std::isnan(portableAcos(std::nextafter(1.0, 2.0))));
  EXPECT_TRUE(std::isnan(portableAcos(std::nextafter(-1.0, -2.0))));
  EXPECT_TRUE(std::isnan(portableAcos(nan)));
  EXPECT_TRUE(std::isnan(portableAcos(0.0 / std::sqrt(0.0))));
}

}  // namespace
