// ostrel-detect on video files: rendered frames of a moving marker encoded
// with FFmpeg's libraries, then searched frame by frame by the tool. Through a
// lossless codec every frame's answer must be the library's on the frame
// itself; through a lossy one within a few pixels of it.
#include "video.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "frame_sampling.h"
#include "marker_detector.h"
#include "overlay.h"
#include "report.h"
#include "scene.h"
#include "tool_files.h"
#include "validated_detector.h"
#include "write_png.h"

namespace ostrel::tooltest {
namespace {

using detect::Corners;

// Checks the command line tool against the library on videos that the tests make themselves. A
// fixture renders the frames and collects the library's answers once; a test then encodes those
// frames into its own scratch folder, runs the tool on the file and compares the printed lines,
// the exit status or the closing counts. The lossless codec is first shown to return the frames
// unchanged, so a later difference comes from the tool and not from the encoding. The last test
// needs no video at all and checks the frame choice by itself.
const std::string detectTool = OSTREL_DETECT_PATH;
// Several expectations below are written out for twenty frames, such as the frame lists that end
// at 18 or 19 and the message that names the video's length.
constexpr int frameCount = 20;
// One frame lasts 0.04 s, so a start at 0.4 s means frame 10.
constexpr double framesPerSecond = 25;

// Skips where FFmpeg's libraries were not built in; CI installs them
// (.ci/packages.d/video.txt), so there a missing library fails.
#define REQUIRE_VIDEO()                                                          \
  do {                                                                           \
    if (!videoio::available()) {                                                 \
      if (const char *ci = std::getenv("CI"); ci && std::string(ci) == "true") { \
        FAIL() << "built without FFmpeg's libraries (.ci/packages.d/video.txt)"; \
      }                                                                          \
      GTEST_SKIP() << "built without FFmpeg's libraries: video tests skipped";   \
    }                                                                            \
  } while (0)

// The marker moving across the frame and turning as it goes.
std::vector<imageio::RgbImage> movingMarker() {
  std::vector<imageio::RgbImage> frames;
  for (int i = 0; i < frameCount; ++i) {
    scene::SheetScene s;
    // Everything is a fixed function of i, so the clip is the same on each run: from frame 0 to 19
    // the third value goes from 120 to 196, the fourth from 118 to 146.5 and the seventh from 5 to
    // 43.
    s.pose = {320, 240, 120.0 + 4.0 * i, 118.0 + 1.5 * i, 110.0, 1.5, 5.0 + 2.0 * i, 0.1, -0.05};
    s.effects.blurSigma = 0.8;
    s.effects.noiseSigma = 1.5;
    // A seed of its own for each frame, 40 to 59, keeps the noise repeatable without using one
    // seed throughout.
    s.effects.noiseSeed = 40 + i;
    const render::MarkerFrame m = scene::drawSheetScene(s);
    frames.push_back({m.frame.width, m.frame.height, m.frame.pixels});
  }
  return frames;
}

// One detector takes the frames in order. A frame without a find still adds an empty entry, so
// that answer i belongs to frame i.
std::vector<std::optional<Corners>> libraryAnswers(const std::vector<imageio::RgbImage> &frames) {
  detect::MarkerDetector detector;
  std::vector<std::optional<Corners>> answers;
  for (const imageio::RgbImage &f : frames) answers.push_back(detector.detect(f));
  return answers;
}

void encode(const std::string &path, const std::vector<imageio::RgbImage> &frames,
            const std::string &codec, bool lossless) {
  videoio::VideoWriter writer;
  videoio::VideoSettings settings{frames[0].width, frames[0].height, framesPerSecond, codec,
                                  lossless};
  // The writer's calls return an error text, empty on success. A failed ASSERT leaves only this
  // function: the test is marked as failed, but the caller goes on. `frames` must not be empty,
  // since the video's size comes from the first one.
  ASSERT_EQ(writer.create(path, settings), "");
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Frame i is stamped i / 25 seconds, so frame 5 stands at 0.2 s; the tool's reported times are
    // compared with the same formula.
    ASSERT_EQ(writer.write(frames[i], static_cast<double>(i) / framesPerSecond), "");
  }
  ASSERT_EQ(writer.finish(), "");
}

// Uses EXPECT throughout because ASSERT cannot stand in a function that returns a value. On an
// error the frames read so far come back, and callers compare their number before they index.
std::vector<imageio::RgbImage> decode(const std::string &path) {
  videoio::VideoReader reader;
  std::vector<imageio::RgbImage> frames;
  EXPECT_EQ(reader.open(path), "");
  videoio::VideoFrame f;
  while (reader.next(f)) {
    EXPECT_EQ(reader.picture(f), "");
    frames.push_back(f.image);
  }
  // The loop ends when next() returns false; asking for the error afterwards keeps a broken stream
  // from passing as a complete one.
  EXPECT_EQ(reader.error(), "");
  return frames;
}

// One JSON line of the tool's video report.
struct FrameLine {
  // Stays -1 when the line has no frame number, which is how the folder test tells a still image
  // from a video frame.
  long frame = -1;
  double time = -1;
  std::optional<Corners> corners;
};

// Finds the keys by plain text search instead of parsing JSON, so it takes the first occurrence of
// each. A key that is absent leaves its default in place.
FrameLine parseLine(const std::string &line) {
  FrameLine out;
  const char *frame = std::strstr(line.c_str(), "\"frame\":");
  const char *time = std::strstr(line.c_str(), "\"time\":");
  // Skips the key itself: "frame": with its quotes and colon is 8 characters long, "time": is 7.
  if (frame) out.frame = std::strtol(frame + 8, nullptr, 10);
  if (time) out.time = std::strtod(time + 7, nullptr);
  const char *outer = std::strstr(line.c_str(), "\"outer\":");
  const char *inner = std::strstr(line.c_str(), "\"inner\":");
  if (!outer || !inner) return out;
  Corners c;
  // The outer corners go to slots 0 to 3 and the inner ones to 4 to 7. An outer list of
  // [[1,2],[3,4],[5,6],[7,8]] gives x 1, 3, 5, 7 and y 2, 4, 6, 8.
  for (const auto &[at, first] : {std::pair{outer + 8, 0}, {inner + 8, 4}}) {
    auto &x = c.x, &y = c.y;
    const int n =
        std::sscanf(at, "[[%d,%d],[%d,%d],[%d,%d],[%d,%d]]", &x[first], &y[first], &x[first + 1],
                    &y[first + 1], &x[first + 2], &y[first + 2], &x[first + 3], &y[first + 3]);
    // Fewer than eight numbers, as when the value is null, leaves the corners empty: a half-read
    // set is not handed on.
    if (n != 8) return out;
  }
  out.corners = c;
  return out;
}

// The tool with findPattern's answer (--compat), as the library's three
// functions give it on the frames themselves.
std::vector<FrameLine> runOnVideo(const std::vector<std::string> &args, int expectedStatus = 0) {
  // The fixed options go in front, so callers can end their own list with the file or folder to
  // search.
  std::vector<std::string> all{"--json", "--compat"};
  all.insert(all.end(), args.begin(), args.end());
  const RunResult r = run(detectTool, all);
  // Not fatal: the lines that were printed are still parsed, and the tool's stderr is shown with
  // the failure.
  EXPECT_EQ(r.status, expectedStatus) << r.err;
  std::vector<FrameLine> out;
  for (const std::string &line : lines(r.out)) out.push_back(parseLine(line));
  return out;
}

// Rendering and searching the frames is shared by the whole suite, and tests get them only as
// const references, so none can change what another sees. The scratch folder is an ordinary
// member: gtest builds a new fixture object for each test, so equal file names do not collide.
class VideoFiles : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, and so before REQUIRE_VIDEO can skip anything. The
  // answers are computed from the frames, which must therefore exist first.
  static void SetUpTestSuite() {
    frames_ = new std::vector<imageio::RgbImage>(movingMarker());
    answers_ = new std::vector<std::optional<Corners>>(libraryAnswers(*frames_));
  }
  static void TearDownTestSuite() {
    delete frames_;
    delete answers_;
  }
  const std::vector<imageio::RgbImage> &frames() const { return *frames_; }
  const std::vector<std::optional<Corners>> &answers() const { return *answers_; }

