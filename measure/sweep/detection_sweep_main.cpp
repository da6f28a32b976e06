// ostrel-detection-sweep: how often each detector finds its marker in
// camera-like scenes (five marker sizes, three backdrops), how far its
// corners and poses are from the truth, how often it answers on frames
// without any marker, how long it takes and, for ostrel_detect, how much
// work it spends; this library's detections on its printed marker beside
// OpenCV's ArUco and AprilTag on theirs, drawn in the very same scenes; and
// the id family: every scene again with an id marker of this library, read
// by ostrel_detect and given to findPattern, whose answer must be the one it
// gives on the plain marker. With --hard (or --family) it runs the hard
// families instead (hard_sweep.h). Prints Markdown tables. Deterministic
// frames.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hard_sweep.h"
#include "jpeg_roundtrip.h"
#include "marker_patterns.h"
#include "photo_library.h"
#include "scene.h"
#include "sweep_detectors.h"
#include "sweep_judge.h"
#include "sweep_pose.h"
#include "sweep_tally.h"
#include "write_png.h"

namespace {

using namespace ostrel::sweep;
using namespace ostrel::scene;
using ostrel::render::Frame;
using ostrel::render::PointF;
using ostrel::render::Random;

struct Options {
  // A cell is one marker size on one backdrop, so 200 means 600 scenes a size over the three
  // backdrops, each scene drawn once for every detector and once more with an id marker.
  int framesPerCell = 200;
  int freeFrames = 1000;
  std::string photos = defaultPhotoFolder;
  std::uint64_t seed = 2026;
  std::string dump;  // folder for the scenes the first detector gets wrong
  // The id markers' white margin between the inner outline and the cells,
  // for measuring other designs than the library's.
  double idMargin = ostrel::markerDesign.idMargin;
  double idCellShade = -1;  // the cells' grey, a part of the paper's; negative: the design's
  bool hard = false;
  HardOptions hardOptions;
};

// Splits at commas and drops empty items: "a,,b," gives a and b, and an empty text gives an empty
// list.
std::vector<std::string> commaList(const std::string &text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

// Reads the options from left to right and returns false for an unknown one, a missing value or a
// value out of range, whereupon main prints the usage.
bool parse(int argc, char **argv, Options &o) {
  HardOptions &h = o.hardOptions;
  // The standard lets the hardware count be 0 when it is not known; the clamp makes that 1, and
  // caps larger machines at 6.
  h.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 6u));
  // The hard families: 40 scenes a level; --quick: 2, and 1 of the frames
  // above 4 megapixels; --frames and --large-frames say otherwise.
  int frames = 0, largeScenes = 0;
  // Kept as a flag because the hard families' counts are settled only after the loop, whatever the
  // order of the options.
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value but comes last matches no branch and falls through to the final
    // refusal.
    const bool hasValue = i + 1 < argc;
    if (a == "--quick") {
      quick = true;
      // Takes effect in place: "--quick --frames 10" gives 10 scenes a cell in the plain sweep,
      // "--frames 10 --quick" gives 2.
      o.framesPerCell = 2, o.freeFrames = 20;
    } else if (a == "--frames" && hasValue) {
      o.framesPerCell = frames = std::atoi(argv[++i]);
    } else if (a == "--large-frames" && hasValue) {
      largeScenes = std::atoi(argv[++i]);
    } else if (a == "--free" && hasValue) {
      o.freeFrames = std::atoi(argv[++i]);
    } else if (a == "--photos" && hasValue) {
      o.photos = argv[++i];
    } else if (a == "--dump" && hasValue) {
      o.dump = h.dump = argv[++i];
    } else if (a == "--seed" && hasValue) {
      o.seed = h.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--id-margin" && hasValue) {
      o.idMargin = std::atof(argv[++i]);
    } else if (a == "--id-cell-shade" && hasValue) {
      o.idCellShade = std::atof(argv[++i]);
    } else if (a == "--hard") {
      o.hard = true;
    } else if (a == "--family" && hasValue) {
      o.hard = true;
      h.families = commaList(argv[++i]);
    } else if (a == "--level" && hasValue) {
      h.levels = commaList(argv[++i]);
    } else if (a == "--renderer" && hasValue) {
      const std::string r = argv[++i];
      if (r == "testkit") {
        h.renderers = {Renderer::testkit};
      } else if (r == "opencv") {
        h.renderers = {Renderer::opencv};
      } else if (r == "both") {
        h.renderers = {Renderer::testkit, Renderer::opencv};
      } else {
        return false;
      }
    } else if (a == "--threads" && hasValue) {
      h.threads = std::atoi(argv[++i]);
    } else if (a == "--samples" && hasValue) {
      h.sample = argv[++i];
    } else {
      return false;
    }
  }
  // An explicit count wins over --quick, which wins over the default of 40. Without a count of
  // their own the large frames follow --frames: "--quick --frames 10" gives 10 and 10, "--quick"
  // alone 2 and 1.
  h.scenes = frames > 0 ? frames : quick ? 2 : 40;
  h.largeScenes = largeScenes > 0 ? largeScenes : frames > 0 ? frames : quick ? 1 : 40;
  // These options mean nothing to the plain sweep, so without --hard or --family they are refused
  // instead of being silently ignored.
  const bool hardOnly = !h.levels.empty() || !h.sample.empty() || largeScenes > 0 ||
                        h.renderers.size() != 1 || h.renderers[0] != Renderer::testkit;
  if (!o.hard && hardOnly) return false;
  // A count that is not a number reads as 0, so "--frames abc" is refused here, while 0
  // marker-free frames is allowed and skips that part.
  return o.framesPerCell >= 1 && o.freeFrames >= 0 && o.idMargin > 0 && o.idMargin < 0.25 &&
         (!o.hard || checkHardOptions(h));
}

