// The detection sweep's hard families (ostrel-detection-sweep --hard): every
// level of every family of hard_families.h drawn for the three markers on
// identical scenes (family_scenes.h), each detector on its own marker,
// judged by the standard sweep's rule (sweep_judge.h), tabled by
// hard_tally.h. Scenes are drawn a batch at a time on several threads, then
// the detectors run one after another on this thread alone, so that their
// times are one thread's with nothing else running.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hard_tally.h"
#include "sweep_detectors.h"

namespace ostrel::sweep {

struct HardOptions {
  std::vector<std::string> families;  // empty: every family
  std::vector<std::string> levels;    // empty: every level; else labels or 1-based indices
  int scenes = 40;                    // a level
  int largeScenes = 40;               // a level of frames above 4 megapixels
  std::uint64_t seed = 2026;
  std::vector<Renderer> renderers{Renderer::testkit};
  int threads = 6;     // drawing threads
  std::string dump;    // folder for ostrel_detect's misses and wrong answers
  std::string sample;  // folder for the first scene of every level
};

// Checks the options against the families; a sentence on stderr and false
// when a family or level is unknown.
bool checkHardOptions(const HardOptions &o);

// Runs the sweep with `detectors` (ostrel_detect, ArUco with and without
// sub-pixel refinement, AprilTag) and prints its tables.
void runHardSweep(const HardOptions &o, const std::vector<Detector> &detectors,
                  const std::vector<render::Frame> &photos);

}  // namespace ostrel::sweep
