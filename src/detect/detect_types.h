// The records of the trustworthy detection: what the caller asks for, what a
// found marker is, and what one call did.
#pragma once

#include <cstdint>

namespace ostrel {

// The defaults of ostrel_options_init. Printed markers score 0.8 and more
// in camera-like frames; what is not the marker scores near 0.
inline constexpr float defaultMinScore = 0.5f;
// The work budget, as ostrel_options has it: a positive number is the most
// work units one call may spend, 0 is no limit, and a negative number -n is
// n units per pixel of the frame. The default is ten units per pixel:
// realistic frames spend one to four (docs/detection-design.md), frames
// packed with hundreds of marker-like outlines more, and a frame of any
// size gets a budget in proportion to its area, so none is too large to be
// searched.
inline constexpr std::int64_t defaultWorkUnitsPerPixel = 10;
inline constexpr std::int64_t defaultWorkBudget = -defaultWorkUnitsPerPixel;

struct DetectOptions {
  float minScore = defaultMinScore;             // markers scoring below this are not reported
  std::int64_t workBudget = defaultWorkBudget;  // > 0: most work units one call may spend;
                                                // 0: no limit; -n: n units per pixel
};

// The most work units a call may spend on a frame of `pixels` pixels under
// `workBudget`; 0: no limit. A budget per pixel too large to count is no
// limit either.
std::int64_t workBudgetFor(std::int64_t workBudget, std::int64_t pixels);

// Corners counter-clockwise on the image, corner 0 beside the dot, inner i
// beside outer i; the centre of pixel (x, y) is the point (x, y).
// How the cells were read: what the decoding decided whatever the cells'
// size, the smallest cell's side in pixels and the measured edge blur (a
// Gaussian's deviation, pixels; negative when unmeasured). The limits of
// reading come from these (measure/ids).
struct CellsSeen {
  int decoded = -1;
  float cellPixels = 0, blur = -1;
};

struct FoundMarker {
  float outer[4][2];
  float inner[4][2];
  float score;
  int id = -1;  // the identity its cells show, or -1 when they cannot be read
  CellsSeen cells;
};

struct DetectReport {
  bool budgetSpent = false;  // the search stopped early for want of work units
  int candidates = 0;        // candidate outlines examined
  int found = 0;             // markers that passed validation
  std::int64_t work = 0;     // work units spent
};

}  // namespace ostrel
