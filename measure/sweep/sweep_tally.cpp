/*
 * Turns the counts and samples of a Tally into Markdown tables on standard output. Each table
 * merges raw cells first and takes percentages or percentiles afterwards, so an "all" column
 * weighs each frame alike instead of averaging the columns beside it. The Tally has to be filled
 * before printing; the two print functions only read it. Its per-detector vectors share one index,
 * which is also the row order of the tables.
 */
#include "sweep_tally.h"

#include <algorithm>
#include <cstdio>

namespace ostrel::sweep {

using scene::backdropName;
using scene::backdrops;

// Takes the samples by value, so that sorting leaves the caller's order alone.
double percentile(std::vector<double> v, double p) {
  // Has to come first: for an empty vector v.size() - 1 would wrap round to a huge index.
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  // Adding 0.5 before the cast rounds to the nearest index. Four values at p = 0.5 give 1.5 + 0.5
  // = 2, the upper of the middle two; twenty values at p = 0.95 give 18.55, so index 18, the
  // second largest.
  const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
  return v[k];
}

namespace {

// An empty cell gives 0 instead of a division by zero. Starting with 100.0 keeps the sum in
// floating point: 1 of 8 is 12.5.
double percent(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

// Joins the sample lists whole, because the percentile of a merged cell can't be worked out from
// the percentiles of its parts. A sample list added to Cell must be joined here too, or the merged
// columns will miss it.
void append(Cell &into, const Cell &c) {
  into.frames += c.frames, into.correct += c.correct, into.wrong += c.wrong;
  into.work.add(c.work);
  into.cornerErrors.insert(into.cornerErrors.end(), c.cornerErrors.begin(), c.cornerErrors.end());
  into.rotationDeg.insert(into.rotationDeg.end(), c.rotationDeg.begin(), c.rotationDeg.end());
  into.translationPercent.insert(into.translationPercent.end(), c.translationPercent.begin(),
                                 c.translationPercent.end());
  into.seconds.insert(into.seconds.end(), c.seconds.begin(), c.seconds.end());
}

// Merges the three backdrops of one detector at one size band; the 3 is the backdrop dimension of
// Tally::cells.
Cell band(const Tally &t, std::size_t d, int b) {
  Cell all;
  for (int k = 0; k < 3; ++k) append(all, t.cells[d][k][b]);
  return all;
}

// Samples arrive band by band, but that order doesn't matter to percentile, which sorts its own
// copy.
Cell everything(const Tally &t, std::size_t d) {
  Cell all;
  for (int b = 0; b < bandCount; ++b) append(all, band(t, d, b));
  return all;
}

// Rows under this header must print two labels, bandCount cells and one "all" cell, eight columns
// in total.
void bandHeader(const char *first, const char *second) {
  std::printf("\n| %s | %s |", first, second);
  for (const SizeBand &b : sizeBands) std::printf(" %g-%g px |", b.low, b.high);
  std::printf(" all |\n|---|---|");
  // Runs one step past the bands to give the "all" column its separator.
  for (int b = 0; b <= bandCount; ++b) std::printf("---|");
  std::printf("\n");
}

}  // namespace

// Keeps a peak, not a sum, of the work: frames of 5, 9 and 7 units leave 9.
void WorkTally::add(const WorkReport &r) {
  most = std::max(most, r.work);
  budgetSpent += r.budgetSpent;
}

// Takes the larger of two peaks and the sum of the budget counts, so tallies can be merged in any
// order with the same result.
void WorkTally::add(const WorkTally &t) {
  most = std::max(most, t.most);
  budgetSpent += t.budgetSpent;
}

// The vectors are sized from the member detectors, since names has already been moved from. This
// relies on detectors being declared before cells and free in Tally, as members are initialised in
// that order. reportsWork needs one entry per detector, because printTables indexes it by
// detector.
Tally::Tally(std::vector<std::string> names, std::vector<bool> reportsWork)
    : detectors(std::move(names)),
      countsWork(std::move(reportsWork)),
      cells(detectors.size()),
      free(detectors.size()) {}

// framesPerCell and freeFrames appear only in the headings; the percentages divide by the frames
// counted in the cells.
void printTables(const Tally &t, int framesPerCell, int freeFrames) {
  std::printf("\n### Correct answers (%% of scenes; %d scenes per size and backdrop)\n",
              framesPerCell);
  std::printf(
      "\nCorrect: all four outer corners within max(4 px, 6%% of the side) of the truth, "
      "in the right order. In brackets: wrong answers (%% of scenes).\n");
  bandHeader("detector", "backdrop");
  for (std::size_t d = 0; d < t.detectors.size(); ++d) {
    for (int k = 0; k < 3; ++k) {
      // Gathers this row's bands for its last column. Bands with 10 of 10 and 0 of 30 correct give
      // 25.0 there, not the 50.0 that averaging the two percentages would give.
      Cell all;
      std::printf("| %s | %s |", t.detectors[d].c_str(), backdropName(backdrops[k]));
      for (int b = 0; b < bandCount; ++b) {
        const Cell &c = t.cells[d][k][b];
        append(all, c);
        std::printf(" %.1f (%.1f) |", percent(c.correct, c.frames), percent(c.wrong, c.frames));
      }
      std::printf(" %.1f (%.1f) |\n", percent(all.correct, all.frames),
                  percent(all.wrong, all.frames));
    }
  }

  std::printf("\n### Corner error of correct answers (pixels: median / 95th percentile)\n");
  bandHeader("detector", "all backdrops");
  for (std::size_t d = 0; d < t.detectors.size(); ++d) {
    // The second label stays blank, as the backdrops are merged but bandHeader always makes two
    // label columns.
    std::printf("| %s | |", t.detectors[d].c_str());
    for (int b = 0; b < bandCount; ++b) {
      const Cell c = band(t, d, b);
      std::printf(" %.2f / %.2f |", percentile(c.cornerErrors, 0.5),
                  percentile(c.cornerErrors, 0.95));
    }
    const Cell all = everything(t, d);
    std::printf(" %.2f / %.2f |\n", percentile(all.cornerErrors, 0.5),
                percentile(all.cornerErrors, 0.95));
  }

  std::printf("\n### Pose error, correct answers with sides of 100 px and more, known camera\n");
  std::printf(
      "\n| detector | poses | rotation median | rotation 95%% | translation median | "
      "translation 95%% |\n|---|---|---|---|---|---|\n");
  for (std::size_t d = 0; d < t.detectors.size(); ++d) {
    // No size limit is applied here: the 100 px rule must already hold for the samples in the
    // cells. Without samples the errors print as 0.000, so the poses column is what tells no data
    // from no error.
    const Cell all = everything(t, d);
    std::printf("| %s | %zu | %.3f° | %.3f° | %.3f %% | %.3f %% |\n", t.detectors[d].c_str(),
                all.rotationDeg.size(), percentile(all.rotationDeg, 0.5),
                percentile(all.rotationDeg, 0.95), percentile(all.translationPercent, 0.5),
                percentile(all.translationPercent, 0.95));
  }

  std::printf("\n### Marker-free frames (%d): frames with any answer\n", freeFrames);
  std::printf("\n| detector |");
  std::vector<std::string> categories;
  // The first detector's map supplies the columns, in the sorted key order of std::map.
  if (!t.free.empty()) {
    for (const auto &[name, cell] : t.free[0]) categories.push_back(name);
  }
  for (const std::string &c : categories) std::printf(" %s |", c.c_str());
  std::printf(" all |\n|---|");
  for (std::size_t i = 0; i <= categories.size(); ++i) std::printf("---|");
  std::printf("\n");
  for (std::size_t d = 0; d < t.detectors.size(); ++d) {
    std::printf("| %s |", t.detectors[d].c_str());
    int frames = 0, answered = 0;
    for (const std::string &c : categories) {
      // at() throws std::out_of_range if a detector lacks one of the first detector's categories,
      // so all maps need the same keys; a category found only in a later detector would not be
      // printed.
      const FreeCell &f = t.free[d].at(c);
      frames += f.frames, answered += f.answered;
      std::printf(" %d of %d |", f.answered, f.frames);
    }
    std::printf(" %d of %d |\n", answered, frames);
  }

  std::printf("\n### Time per frame, one thread (ms: median / mean / 99th percentile)\n");
  std::printf("\n| detector | scenes with a marker | marker-free frames |\n|---|---|---|\n");
  for (std::size_t d = 0; d < t.detectors.size(); ++d) {
    const Cell all = everything(t, d);
    std::vector<double> freeSeconds;
    for (const auto &[name, f] : t.free[d])
      freeSeconds.insert(freeSeconds.end(), f.seconds.begin(), f.seconds.end());
    // Converts seconds to milliseconds. It returns a std::string so that the text of both calls
    // lives until the printf using their c_str() pointers has finished.
    auto row = [](const std::vector<double> &s) {
      double mean = 0;
      for (double v : s) mean += v;
      // Without this test an empty list would divide 0 by 0 and print a NaN.
      mean = s.empty() ? 0 : mean / s.size();
      char text[96];
      std::snprintf(text, sizeof text, "%.2f / %.2f / %.2f", 1e3 * percentile(s, 0.5), 1e3 * mean,
                    1e3 * percentile(s, 0.99));
      return std::string(text);
    };
    std::printf("| %s | %s | %s |\n", t.detectors[d].c_str(), row(all.seconds).c_str(),
                row(freeSeconds).c_str());
  }

  std::printf("\n### Work units, detectors that count them (most in one frame)\n");
  std::printf(
      "\n| detector | scenes with a marker | marker-free frames | frames that spent the budget "
      "|\n|---|---|---|---|\n");
  for (std::size_t d = 0; d < t.detectors.size(); ++d) {
    if (!t.countsWork[d]) continue;
    const Cell all = everything(t, d);
    // Kept apart from the marker scenes because the two peaks have their own columns; only the
    // budget counts are added together.
    WorkTally free;
    for (const auto &[name, f] : t.free[d]) free.add(f.work);
    // The casts match %lld on platforms where std::int64_t is long rather than long long.
    std::printf("| %s | %lld | %lld | %d |\n", t.detectors[d].c_str(),
                static_cast<long long>(all.work.most), static_cast<long long>(free.most),
                all.work.budgetSpent + free.budgetSpent);
  }
  std::fflush(stdout);
}

// Prints two groups of rows from the same cells, then one summary line over all of them.
void printIdTables(const Tally &t, int framesPerCell) {
  std::printf(
      "\n### Id markers (the same scenes, each with a random id; %d per size and backdrop)\n",
      framesPerCell);
  std::printf(
      "\nostrel_detect: correct = corners as above and the right id, %% of scenes; in brackets "
      "unread (id -1, corners right) %% and wrong ids (count). findPattern: %% of scenes with "
      "the answer it gives on the plain marker.\n");
  bandHeader("measure", "backdrop");
  IdCell total;
  // Must cover each field of IdCell, or the "all" column and the summary would show too little.
  auto add = [](IdCell &into, const IdCell &c) {
    into.frames += c.frames, into.correct += c.correct, into.unread += c.unread;
    into.wrongId += c.wrongId, into.otherAnswers += c.otherAnswers;
    into.samePattern += c.samePattern, into.nearPattern += c.nearPattern;
    into.lostPattern += c.lostPattern, into.gainedPattern += c.gainedPattern;
    into.otherPattern += c.otherPattern;
    into.seconds.insert(into.seconds.end(), c.seconds.begin(), c.seconds.end());
  };
  for (int k = 0; k < 3; ++k) {
    IdCell all;
    std::printf("| ostrel_detect id | %s |", backdropName(backdrops[k]));
    for (int b = 0; b < bandCount; ++b) {
      const IdCell &c = t.ids[k][b];
      add(all, c);
      // The wrong ids are printed as a plain count, so a single one can't vanish in rounding.
      std::printf(" %.1f (%.1f, %d) |", percent(c.correct, c.frames), percent(c.unread, c.frames),
                  c.wrongId);
    }
    // Only this loop feeds total. The next one visits the same cells again, and adding there as
    // well would double the summary's counts.
    add(total, all);
    std::printf(" %.1f (%.1f, %d) |\n", percent(all.correct, all.frames),
                percent(all.unread, all.frames), all.wrongId);
  }
  for (int k = 0; k < 3; ++k) {
    IdCell all;
    std::printf("| findPattern same | %s |", backdropName(backdrops[k]));
    for (int b = 0; b < bandCount; ++b) {
      const IdCell &c = t.ids[k][b];
      add(all, c);
      std::printf(" %.1f |", percent(c.samePattern, c.frames));
    }
    std::printf(" %.1f |\n", percent(all.samePattern, all.frames));
  }
  std::printf(
      "\n- all scenes: %d; correct %d (%.2f %%), unread %d, wrong ids %d, answers elsewhere %d; "
      "findPattern same %d (%.2f %%), within a pixel %d, lost %d, gained %d, other %d; "
      "ostrel_detect %.2f ms median\n",
      total.frames, total.correct, percent(total.correct, total.frames), total.unread,
      total.wrongId, total.otherAnswers, total.samePattern,
      percent(total.samePattern, total.frames), total.nearPattern, total.lostPattern,
      total.gainedPattern, total.otherPattern, 1e3 * percentile(total.seconds, 0.5));
  std::fflush(stdout);
}

}  // namespace ostrel::sweep
