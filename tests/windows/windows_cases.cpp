// Writes the frames and calls that the Windows DLL must answer exactly as the
// Linux library does, runs them here on the Linux library, and afterwards
// compares both sides' answers.
//
//   windows_cases generate <folder>
//   windows_cases compare <folder> <Windows results file> [--require-found]
//   windows_cases compare-detector <folder> <Windows detector results file>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board_render.h"
#include "case_files.h"
#include "case_set.h"
#include "core/marker_design.h"
#include "core/marker_ids.h"
#include "detector_answers.h"
#include "filters/filter_rules.h"
#include "frame_patterns.h"
#include "ostrel/detector.h"
#include "ostrel/ostrel.h"
#include "render.h"

namespace ostrel::windows {

namespace {

using render::Frame;
using render::grey;
using render::Random;

// The Linux library's own detector functions, for detector_answers.c.
const DetectorFunctions nativeFunctions = {
    ostrel_detector_create, ostrel_detector_destroy, ostrel_find_pattern,
    ostrel_options_init,    ostrel_detect,           ostrel_detector_report,
    ostrel_estimate_pose,   ostrel_error_string,     ostrel_estimate_board_pose,
    ostrel_calibrate_camera};

// Collects the calls, writes each frame once, and runs every call on the
// Linux library as it is added, so the recorded results follow the very
// same sequence the host will run. Every find with a frame also runs the
// detector interface on it, as the host does after its find.
class CaseBuilder {
 public:
  explicit CaseBuilder(std::string folder)
      : folder_(std::move(folder)),
        detectorResults_(std::fopen((folder_ + "/" + linuxDetectorResultsFile).c_str(), "w")),
        detector_(nativeFunctions.create()) {
    if (detectorResults_ && detector_) {
      answerFixedCalls(&nativeFunctions, detector_, detectorResults_, &tally_);
    }
  }
  ~CaseBuilder() {
    nativeFunctions.destroy(detector_);
    if (detectorResults_) std::fclose(detectorResults_);
  }
  CaseBuilder(const CaseBuilder &) = delete;
  CaseBuilder &operator=(const CaseBuilder &) = delete;

  void init(int width, int height) {
    Call call;
    call.kind = Call::Kind::init, call.width = width, call.height = height;
    calls_.push_back(call);
    initOstrel(width, height);
  }

  void finish() {
    Call call;
    call.kind = Call::Kind::finish;
    calls_.push_back(call);
    finishOstrel();
  }

  // findPattern on the frame at its own size.
  void find(const Frame &frame) { findAs(frame, frame.width, frame.height, "both"); }

  // findPattern on the frame, passing the given size (which may differ from
  // the frame's: the file always holds enough bytes for the size passed) and
  // possibly a null output array.
  void findAs(const Frame &frame, int width, int height, const std::string &outputs) {
    const std::string name = saveFrame(frame, width, height);
    run(name, width, height, outputs, frameBytes_.data());
  }

  // findPattern with a null image.
  void findWithoutImage(int width, int height) { run("-", width, height, "both", nullptr); }

  // The calibration from the board's views the detector answers kept.
  void calibrate() {
    if (detectorResults_) answerCalibration(&nativeFunctions, detectorResults_, &tally_);
  }

  bool write() {
    const bool detectorWritten =
        detectorResults_ && detector_ && tally_.failures == 0 && std::fflush(detectorResults_) == 0;
    return detectorWritten && writeCalls(folder_ + "/" + casesFile, calls_) &&
           writeResults(folder_ + "/" + linuxResultsFile, results_);
  }
  const DetectorTally &tally() const { return tally_; }
  int finds() const { return static_cast<int>(results_.size()); }
  int found() const {
    int n = 0;
    for (const FindResult &r : results_) n += r.result == 1;
    return n;
  }

 private:
  std::string saveFrame(const Frame &frame, int width, int height) {
    // Pads with grey when the size passed asks for more bytes than the frame has.
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
    frameBytes_ = frame.pixels;
    if (frameBytes_.size() < bytes) frameBytes_.resize(bytes, 128);
    char name[32];
    std::snprintf(name, sizeof name, "frame%04d.rgb", nextId_);
    std::ofstream(folder_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char *>(frameBytes_.data()),
               static_cast<std::streamsize>(bytes));
    return name;
  }

