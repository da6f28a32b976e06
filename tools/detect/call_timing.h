// Timing a call the way --profile reports it: the best of a few runs, so
// that one run slowed by the machine's other work does not count.
#pragma once

#include <functional>

namespace ostrel::detect {

inline constexpr int timedRuns = 5;

// Milliseconds of the fastest of `runs` runs of `work`.
double bestMilliseconds(const std::function<void()> &work, int runs = timedRuns);

}  // namespace ostrel::detect