  TempDir dir;

 private:
  static std::vector<imageio::RgbImage> *frames_;
  static std::vector<std::optional<Corners>> *answers_;
};

// Null until SetUpTestSuite has run; the accessors dereference these without a check.
std::vector<imageio::RgbImage> *VideoFiles::frames_ = nullptr;
std::vector<std::optional<Corners>> *VideoFiles::answers_ = nullptr;

// Goes through --compat, whose answer is one optional set of corners per frame, and asks for exact
// equality.
TEST_F(VideoFiles, LosslessVideoGivesTheLibrarysAnswerOnEveryFrame) {
  REQUIRE_VIDEO();
  int found = 0;
  for (const auto &a : answers()) found += a.has_value();
  // Two empty answers compare equal, so without this floor of 18 finds the comparison below could
  // pass while nothing was found.
  ASSERT_GE(found, frameCount - 2) << "the rendered marker should be found in nearly every frame";

  const std::string video = dir.path("clip.mkv");
  encode(video, frames(), "ffv1", true);
  const std::vector<imageio::RgbImage> back = decode(video);
  ASSERT_EQ(back.size(), frames().size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    // Compares the raw pixels before the tool is run, which rules out the codec as the cause of a
    // wrong corner.
    EXPECT_EQ(back[i].pixels, frames()[i].pixels) << "frame " << i << " did not come back whole";
  }

  const std::vector<FrameLine> report = runOnVideo({video});
  ASSERT_EQ(report.size(), frames().size());
  for (std::size_t i = 0; i < report.size(); ++i) {
    EXPECT_EQ(report[i].frame, static_cast<long>(i));
    // Allows a millisecond for the rounding of times in the file and in the printed report.
    EXPECT_NEAR(report[i].time, static_cast<double>(i) / framesPerSecond, 1e-3);
    // Compares optionals: a frame the library missed must be missed by the tool as well.
    EXPECT_EQ(report[i].corners, answers()[i]) << "frame " << i;
  }
}

