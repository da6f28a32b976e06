// The angle constants of the whole library. Every stage that measures angles
// takes pi as 3.1416 and its relatives as rounded below, on purpose: a
// straight vertex then turns by a tiny positive amount, a right angle by a
// little more than 90 degrees, and every build gets the same bits. They are
// defined here once so that no stage can drift from another.
#pragma once

namespace ostrel {

constexpr double roundedPi = 3.1416;
constexpr double roundedHalfPi = 1.5708;
constexpr double roundedTwoPi = 6.2832;

// Radians to degrees in the shape stages: multiply by 180, then by this
// reciprocal of the rounded pi.
constexpr double degreesPerRoundedPi = 180.0;
constexpr double inverseRoundedPi = 0.31830914183855363;

// Radians to degrees in the edge detector, as one factor (180 / 3.1416).
constexpr double edgeDegreesPerRadian = 57.29564553093965;

}  // namespace ostrel