  void run(const std::string &frame, int width, int height, const std::string &outputs,
           const std::uint8_t *image) {
    Call call;
    call.kind = Call::Kind::find, call.id = nextId_++, call.width = width, call.height = height;
    call.frame = frame, call.outputs = outputs;
    calls_.push_back(call);

    FindResult r;
    r.id = call.id;
    for (int i = 0; i < 8; ++i) {
      r.outX[i] = presetOutput(r.id, i), r.outY[i] = presetOutput(r.id, 8 + i);
    }
    r.result = findPattern(outputs == "nox" ? nullptr : r.outX, outputs == "noy" ? nullptr : r.outY,
                           image, width, height);
    results_.push_back(r);
    if (image != nullptr) answerWithDetector(frame, call.id, image, width, height);
  }

  // The frame's grey plane, by the library's own conversion, goes beside the
  // frame for the host's GRAY8 calls.
  void answerWithDetector(const std::string &frame, int id, const std::uint8_t *rgb, int width,
                          int height) {
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < grey.size(); ++i) {
      grey[i] = grayOf(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }
    const std::string name = frame.substr(0, frame.rfind('.')) + ".grey";
    std::ofstream(folder_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char *>(grey.data()),
               static_cast<std::streamsize>(grey.size()));
    if (detectorResults_ && detector_) {
      answerFrame(&nativeFunctions, detector_, detectorResults_, id, rgb, grey.data(), width,
                  height, &tally_);
    }
  }

  std::string folder_;
  std::vector<Call> calls_;
  std::vector<FindResult> results_;
  std::vector<std::uint8_t> frameBytes_;
  int nextId_ = 1;
  std::FILE *detectorResults_;
  ostrel_detector *detector_;
  DetectorTally tally_{};
};

std::uint8_t randomByte(Random &random) { return static_cast<std::uint8_t>(random.next() >> 56); }

// Calls made in the wrong order or with wrong arguments, all of which must
// return 0 and leave the outputs alone.
void addWrongCalls(CaseBuilder &cases, Random &random) {
  const Frame frame = render::blobFrame(40, 30, 6, random.next());
  cases.find(frame);  // before any initOstrel
  cases.finish();     // finishing what was never started
  cases.find(frame);
  for (const auto &[w, h] : {std::pair{0, 30}, {40, 0}, {-40, 30}, {70000, 2}, {30000, 30000}}) {
    cases.init(w, h);  // refused: the library stays uninitialised
    cases.find(frame);
  }
  cases.init(40, 30);
  cases.findAs(frame, 41, 30, "both");
  cases.findAs(frame, 40, 29, "both");
  cases.findAs(frame, 30, 40, "both");
  cases.findWithoutImage(40, 30);
  cases.findAs(frame, 40, 30, "nox");
  cases.findAs(frame, 40, 30, "noy");
  cases.find(frame);
  cases.finish();
  cases.find(frame);  // after finishOstrel
}

// Frames too small to hold a marker, down to a single pixel.
void addTinyFrames(CaseBuilder &cases, Random &random) {
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 9},  {9, 1},  {2, 2},  {3, 3},
                                       {4, 4}, {5, 5},  {6, 6},  {6, 40}, {40, 6},
                                       {7, 7}, {7, 30}, {30, 7}, {8, 8},  {9, 11}};
  for (const auto &[w, h] : sizes) {
    cases.init(w, h);
    cases.find(render::noiseFrame(w, h, random.next(), 0, 255, true));
    cases.find(render::checkerboardFrame(w, h, 1, grey(0), grey(255)));
    cases.find(render::uniformFrame(w, h, grey(57)));
    cases.finish();
  }
}

// Frames without a marker at one size, with a wrong size in between.
void addPlainFrames(CaseBuilder &cases, Random &random, int width, int height) {
  cases.find(render::uniformFrame(width, height, grey(57)));
  cases.find(render::uniformFrame(width, height,
                                  {randomByte(random), randomByte(random), randomByte(random)}));
  cases.find(render::noiseFrame(width, height, random.next(), 0, 255, true));
  for (int i = 0; i < 3; ++i) {
    cases.find(render::blobFrame(width, height, 4 + static_cast<int>(random.next() % 20),
                                 random.next(), grey(randomByte(random))));
  }
  for (int i = 0; i < 3; ++i) {
    // Steps across the weak and strong edge thresholds, at every direction.
    const std::uint8_t left = randomByte(random);
    const auto right = static_cast<std::uint8_t>((left + 20 + random.next() % 180) % 256);
    cases.find(stepFrame(width, height, random.uniform(0, 360), left, right));
  }
  cases.find(rampFrame(width, height, random.uniform(0, 360), random.uniform(0.2, 12),
                       randomByte(random)));
  cases.find(render::checkerboardFrame(width, height, 2 + static_cast<int>(random.next() % 30),
                                       grey(randomByte(random)), grey(randomByte(random))));
  const Frame clutter = render::blobFrame(width, height, 12, random.next());
  cases.findAs(clutter, width + 1, height, "both");
  cases.find(clutter);
  cases.find(clutter);  // the same frame twice gives the same answer
}

