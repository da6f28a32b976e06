// What the sweep counts per detector, marker size and backdrop, and the
// Markdown tables it prints.
#pragma once

#include <array>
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

// The id family: the standard scenes with an id marker of this library.
struct IdCell {
  int frames = 0;
  int correct = 0;       // corners right and the right id
  int unread = 0;        // corners right, id -1
  int wrongId = 0;       // corners right, another id
  int otherAnswers = 0;  // answers elsewhere (their ids count as wrong when not -1)
  int samePattern = 0;   // findPattern's answer as on the plain marker, bit for bit
  // Of the others: every corner within a pixel of the plain marker's (the
  // cells' blur or JPEG blocks moved an edge pixel); no answer where the
  // plain marker has one; an answer where it has none; any other answer.
  int nearPattern = 0, lostPattern = 0, gainedPattern = 0, otherPattern = 0;
  std::vector<double> seconds;  // ostrel_detect on the id marker
};

struct Tally {
  std::vector<std::string> detectors;
  std::vector<bool> countsWork;  // [detector]: it reports its work
  // [detector][backdrop][band]
  std::vector<std::array<std::array<Cell, bandCount>, 3>> cells;
  // [detector][category]
  std::vector<std::map<std::string, FreeCell>> free;
  // [backdrop][band]
  std::array<std::array<IdCell, bandCount>, 3> ids;
  Tally(std::vector<std::string> names, std::vector<bool> reportsWork);
};

void printTables(const Tally &tally, int framesPerCell, int freeFrames);
void printIdTables(const Tally &tally, int framesPerCell);

// The value at fraction p (0..1) of the sorted values, nearest rank; 0 for none.
double percentile(std::vector<double> values, double p);

}  // namespace ostrel::sweep