// The one camera of every scene in this sweep; drawing, judging and pose errors must all use it to
// agree.
const PinholeCamera camera;

// The same full shade at every point, so a scene drawn with it shows a sheet without a marker.
MarkerPattern blankPattern() {
  return {[](double, double) { return 1.0; }, nullptr};
}

// Builds a rival's pattern when its id is first asked for and keeps it. The maps hold their
// entries in place as they grow, so a reference handed out earlier stays valid.
struct Patterns {
  MarkerPattern ostrel = ostrelPattern();
  std::map<int, MarkerPattern> aruco, apriltag;
  // May insert, and takes no lock. Threads may call it at the same time only for ids that are
  // already stored. The ostrel pattern is the same for every id.
  const MarkerPattern &of(MarkerKind kind, int id) {
    if (kind == MarkerKind::ostrel) return ostrel;
    auto &cache = kind == MarkerKind::aruco ? aruco : apriltag;
    auto it = cache.find(id);
    if (it == cache.end()) {
      it = cache.emplace(id, kind == MarkerKind::aruco ? arucoPattern(id) : apriltagPattern(id))
               .first;
    }
    return it->second;
  }
};

// Drops the low 24 bits of the draw and takes the remainder, so the id lies from 0 to
// markerIdCount - 1.
int ostrelIdOf(std::uint64_t draw) {
  return static_cast<int>((draw >> 24) % ostrel::markerIdCount);
}

// The sweep's judgement of one detection on a camera scene.
Judgement judge(const Detector &d, const Detection &found, const PlanePose &pose, int id) {
  // Hands the general judgement a function that projects points of the marker's plane into the
  // image, together with the marker's side there in pixels.
  return ostrel::sweep::judge(
      d, found, [&pose](double u, double v) { return project(camera, pose, u, v); },
      imageSide(camera, pose), id);
}

