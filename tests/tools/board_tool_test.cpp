// ostrel-marker --board: the printed board, its layout beside it, and the
// layout round trip: the file the tool writes places the markers where its
// picture has them, and a render of that layout gives the board's pose back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board_file.h"
#include "board_render.h"
#include "ostrel/detector.h"
#include "read_image.h"
#include "tool_files.h"

namespace ostrel::tooltest {
namespace {

const std::string markerTool = OSTREL_MARKER_PATH;

std::string text(const std::string &path) {
  const Bytes b = readFile(path);
  return std::string(b.begin(), b.end());
}

// The SVG draws every marker's ring where the layout says, the layout's
// header tells the grid, and the board sits in the middle of the page it
// names: 4 x 3 markers of 40 mm with 10 mm between their quiet zones are
// 270 x 200 mm, on A4 landscape.
TEST(BoardTool, LayoutPlacesTheMarkersWhereTheSvgDrawsThem) {
  TempDir dir;
  const RunResult r =
      run(markerTool, {"--board", "4x3", "--size", "40", "--gap", "10", dir.path("board.svg")});
  ASSERT_EQ(r.status, 0) << r.err;
  const board::BoardFile file = board::readBoardFile(dir.path("board.json"));
  ASSERT_TRUE(file.problem.empty()) << file.problem;
  EXPECT_EQ(file.unit, "mm");
  EXPECT_EQ(file.width, 297);
  EXPECT_EQ(file.height, 210);
  const auto header = nlohmann::json::parse(text(dir.path("board.json")));
  EXPECT_EQ(header["columns"], 4);
  EXPECT_EQ(header["rows"], 3);
  EXPECT_EQ(header["quiet_zone"], 10.0);
  EXPECT_EQ(header["pitch"], 70.0);
  EXPECT_EQ(header["page"], "A4 landscape");
  const std::string svg = text(dir.path("board.svg"));
  EXPECT_NE(svg.find("width=\"297.000mm\" height=\"210.000mm\""), std::string::npos);
  ASSERT_EQ(file.markers.size(), 12u);
  for (std::size_t i = 0; i < file.markers.size(); ++i) {
    const ostrel_board_marker &m = file.markers[i];
    EXPECT_EQ(m.id, static_cast<int>(i));
    EXPECT_EQ(m.side, 40);
    // Row by row from the top left, 70 mm apart, the board centred.
    EXPECT_DOUBLE_EQ(m.x, (297 - 270) / 2.0 + 10 + 20 + 70 * (i % 4));
    EXPECT_DOUBLE_EQ(m.y, (210 - 200) / 2.0 + 10 + 20 + 70 * (i / 4));
    char ring[64];
    std::snprintf(ring, sizeof ring, "d=\"M%.3f,%.3f h40.000 v40.000", m.x - 20, m.y - 20);
    EXPECT_NE(svg.find(ring), std::string::npos) << ring;
  }
}

// What does not fit the page, ids beyond 255, a gap below 0 and options
// that are not a board's are refused with the reason, and nothing is
// written.
TEST(BoardTool, RefusesWhatDoesNotFitWithTheReason) {
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;
  };
  const Case cases[] = {
      {{"--board", "4x3", "--page", "A5"}, "270 x 200 mm with its quiet zones"},
      {{"--board", "5x4"}, "340 x 270 mm"},
      {{"--board", "4x3", "--size", "60", "--page", "A4"}, "either way round"},
      {{"--board", "4x3", "--first-id", "250"}, "ids 250 to 261"},
      {{"--board", "4x3", "--gap", "-1"}, "reach into its neighbour's ring"},
      {{"--board", "4x3", "--margin", "5"}, "a quarter of the side"},
      {{"--board", "0x3"}, "columns x rows"},
      {{"--board", "4"}, "columns x rows"},
      {{"--gap", "5"}, "a board's"},
      {{"--sheet", "0-3", "--board", "2x2"}, "not two of them"},
  };
  for (const Case &c : cases) {
    TempDir dir;
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(dir.path("board.svg"));
    const RunResult r = run(markerTool, arguments);
    EXPECT_EQ(r.status, 2) << c.reason;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path("board.json"))) << c.reason;
    EXPECT_FALSE(std::filesystem::exists(dir.path("board.svg"))) << c.reason;
  }
  TempDir dir;
  const RunResult png = run(markerTool, {"--board", "2x2", "--page", "A4", dir.path("b.png")});
  EXPECT_EQ(png.status, 2);
  EXPECT_NE(png.err.find("a PNG is the board"), std::string::npos) << png.err;
  const RunResult a3 = run(markerTool, {"--board", "5x4", "--page", "a3", dir.path("b.svg")});
  EXPECT_EQ(a3.status, 0) << a3.err;
  EXPECT_EQ(board::readBoardFile(dir.path("b.json")).width, 420);
}

