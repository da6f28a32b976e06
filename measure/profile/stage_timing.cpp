/*
 * Runs the work the given number of times and keeps the shortest time on a steady clock.
 * Preparation ends before the clock starts, and zero runs give 0.
 */
#include "stage_timing.h"

#include <algorithm>
#include <chrono>

namespace ostrel::profile {

double bestMilliseconds(int runs, const std::function<void()> &work,
                        const std::function<void()> &prepare) {
  using Clock = std::chrono::steady_clock;
  double best = 0;
  for (int run = 0; run < runs; ++run) {
    if (prepare) prepare();
    const Clock::time_point start = Clock::now();
    work();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    best = run == 0 ? ms : std::min(best, ms);
  }
  return best;
}

}  // namespace ostrel::profile
