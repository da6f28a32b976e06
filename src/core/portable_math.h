// Arc tangent, arc sine and arc cosine computed by the library itself, so
// that every build gets the same bits: the C runtimes of the platforms differ
// in the last bit of these functions for a few per cent of arguments, and
// those bits decide contour and corner choices. Each result is the double
// nearest to the true value (computed with about 104 bits and rounded once),
// except when the true value lies within about 2^-100 of a rounding boundary.
// Square roots need no such care: they are correctly rounded everywhere.
#pragma once

namespace ostrel {

double portableAtan(double x);
// NaN outside [-1, 1], like the C library's.
double portableAsin(double x);
double portableAcos(double x);

// The same functions evaluated in full on every call, without the quick
// first attempt: the reference that the quick path is checked against.
double fullAtan(double x);
double fullAsin(double x);
double fullAcos(double x);

}  // namespace ostrel
