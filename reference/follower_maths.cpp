#include "reference/follower_maths.h"

#include <cmath>

#include "core/portable_math.h"

namespace ostrel::reference {

namespace {

// The C library's long double functions are within a unit or two of their
// last place; four units of margin from the middle between two doubles
// leave no doubt about the side on which the true value lies.
constexpr int marginUnits = 4;

OwnRounding roundedFrom(long double exact) {
  const double nearest = static_cast<double>(exact);
  const long double nearestWide = nearest;
  if (exact == nearestWide) return {nearest, nearest, true};
  const double other = std::nextafter(nearest, exact > nearestWide ? INFINITY : -INFINITY);
  const long double middle = (nearestWide + static_cast<long double>(other)) / 2;
  const long double unit = std::nextafter(exact, static_cast<long double>(INFINITY)) - exact;
  return {nearest, other, std::fabs(exact - middle) > marginUnits * unit};
}

double settled(OwnRounding own, double library) {
  if (!own.certain && library == own.alternative) return library;
  return own.value;
}

}  // namespace

OwnRounding ownAtan(double x) { return roundedFrom(std::atan(static_cast<long double>(x))); }
OwnRounding ownAsin(double x) { return roundedFrom(std::asin(static_cast<long double>(x))); }

double followerAtan(double x) { return settled(ownAtan(x), portableAtan(x)); }
double followerAsin(double x) { return settled(ownAsin(x), portableAsin(x)); }

}  // namespace ostrel::reference
