// The timings ostrel-profile reports: each stage the best of a few runs, so
// that a run slowed by the machine's other work does not count.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ostrel::profile {

struct StageTime {
  std::string stage;
  double milliseconds = 0;
};

// Milliseconds of the fastest of `runs` runs of `work`; `prepare`, when
// given, runs untimed before each (a stage that consumes its input gets it
// afresh).
double bestMilliseconds(int runs, const std::function<void()> &work,
                        const std::function<void()> &prepare = {});

}  // namespace ostrel::profile
