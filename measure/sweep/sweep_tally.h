// What the sweep counts per detector, marker size and backdrop, and the
// Markdown tables it prints.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scene.h"
#include "sweep_detectors.h"

namespace ostrel::sweep {

struct SizeBand {
  double low, high;
};
inline constexpr SizeBand sizeBands[] = {{45, 60}, {60, 90}, {90, 150}, {150, 220}, {220, 300}};
inline constexpr int bandCount = 5;

// The most work units one detection spent, and how many detections ran out
// of their work budget (detectors that report their work).
struct WorkTally {
  std::int64_t most = 0;
  int budgetSpent = 0;
  void add(const WorkReport &r);
  void add(const WorkTally &t);
};

struct Cell {
  int frames = 0, correct = 0, wrong = 0;
  WorkTally work;
  std::vector<double> cornerErrors;  // each outer corner of each correct answer, pixels
  std::vector<double> rotationDeg, translationPercent;  // correct answers, sides >= 100 px
  std::vector<double> seconds;
};

struct FreeCell {
  int frames = 0, answered = 0;
  WorkTally work;
  std::vector<double> seconds;
};

struct Tally {
  std::vector<std::string> detectors;
  std::vector<bool> countsWork;  // [detector]: it reports its work
  // [detector][backdrop][band]
  std::vector<std::array<std::array<Cell, bandCount>, 3>> cells;
  // [detector][category]
  std::vector<std::map<std::string, FreeCell>> free;
  Tally(std::vector<std::string> names, std::vector<bool> reportsWork);
};

void printTables(const Tally &tally, int framesPerCell, int freeFrames);

// The value at fraction p (0..1) of the sorted values, nearest rank; 0 for none.
double percentile(std::vector<double> values, double p);

}  // namespace ostrel::sweep
