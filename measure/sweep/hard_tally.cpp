/*
 * Turns the counts in a HardReport into Markdown on stdout. Each table function filters the
 * results by renderer, and shares, medians and goals are worked out from the raw cells only while
 * printing. Cells are matched to report.detectors by index, so both must keep the same order. The
 * tables for goals, negatives and renderer comparison print their heading with the first matching
 * row, so a run without such rows prints none.
 */
#include "hard_tally.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sweep_tally.h"

namespace ostrel::sweep {

namespace {

// An empty cell gives 0 rather than a division by zero.
double percent(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

std::string levelName(const HardLevel &l) { return l.measured ? l.label + " *" : l.label; }

// Errors are gathered from correct answers only, so a detector that was never right has no
// percentiles and gets a dash.
std::string cornerText(const DetectorCell &c) {
  if (c.cornerErrors.empty()) return "–";
  char text[48];
  std::snprintf(text, sizeof text, "%.2f / %.2f", percentile(c.cornerErrors, 0.5),
                percentile(c.cornerErrors, 0.95));
  return text;
}

double medianMs(const DetectorCell &c) { return 1e3 * percentile(c.seconds, 0.5); }

void printNotes(const LevelResult &r) {
  const SceneNotes &n = r.notes;
  std::printf("- %s: %d scenes", r.level->label.c_str(), n.placed);
  if (n.placed < n.asked) std::printf(" (%d could not be placed)", n.asked - n.placed);
  // Guards the divisions below and keeps sideLow's starting value of 1e300 out of the output. The
  // shares are sums until here: a ringCover of 6.0 over 40 scenes prints as 15.0 %.
  if (n.placed > 0) {
    std::printf(", sides %.0f-%.0f px", n.sideLow, n.sideHigh);
    if (r.family->fields.front() == "occluder") {
      std::printf(", ring covered %.1f %% (of its image %.1f %%), a corner hidden in %d",
                  100 * n.ringCover / n.placed, 100 * n.imageCover / n.placed, n.hiddenCorner);
    }
    if (n.cornersOutside > 0 || n.outsideShare > 0) {
      std::printf(", %.1f corners a scene outside the frame, %.1f %% of the square outside",
                  static_cast<double>(n.cornersOutside) / n.placed,
                  100 * n.outsideShare / n.placed);
    }
  }
  std::printf("\n");
}

// Starting below zero lets a rival with 0 % still be named. Only a strictly higher share replaces
// the best, so the first rival wins a tie. Without rivals the result is -1 and name is left alone.
double bestRival(const HardReport &report, const LevelResult &r, std::string *name = nullptr) {
  double best = -1;
  for (const int d : report.rivals) {
    const DetectorCell &c = r.cells[d];
    const double p = percent(c.correct, c.scenes);
    if (p > best) {
      best = p;
      if (name) *name = report.detectors[d];
    }
  }
  return best;
}

}  // namespace

const char *rendererName(Renderer r) {
  return r == Renderer::testkit ? "test kit's renderer" : "OpenCV renderer";
}

Goal goalOf(const HardLevel &level, double bestRivalPercent, int scenes) {
  Goal g;
  // A best rival at 90 % sets the goal at 85. One at 20 % sets 15, or 80 where the level is beyond
  // the rivals. The floor of 0 keeps the goal from going negative when the best rival is below 5
  // %.
  g.correctPercent = std::max(bestRivalPercent - 5, level.beyondRivals ? 80.0 : 0.0);
  // Integer division: 39 scenes allow no wrong answer, 40 to 79 allow one.
  g.wrongAllowed = scenes / 40;
  return g;
}

void printFamilyTables(const HardReport &report, Renderer renderer) {
  const HardFamily *family = nullptr;
  std::vector<const LevelResult *> rows;
  // Prints the rows gathered for one family and clears them. The early return also covers the
  // first call, when family is still null.
  auto flush = [&] {
    if (rows.empty()) return;
    std::printf("\n### %s: %s (%s)\n", family->name.c_str(), family->knob.c_str(),
                rendererName(renderer));
    std::printf(
        "\n| level | detector | correct %% | wrong %% | corner error median / 95 %% (px) | "
        "median ms | time / detectMarkers |\n|---|---|---|---|---|---|---|\n");
    for (const LevelResult *r : rows) {
      // The time ratio is taken within one level, so both medians come from the same scenes. It
      // prints as 0 when there is no ArUco time to divide by.
      const double arucoMs = medianMs(r->cells[report.arucoPlain]);
      for (std::size_t d = 0; d < r->cells.size(); ++d) {
        const DetectorCell &c = r->cells[d];
        const double ms = medianMs(c);
        std::printf("| %s | %s | %.1f | %.1f | %s | %.2f | %.2f |\n",
                    d == 0 ? levelName(*r->level).c_str() : "", report.detectors[d].c_str(),
                    percent(c.correct, c.scenes), percent(c.wrong, c.scenes), cornerText(c).c_str(),
                    ms, arucoMs > 0 ? ms / arucoMs : 0.0);
      }
    }
    std::printf("\n");
    for (const LevelResult *r : rows) printNotes(*r);
    rows.clear();
  };
  for (const LevelResult &r : report.levels) {
    if (r.renderer != renderer) continue;
    // The gathered rows belong to the old family, so they must be printed before family changes. A
    // family whose results were not adjacent would get several tables.
    if (r.family != family) flush(), family = r.family;
    rows.push_back(&r);
  }
  // No change of family follows the last one, so its rows are printed here.
  flush();
  std::fflush(stdout);
}

void printGoals(const HardReport &report, Renderer renderer) {
  bool any = false;
  for (const LevelResult &r : report.levels) {
    if (r.renderer != renderer) continue;
    if (!any) {
      std::printf("\n### ostrel_detect against the goal, every family (%s)\n",
                  rendererName(renderer));
      std::printf(
          "\nGoal: correct at least as often as the best rival less 5 points (at least 80 %% "
          "where no rival is expected to survive), wrong on at most one scene in 40. "
          "*: a measured level (where the failures were first measured).\n");
      std::printf(
          "\n| family | level | ostrel_detect correct %% (wrong %%) | best rival correct %% | "
          "goal: correct %% | met |\n|---|---|---|---|---|---|\n");
      any = true;
    }
    const DetectorCell &o = r.cells[report.ostrel];
    std::string rival;
    const double best = bestRival(report, r, &rival);
    const Goal g = goalOf(*r.level, best, o.scenes);
    const double correct = percent(o.correct, o.scenes);
    // Without the check on scenes, a level where nothing could be placed might pass with 0 %
    // against a goal of 0. For 40 scenes and a best rival at 90 %, 34 right and 1 wrong just meet
    // the goal.
    const bool met = o.scenes > 0 && correct >= g.correctPercent && o.wrong <= g.wrongAllowed;
    std::printf("| %s | %s | %.1f (%.1f) | %.1f (%s) | %.1f | %s |\n", r.family->name.c_str(),
                levelName(*r.level).c_str(), correct, percent(o.wrong, o.scenes), best,
                rival.c_str(), g.correctPercent, met ? "yes" : "no");
  }
  std::fflush(stdout);
}

void printNegatives(const HardReport &report, Renderer renderer) {
  bool any = false;
  for (const NegativeResult &r : report.negatives) {
    if (r.renderer != renderer) continue;
    if (!any) {
      std::printf("\n### Hard negatives: scenes with a false answer (%s)\n",
                  rendererName(renderer));
      std::printf(
          "\nEach look-alike drawn in the marker's place, on the same sheets and in the same "
          "poses as the marker's scenes. A false answer is any answer but the detector's own "
          "marker: where a scene holds it (a rival's marker alone; this library's marker "
          "beside the rivals'), the cell also says in how many scenes it was found.\n");
      std::printf("\n| negative |");
      for (const std::string &d : report.detectors) std::printf(" %s |", d.c_str());
      std::printf("\n|---|");
      for (std::size_t d = 0; d < report.detectors.size(); ++d) std::printf("---|");
      std::printf("\n");
      any = true;
    }
    std::printf("| %s |", r.negative->name.c_str());
    for (const NegativeCell &c : r.cells) {
      if (c.holdsOwn) {
        std::printf(" %d of %d (own marker found in %d) |", c.falseAnswers, c.scenes, c.ownFound);
      } else {
        std::printf(" %d of %d |", c.falseAnswers, c.scenes);
      }
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

void printRendererComparison(const HardReport &report, double points) {
  std::vector<std::string> differing;
  bool any = false;
  for (const LevelResult &a : report.levels) {
    if (a.renderer != Renderer::testkit) continue;
    for (const LevelResult &b : report.levels) {
      // Comparing addresses works because both renderers' results point to the same HardLevel
      // object.
      if (b.renderer != Renderer::opencv || b.level != a.level) continue;
      if (!any) {
        std::printf(
            "\n### The two renderers: correct %% on the same scenes, the test kit's renderer / "
            "the OpenCV renderer\n\n| family | level |");
        for (const std::string &d : report.detectors) std::printf(" %s |", d.c_str());
        std::printf("\n|---|---|");
        for (std::size_t d = 0; d < report.detectors.size(); ++d) std::printf("---|");
        std::printf("\n");
        any = true;
      }
      std::printf("| %s | %s |", a.family->name.c_str(), levelName(*a.level).c_str());
      for (std::size_t d = 0; d < a.cells.size(); ++d) {
        const double pa = percent(a.cells[d].correct, a.cells[d].scenes);
        const double pb = percent(b.cells[d].correct, b.cells[d].scenes);
        std::printf(" %.1f / %.1f |", pa, pb);
        // The unrounded shares are compared, and strictly: with points at 5, 85 against 90 is not
        // listed. The list shows whole numbers, so its entries can look closer or further apart
        // than they are.
        if (std::abs(pa - pb) > points) {
          differing.push_back(a.family->name + " " + a.level->label + ", " + report.detectors[d] +
                              ": " + std::to_string(static_cast<int>(std::lround(pa))) + " / " +
                              std::to_string(static_cast<int>(std::lround(pb))));
        }
      }
      std::printf("\n");
    }
  }
  // Without a level drawn by both renderers there is nothing to compare, so the closing list is
  // left out too.
  if (!any) return;
  std::printf("\nDiffering by more than %g points:", points);
  if (differing.empty()) std::printf(" none.\n");
  std::printf("\n");
  for (const std::string &d : differing) std::printf("- %s\n", d.c_str());
  std::fflush(stdout);
}

}  // namespace ostrel::sweep