// The library's corners are whole pixels at the ends of edge runs, and a
// lossy codec moves those by a few pixels: the tolerance of a correct answer
// in the marker sweep.
constexpr int lossyTolerance = 4;

// The default answer, the validated markers, on every frame of a lossless
// video equals ostrel_detect's on the frame itself.
TEST_F(VideoFiles, LosslessVideoGivesTheValidatedMarkersOfEveryFrame) {
  REQUIRE_VIDEO();
  const std::string video = dir.path("clip.mkv");
  encode(video, frames(), "ffv1", true);
  const RunResult r = run(detectTool, {video});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> got = lines(r.out);
  std::vector<std::string> expected;
  detect::ValidatedDetector detector;
  for (std::size_t i = 0; i < frames().size(); ++i) {
    // Built by hand with the path, frame number and time that the tool should print, then turned
    // into text by the library's own textLine, so the comparison covers the whole line and not
    // just the corners.
    detect::FileResult result;
    result.path = video;
    result.frame = static_cast<long>(i);
    result.seconds = static_cast<double>(i) / framesPerSecond;
    result.validated = true;
    result.markers = detector.detect(frames()[i], std::nullopt).markers;
    EXPECT_FALSE(result.markers.empty()) << "frame " << i;
    // One result may give several lines of text, so it is split the same way as the tool's output
    // before the two lists are compared.
    for (const std::string &line : lines(detect::textLine(result))) expected.push_back(line);
  }
  EXPECT_EQ(got, expected);
  // The video closes with how many of its frames held a marker.
  EXPECT_EQ(r.err, "ostrel-detect: " + video + ": found in " + std::to_string(frames().size()) +
                       " of " + std::to_string(frames().size()) + " frames\n");
}

// The closing counts follow the frames searched and the frames found: the
// first frames of the video, then a blank video alone and in a folder.
TEST_F(VideoFiles, EveryVideoAndTheRunEndWithHowManyFramesHeldAMarker) {
  REQUIRE_VIDEO();
  std::filesystem::create_directories(dir.path("shots"));
  const std::string video = dir.path("shots/clip.mkv");
  encode(video, frames(), "ffv1", true);
  int found = 0;
  // The first run uses --compat, so its expected count comes from the library's answers for frames
  // 0 to 3 instead of being assumed to be four.
  for (int i = 0; i < 4; ++i) found += answers()[static_cast<std::size_t>(i)].has_value();
  const RunResult first = run(detectTool, {"--compat", "--frames", "4", video});
  EXPECT_EQ(first.err,
            "ostrel-detect: " + video + ": found in " + std::to_string(found) + " of 4 frames\n");
  // Three frames of even grey, fewer than the limit of four used below, so the count has to follow
  // the frames really searched.
  const std::vector<imageio::RgbImage> blank(
      3, imageio::RgbImage{64, 48, std::vector<std::uint8_t>(64 * 48 * 3, 128)});
  encode(dir.path("shots/blank.mkv"), blank, "ffv1", true);
  const RunResult folder = run(detectTool, {"--frames", "4", dir.path("shots")});
  EXPECT_EQ(folder.status, 0) << folder.err;
  // The limit holds for each video by itself: three blank frames and four of the clip make 7 in
  // the closing line. The blank video comes first although it was written last, and finding
  // nothing in it does not change the exit status.
  EXPECT_EQ(lines(folder.err),
            (std::vector<std::string>{
                "ostrel-detect: " + dir.path("shots/blank.mkv") + ": found in 0 of 3 frames",
                "ostrel-detect: " + video + ": found in 4 of 4 frames",
                "ostrel-detect: found in 4 of 7 frames of 2 files"}));
}

