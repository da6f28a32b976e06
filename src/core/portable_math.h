// Arc tangent, arc sine and arc cosine computed by the library itself, so
// that every build gets the same bits: the C runtimes of the platforms differ
// in the last bit of these functions for a few per cent of arguments, and
// those bits decide contour and corner choices. Each result is the double
// nearest to the true value (computed with about 104 bits and rounded once),
// except when the true value lies within about 2^-100 of a rounding boundary.
// Square roots need no such care: they are correctly rounded everywhere.
#pragma once

namespace ostrel {

// How an evaluation starts. Each function first takes a quick evaluation and
// falls back on the full one only when the quick result lies too near the
// middle between two doubles to be rounded with certainty (a few calls in a
// thousand). `full` skips the quick attempt: the evaluation the quick one is
// checked against; both give the same bits.
enum class FirstAttempt { quick, full };

double portableAtan(double x, FirstAttempt first = FirstAttempt::quick);
// NaN outside [-1, 1], like the C library's.
double portableAsin(double x, FirstAttempt first = FirstAttempt::quick);
double portableAcos(double x, FirstAttempt first = FirstAttempt::quick);

}  // namespace ostrel