// Rendered markers at random poses, rings, backgrounds and camera effects.
void addMarkerFrames(CaseBuilder &cases, Random &random, int width, int height, int count) {
  const double shortest = std::min(width, height);
  if (shortest < 48) return;
  for (int i = 0; i < count; ++i) {
    render::MarkerParams p;
    p.width = width, p.height = height;
    p.size = random.uniform(0.25, 0.45) * shortest;
    p.centerX = random.uniform(p.size, width - p.size);  // room for the dot
    p.centerY = random.uniform(p.size, height - p.size);
    p.rotationDeg = random.uniform(0, 360);
    p.tiltX = random.uniform(-0.3, 0.3);
    p.tiltY = random.uniform(-0.3, 0.3);
    p.ringWidth = random.uniform(0.18, 0.3);
    p.ring =
        grey(static_cast<std::uint8_t>(i % 4 == 3 ? random.next() % 40 : 90 + random.next() % 80));
    p.dotRadius = std::max(1.5, p.size * random.uniform(0.03, 0.06));
    p.background.kind = static_cast<render::BackgroundKind>(random.next() % 3);
    p.background.colour = grey(static_cast<std::uint8_t>(200 + random.next() % 56));
    p.background.seed = random.next();
    p.effects.blurSigma = random.uniform(0, 1.2);
    p.effects.noiseSigma = random.uniform(0, 6);
    p.effects.lightGradient = random.uniform(0, 0.3);
    p.effects.lightAngleDeg = random.uniform(0, 360);
    p.effects.noiseSeed = random.next();
    p.supersample = 2;
    cases.find(render::renderMarker(p).frame);
  }
}

// The printed marker as ostrel_detect looks for it (grey ring a quarter of
// the side wide, white inside but for the black cells of a random id, black
// dot), at random poses and camera effects, so that the sub-pixel corners,
// ids and poses are compared on many answers, not only on findPattern's
// frames.
render::MarkerParams printedMarker(Random &random, int width, int height, double side) {
  render::MarkerParams p;
  p.width = width, p.height = height;
  p.size = side;
  p.centerX = random.uniform(0.8 * side, width - 0.8 * side);
  p.centerY = random.uniform(0.8 * side, height - 0.8 * side);
  p.rotationDeg = random.uniform(0, 360);
  p.tiltX = random.uniform(-0.35, 0.35);
  p.tiltY = random.uniform(-0.35, 0.35);
  p.ringWidth = markerDesign.ringWidth;
  p.ring = grey(markerDesign.ringGrey);
  p.inside = grey(markerDesign.paperGrey);
  p.dotRadius = markerDesign.dotRadius * side;
  p.dotColour = grey(markerDesign.dotGrey);
  p.cells = markerCodewords[random.next() % markerIdCount];
  p.cellStart = markerDesign.gridStart();
  p.cellSide = markerDesign.cellSide();
  p.cellColour = grey(markerDesign.cellGrey);
  p.background.colour = grey(static_cast<std::uint8_t>(235 + random.next() % 21));
  p.effects.blurSigma = random.uniform(0.3, 1.5);
  p.effects.noiseSigma = random.uniform(0, 4);
  p.effects.lightGradient = random.uniform(0, 0.25);
  p.effects.lightAngleDeg = random.uniform(0, 360);
  p.effects.noiseSeed = random.next();
  p.supersample = 2;
  return p;
}

void addPrintedMarkerFrames(CaseBuilder &cases, Random &random, int width, int height, int count) {
  const double shortest = std::min(width, height);
  if (shortest < 64) return;
  for (int i = 0; i < count; ++i) {
    const double side = std::max(40.0, random.uniform(0.2, 0.55) * shortest);
    cases.find(render::renderMarker(printedMarker(random, width, height, side)).frame);
  }
}