TEST_F(VideoFiles, LossyVideoStaysWithinFourPixelsOfTheLibrarysAnswer) {
  REQUIRE_VIDEO();
  const std::string video = dir.path("clip.mp4");
  encode(video, frames(), "", false);  // the container's usual codec
  const std::vector<FrameLine> report = runOnVideo({video});
  ASSERT_EQ(report.size(), frames().size());
  int agreeing = 0, compared = 0;
  for (std::size_t i = 0; i < report.size(); ++i) {
    // Frames the library itself missed are left out, as there is no answer to compare with.
    if (!answers()[i]) continue;
    ++compared;
    // A miss by the tool stays in `compared` but not in `agreeing`, so it counts against the
    // result.
    if (!report[i].corners) continue;
    bool near = true;
    // All eight corners must be near in both x and y; one stray coordinate makes the frame
    // disagree.
    for (int k = 0; k < 8; ++k) {
      near = near && std::abs(report[i].corners->x[k] - answers()[i]->x[k]) <= lossyTolerance &&
             std::abs(report[i].corners->y[k] - answers()[i]->y[k]) <= lossyTolerance;
    }
    agreeing += near;
  }
  // One frame may fall outside the tolerance or be missed.
  EXPECT_GE(agreeing, compared - 1) << agreeing << " of " << compared << " frames agree";
}

TEST_F(VideoFiles, StartEveryAndFramesPickTheFramesSearched) {
  REQUIRE_VIDEO();
  const std::string video = dir.path("clip.mkv");
  encode(video, frames(), "ffv1", true);
  struct Case {
    std::vector<std::string> args;
    std::vector<long> frames;
  };
  // The first case counts 2, 5, 8, 11 and stops at its limit of four. The second starts at 0.4 s,
  // frame 10, and ends at 18 because 22 is past the last frame. The failure message prints two
  // arguments, so a case needs at least two.
  const std::vector<Case> cases = {
      {{"--start", "2", "--every", "3", "--frames", "4"}, {2, 5, 8, 11}},
      {{"--start", "0.4s", "--every", "4"}, {10, 14, 18}},
      {{"--every", "7"}, {0, 7, 14}},
      {{"--start", "17"}, {17, 18, 19}},
      {{"--frames", "2"}, {0, 1}},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(video);
    std::vector<long> got;
    for (const FrameLine &l : runOnVideo(args)) got.push_back(l.frame);
    EXPECT_EQ(got, c.frames) << c.args[0] << " " << c.args[1];
  }
  // A start past the end searches nothing, and says so.
  const RunResult r = run(detectTool, {"--start", "50", video});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no frame to search (the video has 20 frames)"), std::string::npos) << r.err;
}

TEST_F(VideoFiles, OverlayVideoHasTheResultDrawnOnEveryFrame) {
  REQUIRE_VIDEO();
  const std::string video = dir.path("clip.mkv");
  encode(video, frames(), "ffv1", true);
  const std::string overlay = dir.path("drawn.mp4");
  runOnVideo({"--overlay", overlay, video});
  const std::vector<imageio::RgbImage> drawnBack = decode(overlay);
  // Stops here on a wrong count, since the loop below indexes both lists by the same i.
  ASSERT_EQ(drawnBack.size(), frames().size());
  for (std::size_t i = 0; i < frames().size(); ++i) {
    if (!answers()[i]) continue;
    imageio::RgbImage drawn = frames()[i];
    detect::drawOverlay(drawn, answers()[i]);
    // Over the pixels the drawing changed, the decoded overlay's brightness
    // must be far nearer the drawn frame's than the plain one's (the codec
    // is lossy and keeps colour at half resolution, brightness in full).
    const auto luma = [](const imageio::RgbImage &f, std::size_t pixel) {
      // Pixels are three bytes, red first, weighted by the usual luma factors, which add up to 1.
      const std::uint8_t *p = f.pixels.data() + pixel * 3;
      return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    };
    double offDrawn = 0, offPlain = 0;
    for (std::size_t p = 0; p < drawn.pixels.size() / 3; ++p) {
      // Where the drawing changed the brightness by less than 30, the two candidates are too alike
      // for a lossy picture to tell them apart.
      if (std::abs(luma(drawn, p) - luma(frames()[i], p)) < 30) continue;
      offDrawn += std::abs(luma(drawnBack[i], p) - luma(drawn, p));
      offPlain += std::abs(luma(drawnBack[i], p) - luma(frames()[i], p));
    }
    // Asks for less than half the error. As the comparison is strict, a drawing that changed no
    // pixel enough fails too: 0 is not below 0.
    EXPECT_LT(offDrawn * 2, offPlain) << "frame " << i;
  }
}

