// Per-stage timings for --profile. The stages run one by one on buffers of
// the profiler's own, in the order the library runs them; the corners they
// give are compared with the library's answer, so a profile always describes
// the same detection that was reported.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image.h"
#include "marker_detector.h"
#include "report.h"

namespace ostrel::detect {

struct StageProfile {
  std::vector<StageTime> stages;   // in pipeline order, then the whole call
  std::optional<Corners> corners;  // what the staged run found
};

class StageProfiler {
 public:
  StageProfiler();
  ~StageProfiler();
  StageProfiler(const StageProfiler &) = delete;
  StageProfiler &operator=(const StageProfiler &) = delete;

  // Times each stage (the best of a few runs) and, for comparison, one whole
  // findPattern call through `detector`.
  StageProfile profile(const imageio::RgbImage &frame, MarkerDetector &detector);

 private:
  struct Buffers;
  std::unique_ptr<Buffers> buffers_;
};

}  // namespace ostrel::detect