// A PNG board: its layout in pixels (from the picture's edge: pixel (i, j)
// covers [i, i + 1) x [j, j + 1)); the detector finds every marker with
// its id, its outer corners where the layout puts them, and the board's
// pose of the flat picture seen face-on is the picture's own place.
TEST(BoardTool, PngBoardIsFoundWhereItsLayoutSays) {
  TempDir dir;
  const RunResult r = run(markerTool, {"--board", "3x2", "--size", "80", "--gap", "6", "--first-id",
                                       "40", dir.path("board.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const board::BoardFile file = board::readBoardFile(dir.path("board.json"));
  ASSERT_TRUE(file.problem.empty()) << file.problem;
  EXPECT_EQ(file.unit, "px");
  const imageio::ReadResult picture = imageio::readImage(dir.path("board.png"));
  ASSERT_TRUE(picture.ok()) << picture.error;
  EXPECT_EQ(picture.image.width, file.width);
  EXPECT_EQ(picture.image.height, file.height);
  // 3 markers of 80 px with quiet zones of 20 px and 6 px between them.
  EXPECT_EQ(picture.image.width, 3 * 120 + 2 * 6);

  ostrel_detector *detector = ostrel_detector_create();
  const ostrel_image image = {picture.image.pixels.data(), picture.image.width,
                              picture.image.height, picture.image.width * 3, OSTREL_RGB8};
  ostrel_marker markers[16];
  const int n = ostrel_detect(detector, &image, nullptr, markers, 16);
  ostrel_detector_destroy(detector);
  ASSERT_EQ(n, 6);
  static constexpr double signs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (int k = 0; k < n; ++k) {
    const ostrel_marker &m = markers[k];
    ASSERT_GE(m.id, 40);
    ASSERT_LE(m.id, 45);
    const ostrel_board_marker &place = file.markers[static_cast<std::size_t>(m.id - 40)];
    ASSERT_EQ(place.id, m.id);
    for (int i = 0; i < 4; ++i) {
      // The centre of pixel (i, j) is the point (i + 0.5, j + 0.5) of the layout.
      EXPECT_NEAR(m.outer[i][0], place.x + signs[i][0] * 40 - 0.5, 0.3) << m.id;
      EXPECT_NEAR(m.outer[i][1], place.y + signs[i][1] * 40 - 0.5, 0.3) << m.id;
    }
  }
  const double f = 1000, cx = picture.image.width / 2.0, cy = picture.image.height / 2.0;
  const ostrel_camera camera = {f, f, cx, cy, {0, 0, 0, 0, 0}};
  ostrel_pose pose;
  ASSERT_EQ(ostrel_estimate_board_pose(markers, n, file.markers.data(),
                                       static_cast<int>(file.markers.size()), &camera, &pose),
            1);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(pose.rotation[k], identity[k], 2e-4);
  EXPECT_NEAR(pose.translation[0], -0.5 - cx, 0.3);
  EXPECT_NEAR(pose.translation[1], -0.5 - cy, 0.3);
  EXPECT_NEAR(pose.translation[2], f, 0.5);
}

double rotationErrorDeg(const std::array<double, 9> &truth, const double *r) {
  double sum = 0.0;
  for (int i = 0; i < 9; ++i) sum += (truth[i] - r[i]) * (truth[i] - r[i]);
  return 2.0 * std::asin(std::min(1.0, std::sqrt(sum) / (2.0 * std::sqrt(2.0)))) * 180.0 / M_PI;
}

// The round trip: the tool's layout, rendered (the markers drawn where the
// layout says, seen by a camera with and without barrel distortion at
// known poses, clean), detected, and the board's pose from the same layout:
// the true pose, to a few hundredths of a degree and a thousandth of the
// distance.
TEST(BoardTool, LayoutRoundTripGivesTheRenderedPose) {
  TempDir dir;
  ASSERT_EQ(run(markerTool, {"--board", "4x3", "--size", "40", "--gap", "10", "--first-id", "7",
                             dir.path("board.svg")})
                .status,
            0);
  const board::BoardFile file = board::readBoardFile(dir.path("board.json"));
  ASSERT_TRUE(file.problem.empty()) << file.problem;
  render::BoardPage page{file.width, file.height, {}};
  for (const ostrel_board_marker &m : file.markers)
    page.markers.push_back({m.id, m.x, m.y, m.side});
  for (const double k1 : {0.0, -0.25}) {
    SCOPED_TRACE(k1);
    render::BoardCamera camera{640, 480, {560, 560, 321.5, 238.0, k1, k1 != 0 ? 0.08 : 0.0}};
    const render::BoardRenderer renderer(camera, page);
    const ostrel_camera c = {560, 560, 321.5, 238.0, {k1, k1 != 0 ? 0.08 : 0.0, 0, 0, 0}};
    render::Random random(31);
    render::ViewRange range;
    range.tiltMinDeg = 10, range.tiltMaxDeg = 45, range.fillMin = 0.6, range.fillMax = 0.8;
    range.centreSpread = 0.2;
    ostrel_detector *detector = ostrel_detector_create();
    for (int v = 0; v < 4; ++v) {
      render::BoardShot shot;
      shot.pose = render::randomBoardPose(camera, page, range, random);
      shot.effects.blurSigma = 0.6;
      const render::Frame frame = renderer.draw(shot);
      const ostrel_image image = {frame.data(), frame.width, frame.height, frame.width * 3,
                                  OSTREL_RGB8};
      ostrel_marker markers[32];
      const int n = ostrel_detect(detector, &image, nullptr, markers, 32);
      EXPECT_EQ(n, 12);
      ostrel_pose pose;
      ASSERT_EQ(ostrel_estimate_board_pose(markers, n, file.markers.data(),
                                           static_cast<int>(file.markers.size()), &c, &pose),
                1);
      EXPECT_LT(rotationErrorDeg(shot.pose.rotation, pose.rotation), 0.05);
      const auto &t = shot.pose.translation;
      const double distance = std::hypot(t[0], t[1], t[2]);
      EXPECT_LT(std::hypot(pose.translation[0] - t[0], pose.translation[1] - t[1],
                           pose.translation[2] - t[2]),
                0.002 * distance);
    }
    ostrel_detector_destroy(detector);
  }
}

}  // namespace
}  // namespace ostrel::tooltest