// Two printed markers in one frame, one in each half, so that the order of
// several answers is compared too.
void addTwoMarkerFrames(CaseBuilder &cases, Random &random, int width, int height, int count) {
  for (int i = 0; i < count; ++i) {
    const double side = random.uniform(0.2, 0.3) * std::min(width / 2, height);
    render::MarkerParams left = printedMarker(random, width / 2, height, side);
    render::MarkerParams right = printedMarker(random, width / 2, height, side);
    left.width = right.width = width;
    right.centerX += width / 2;
    const Frame a = render::renderMarker(left).frame;
    Frame both = render::renderMarker(right).frame;
    for (int y = 0; y < height; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * width * 3;
      std::copy_n(a.pixels.begin() + static_cast<std::ptrdiff_t>(row), (width / 2) * 3,
                  both.pixels.begin() + static_cast<std::ptrdiff_t>(row));
    }
    cases.find(both);
  }
}

// A marker just bright enough to be found: its background converts to grey
// 96 when rounding to nearest and to 95, too dark to be found, when rounding
// down. A host whose floating-point modes reached the detection would lose it.
void addRoundingSensitiveFrame(CaseBuilder &cases) {
  render::MarkerParams dark;
  dark.width = 320, dark.height = 240, dark.centerX = 160.5, dark.centerY = 120.5;
  dark.size = 100, dark.supersample = 1;
  dark.ring = {50, 50, 55};
  dark.inside = dark.background.colour = {80, 95, 145};
  cases.find(render::renderMarker(dark).frame);
}

// Views of the board that detector_answers.c asks the board's pose of
// (answerBoard), tilted, through a lens with barrel distortion, enough of
// them for the calibration it runs at the end.
void addBoardFrames(CaseBuilder &cases, Random &random) {
  render::BoardPage page{297, 210, {}};
  for (const ostrel_board_marker &m : answerBoard) page.markers.push_back({m.id, m.x, m.y, m.side});
  const render::BoardCamera camera{640, 480, {560, 561, 322.5, 236.5, -0.2, 0.05}};
  const render::BoardRenderer renderer(camera, page);
  render::ViewRange range;
  range.tiltMinDeg = 15, range.tiltMaxDeg = 45, range.fillMin = 0.5, range.fillMax = 0.85;
  cases.init(camera.width, camera.height);
  for (int v = 0; v < 14; ++v) {
    render::BoardShot shot;
    shot.pose = render::randomBoardPose(camera, page, range, random);
    if (v % 4 == 3) shot.cards = render::cardsOver(page, {1, 6, 8, 11});
    shot.effects.blurSigma = random.uniform(0.5, 1.1);
    shot.effects.noiseSigma = random.uniform(0.5, 3);
    shot.effects.noiseSeed = random.next();
    shot.supersample = 2;
    cases.find(renderer.draw(shot));
  }
  cases.finish();
}

}  // namespace

int generate(const std::string &folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  CaseBuilder cases(folder);
  Random random(20261222);

  addWrongCalls(cases, random);
  addTinyFrames(cases, random);
  const std::pair<int, int> sizes[] = {{160, 120}, {161, 121}, {320, 240}, {97, 203},  {255, 63},
                                       {333, 217}, {64, 64},   {640, 480}, {1001, 47}, {200, 200}};
  for (const auto &[w, h] : sizes) {
    cases.init(w, h);
    addPlainFrames(cases, random, w, h);
    addMarkerFrames(cases, random, w, h, 14);
    addPrintedMarkerFrames(cases, random, w, h, 5);
    if (w >= 320 && h >= 240) addTwoMarkerFrames(cases, random, w, h, 3);
    if (w == 320 && h == 240) addRoundingSensitiveFrame(cases);
    cases.finish();
  }
  // A second initOstrel without finishOstrel in between replaces the buffers.
  cases.init(50, 50);
  cases.init(160, 120);
  addMarkerFrames(cases, random, 160, 120, 10);
  cases.finish();
  addBoardFrames(cases, random);
  cases.calibrate();

  if (cases.tally().failures) {
    std::fprintf(stderr, "%d detector calls failed on the Linux library (lines marked WRITTEN)\n",
                 cases.tally().failures);
  }
  if (!cases.write()) {
    std::fprintf(stderr, "could not write the case files into %s\n", folder.c_str());
    return 1;
  }
  const DetectorTally &t = cases.tally();
  std::printf(
      "linux library: %d frames, %d found; detector interface: %d frames, %d lines, %d found, %d "
      "markers, %d poses, %d board poses, %d board views calibrated, %d budgets spent; written to "
      "%s\n",
      cases.finds(), cases.found(), t.frames, t.lines, t.found, t.markers, t.poses, t.boardPoses,
      t.boardViews, t.budgetSpent, folder.c_str());
  return 0;
}

