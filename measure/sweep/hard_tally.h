// What the hard sweep counts per family level and detector, and the
// Markdown tables it prints: one table a family (correct, wrong, corner
// error, time beside cv::aruco::detectMarkers), the families against the
// goal, the hard negatives and, with both renderers, how far their results
// differ.
#pragma once

#include <string>
#include <vector>

#include "hard_families.h"
#include "hard_negatives.h"

namespace ostrel::sweep {

enum class Renderer { testkit, opencv };
const char *rendererName(Renderer r);

struct DetectorCell {
  int scenes = 0, correct = 0, wrong = 0;
  std::vector<double> cornerErrors;  // each outer corner of each correct answer, pixels
  std::vector<double> seconds;
};

// What the scenes of a level were like, for the notes under its table.
struct SceneNotes {
  int asked = 0, placed = 0;  // scenes asked for and placed with the level's knobs
  double sideLow = 1e300, sideHigh = 0.0;
  double ringCover = 0.0, imageCover = 0.0;  // occluders: mean share of the ring covered
  int hiddenCorner = 0;                      // occluders: scenes with an outer corner hidden
  int cornersOutside = 0;                    // outer corners outside the frame, all scenes
  double outsideShare = 0.0;                 // mean share of the square outside the frame
};

struct LevelResult {
  const HardFamily *family = nullptr;
  const HardLevel *level = nullptr;
  Renderer renderer = Renderer::testkit;
  SceneNotes notes;
  std::vector<DetectorCell> cells;  // [detector]
};

struct NegativeCell {
  int scenes = 0;
  int falseAnswers = 0;  // scenes with an answer that is not a marker of the detector's kind
  int ownFound = 0;      // scenes where the detector found its own marker there
  bool holdsOwn = false;
};

struct NegativeResult {
  const HardLevel *level = nullptr;
  const HardNegative *negative = nullptr;
  Renderer renderer = Renderer::testkit;
  std::vector<NegativeCell> cells;  // [detector]
};

struct HardReport {
  std::vector<std::string> detectors;
  int ostrel = 0;      // index of ostrel_detect
  int arucoPlain = 0;  // index of cv::aruco::detectMarkers without refinement
  std::vector<int> rivals;
  std::vector<LevelResult> levels;
  std::vector<NegativeResult> negatives;
};

void printFamilyTables(const HardReport &report, Renderer renderer);
void printGoals(const HardReport &report, Renderer renderer);
void printNegatives(const HardReport &report, Renderer renderer);
// Levels drawn by both renderers, side by side; those whose correct share
// differs by more than `points` for any detector are listed after the table.
void printRendererComparison(const HardReport &report, double points);

// The goal of a level for ostrel_detect: correct at least as often as the
// best rival less 5 points (at least 80 % where the level is beyond the
// rivals), wrong on at most one scene in 40.
struct Goal {
  double correctPercent = 0.0;
  int wrongAllowed = 0;
};
Goal goalOf(const HardLevel &level, double bestRivalPercent, int scenes);

}  // namespace ostrel::sweep