// ostrel_detect on the id marker of a scene: the answer at the marker's
// corners and its id, and answers elsewhere.
void judgeId(const Detector &d, const Detection &found, const PlanePose &pose, int id, IdCell &c) {
  // Passing -1 leaves the id out of this judgement; the branches below sort it into right, unread
  // (negative) or wrong.
  const Judgement j = judge(d, found, pose, -1);
  if (j.correct) {
    if (j.answer->id == id)
      ++c.correct;
    else if (j.answer->id < 0)
      ++c.unread;
    else
      ++c.wrongId;
  }
  // With three answers of which one sits on the marker, two count as elsewhere; if none does, all
  // three count.
  c.otherAnswers += static_cast<int>(found.answers.size()) - (j.correct ? 1 : 0);
}

// Whether two detections give the same corners, each within `tolerance`.
bool sameAnswers(const Detection &a, const Detection &b, double tolerance = 0) {
  // Answers are compared by position in the list, so the same markers in another order count as
  // different. Two empty lists are the same.
  if (a.answers.size() != b.answers.size()) return false;
  auto near = [tolerance](PointF p, PointF q) {
    return std::abs(p.x - q.x) <= tolerance && std::abs(p.y - q.y) <= tolerance;
  };
  for (std::size_t i = 0; i < a.answers.size(); ++i)
    for (int k = 0; k < 4; ++k)
      if (!near(a.answers[i].outer[k], b.answers[i].outer[k]) ||
          !near(a.answers[i].inner[k], b.answers[i].inner[k]))
        return false;
  return true;
}

// findPattern on the id marker against its answer on the plain one.
bool tallyPattern(const Detection &id, const Detection &plain, IdCell &c) {
  // Puts the pair in exactly one group, tried from strict to loose: equal, within one pixel, lost
  // on the id marker, gained on it, or otherwise different. Two frames without an answer are
  // equal. Only exact equality returns true, so a near answer is still dumped.
  const bool same = sameAnswers(id, plain);
  if (same)
    ++c.samePattern;
  else if (sameAnswers(id, plain, 1.0))
    ++c.nearPattern;
  else if (id.answers.empty())
    ++c.lostPattern;
  else if (plain.answers.empty())
    ++c.gainedPattern;
  else
    ++c.otherPattern;
  return same;
}

