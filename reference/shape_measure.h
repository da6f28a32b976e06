// The library's shape measurement (shape/measure_shape.h) with scratch lists
// of its own, one call at a time: what the straightforward searches, the
// tests, the fuzzers and the benchmarks hand a loop to. The library keeps
// its scratch lists from call to call instead.
#pragma once

#include "core/records.h"

namespace ostrel::reference {

// measureShapeWith with a scratch of its own.
bool measureShape(Shape &shape);

// acceptLoopWith with a scratch of its own.
bool acceptLoop(Shape &shape);

}  // namespace ostrel::reference