int compare(const std::string &folder, const std::string &windowsFile, bool requireFound) {
  std::map<int, FindResult> linux, windows;
  int linuxDuplicates = 0, windowsDuplicates = 0;
  if (!readResults(folder + "/" + linuxResultsFile, linux, linuxDuplicates) ||
      !readResults(folder + "/" + windowsFile, windows, windowsDuplicates)) {
    std::fprintf(stderr, "cannot read %s and %s in %s\n", linuxResultsFile, windowsFile.c_str(),
                 folder.c_str());
    return 1;
  }
  int mismatches = linuxDuplicates + windowsDuplicates, found = 0, touched = 0;
  for (const auto &[id, expected] : linux) {
    found += expected.result == 1;
    if (expected.result == 0) {
      // Both sides filled the arrays the same way, so on result 0 they must
      // still hold exactly those values.
      for (int i = 0; i < 8; ++i) {
        if (expected.outX[i] != presetOutput(id, i) ||
            expected.outY[i] != presetOutput(id, 8 + i)) {
          std::fprintf(stderr, "frame %d: result 0 but the Linux outputs were written\n", id);
          ++touched;
          break;
        }
      }
    }
    const auto other = windows.find(id);
    if (other == windows.end()) {
      std::fprintf(stderr, "frame %d: no Windows result\n", id);
      ++mismatches;
      continue;
    }
    const FindResult &got = other->second;
    if (got.result != expected.result || std::memcmp(got.outX, expected.outX, sizeof got.outX) ||
        std::memcmp(got.outY, expected.outY, sizeof got.outY)) {
      std::fprintf(stderr, "frame %d: Linux result %d (%d,%d ...), Windows result %d (%d,%d ...)\n",
                   id, expected.result, expected.outX[0], expected.outY[0], got.result, got.outX[0],
                   got.outY[0]);
      ++mismatches;
    }
  }
  for (const auto &[id, got] : windows) {
    if (!linux.count(id)) {
      std::fprintf(stderr, "frame %d: Windows result without a Linux one\n", id);
      ++mismatches;
    }
  }
  const int frames = static_cast<int>(linux.size());
  std::printf(
      "windows comparison (%s): %d frames, %d found, %d mismatches, %d outputs written on 0\n",
      windowsFile.c_str(), frames, found, mismatches, touched);
  if (frames == 0) std::fprintf(stderr, "no frames were compared\n");
  if (requireFound && found == 0) std::fprintf(stderr, "no frame found a marker\n");
  return (frames == 0 || mismatches || touched || (requireFound && found == 0)) ? 1 : 0;
}

