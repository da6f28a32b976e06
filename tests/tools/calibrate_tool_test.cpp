// ostrel-calibrate through the real tool chain: the board printed by
// ostrel-marker, views of its layout rendered with a known camera, written
// as a video or as images, calibrated; the camera file read back by
// ostrel-detect --camera-file; views and markers left out by name; and the
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board_file.h"
#include "board_render.h"
#include "camera_file.h"
#include "tool_files.h"
#include "video.h"
#include "write_png.h"

namespace ostrel::tooltest {
namespace {

const std::string markerTool = OSTREL_MARKER_PATH;
const std::string calibrateTool = OSTREL_CALIBRATE_PATH;
const std::string detectTool = OSTREL_DETECT_PATH;

// The board as the tool prints it, and its page for the renderer.
struct PrintedBoard {
  std::string json;
  std::vector<ostrel_board_marker> markers;
  render::BoardPage page;
};

PrintedBoard printBoard(const TempDir &dir) {
  PrintedBoard b;
  b.json = dir.path("board.json");
  EXPECT_EQ(
      run(markerTool, {"--board", "4x3", "--size", "40", "--gap", "10", dir.path("board.svg")})
          .status,
      0);
  const board::BoardFile file = board::readBoardFile(b.json);
  EXPECT_TRUE(file.problem.empty()) << file.problem;
  b.markers = file.markers;
  b.page = {file.width, file.height, {}};
  for (const ostrel_board_marker &m : file.markers)
    b.page.markers.push_back({m.id, m.x, m.y, m.side});
  return b;
}

// A 640 x 480 camera with a 60 degree view and barrel distortion.
const render::BoardCamera camera{640, 480, {554.3, 555.0, 322.5, 236.0, -0.25, 0.08}};

render::BoardShot shotAt(const render::BoardPose &pose, render::Random &random) {
  render::BoardShot s;
  s.pose = pose;
  s.effects.blurSigma = random.uniform(0.5, 1.0);
  s.effects.noiseSigma = random.uniform(0.5, 2.0);
  s.effects.noiseSeed = random.next();
  s.supersample = 2;
  return s;
}

std::vector<render::BoardPose> tiltedPoses(const PrintedBoard &b, int count, std::uint64_t seed) {
  render::Random random(seed);
  render::ViewRange range;
  range.tiltMinDeg = 15, range.tiltMaxDeg = 45, range.fillMin = 0.5, range.fillMax = 0.85;
  range.centreSpread = 0.6;
  std::vector<render::BoardPose> poses;
  for (int v = 0; v < count; ++v)
    poses.push_back(render::randomBoardPose(camera, b.page, range, random));
  return poses;
}

void writePng(const std::string &path, const render::Frame &frame) {
  ASSERT_EQ(imageio::writePng(path, {frame.width, frame.height, frame.pixels}), "");
}

#define REQUIRE_VIDEO()                                                        \
  do {                                                                         \
    if (!videoio::available()) {                                               \
      if (std::getenv("CI")) FAIL() << "CI builds with FFmpeg's libraries";    \
      GTEST_SKIP() << "built without FFmpeg's libraries: video tests skipped"; \
    }                                                                          \
  } while (0)

// A video of 16 tilted views of the tool's board, seen through a barrel
// lens with blur and noise: the camera file that --json writes holds the
// camera within the goals (focal lengths within 0.3 %, principal point
// within 2 px), every view used; ostrel-detect --camera-file reads it and
// gives each marker's pose; the text form says the same.
TEST(CalibrateTool, CalibratesFromAVideoOfTheToolsBoard) {
  REQUIRE_VIDEO();
  TempDir dir;
  const PrintedBoard board = printBoard(dir);
  const render::BoardRenderer renderer(camera, board.page);
  render::Random random(5);
  videoio::VideoWriter writer;
  videoio::VideoSettings settings;
  settings.width = camera.width, settings.height = camera.height;
  ASSERT_EQ(writer.create(dir.path("clip.mp4"), settings), "");
  const std::vector<render::BoardPose> poses = tiltedPoses(board, 16, 8);
  render::Frame first;
  for (std::size_t v = 0; v < poses.size(); ++v) {
    const render::Frame frame = renderer.draw(shotAt(poses[v], random));
    if (v == 0) first = frame;
    ASSERT_EQ(writer.write({frame.width, frame.height, frame.pixels}, v / 25.0), "");
  }
  ASSERT_EQ(writer.finish(), "");

  const RunResult json = run(calibrateTool, {"--json", board.json, dir.path("clip.mp4")});
  ASSERT_EQ(json.status, 0) << json.err;
  const board::CameraFile file = board::parseCameraJson(json.out);
  ASSERT_TRUE(file.problem.empty()) << file.problem << "\n" << json.out;
  const render::LensModel &t = camera.lens;
  EXPECT_LT(std::fabs(file.camera.fx / t.fx - 1), 0.003);
  EXPECT_LT(std::fabs(file.camera.fy / t.fy - 1), 0.003);
  EXPECT_LT(std::hypot(file.camera.cx - t.cx, file.camera.cy - t.cy), 2.0);
  EXPECT_NEAR(file.camera.distortion[0], t.k1, 0.02);
  EXPECT_EQ(file.width, 640);
  EXPECT_EQ(file.height, 480);
  const auto doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["views_used"], 16);
  EXPECT_EQ(doc["views"], 16);
  EXPECT_TRUE(doc["left_out"].empty()) << json.out;
  EXPECT_LT(doc["rms"].get<double>(), 0.2);
  EXPECT_NE(json.err.find("16 frames, the board in 16; 16 taken as views"), std::string::npos)
      << json.err;

