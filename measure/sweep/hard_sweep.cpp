/*
 * Benchmarks marker detectors on families of hard scenes and prints one report at the end.
 * runHardSweep walks the chosen levels; runLevel places a level's scenes once, then for each
 * renderer draws them in parallel batches and runs the detectors one at a time on the calling
 * thread. A detector's position in the list ties its name, cells and rival entry together. The
 * report keeps pointers to families, levels and negatives, which must live until the tables are
 * out. checkHardOptions has to come first, as the sweep checks neither names nor counts.
 */
#include "hard_sweep.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>

#include "family_renderers.h"
#include "family_scenes.h"
#include "write_png.h"

namespace ostrel::sweep {

namespace {

using Clock = std::chrono::steady_clock;
using render::Frame;
using render::PointF;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each level's scenes come from its own seed, so that a level draws the
// same scenes whichever families and levels a run takes.
std::uint64_t levelSeed(std::uint64_t seed, const std::string &family, const std::string &label) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (const char c : family + "/" + label) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h ^ seed;
}

// The pointers refer to elements of the list hardFamilies() returns, so that list has to outlive
// each result that stores one. The order is that list's, not that of the names in the options.
std::vector<const HardFamily *> chosenFamilies(const HardOptions &o) {
  std::vector<const HardFamily *> out;
  for (const HardFamily &f : hardFamilies()) {
    if (o.families.empty() ||
        std::find(o.families.begin(), o.families.end(), f.name) != o.families.end())
      out.push_back(&f);
  }
  return out;
}

// A level named by its label or its 1-based place in its family.
bool names(const std::string &name, const HardLevel &level, std::size_t index) {
  return name == level.label || name == std::to_string(index + 1);
}

bool levelChosen(const HardOptions &o, const HardLevel &level, std::size_t index) {
  if (o.levels.empty()) return true;
  return std::any_of(o.levels.begin(), o.levels.end(),
                     [&](const std::string &l) { return names(l, level, index); });
}

// Makes a label fit for a file name: letters and digits stay, a run of anything else becomes one
// dash, and dashes at either end go. "30 % (ring)" gives "30-ring".
std::string slug(const std::string &text) {
  std::string out;
  for (const char c : text) {
    // isalnum needs a value in the range of unsigned char, while a plain char holding a UTF-8 byte
    // can be negative.
    const bool keep = std::isalnum(static_cast<unsigned char>(c)) != 0;
    if (keep) {
      out += c;
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

int indexOf(const std::vector<Detector> &detectors, const std::string &key) {
  for (std::size_t d = 0; d < detectors.size(); ++d) {
    if (detectors[d].key == key) return static_cast<int>(d);
  }
  return -1;
}

void writeFrame(const std::string &path, const Frame &f) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  imageio::writePng(path, {f.width, f.height, f.pixels});
}

// A scene ostrel_detect got wrong: its frame and, beside it, what the scene
// was, where the truth is and what was answered.
void dumpScene(const std::string &base, const Frame &f, const HardFamily &family,
               const HardLevel &level, Renderer renderer, int index, const LevelSetup &setup,
               const FamilyScene &fs, const Detection &found, const char *what) {
  writeFrame(base + ".png", f);
  // The picture goes first because writeFrame creates the folder this file needs. If the file
  // cannot be opened, the picture stays without its text and the sweep goes on.
  std::FILE *out = std::fopen((base + ".txt").c_str(), "w");
  if (!out) return;
  const scene::CameraScene &b = fs.scene.base;
  std::fprintf(out, "%s: %s, level %s, scene %d, %s\n", what, family.name.c_str(),
               level.label.c_str(), index, rendererName(renderer));
  std::fprintf(out, "frame %dx%d, backdrop %s, paper %.1f, side %.1f px, JPEG %d\n", b.width,
               b.height, scene::backdropName(b.backdrop), b.paper, fs.side, b.jpegQuality);
  if (fs.occluder) {
    std::fprintf(out, "%s over %.1f %% of the ring, hidden corner %d\n",
                 render::occluderName(fs.occluder->occluder.kind),
                 100 * fs.occluder->cover.planeShare, fs.occluder->hiddenCorner);
  }
  if (fs.outsideShare > 0) {
    std::fprintf(out, "%.1f %% of the square outside the frame, %d corners\n",
                 100 * fs.outsideShare, fs.cornersOutside);
  }
  const TruthMap truth = truthOf(setup, fs);
  std::fprintf(out, "truth (outer corners from the dotted one, counter-clockwise):");
  for (const auto &c : ostrelCorners) {
    const PointF t = truth(c[0], c[1]);
    std::fprintf(out, " (%.2f, %.2f)", t.x, t.y);
  }
  for (const Answer &a : found.answers) {
    std::fprintf(out, "\nanswer:");
    for (const PointF &p : a.outer) std::fprintf(out, " (%.2f, %.2f)", p.x, p.y);
  }
  std::fprintf(out, "\n");
  std::fclose(out);
}

// The level's scenes, placed once for every renderer, and what they were.
std::vector<FamilyScene> placeScenes(const LevelSetup &setup, const std::vector<Frame> &photos,
                                     render::Random &random, int asked, SceneNotes &notes) {
  // The shares gathered in notes are sums over the placed scenes; printNotes divides them by
  // notes.placed.
  std::vector<FamilyScene> scenes;
  notes.asked = asked;
  for (int i = 0; i < asked; ++i) {
    // All scenes draw from one generator in turn, so reordering these calls or running them in
    // parallel would change the scenes a seed gives.
    std::optional<FamilyScene> s = familyScene(setup, photos, random, i);
    // A scene that cannot be placed is not retried. The result may be shorter than asked, and
    // later scenes then sit at a lower position than the i they were made with.
    if (!s) continue;
    ++notes.placed;
    notes.sideLow = std::min(notes.sideLow, s->side);
    notes.sideHigh = std::max(notes.sideHigh, s->side);
    if (s->occluder) {
      notes.ringCover += s->occluder->cover.planeShare;
      notes.imageCover += s->occluder->cover.imageShare;
      notes.hiddenCorner += s->occluder->hiddenCorner >= 0;
    }
    notes.cornersOutside += s->cornersOutside;
    notes.outsideShare += s->outsideShare;
    scenes.push_back(std::move(*s));
  }
  return scenes;
}

// Scenes [first, first + count) drawn on a thread each; returns once all are.
std::vector<SceneFrames> drawBatch(Renderer renderer, const LevelSetup &setup,
                                   const std::vector<FamilyScene> &scenes, std::size_t first,
                                   std::size_t count) {
  std::vector<std::future<SceneFrames>> drawing;
  for (std::size_t i = first; i < first + count; ++i) {
    // i is copied because the loop changes it while the threads run. The references stay valid
    // because every future is waited for before this function ends.
    drawing.push_back(std::async(std::launch::async,
                                 [&, i] { return drawFamilyScene(renderer, setup, scenes[i]); }));
  }
  std::vector<SceneFrames> drawn;
  // Collected in launch order, whichever thread finishes first, so that drawn[k] is scene first +
  // k, as runLevel relies on. An exception from a drawing thread comes out here.
  for (auto &f : drawing) drawn.push_back(f.get());
  return drawn;
}

// A detection on a hard negative; true when it is a false answer. Only this
// library's marker, where the scene holds it, is a right answer; a rival's
// answers on a scene that holds its own marker are not counted as false.
bool countNegative(NegativeCell &c, const HardNegative &negative, const Detector &detector,
                   const Detection &found, const Judgement &j) {
  ++c.scenes;
  c.holdsOwn = detector.kind == MarkerKind::ostrel  ? negative.withOwnMarker
               : detector.kind == MarkerKind::aruco ? negative.holdsAruco
                                                    : negative.holdsApriltag;
  if (c.holdsOwn && detector.kind != MarkerKind::ostrel) {
    c.ownFound += !found.answers.empty();
    return false;
  }
  // One answer is forgiven only when the detector's own marker was correctly found. That answer
  // alone gives 1 > 1, not false; with a second one, 2 > 1, false; a single incorrect answer gives
  // 1 > 0, false. However many there are, the scene counts once.
  const bool right = c.holdsOwn && j.correct;
  c.ownFound += right;
  const bool falseAnswer = found.answers.size() > (right ? 1u : 0u);
  c.falseAnswers += falseAnswer;
  return falseAnswer;
}

// A detection on a marker's scene; what went wrong ("miss", "wrong") or null.
const char *countMarker(DetectorCell &c, const Detection &found, const Judgement &j) {
  // Each scene ends as correct, wrong or a miss; misses are not stored but are what is left of
  // scenes after the other two. The time is kept whatever the outcome, so the medians include
  // failed detections.
  ++c.scenes;
  c.seconds.push_back(found.seconds);
  if (j.correct) {
    ++c.correct;
    c.cornerErrors.insert(c.cornerErrors.end(), j.errors, j.errors + 4);
    return nullptr;
  }
  c.wrong += j.answered;
  return j.answered ? "wrong" : "miss";
}

// One level: its scenes placed once, then drawn and detected with each
// renderer.
void runLevel(const HardOptions &o, const std::vector<Detector> &detectors,
              const std::vector<render::Frame> &photos, const std::vector<HardNegative> &negatives,
              const HardFamily &family, const HardLevel &level, HardReport &report) {
  const auto start = Clock::now();
  const HardKnobs knobs = knobsOf(level);
  const LevelSetup setup = levelSetup(knobs, negatives);
  // Large levels take largeScenes and at most three drawing threads. The bound is strict: 2000 x
  // 2000 is exactly 4e6 and still counts as normal.
  const bool large = static_cast<double>(knobs.frameWidth) * knobs.frameHeight > 4e6;
  render::Random random(levelSeed(o.seed, family.name, level.label));
  SceneNotes notes;
  const std::vector<FamilyScene> scenes =
      placeScenes(setup, photos, random, large ? o.largeScenes : o.scenes, notes);
  // The report outlives this level's setup: it points at the sweep's own list.
  const HardNegative *negative = nullptr;
  // A null pointer after this loop means an ordinary marker level; counting, sampling and
  // reporting below all branch on it.
  for (const HardNegative &n : negatives) {
    if (setup.negative && n.name == setup.negative->name) negative = &n;
  }
  // Large frames take a lot of memory while they are drawn.
  const std::size_t threads = std::max(1, large ? std::min(o.threads, 3) : o.threads);
  // The sample: a middle size on a photograph where the level has that many.
  const std::size_t sampleIndex = std::min<std::size_t>(7, scenes.size() - 1);
  const std::size_t ostrel = report.ostrel;
  for (const Renderer renderer : o.renderers) {
    if (renderer == Renderer::opencv && !opencvDraws(knobs)) continue;
    const std::string suffix = renderer == Renderer::opencv ? "-opencv" : "";
    // Both results are built for each renderer but just one is filled and kept: negatives on a
    // hard-negative level, result otherwise. The notes are copied because the renderers share the
    // scenes.
    LevelResult result{&family, &level, renderer, notes,
                       std::vector<DetectorCell>(detectors.size())};
    NegativeResult negatives{&level, negative, renderer,
                             std::vector<NegativeCell>(detectors.size())};
    double detecting = 0;
    // The batch size limits both the drawing threads and the frames held at once. 40 scenes on 6
    // threads make six batches of 6 and a last one of 4.
    for (std::size_t first = 0; first < scenes.size(); first += threads) {
      const std::size_t count = std::min(threads, scenes.size() - first);
      const std::vector<SceneFrames> drawn = drawBatch(renderer, setup, scenes, first, count);
      // This span also takes in judging and writing sample and dump files; the tables use
      // found.seconds instead.
      const auto detectStart = Clock::now();
      for (std::size_t i = first; i < first + count; ++i) {
        const FamilyScene &fs = scenes[i];
        const SceneFrames &frames = drawn[i - first];
        if (i == sampleIndex && !o.sample.empty()) {
          const std::string name = o.sample + "/" + family.name + "-" + slug(level.label) + suffix;
          writeFrame(name + ".png", frames.of(MarkerKind::ostrel));
          if (!negative) writeFrame(name + "-aruco.png", frames.of(MarkerKind::aruco));
        }
        const TruthMap truth = truthOf(setup, fs);
        for (std::size_t d = 0; d < detectors.size(); ++d) {
          const Detector &detector = detectors[d];
          const Frame &frame = frames.of(detector.kind);
          const Detection found = detector.detect(frame);
          const Judgement j =
              judge(detector, found, truth, fs.side, idOf(detector.kind, fs.idDraw));
          const char *what = nullptr;
          if (negative) {
            if (countNegative(negatives.cells[d], *negative, detector, found, j)) what = "false";
          } else {
            what = countMarker(result.cells[d], found, j);
          }
          if (what && d == ostrel && !o.dump.empty()) {
            dumpScene(o.dump + "/" + family.name + "/" + slug(level.label) + suffix + "-scene" +
                          std::to_string(i) + "-" + what,
                      frame, family, level, renderer, static_cast<int>(i), setup, fs, found, what);
          }
        }
      }
      detecting += secondsSince(detectStart);
    }
    const char *renderedBy = renderer == Renderer::opencv ? ", OpenCV renderer" : "";
    if (negative) {
      // Printed before the move below, which takes away the cells read here.
      std::fprintf(stderr, "%s / %s%s: %zu scenes, ostrel_detect false on %d\n",
                   family.name.c_str(), level.label.c_str(), renderedBy, scenes.size(),
                   negatives.cells[ostrel].falseAnswers);
      report.negatives.push_back(std::move(negatives));
    } else {
      const DetectorCell &c = result.cells[ostrel];
      std::fprintf(stderr, "%s / %s%s: ostrel_detect right on %d of %d, wrong on %d\n",
                   family.name.c_str(), level.label.c_str(), renderedBy, c.correct, c.scenes,
                   c.wrong);
      report.levels.push_back(std::move(result));
    }
    // The first time runs from the start of the level, with placement and earlier renderers
    // included; the second restarts with each renderer.
    std::fprintf(stderr, "  (%.1f s so far, %.1f s of it detecting)\n", secondsSince(start),
                 detecting);
  }
}

}  // namespace

bool checkHardOptions(const HardOptions &o) {
  // Families are checked before levels because chosenFamilies passes over unknown names without a
  // word, and the level check builds on its list.
  for (const std::string &name : o.families) {
    if (!findFamily(name)) {
      std::fprintf(stderr, "ostrel-detection-sweep: no family \"%s\"; the families:", name.c_str());
      for (const HardFamily &f : hardFamilies()) std::fprintf(stderr, " %s", f.name.c_str());
      std::fprintf(stderr, "\n");
      return false;
    }
  }
  for (const std::string &l : o.levels) {
    bool found = false;
    // One match in any chosen family is enough. With unnumbered labels and families of 5 and 8
    // levels, "7" is accepted and only the second family runs it.
    for (const HardFamily *f : chosenFamilies(o)) {
      for (std::size_t i = 0; i < f->levels.size(); ++i) found = found || names(l, f->levels[i], i);
    }
    if (!found) {
      std::fprintf(stderr, "ostrel-detection-sweep: no level \"%s\" in the chosen families\n",
                   l.c_str());
      return false;
    }
  }
  return o.scenes >= 1 && o.largeScenes >= 1 && o.threads >= 1;
}

void runHardSweep(const HardOptions &o, const std::vector<Detector> &detectors,
                  const std::vector<render::Frame> &photos) {
  const auto start = Clock::now();
  HardReport report;
  for (const Detector &d : detectors) report.detectors.push_back(d.name);
  // These positions index the cells of every result unchecked, so the detector list has to hold
  // both keys.
  report.ostrel = indexOf(detectors, "ostrel_detect");
  report.arucoPlain = indexOf(detectors, "aruco_detectMarkers");
  for (std::size_t d = 0; d < detectors.size(); ++d) {
    if (detectors[d].kind != MarkerKind::ostrel) report.rivals.push_back(static_cast<int>(d));
  }
  // Made once for all levels. Results point into this vector, so it must stay unchanged until the
  // tables are printed.
  const std::vector<HardNegative> negatives = hardNegatives(o.seed);

  std::printf(
      "\nHard families: %d scenes a level (%d for frames above 4 megapixels), seed %llu; "
      "every scene drawn with this library's marker, ArUco 4x4 and AprilTag 36h11; scenes "
      "drawn on %d threads, every detection on one thread with nothing else running.\n",
      o.scenes, o.largeScenes, static_cast<unsigned long long>(o.seed), o.threads);
  for (const Renderer renderer : o.renderers) {
    if (renderer != Renderer::opencv) continue;
    std::printf(
        "\nThe OpenCV renderer draws the families without lens distortion, rolling shutter, "
        "larger frames or hard negatives; it leaves out:");
    for (const HardFamily *f : chosenFamilies(o)) {
      // One level that cannot be drawn, chosen or not, puts the family on this list; runLevel
      // decides level by level, so its other levels are still drawn.
      bool all = true;
      for (const HardLevel &l : f->levels) all = all && opencvDraws(knobsOf(l));
      if (!all) std::printf(" %s", f->name.c_str());
    }
    std::printf("\n");
  }
  // Progress goes to stderr during the run; flushing here puts the introduction out before it.
  std::fflush(stdout);

  // Running a family's levels one after another keeps their results adjacent, as printFamilyTables
  // needs.
  for (const HardFamily *family : chosenFamilies(o)) {
    for (std::size_t i = 0; i < family->levels.size(); ++i) {
      if (!levelChosen(o, family->levels[i], i)) continue;
      runLevel(o, detectors, photos, negatives, *family, family->levels[i], report);
    }
  }
  std::printf(
      "\nCorrect: all four outer corners within max(4 px, 6 %% of the side) of the truth, in "
      "the right order, with the drawn id; where the frame's edge cuts the marker the corners "
      "outside it are the true ones there (which the rivals cannot report). Time: the median "
      "of one detection, and its ratio to the median of cv::aruco::detectMarkers on the same "
      "scenes. *: a measured level (where the failures were first measured).\n");
  for (const Renderer renderer : o.renderers) {
    printFamilyTables(report, renderer);
    printGoals(report, renderer);
    printNegatives(report, renderer);
  }
  if (o.renderers.size() > 1) printRendererComparison(report, 5.0);
  std::printf("\nRun time: %.0f s\n", secondsSince(start));
  std::fflush(stdout);
}

}  // namespace ostrel::sweep