namespace {

std::vector<std::string> readLines(const std::string &path, bool &ok) {
  std::ifstream in(path);
  ok = static_cast<bool>(in);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The id and the call of a line ("17 find rgb ..." gives "17 find").
std::string callOf(const std::string &line) {
  const auto first = line.find(' ');
  return first == std::string::npos ? line : line.substr(0, line.find(' ', first + 1));
}

// A find line's result and its four corner pairs (outer x, outer y, inner x,
// inner y), taken from the fields after the layout's name.
struct FindAnswer {
  int result = 0;
  std::array<std::array<long, 4>, 4> pairs{};
  bool operator==(const FindAnswer &) const = default;
};

FindAnswer findAnswerOf(const std::string &line, bool anyCornerFirst) {
  std::istringstream fields(line);
  std::string id, call, layout;
  long x[8] = {}, y[8] = {};
  FindAnswer a;
  fields >> id >> call >> layout >> a.result;
  for (long &v : x) fields >> v;
  for (long &v : y) fields >> v;
  for (int i = 0; i < 4; ++i) a.pairs[i] = {x[i], y[i], x[4 + i], y[4 + i]};
  if (anyCornerFirst) std::sort(a.pairs.begin(), a.pairs.end());
  return a;
}

// Within the Linux answers, every colour layout of one frame must give the
// same find answer: the pixels are the same, only their layout differs. The
// GRAY8 plane gives the same edges and so the same corner pairs, but the
// corner that comes first is chosen by the darkest sample, which the plane
// holds as grey, so its pairs are compared in any order.
int layoutDisagreements(const std::vector<std::string> &lines) {
  std::map<std::string, std::string> colourAnswer;
  int disagreements = 0;
  for (const std::string &line : lines) {
    if (callOf(line).find(" find") == std::string::npos) continue;
    const std::string id = line.substr(0, line.find(' '));
    const auto [it, inserted] = colourAnswer.emplace(id, line);
    if (inserted) continue;
    const bool grey = line.find(" find gray+pad ") != std::string::npos;
    if (findAnswerOf(it->second, grey) != findAnswerOf(line, grey)) {
      std::fprintf(stderr, "linux: layouts disagree: %s\n", line.c_str());
      ++disagreements;
    }
  }
  return disagreements;
}

}  // namespace

// The detector interface's answers, line for line: both sides ran the same
// calls in the same order, and every float and double is written as its bits.
int compareDetector(const std::string &folder, const std::string &windowsFile) {
  bool linuxOk = false, windowsOk = false;
  const std::vector<std::string> linux =
      readLines(folder + "/" + linuxDetectorResultsFile, linuxOk);
  const std::vector<std::string> windows = readLines(folder + "/" + windowsFile, windowsOk);
  if (!linuxOk || !windowsOk) {
    std::fprintf(stderr, "cannot read %s and %s in %s\n", linuxDetectorResultsFile,
                 windowsFile.c_str(), folder.c_str());
    return 1;
  }
  int mismatches = 0, markers = 0, poses = 0, finds = 0, shown = 0, boards = 0, calibrations = 0;
  const std::size_t common = std::min(linux.size(), windows.size());
  for (std::size_t i = 0; i < common; ++i) {
    const std::string call = callOf(linux[i]);
    const auto has = [](const std::string &text, const char *part) {
      return text.find(part) != std::string::npos;
    };
    finds += has(call, " find");
    markers += has(call, " marker");
    poses += has(call, " pose") && (has(linux[i], " pinhole 1 ") || has(linux[i], " distorted 1 "));
    boards +=
        has(call, " board") && (has(linux[i], " pinhole 1 ") || has(linux[i], " distorted 1 "));
    calibrations += has(call, " calibrate") && has(linux[i], " 1 refusal 0 ");
    if (linux[i] == windows[i]) continue;
    if (shown++ < 10) {
      std::fprintf(stderr, "line %zu differs:\n  linux:   %s\n  windows: %s\n", i + 1,
                   linux[i].c_str(), windows[i].c_str());
    }
    ++mismatches;
  }
  if (linux.size() != windows.size()) {
    std::fprintf(stderr, "linux wrote %zu lines, windows %zu\n", linux.size(), windows.size());
    mismatches += static_cast<int>(std::max(linux.size(), windows.size()) - common);
  }
  const int disagreements = layoutDisagreements(linux);
  std::printf(
      "detector comparison (%s): %zu lines (%d finds, %d markers, %d poses, %d board poses, %d "
      "calibrations), %d mismatches, %d layout disagreements\n",
      windowsFile.c_str(), linux.size(), finds, markers, poses, boards, calibrations, mismatches,
      disagreements);
  const bool compared = markers > 0 && poses > 0 && boards > 0 && calibrations > 0;
  if (!compared) std::fprintf(stderr, "no marker, pose, board pose or calibration was compared\n");
  return (mismatches || disagreements || !compared) ? 1 : 0;
}

}  // namespace ostrel::windows

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "generate") == 0) {
    return ostrel::windows::generate(argv[2]);
  }
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "compare") == 0) {
    const bool requireFound = argc == 5 && std::strcmp(argv[4], "--require-found") == 0;
    if (argc == 4 || requireFound) return ostrel::windows::compare(argv[2], argv[3], requireFound);
  }
  if (argc == 4 && std::strcmp(argv[1], "compare-detector") == 0) {
    return ostrel::windows::compareDetector(argv[2], argv[3]);
  }
  std::fprintf(stderr,
               "usage: %s generate <folder>\n"
               "       %s compare <folder> <Windows results file> [--require-found]\n"
               "       %s compare-detector <folder> <Windows detector results file>\n",
               argv[0], argv[0], argv[0]);
  return 2;
}