  writeFile(dir.path("calib.json"), json.out);
  writePng(dir.path("first.png"), first);
  const RunResult detect = run(detectTool, {"--camera-file", dir.path("calib.json"), "--side", "40",
                                            "--json", dir.path("first.png")});
  ASSERT_EQ(detect.status, 0) << detect.err;
  const auto found = nlohmann::json::parse(detect.out);
  ASSERT_EQ(found["markers"].size(), 12u) << detect.out;
  for (const auto &m : found["markers"]) {
    const ostrel_board_marker &place = board.markers[m["id"].get<std::size_t>()];
    // The marker's centre on the camera's axes, from the true board pose.
    const auto &r = poses[0].rotation;
    const auto &p = poses[0].translation;
    const double z = r[6] * place.x + r[7] * place.y + p[2];
    EXPECT_NEAR(m["pose"]["translation"][2].get<double>(), z, 0.01 * z) << m.dump();
  }

  const RunResult textual = run(calibrateTool, {board.json, dir.path("clip.mp4")});
  ASSERT_EQ(textual.status, 0) << textual.err;
  EXPECT_NE(textual.out.find("camera 640 x 480"), std::string::npos) << textual.out;
  EXPECT_NE(textual.out.find("fx "), std::string::npos) << textual.out;
  EXPECT_NE(textual.out.find("of 16 views"), std::string::npos) << textual.out;
}

// Images of the board, one of which shows a marker printed with an id the
// board places elsewhere (that id's own marker under a card): the tool
// names that view and that marker as left out, keeps the view, and
// calibrates as well as without it. A view whose markers are all hidden is
// named too.
TEST(CalibrateTool, NamesAMarkerWithAWrongIdAndAnEmptyView) {
  TempDir dir;
  const PrintedBoard board = printBoard(dir);
  const render::BoardRenderer renderer(camera, board.page);
  render::BoardPage misprinted = board.page;
  misprinted.markers[5].id = 9;  // where id 5 belongs, an id 9
  const render::BoardRenderer wrong(camera, misprinted);
  render::Random random(6);
  std::vector<std::string> arguments = {board.json};
  const std::vector<render::BoardPose> poses = tiltedPoses(board, 10, 9);
  for (std::size_t v = 0; v < poses.size(); ++v) {
    render::BoardShot shot = shotAt(poses[v], random);
    const std::string name = dir.path("view" + std::to_string(v) + ".png");
    if (v == 3) {
      shot.cards = render::cardsOver(board.page, {9});  // the real id 9
      writePng(name, wrong.draw(shot));
    } else if (v == 7) {
      std::vector<int> all(board.page.markers.size());
      for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
      shot.cards = render::cardsOver(board.page, all);
      writePng(name, renderer.draw(shot));
    } else {
      writePng(name, renderer.draw(shot));
    }
    arguments.push_back(name);
  }
  const RunResult r = run(calibrateTool, arguments);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("left out: " + dir.path("view3.png") + ": marker 9 left out"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("left out: " + dir.path("view7.png") + ": no marker of the board"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("of 9 views (of 10 given)"), std::string::npos) << r.out;
  const RunResult json = run(calibrateTool, [&] {
    auto a = arguments;
    a.insert(a.begin(), "--json");
    return a;
  }());
  const board::CameraFile file = board::parseCameraJson(json.out);
  ASSERT_TRUE(file.problem.empty()) << file.problem;
  EXPECT_LT(std::fabs(file.camera.fx / camera.lens.fx - 1), 0.003);
  const auto doc = nlohmann::json::parse(json.out);
  ASSERT_EQ(doc["left_out"].size(), 2u) << json.out;
  EXPECT_EQ(doc["left_out"][0]["view"], dir.path("view3.png"));
}

// Two views are too few, and views that all face the camera leave the
// focal length undetermined: both refused with the reason, exit status 1,
// no camera file.
TEST(CalibrateTool, RefusesTooFewViewsAndFaceOnViews) {
  TempDir dir;
  const PrintedBoard board = printBoard(dir);
  const render::BoardRenderer renderer(camera, board.page);
  render::Random random(7);
  const std::vector<render::BoardPose> tilted = tiltedPoses(board, 2, 10);
  std::vector<std::string> two = {"--json", board.json};
  for (std::size_t v = 0; v < tilted.size(); ++v) {
    const std::string name = dir.path("tilted" + std::to_string(v) + ".png");
    writePng(name, renderer.draw(shotAt(tilted[v], random)));
    two.push_back(name);
  }
  const RunResult few = run(calibrateTool, two);
  EXPECT_EQ(few.status, 1);
  EXPECT_EQ(few.out, "");
  EXPECT_NE(few.err.find("not calibrated: 2 views given; calibration needs at least 3 views"),
            std::string::npos)
      << few.err;

  render::ViewRange flat;
  flat.tiltMinDeg = flat.tiltMaxDeg = 0, flat.spinDeg = 20, flat.fillMin = 0.4, flat.fillMax = 0.7;
  std::vector<std::string> faceOn = {board.json};
  for (int v = 0; v < 6; ++v) {
    const std::string name = dir.path("flat" + std::to_string(v) + ".png");
    writePng(name, renderer.draw(
                       shotAt(render::randomBoardPose(camera, board.page, flat, random), random)));
    faceOn.push_back(name);
  }
  const RunResult degenerate = run(calibrateTool, faceOn);
  EXPECT_EQ(degenerate.status, 1);
  EXPECT_EQ(degenerate.out, "");
  EXPECT_NE(degenerate.err.find("not calibrated: the views leave the focal length undetermined"),
            std::string::npos)
      << degenerate.err;
  EXPECT_NE(degenerate.err.find("tilt it by 20 to 50 degrees"), std::string::npos);
}

// A wrong command line or board file: exit status 2 and the reason.
TEST(CalibrateTool, RefusesAWrongCommandLineOrBoardFile) {
  TempDir dir;
  writeFile(dir.path("not-a-board.json"), std::string("{\"markers\": [{\"id\": 3}]}"));
  writeFile(dir.path("twice.json"),
            std::string("{\"markers\": [{\"id\": 3, \"x\": 0, \"y\": 0, \"side\": 40}, "
                        "{\"id\": 3, \"x\": 70, \"y\": 0, \"side\": 40}]}"));
  writeFile(dir.path("junk.json"), std::string("not json"));
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;
  };
  const Case cases[] = {
      {{}, "no board layout given"},
      {{dir.path("twice.json")}, "no image, video or folder"},
      {{"--views", "2", dir.path("twice.json"), "x.png"}, "at least 3 views"},
      {{"--frobnicate", dir.path("twice.json"), "x.png"}, "unknown option --frobnicate"},
      {{dir.path("not-a-board.json"), "x.png"}, "needs the numbers id, x, y and side"},
      {{dir.path("twice.json"), "x.png"}, "id 3 is on the board twice"},
      {{dir.path("junk.json"), "x.png"}, "no JSON object"},
      {{dir.path("missing.json"), "x.png"}, "cannot read"},
  };
  for (const Case &c : cases) {
    const RunResult r = run(calibrateTool, c.arguments);
    EXPECT_EQ(r.status, 2) << c.reason;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  const RunResult help = run(calibrateTool, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--json"), std::string::npos);
}

// ostrel-detect --camera-file: a file that is no camera file, or given
// with --camera or without --side, is refused with the reason.
TEST(CalibrateTool, DetectRefusesAWrongCameraFile) {
  TempDir dir;
  writeFile(dir.path("no-focal.json"),
            std::string("{\"fx\": 0, \"fy\": 500, \"cx\": 1, \"cy\": 1}"));
  writeFile(dir.path("good.json"), std::string("{\"fx\": 500, \"fy\": 500, \"cx\": 1, \"cy\": 1}"));
  const std::string sample = std::string(OSTREL_SOURCE_DIR) + "/samples/sample.png";
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;
  };
  const Case cases[] = {
      {{"--camera-file", dir.path("no-focal.json"), "--side", "4", sample}, "must be above 0"},
      {{"--camera-file", dir.path("missing.json"), "--side", "4", sample}, "cannot read"},
      {{"--camera-file", dir.path("good.json"), sample}, "need --side"},
      {{"--camera-file", dir.path("good.json"), "--camera", "1,1,1,1", "--side", "4", sample},
       "one camera, not two"},
  };
  for (const Case &c : cases) {
    const RunResult r = run(detectTool, c.arguments);
    EXPECT_EQ(r.status, 2) << c.reason;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  const RunResult good =
      run(detectTool, {"--camera-file", dir.path("good.json"), "--side", "4", sample});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_NE(good.out.find("translation"), std::string::npos) << good.out;
}

}  // namespace
}  // namespace ostrel::tooltest
