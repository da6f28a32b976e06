#include "core/portable_math.h"

#include <cmath>
#include <limits>

namespace ostrel {

namespace {

// A value carried as the unevaluated sum hi + lo, |lo| <= ulp(hi) / 2. The
// operations below are the classic error-free transformations; they rely on
// every double operation being rounded once, so floating-point contraction
// must stay off.
struct Dd {
  double hi;
  double lo;
};

constexpr Dd twoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// |a| >= |b|, or a == 0.
constexpr Dd fastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

constexpr Dd split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

constexpr Dd twoProduct(double a, double b) {
  const double p = a * b;
  const Dd x = split(a), y = split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

constexpr Dd add(Dd a, Dd b) {
  Dd s = twoSum(a.hi, b.hi);
  const Dd t = twoSum(a.lo, b.lo);
  s = fastTwoSum(s.hi, s.lo + t.hi);
  return fastTwoSum(s.hi, s.lo + t.lo);
}

constexpr Dd negate(Dd a) { return {-a.hi, -a.lo}; }

constexpr Dd multiply(Dd a, Dd b) {
  const Dd p = twoProduct(a.hi, b.hi);
  return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

constexpr Dd divide(Dd a, Dd b) {
  const double q1 = a.hi / b.hi;
  Dd r = add(a, negate(multiply(b, {q1, 0.0})));
  const double q2 = r.hi / b.hi;
  r = add(r, negate(multiply(b, {q2, 0.0})));
  const double q3 = r.hi / b.hi;
  return add(fastTwoSum(q1, q2), {q3, 0.0});
}

// a >= 0: one Newton step from the correctly rounded root.
Dd squareRoot(Dd a) {
  if (a.hi <= 0.0) return {std::sqrt(a.hi), 0.0};
  const double s = std::sqrt(a.hi);
  const Dd square = twoProduct(s, s);
  const double correction = (((a.hi - square.hi) - square.lo) + a.lo) / (2.0 * s);
  return fastTwoSum(s, correction);
}

// 1 / (2n + 1) for the arc tangent series, each to about 106 bits.
constexpr Dd reciprocalOdd(int n) {
  const double d = 2.0 * n + 1.0;
  const double hi = 1.0 / d;
  const Dd p = twoProduct(hi, d);
  return {hi, ((1.0 - p.hi) - p.lo) / d};
}

// The series' first terms need both halves; from u^8 on (below 2^-56 of the
// sum) plain doubles carry more than enough bits.
constexpr int pairedTerms = 4;
constexpr int seriesTerms = 9;

struct SeriesTable {
  Dd c[pairedTerms];
  double tail[seriesTerms];
  constexpr SeriesTable() : c{}, tail{} {
    for (int n = 0; n < pairedTerms; ++n) c[n] = reciprocalOdd(n);
    for (int n = 0; n < seriesTerms; ++n) tail[n] = 1.0 / (2.0 * n + 1.0);
  }
};
constexpr SeriesTable series;

// atan(k / 64) for k = 0..64, and pi / 2 and pi, each as a pair of doubles
// (the second the rounded remainder of the first).
constexpr Dd atanSixtyFourths[65] = {
    {0.0, 0.0},
    {0.015623728620476831, -4.913600136566304e-19},
    {0.031239833430268277, -1.188442711587748e-18},
    {0.046840712915969654, -1.655677442254952e-19},
    {0.06241880999595735, -1.5490756308295046e-18},
    {0.0779666338315423, 5.804551873143357e-18},
    {0.09347678115858947, -6.2844725995420954e-18},
    {0.10894195698986579, 6.8267122072409585e-18},
    {0.12435499454676144, -3.1253241424539383e-18},
    {0.13970887428916365, -2.9579864247315813e-18},
    {0.15499674192394097, 9.585415594114324e-18},
    {0.1702119252854744, -3.541164079802125e-18},
    {0.18534794999569476, 4.180692268843079e-18},
    {0.2003985538258785, 3.1399542871844493e-18},
    {0.21535769969773805, 4.738160130078733e-19},
    {0.23021958727684372, 1.2313404529142703e-17},
    {0.24497866312686414, 1.0698755618734451e-17},
    {0.2596296294082575, 1.9238754924615304e-17},
    {0.2741674511196588, 8.261353575163773e-18},
    {0.2885873618940774, -1.428369957377257e-17},
    {0.3028848683749714, -1.1010827903001369e-17},
    {0.31705575320914703, -1.893928924292642e-17},
    {0.3310960767041321, -7.952610375793799e-18},
    {0.34500217720710513, -2.2938804755578304e-17},
    {0.35877067027057225, -2.4623815582638635e-17},
    {0.3723984466767542, 1.9612311504845653e-17},
    {0.38588266939807375, 2.378822732491941e-17},
    {0.39922076957525254, 2.246598105617042e-17},
    {0.4124104415973873, -1.587652227770689e-17},
    {0.42544963737004227, 2.3315530741892885e-17},
    {0.43833655985795783, -2.494277030626541e-17},
    {0.4510696559885235, -2.2703795229420475e-17},
    {0.4636476090008061, 2.2698777452961687e-17},
    {0.4760693303227612, 1.4654487332256713e-17},
    {0.48833395105640554, -1.1373236189329585e-17},
    {0.5004408131472942, -4.7181675085518756e-17},
    {0.5123894603107377, -2.5462781472855804e-17},
    {0.5241796287829132, 5.520094119641666e-18},
    {0.5358112379604637, -4.0637956834825575e-18},
    {0.5472843809874369, 4.923709671396255e-17},
    {0.5585993153435624, -5.4556305485916264e-18},
    {0.5697564534829784, 1.2255062085054184e-17},
    {0.5807563535676704, -1.441464378193067e-17},
    {0.5915997103351114, 4.920495453686772e-17},
    {0.6022873461349642, 2.950430737228402e-17},
    {0.6128202021652414, -3.1552061848586226e-17},
    {0.6231993299340659, 2.672403885140095e-17},
    {0.6334258829691446, -2.7290767436015276e-17},
    {0.6435011087932844, 1.5834785051444286e-17},
    {0.6534263411807619, 3.5800634857340095e-17},
    {0.6632029927060933, -3.076054864429649e-17},
    {0.6728325475937632, -1.899315009714705e-17},
    {0.6823165548747481, 6.943223671560008e-18},
    {0.6916566218531999, -8.117151192285796e-18},
    {0.7008544078844502, -1.987626234335816e-17},
    {0.7099116184635249, -4.597166450584887e-17},
    {0.7188299996216245, -2.1478388444456983e-17},
    {0.7276113326265107, 2.569325697391839e-18},
    {0.7362574289814281, 3.473937648299457e-17},
    {0.7447701257160751, 3.708315849135547e-17},
    {0.7531512809621944, -2.4256934659182068e-17},
    {0.7614027698055784, 9.850030332752822e-18},
    {0.7695264804056583, -3.704991905602721e-17},
    {0.7775243103733478, -2.6676490951944502e-17},
    {0.7853981633974483, 3.061616997868383e-17},
};
constexpr Dd halfPi = {1.5707963267948966, 6.123233995736766e-17};
constexpr Dd pi = {3.141592653589793, 1.2246467991473532e-16};

// atan(t) for 0 <= t <= about 1: t is moved next to the nearest k / 64, and
// the remaining angle atan((t - c) / (1 + t c)), at most 1/128, comes from
// the series u - u^3 / 3 + u^5 / 5 - ...
Dd atanOfUnit(Dd t) {
  const int k = static_cast<int>(t.hi * 64.0 + 0.5);
  const double c = k / 64.0;
  const Dd numerator = add(twoSum(t.hi, -c), {t.lo, 0.0});
  const Dd denominator = add({1.0, 0.0}, multiply(t, {c, 0.0}));
  const Dd u = divide(numerator, denominator);
  const double square = u.hi * u.hi;
  double tail = series.tail[seriesTerms - 1];
  for (int n = seriesTerms - 2; n >= pairedTerms; --n) tail = series.tail[n] - square * tail;
  const Dd minusSquare = negate(multiply(u, u));
  Dd sum = add(series.c[pairedTerms - 1], multiply(minusSquare, {tail, 0.0}));
  for (int n = pairedTerms - 2; n >= 0; --n) sum = add(series.c[n], multiply(minusSquare, sum));
  return add(atanSixtyFourths[k], multiply(u, sum));
}

// atan(k / 64) + atan(numerator / denominator) from a shorter evaluation,
// correct to about 2^-66 of its size when the quotient is at most 1/128: the
// first series term and the table entry in both halves, the cubic and
// higher terms (below 2^-14 of the angle) in plain doubles.
Dd quickAtanNear(int k, Dd numerator, Dd denominator) {
  const double uHi = numerator.hi / denominator.hi;
  const Dd back = twoProduct(uHi, denominator.hi);
  const double uLo =
      (((numerator.hi - back.hi) - back.lo) + numerator.lo - uHi * denominator.lo) / denominator.hi;
  const double s = uHi * uHi;
  const double higher =
      s * (-series.tail[1] +
           s * (series.tail[2] +
                s * (-series.tail[3] +
                     s * (series.tail[4] +
                          s * (-series.tail[5] + s * (series.tail[6] - s * series.tail[7]))))));
  const Dd head = twoSum(atanSixtyFourths[k].hi, uHi);
  return fastTwoSum(head.hi, head.lo + (atanSixtyFourths[k].lo + (uLo + uHi * higher)));
}

// atan(t) for 0 <= t <= about 1 by the quick evaluation: the remaining
// angle atan((t - c) / (1 + t c)) next to the nearest c = k / 64.
Dd quickAtanOfUnit(Dd t) {
  const int k = static_cast<int>(t.hi * 64.0 + 0.5);
  const double c = k / 64.0;
  // t.hi - c is exact: both lie within a factor of two of each other.
  const Dd numerator = twoSum(t.hi - c, t.lo);
  const Dd product = twoProduct(t.hi, c);
  Dd denominator = twoSum(1.0, product.hi);
  denominator.lo += product.lo + t.lo * c;
  return quickAtanNear(k, numerator, denominator);
}

// atan(1 / t) for t > 1 by the quick evaluation, without forming 1 / t: next
// to the nearest c = k / 64, the remaining angle atan((1/t - c) / (1 + c/t))
// is atan((1 - c t) / (t + c)), whose parts are exact or nearly so.
Dd quickAtanOfReciprocal(double t) {
  const int k = static_cast<int>(64.0 / t + 0.5);
  const double c = k / 64.0;
  const Dd product = twoProduct(c, t);
  Dd numerator = twoSum(1.0, -product.hi);
  numerator.lo -= product.lo;
  return quickAtanNear(k, numerator, twoSum(t, c));
}

enum class Evaluation { quick, full };

Dd atanOfUnit(Dd t, Evaluation how) {
  return how == Evaluation::quick ? quickAtanOfUnit(t) : atanOfUnit(t);
}

// a / b to about 2^-100: one correction of the rounded quotient.
Dd quickDivide(Dd a, Dd b) {
  const double q = a.hi / b.hi;
  const Dd back = twoProduct(q, b.hi);
  return fastTwoSum(q, (((a.hi - back.hi) - back.lo) + a.lo - q * b.lo) / b.hi);
}

Dd divide(Dd a, Dd b, Evaluation how) {
  return how == Evaluation::quick ? quickDivide(a, b) : divide(a, b);
}

// atan(t) for 0 <= t < 2^60.
Dd atanOfNonNegative(Dd t, Evaluation how) {
  if (t.hi <= 1.0) return atanOfUnit(t, how);
  return add(halfPi, negate(atanOfUnit(divide({1.0, 0.0}, t, how), how)));
}

double rounded(Dd a) { return a.hi + a.lo; }

// The double nearest to a value known to within 2^-62 of its size, when
// every value that close rounds to the same double; otherwise false.
bool roundsUnambiguously(Dd a, double &result) {
  const double margin = std::fabs(a.hi) * 0x1p-62;
  const double above = a.hi + (a.lo + margin);
  const double below = a.hi + (a.lo - margin);
  if (above != below) return false;
  result = above;
  return true;
}

constexpr double hugeArgument = 1152921504606846976.0;  // 2^60
constexpr double tinyArgument = 9.313225746154785e-10;  // 2^-30

// The functions, started as `first` says (see FirstAttempt).
double atanValue(double x, FirstAttempt first) {
  if (std::isnan(x)) return x;
  const double t = std::fabs(x);
  // Beyond 2^60 the distance to pi / 2 is far below half an ulp of it; below
  // 2^-30 the arc tangent rounds to the argument itself.
  if (t > hugeArgument) return std::copysign(halfPi.hi, x);
  if (t < tinyArgument) return x;
  double result;
  if (first != FirstAttempt::quick ||
      !roundsUnambiguously(
          t <= 1.0 ? quickAtanOfUnit({t, 0.0}) : add(halfPi, negate(quickAtanOfReciprocal(t))),
          result)) {
    result = rounded(atanOfNonNegative({t, 0.0}, Evaluation::full));
  }
  return std::copysign(result, x);
}

constexpr double smallAsinArgument = 0.0078125;  // 2^-7

// asin(a) for 0 <= a <= 2^-7 from its series a + a^3 / 6 + 3 a^5 / 40 + ...
// The terms after the first stay below 2^-16 of a, so plain doubles give
// them to about 2^-67 of the result, and the first omitted term is below
// 2^-89 of it. The angles that narrow the follower's windows far from their
// anchor all fall here.
Dd asinOfSmall(double a) {
  const double s = a * a;
  const double tail =
      s * (1.0 / 6.0 +
           s * (3.0 / 40.0 + s * (5.0 / 112.0 + s * (35.0 / 1152.0 + s * (63.0 / 2816.0)))));
  return {a, a * tail};
}

// asin(x) = atan(x / sqrt(1 - x^2)), with 1 - x^2 formed exactly.
double asinValue(double x, FirstAttempt first) {
  if (!(x >= -1.0 && x <= 1.0)) return std::numeric_limits<double>::quiet_NaN();
  const double a = std::fabs(x);
  if (a == 1.0) return std::copysign(halfPi.hi, x);
  if (a < tinyArgument) return x;
  double result;
  if (first == FirstAttempt::quick && a <= smallAsinArgument &&
      roundsUnambiguously(asinOfSmall(a), result)) {
    return std::copysign(result, x);
  }
  const Dd square = twoProduct(a, a);
  const Dd root = squareRoot(add(twoSum(1.0, -square.hi), {-square.lo, 0.0}));
  if (first != FirstAttempt::quick ||
      !roundsUnambiguously(atanOfNonNegative(quickDivide({a, 0.0}, root), Evaluation::quick),
                           result)) {
    result = rounded(atanOfNonNegative(divide({a, 0.0}, root), Evaluation::full));
  }
  return std::copysign(result, x);
}

// acos(x) = 2 atan(sqrt((1 - x) / (1 + x))), which keeps full precision at
// both ends of the range.
double acosValue(double x, FirstAttempt first) {
  if (!(x >= -1.0 && x <= 1.0)) return std::numeric_limits<double>::quiet_NaN();
  if (x == -1.0) return pi.hi;
  const Dd rest = twoSum(1.0, -x), sum = twoSum(1.0, x);
  auto doubled = [](Dd half) { return Dd{2.0 * half.hi, 2.0 * half.lo}; };
  double result;
  if (first != FirstAttempt::quick ||
      !roundsUnambiguously(
          doubled(atanOfNonNegative(squareRoot(quickDivide(rest, sum)), Evaluation::quick)),
          result)) {
    result = rounded(doubled(atanOfNonNegative(squareRoot(divide(rest, sum)), Evaluation::full)));
  }
  return result;
}

}  // namespace

double portableAtan(double x, FirstAttempt first) { return atanValue(x, first); }
double portableAsin(double x, FirstAttempt first) { return asinValue(x, first); }
double portableAcos(double x, FirstAttempt first) { return acosValue(x, first); }

}  // namespace ostrel