// Each rival's corner order, checked on clean upright and turned frames:
// the corner it reports first must be the plane corner the sweep assumes.
bool checkCornerOrders(const std::vector<Detector> &detectors, Patterns &patterns) {
  bool ok = true;
  for (const Detector &d : detectors) {
    double dx = 0, dy = 0;
    int n = 0;
    // Three turns, so that an order which happens to fit the upright marker, such as one sorted by
    // image position, is caught on the turned ones.
    for (const double turnDeg : {0.0, 100.0, 215.0}) {
      CameraScene s;
      const double a = turnDeg * 3.14159265358979 / 180;
      // A turn about the camera's axis, written row by row, so the marker keeps facing the camera.
      const double r[9] = {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
      std::copy(r, r + 9, s.pose.rotation);
      // At this distance one unit of the marker's plane spans f / (f / 150) = 150 pixels.
      s.pose.translation[2] = camera.f / 150;
      s.effects.blurSigma = 0.6;
      // The plain ostrel marker has no id, hence -1; the rivals are drawn with id 3, and must read
      // it back as well.
      const int id = d.kind == MarkerKind::ostrel ? -1 : 3;
      const Frame f = drawCameraScene(camera, s, patterns.of(d.kind, id));
      const Detection found = d.detect(f);
      const Judgement j = judge(d, found, s.pose, id);
      // Goes on after a failure so that every wrong order is reported in one run; the failed frame
      // adds nothing to the mean offset.
      if (!j.correct) {
        std::fprintf(stderr, "%s: corner order not as assumed (turn %g)\n", d.name.c_str(),
                     turnDeg);
        ok = false;
        continue;
      }
      for (int k = 0; k < 4; ++k) {
        const PointF t = project(camera, s.pose, d.plan[k][0], d.plan[k][1]);
        // Sums the signed offsets, at most 3 * 4 = 12 corners. Random errors cancel out in the
        // mean, while a constant shift, as from another convention for pixel centres, remains.
        dx += j.answer->outer[k].x - t.x, dy += j.answer->outer[k].y - t.y, ++n;
      }
    }
    if (n)
      std::printf(
          "- %s: corner order checked; mean corner offset on clean frames (%.2f, %.2f) px\n",
          d.name.c_str(), dx / n, dy / n);
  }
  return ok;
}

// Gives a marker-free frame its blur, noise and light, then sends every third one through JPEG.
// The draws are separate statements because their order decides which random number goes where;
// moving one changes all later frames of the seed.
void finishEffects(Frame &f, Random &random, int index) {
  ostrel::render::Effects e;
  e.blurSigma = random.uniform(0.3, 2.0);
  e.noiseSigma = random.uniform(0.0, 4.0);
  e.noiseSeed = random.next();
  e.lightGradient = random.uniform(0.0, 0.35);
  e.lightAngleDeg = random.uniform(0, 360);
  ostrel::render::applyEffects(f, e);
  if (index % 3 == 0) jpegRoundTrip(f, static_cast<int>(random.uniform(60, 92)));
}

// A marker-free frame of the given category.
Frame freeFrame(const std::string &category, const std::vector<Frame> &photos, Random &random,
                int index) {
  // The photo category needs at least one photograph, since the pick takes a remainder by their
  // number. Any name not listed in the branches ends in the last one, as a blank sheet on a desk.
  Frame f;
  if (category == "photo") {
    f = cropPhoto(photos[random.next() % photos.size()], frameWidth, frameHeight, random);
  } else if (category == "noise") {
    const int lo = static_cast<int>(random.uniform(0, 100));
    // The upper grey is at most 100 + 155 = 255, so the range stays within 8 bits.
    f = ostrel::render::noiseFrame(frameWidth, frameHeight, random.next(), lo,
                                   lo + static_cast<int>(random.uniform(30, 155)), index % 2 == 0);
  } else if (category == "texture") {
    // The index takes turns between desk texture, checkerboard and blobs, so the three kinds get
    // nearly equal shares.
    const int pick = index % 3;
    if (pick == 0) {
      ostrel::render::Background b;
      b.kind = ostrel::render::BackgroundKind::texture;
      b.colour = ostrel::render::grey(static_cast<std::uint8_t>(random.uniform(60, 200)));
      b.contrast = random.uniform(20, 120), b.scale = random.uniform(4, 40), b.seed = random.next();
      f = deskTexture(b);
    } else if (pick == 1) {
      f = ostrel::render::checkerboardFrame(frameWidth, frameHeight,
                                            static_cast<int>(random.uniform(6, 48)),
                                            ostrel::render::grey(40), ostrel::render::grey(220));
    } else {
      f = ostrel::render::blobFrame(frameWidth, frameHeight,
                                    static_cast<int>(random.uniform(10, 60)), random.next());
    }
  } else {
    // Paper: the sheet filling the frame, or a blank sheet on a desk.
    CameraScene s = randomCameraScene(
        camera, category == "paper" ? Backdrop::paper : Backdrop::desk, 60, 300, photos, random, 1);
    // Cleared because finishEffects below adds the effects; left in, they would be applied twice.
    s.effects = {};
    f = drawCameraScene(camera, s, blankPattern());
  }
  finishEffects(f, random, index);
  return f;
}

// A scene the detector did not get right: its frame and what was expected
// and answered, for a look at why.
void dumpScene(const std::string &folder, int index, const Frame &f, const Detector &d,
               const Detection &found, const PlanePose &pose) {
  // The index becomes part of both names and may be negative. The folder must exist already:
  // nothing here creates it.
  const std::string base = folder + "/scene" + std::to_string(index);
  ostrel::imageio::writePng(base + ".png", {f.width, f.height, f.pixels});
  if (std::FILE *out = std::fopen((base + ".txt").c_str(), "w")) {
    std::fprintf(out, "side %.1f px; truth:", imageSide(camera, pose));
    for (int k = 0; k < 4; ++k) {
      // The true corners are listed in the detector's own corner order, so they can be compared
      // with the answers below one by one.
      const PointF t = project(camera, pose, d.plan[k][0], d.plan[k][1]);
      std::fprintf(out, " (%.2f, %.2f)", t.x, t.y);
    }
    for (const Answer &a : found.answers) {
      std::fprintf(out, "\nanswer:");
      for (const PointF &p : a.outer) std::fprintf(out, " (%.2f, %.2f)", p.x, p.y);
    }
    std::fprintf(out, "\n");
    std::fclose(out);
  }
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(
        stderr,
        "usage: ostrel-detection-sweep [--quick] [--frames PER_SIZE_AND_BACKDROP] "
        "[--free MARKER_FREE_FRAMES] [--photos FOLDER] [--seed N] [--dump FOLDER]\n"
        "         [--id-margin SHARE_OF_SIDE] [--id-cell-shade SHARE_OF_PAPER]\n"
        "       ostrel-detection-sweep --hard | --family NAME[,NAME...] [--level LABEL|N[,...]]\n"
        "         [--quick] [--frames PER_LEVEL] [--large-frames PER_LEVEL_ABOVE_4_MP]\n"
        "         [--renderer testkit|opencv|both] [--threads DRAWING_THREADS] [--photos FOLDER]\n"
        "         [--seed N] [--dump FOLDER] [--samples FOLDER]\n");
    return 2;
  }
  if (!o.dump.empty()) {
    // Creating the subfolders creates the dump folder above them too.
    std::filesystem::create_directories(o.dump + "/ids");
    std::filesystem::create_directories(o.dump + "/pattern");
  }
  const std::vector<Frame> photos = loadPhotos(o.photos);
  if (o.hard) {
    std::printf("Detection sweep, hard families; %zu photographs from %s\n\n", photos.size(),
                o.photos.c_str());
    std::vector<Detector> detectors;
    detectors.push_back(ostrelDetectDetector());
    detectors.push_back(arucoDetector());
    detectors.push_back(arucoDetector(true));
    detectors.push_back(apriltagDetector());
    Patterns patterns;
    // Later judgements rest on the assumed corner orders, so a wrong one ends the program before
    // any table is made.
    if (!checkCornerOrders(detectors, patterns)) return 1;
    runHardSweep(o.hardOptions, detectors, photos);
    return 0;
  }
  std::printf(
      "Detection sweep: %dx%d frames, camera f = %g px; %d scenes per marker size and "
      "backdrop, %d marker-free frames; %zu photographs from %s\n\n",
      frameWidth, frameHeight, camera.f, o.framesPerCell, o.freeFrames, photos.size(),
      o.photos.c_str());
  if (photos.empty()) {
    std::printf("- no photographs found: the photo backdrop and photo frames are left out\n");
  }

  std::vector<Detector> detectors;
  detectors.push_back(ostrelDetectDetector());
  detectors.push_back(findPatternDetector());
  // These are positions in the list being filled, so the order of the push_back calls around them
  // must not change. The dump below also relies on position 0 being ostrel_detect.
  const std::size_t detectDetector = 0, patternDetector = 1;
  detectors.push_back(arucoDetector());
  detectors.push_back(arucoDetector(true));
  detectors.push_back(apriltagDetector());
  Patterns patterns;
  if (!checkCornerOrders(detectors, patterns)) return 1;
  std::vector<std::string> names;
  std::vector<bool> reportsWork;
  for (const Detector &d : detectors) {
    names.push_back(d.name);
    // Not every detector can tell its work; the tally is told here which ones do.
    reportsWork.push_back(d.lastWork != nullptr);
  }
  Tally tally(names, reportsWork);

  // The one source of randomness for scenes, ids and marker-free frames, drawn from on this thread
  // only, so the frames do not depend on how the drawing threads are scheduled.
  Random random(o.seed);
  // Runs on through all cells, so a scene's number, and with it its dump name, is unique in the
  // sweep.
  int index = 0;
  for (int b = 0; b < bandCount; ++b) {
    for (int k = 0; k < 3; ++k) {
      if (backdrops[k] == Backdrop::photo && photos.empty()) continue;
      // Scenes are drawn a few at a time on several threads, then every
      // detector runs on them one after another on this thread alone.
      for (int first = 0; first < o.framesPerCell; first += 4) {
        // The last batch may be smaller: 10 scenes a cell come as 4, 4 and 2.
        const int count = std::min(4, o.framesPerCell - first);
        std::vector<CameraScene> scenes;
        std::vector<std::vector<int>> ids;
        std::vector<int> markerIds;  // the id family's marker in each scene
        for (int i = 0; i < count; ++i) {
          scenes.push_back(randomCameraScene(camera, backdrops[k], sizeBands[b].low,
                                             sizeBands[b].high, photos, random, index++));
          std::vector<int> sceneIds;
          // One draw a scene serves all ids, whatever the number of detectors, so adding one does
          // not shift the random numbers of later scenes.
          const std::uint64_t draw = random.next();
          for (const Detector &d : detectors) sceneIds.push_back(idOf(d.kind, draw));
          markerIds.push_back(ostrelIdOf(draw));
          // Looks up every pattern once before the threads start, so that their own lookups only
          // read the maps.
          for (std::size_t d = 0; d < detectors.size(); ++d)
            patterns.of(detectors[d].kind, sceneIds[d]);
          ids.push_back(sceneIds);
        }
        std::vector<std::future<std::vector<Frame>>> drawn;
        for (int i = 0; i < count; ++i) {
          // The scene number is captured by value because the loop moves on while the thread runs.
          // The rest is held by reference, which works because the futures are declared last and
          // waited for before the scenes and ids go away.
          drawn.push_back(std::async(std::launch::async, [&, i] {
            std::vector<Frame> frames;
            for (std::size_t d = 0; d < detectors.size(); ++d) {
              frames.push_back(
                  drawCameraScene(camera, scenes[i], patterns.of(detectors[d].kind, ids[i][d])));
            }
            // The id marker's frame always comes last, after one frame for each detector; the loop
            // below fetches it with back().
            frames.push_back(drawCameraScene(
                camera, scenes[i], ostrelPattern(markerIds[i], o.idMargin, o.idCellShade)));
            return frames;
          }));
        }
        for (int i = 0; i < count; ++i) {
          const std::vector<Frame> frames = drawn[i].get();
          Detection plainPattern;
          for (std::size_t d = 0; d < detectors.size(); ++d) {
            const Detection found = detectors[d].detect(frames[d]);
            // Kept as the yardstick for findPattern on the id marker of the same scene.
            if (d == patternDetector) plainPattern = found;
            const Judgement j = judge(detectors[d], found, scenes[i].pose, ids[i][d]);
            Cell &cell = tally.cells[d][k][b];
            ++cell.frames;
            cell.seconds.push_back(found.seconds);
            // Read right after the detection it belongs to, before the detector runs on another
            // frame.
            if (detectors[d].lastWork) cell.work.add(detectors[d].lastWork());
            if (!j.correct) {
              // The running index is already past the whole batch, hence the subtraction: after
              // the first four scenes it is 4, and the third has number 4 - 4 + 2 = 2.
              if (d == 0 && !o.dump.empty()) {
                dumpScene(o.dump, index - count + i, frames[d], detectors[d], found,
                          scenes[i].pose);
              }
              // Only a frame that got an answer adds to wrong; one without an answer is neither
              // correct nor wrong.
              cell.wrong += j.answered;
              continue;
            }
            ++cell.correct;
            cell.cornerErrors.insert(cell.cornerErrors.end(), j.errors, j.errors + 4);
            // Pose errors are taken only where the marker's side is at least 100 pixels, and only
            // when a pose could be worked out.
            if (imageSide(camera, scenes[i].pose) >= 100) {
              if (const auto e = poseError(camera, scenes[i].pose, detectors[d], *j.answer)) {
                cell.rotationDeg.push_back(e->rotationDeg);
                cell.translationPercent.push_back(e->translationPercent);
              }
            }
          }
          // The id family: the same scene with an id marker.
          const Frame &idFrame = frames.back();
          IdCell &idCell = tally.ids[k][b];
          ++idCell.frames;
          const Detection read = detectors[detectDetector].detect(idFrame);
          idCell.seconds.push_back(read.seconds);
          judgeId(detectors[detectDetector], read, scenes[i].pose, markerIds[i], idCell);
          if (!o.dump.empty()) {
            // Judged with the scene's own id this time, where judgeId passes -1 and sorts the ids
            // itself.
            const Judgement j =
                judge(detectors[detectDetector], read, scenes[i].pose, markerIds[i]);
            if (!j.correct)
              dumpScene(o.dump + "/ids", index - count + i, idFrame, detectors[detectDetector],
                        read, scenes[i].pose);
          }
          const Detection idPattern = detectors[patternDetector].detect(idFrame);
          const bool same = tallyPattern(idPattern, plainPattern, idCell);
          if (!same && !o.dump.empty()) {
            const int scene = index - count + i;
            dumpScene(o.dump + "/pattern", scene, idFrame, detectors[patternDetector], idPattern,
                      scenes[i].pose);
            // The plain marker's frame goes under a negative number beside its id twin: scene 7
            // and scene -8. The extra 1 keeps scene 0 from overwriting itself.
            dumpScene(o.dump + "/pattern", -scene - 1, frames[patternDetector],
                      detectors[patternDetector], plainPattern, scenes[i].pose);
          }
        }
      }
    }
  }

  // Marker-free frames: photographs, noise, textures, paper, blank sheets.
  struct Share {
    const char *category;
    // The shares add up to 1000, so 20 frames split into 8, 2, 4, 3 and 3.
    int perThousand;
  };
  const Share shares[] = {{"photo", 400},
                          {"noise", 100},
                          {"texture", 200},
                          {"paper", 150},
                          {"blank sheet on desk", 150}};
  for (const Share &share : shares) {
    const bool isPhoto = std::strcmp(share.category, "photo") == 0;
    // Without photographs their share is left out, not spread over the other categories.
    if (isPhoto && photos.empty()) continue;
    // Rounding down could leave a small share with nothing, so each gets at least one frame; the
    // loop's second condition still lets a total of 0 mean none.
    const int n = std::max(1, o.freeFrames * share.perThousand / 1000);
    for (int i = 0; i < n && o.freeFrames > 0; ++i) {
      const Frame f = freeFrame(share.category, photos, random, i);
      for (std::size_t d = 0; d < detectors.size(); ++d) {
        const Detection found = detectors[d].detect(f);
        FreeCell &cell = tally.free[d][share.category];
        ++cell.frames;
        // There is no marker to find, so any answer is a false one; a frame counts once however
        // many answers it got.
        cell.answered += !found.answers.empty();
        cell.seconds.push_back(found.seconds);
        if (detectors[d].lastWork) cell.work.add(detectors[d].lastWork());
      }
    }
  }
  printTables(tally, o.framesPerCell, o.freeFrames);
  printIdTables(tally, o.framesPerCell);
  return 0;
}
