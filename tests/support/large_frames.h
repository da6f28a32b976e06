// Cases on large frames that find the same faults as the quick cases of
// every build, kept to show that the benchmarks' own large frames go through
// the fast paths unchanged. They run only when OSTREL_LARGE_FRAMES is set,
// as scripts/checks.d/large_frames.sh sets it; otherwise they skip and say so.
#pragma once

#include <cstdlib>

namespace ostrel::test {

inline bool largeFramesWanted() {
  const char *value = std::getenv("OSTREL_LARGE_FRAMES");
  return value != nullptr && value[0] != '\0' && value[0] != '0';
}

inline constexpr const char *largeFramesSkipped =
    "large benchmark frames run in scripts/checks.d/large_frames.sh (OSTREL_LARGE_FRAMES=1)";

}  // namespace ostrel::test
