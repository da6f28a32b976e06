// An arc cosine that is a few times cheaper than the correctly rounded one
// and comes with a proven error bound instead of exact bits. The quadrilateral
// test accumulates with it and settles every comparison that lies clear of
// the bound; the exact walk decides the rest.
#pragma once

#include <cmath>

namespace ostrel {

// Terms of the arc sine series used below.
constexpr int quickAsinTerms = 12;

// |quickAcos(c) - acos(c)| <= quickAcosErrorBound for every c in [-1, 1]
// (see quickAcos for the argument); about twice the proven error.
constexpr double quickAcosErrorBound = 1e-9;

// The series asin(z) = sum of a_k z^(2k + 1), a_k = (2k)! / (4^k (k!)^2
// (2k + 1)), with a_k = a_(k-1) (2k - 1)^2 / (2k (2k + 1)). Every ratio is
// rounded once and every product once, so a_k is within 2k rounding errors
// (2k * 2^-53 relative) of its true value.
struct QuickAsinSeries {
  double a[quickAsinTerms];
  constexpr QuickAsinSeries() : a{} {
    a[0] = 1.0;
    for (int k = 1; k < quickAsinTerms; ++k) {
      const double odd = 2.0 * k - 1.0;
      a[k] = a[k - 1] * (odd * odd / (2.0 * k * (2.0 * k + 1.0)));
    }
  }
};
inline constexpr QuickAsinSeries quickAsinSeries;

// asin(z) for |z| <= 0.5: z + z s Q(s) with s = z^2 and Q(s) = a_1 + a_2 s
// + ... + a_11 s^10, Q in Estrin's order (pairs, then pairs of pairs) so that
// the multiplications overlap instead of forming one long chain. Every
// quantity formed is positive, apart from the sign that z carries along.
inline double quickAsinOfSmall(double z) {
  static_assert(quickAsinTerms == 12, "the evaluation below is written for 12 terms");
  const double *a = quickAsinSeries.a;
  const double s = z * z;
  const double s2 = s * s;
  const double s4 = s2 * s2;
  const double s8 = s4 * s4;
  const double q12 = a[1] + a[2] * s, q34 = a[3] + a[4] * s;
  const double q56 = a[5] + a[6] * s, q78 = a[7] + a[8] * s;
  const double q910 = a[9] + a[10] * s;
  const double q14 = q12 + s2 * q34;
  const double q58 = q56 + s2 * q78;
  const double q911 = q910 + s2 * a[11];
  const double q = q14 + s4 * q58 + s8 * q911;
  return z + z * s * q;
}

// acos(c) for c in [-1, 1]; c outside that range or NaN gives an
// unspecified value (the caller screens those out).
//
// The error bound. For |c| <= 0.5, acos(c) = pi/2 - asin(c); for c > 0.5,
// acos(c) = 2 asin(sqrt((1 - c) / 2)); for c < -0.5, acos(c) = pi -
// 2 asin(sqrt((1 + c) / 2)). In the last two, 1 - |c| is exact (|c| and 1
// lie within a factor of two) and so is the halving; the root,
// at most 0.5, is rounded once, and since the arc sine's slope below 0.5 is
// at most 1.16 that moves the result by less than 1e-16.
// The series has only positive terms and decreasing coefficients, so the
// terms left out sum to at most a_K z^(2K + 1) / (1 - z^2), K = 12, which
// at z = 0.5 is 2.57e-10. The evaluation forms only positive quantities
// (up to the common sign), so its rounding, together with that of the
// coefficients, is at most a few dozen roundings relative to the sum, which
// is under 0.53: below 1e-14. Doubling is exact; the rounded pi/2 and pi and
// the final subtraction add under 1e-15. In all,
// |quickAcos(c) - acos(c)| <= 2 * 2.57e-10 + 1e-14 < 5.2e-10.
inline double quickAcos(double c) {
  constexpr double halfPi = 1.5707963267948966;
  constexpr double pi = 3.141592653589793;
  // Both ends share one evaluation and the sign of c picks the end last;
  // on the loops of hostile frames this ran faster than three separate
  // returns.
  const double magnitude = std::fabs(c);
  const bool nearEnd = magnitude > 0.5;
  const double z = nearEnd ? std::sqrt((1.0 - magnitude) * 0.5) : c;
  const double asinZ = quickAsinOfSmall(z);
  const double doubled = 2.0 * asinZ;
  const double atEnd = c > 0.0 ? doubled : pi - doubled;
  return nearEnd ? atEnd : halfPi - asinZ;
}

}  // namespace ostrel
