// The arc tangent and arc sine of the reference follower, computed apart
// from the library's own functions so that a fault in those shows up as a
// difference: from the C library's long double functions, rounded to double.
// Where long double carries too few bits to say which way the true value
// rounds (about one argument in two hundred), the library's value is taken
// if it is one of the two doubles around the long double result; otherwise
// the long double result's own rounding stands, and the two differ.
#pragma once

namespace ostrel::reference {

// The double nearest to the long double value of f(x), the double on the
// other side of it, and whether the long double evaluation decides beyond
// doubt that `value` is the double nearest to the true f(x).
struct OwnRounding {
  double value;
  double alternative;
  bool certain;
};

OwnRounding ownAtan(double x);
OwnRounding ownAsin(double x);

// ownAtan / ownAsin, settled by the library's value where uncertain.
double followerAtan(double x);
double followerAsin(double x);

}  // namespace ostrel::reference
