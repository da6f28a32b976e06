// The two angles the edge follower computes at every step, kept in tables
// once computed: both are pure functions of small integers (the offset from
// the anchor, the squared distance to it), and the follower asks for the
// same few again and again, most of all in dense edge maps. Outside the
// tables they are computed on every call; the results are the same bits
// either way.
#pragma once

#include <cstdint>

namespace ostrel {

// portableAtan(dy / dx), the direction of the offset (dx, dy) up to a half
// turn; dx must not be 0.
double offsetAtan(int dx, int dy);

// portableAsin(radius / sqrt(squared)): half the opening of the window that
// keeps a run within `radius` of its direction at that distance. `squared`
// must exceed radius^2.
double windowHalfWidth(double radius, std::int64_t squared);

}  // namespace ostrel