TEST_F(VideoFiles, FoldersTakeVideosAndImagesByContent) {
  REQUIRE_VIDEO();
  std::filesystem::create_directories(dir.path("shots"));
  encode(dir.path("clip.mkv"), frames(), "ffv1", true);
  // Encoded under a usual name and renamed afterwards, so that the extension tells the tool
  // nothing about the content.
  std::filesystem::rename(dir.path("clip.mkv"), dir.path("shots/clip.bin"));
  ASSERT_EQ(imageio::writePng(dir.path("shots/still.dat"), frames()[0]), "");
  writeFile(dir.path("shots/notes.txt"), "not an image\n");
  const std::vector<FrameLine> report = runOnVideo({dir.path("shots")});
  // The text file adds no line, and runOnVideo expects status 0, so passing over it is not an
  // error.
  ASSERT_EQ(report.size(), frames().size() + 1);  // every frame, then the still
  EXPECT_EQ(report.front().frame, 0);
  EXPECT_EQ(report.back().frame, -1);
  EXPECT_EQ(report.back().corners, answers()[0]);
}

TEST_F(VideoFiles, DamagedVideosAreReportedNotFatal) {
  REQUIRE_VIDEO();
  // Computed bytes, the same on each run: byte 1 is 7919 >> 3 = 989, of which the low eight bits,
  // 221, are kept.
  Bytes noise(5000);
  for (std::size_t i = 0; i < noise.size(); ++i)
    noise[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
  writeFile(dir.path("noise.mp4"), noise);
  const std::string video = dir.path("clip.mkv");
  encode(video, frames(), "ffv1", true);
  const Bytes whole = readFile(video);
  // Half of the bytes, cut without regard to where a frame ends.
  writeFile(dir.path("cut.mkv"), Bytes(whole.begin(), whole.begin() + whole.size() / 2));
  // The unreadable file comes first, so lines for the cut one prove that the run went on after the
  // failure.
  const RunResult r = run(detectTool, {dir.path("noise.mp4"), dir.path("cut.mkv")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(dir.path("noise.mp4") + ": "), std::string::npos) << r.err;
  // The cut file's whole frames are still searched.
  EXPECT_GE(lines(r.out).size(), 3u) << r.out << r.err;
}

// Walks through twenty frames the way a reader would, then checks that framesToSearch predicts the
// same number without a walk.
TEST(FrameSampling, ChoosesFramesFromTheStartEveryNthUpToTheCount) {
  detect::FrameSampling s;
  s.startFrame = 3, s.every = 2, s.frames = 3;
  std::vector<long> searched;
  long first = -1, count = 0;
  for (long i = 0; i < 20; ++i) {
    const detect::FrameChoice c = detect::chooseFrame(s, i, i / 25.0, count, first);
    if (c == detect::FrameChoice::stop) break;
    // The caller counts the searched frames and passes the count back in, which is what lets the
    // limit of three end the loop after frame 7.
    if (c == detect::FrameChoice::search) searched.push_back(i), ++count;
  }
  EXPECT_EQ(searched, (std::vector<long>{3, 5, 7}));
  EXPECT_EQ(detect::framesToSearch(s, 20, 25), 3);
  // A limit of 0 means no limit.
  s.frames = 0;
  EXPECT_EQ(detect::framesToSearch(s, 20, 25), 9);  // 3, 5, ..., 19
  // startFrame is still 3 here, so the result also shows that a start in seconds takes precedence
  // over one in frames.
  s.startSeconds = 0.5;                             // frame 12.5: the first at or after is 13
  EXPECT_EQ(detect::framesToSearch(s, 20, 25), 4);  // 13, 15, 17, 19
  EXPECT_EQ(detect::framesToSearch(s, 0, 25), 0);   // length unknown
  EXPECT_EQ(detect::parseStart("4.5s", s), "");
  EXPECT_EQ(s.startSeconds, 4.5);
  EXPECT_EQ(detect::parseStart("12", s), "");
  EXPECT_EQ(s.startFrame, 12);
  // Parsing a plain frame number resets the seconds to -1; otherwise the 4.5 s from before would
  // go on overriding it.
  EXPECT_EQ(s.startSeconds, -1);
  // Text that is no start, a negative number and a unit without a number are each answered with a
  // message.
  EXPECT_NE(detect::parseStart("x", s), "");
  EXPECT_NE(detect::parseStart("-1", s), "");
  EXPECT_NE(detect::parseStart("s", s), "");
}

}  // namespace
}  // namespace ostrel::tooltest
