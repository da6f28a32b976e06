// The records of the trustworthy detection: what the caller asks for, what a
// found marker is, and what one call did.
#pragma once

#include <cstdint>

namespace ostrel {

struct DetectOptions {
  float minScore = 0.5f;        // markers scoring below this are not reported
  std::int64_t workBudget = 0;  // most work units one call may spend; 0: no limit
};

// Corners counter-clockwise on the image, corner 0 beside the dot, inner i
// beside outer i; the centre of pixel (x, y) is the point (x, y).
struct FoundMarker {
  float outer[4][2];
  float inner[4][2];
  float score;
};

struct DetectReport {
  bool budgetSpent = false;  // the search stopped early for want of work units
  int candidates = 0;        // candidate outlines examined
  int found = 0;             // markers that passed validation
  std::int64_t work = 0;     // work units spent
};

}  // namespace ostrel
