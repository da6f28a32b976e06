// ostrel-marker: the printable marker as PNG and SVG, where the design says.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "core/marker_design.h"
#include "core/marker_ids.h"
#include "ostrel/detector.h"
#include "read_image.h"
#include "tool_files.h"

namespace ostrel::tooltest {
namespace {

const std::string markerTool = OSTREL_MARKER_PATH;

// Reads one pixel of the interleaved RGB buffer, where pixel (x, y) starts at byte (y * width + x)
// * 3. Coordinates are not range-checked, so callers first assert the image's size. Unequal
// channels are recorded as a failure with the position, and the red value is still returned so the
// other probes run.
int greyAt(const imageio::RgbImage &img, int x, int y) {
  const std::uint8_t *p = img.pixels.data() + (std::size_t(y) * img.width + x) * 3;
  EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
  return p[0];
}

// The help sends the reader to the page on the design and its sizes, and
// that page is there.
TEST(MarkerTool, HelpPointsAtTheMarkersPage) {
  const RunResult r = run(markerTool, {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("docs/marker.md"), std::string::npos) << r.out;
  EXPECT_FALSE(readFile(std::string(OSTREL_SOURCE_DIR) + "/docs/marker.md").empty());
}

TEST(MarkerTool, PngHasTheRingTheDotAndTheQuietZone) {
  TempDir dir;
  const RunResult r = run(markerTool, {"--size", "200", "--margin", "50", dir.path("m.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const imageio::ReadResult m = imageio::readImage(dir.path("m.png"));
  ASSERT_TRUE(m.ok()) << m.error;
  ASSERT_EQ(m.image.width, 300);
  ASSERT_EQ(m.image.height, 300);
  const MarkerDesign &d = markerDesign;
  // The outer square covers pixels 50..249 exactly; the ring is 50 wide.
  EXPECT_EQ(greyAt(m.image, 50, 50), d.ringGrey);
  EXPECT_EQ(greyAt(m.image, 249, 249), d.ringGrey);
  EXPECT_EQ(greyAt(m.image, 49, 150), d.paperGrey);
  EXPECT_EQ(greyAt(m.image, 250, 150), d.paperGrey);
  EXPECT_EQ(greyAt(m.image, 99, 150), d.ringGrey);
  EXPECT_EQ(greyAt(m.image, 100, 150), d.paperGrey);
  EXPECT_EQ(greyAt(m.image, 150, 150), d.paperGrey);
  // The dot: 25 px (half the ring) up and left of the outer corner.
  EXPECT_EQ(greyAt(m.image, 25, 25), d.dotGrey);
  EXPECT_EQ(greyAt(m.image, 275, 25), d.paperGrey);
  EXPECT_EQ(greyAt(m.image, 25, 275), d.paperGrey);
  EXPECT_EQ(greyAt(m.image, 0, 0), d.paperGrey);
}

TEST(MarkerTool, SvgIsSizedInMillimetres) {
  TempDir dir;
  // No margin is given, so this also fixes the default: the 120 mm expected below is 80 plus 20 on
  // each side.
  const RunResult r = run(markerTool, {"--size", "80", dir.path("m.svg")});
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes b = readFile(dir.path("m.svg"));
  const std::string svg(b.begin(), b.end());
  EXPECT_NE(svg.find("width=\"120.000mm\" height=\"120.000mm\""), std::string::npos) << svg;
  // The inner square starts at 20 + 20 and is 40 wide, which leaves a ring 20 mm wide on every
  // side.
  EXPECT_NE(svg.find("fill=\"#808080\" d=\"M20.000,20.000 h80.000 v80.000 h-80.000 z "
                     "M40.000,40.000 h40.000 v40.000 h-40.000 z\""),
            std::string::npos)
      << svg;
  // The centre lies half a ring width outside the corner: 20 - 10 = 10 in both directions.
  EXPECT_NE(svg.find("<circle cx=\"10.000\" cy=\"10.000\" r=\"2.800\" fill=\"#000000\"/>"),
            std::string::npos)
      << svg;
}

// The cells of an id in the PNG: each cell's middle is the ring's grey exactly where
// the id's codeword has a bit, row by row from the dot's corner; the margin
// between the grid and the inner outline is white.
TEST(MarkerTool, PngOfAnIdHasItsCellsWhereTheCodeSays) {
  TempDir dir;
  ASSERT_EQ(
      run(markerTool, {"--id", "77", "--size", "320", "--margin", "80", dir.path("m.png")}).status,
      0);
  const imageio::ReadResult m = imageio::readImage(dir.path("m.png"));
  ASSERT_TRUE(m.ok()) << m.error;
  const MarkerDesign &d = markerDesign;
  const double start = 80 + d.gridStart() * 320, cell = d.cellSide() * 320;
  const std::uint16_t word = markerCodewords[77];
  for (int i = 0; i < idCellCount; ++i) {
    const int x = static_cast<int>(start + (i % 4 + 0.5) * cell);
    const int y = static_cast<int>(start + (i / 4 + 0.5) * cell);
    EXPECT_EQ(greyAt(m.image, x, y), cellIsDark(word, i) ? d.cellGrey : d.paperGrey)
        << "cell " << i;
  }
  const int marginMiddle = static_cast<int>(80 + (d.ringWidth + d.idMargin / 2) * 320);
  for (int along = marginMiddle; along < 320 + 80 - marginMiddle + 80; along += 7)
    EXPECT_EQ(greyAt(m.image, marginMiddle, along), d.paperGrey) << along;
}

TEST(MarkerTool, SvgOfAnIdDrawsItsDarkCells) {
  TempDir dir;
  for (int id : {0, 77, 255}) {
    ASSERT_EQ(run(markerTool, {"--id", std::to_string(id), dir.path("m.svg")}).status, 0);
    const Bytes b = readFile(dir.path("m.svg"));
    const std::string svg(b.begin(), b.end());
    int cells = 0;
    for (std::size_t at = svg.find("<rect x="); at != std::string::npos;
         at = svg.find("<rect x=", at + 1))
      ++cells;
    EXPECT_EQ(cells, std::popcount(static_cast<unsigned>(markerCodewords[id]))) << id;
  }
}

TEST(MarkerTool, SheetsWriteEachIdUnderItsMarker) {
  TempDir dir;
  ASSERT_EQ(run(markerTool, {"--sheet", "3,7,20-22", dir.path("s.svg")}).status, 0);
  const Bytes b = readFile(dir.path("s.svg"));
  const std::string svg(b.begin(), b.end());
  std::size_t at = 0;
  for (int id : {3, 7, 20, 21, 22}) {
    std::string label = ">id ";
    label += std::to_string(id);
    label += "</text>";
    at = svg.find(label, at);
    EXPECT_NE(at, std::string::npos) << id;
  }
  // 40 mm markers with 10 mm quiet zones, three to a row, two rows.
  EXPECT_NE(svg.find("width=\"180.000mm\""), std::string::npos);
  ASSERT_EQ(run(markerTool, {"--sheet", "0-4", "--columns", "2", dir.path("s.png")}).status, 0);
  const imageio::ReadResult m = imageio::readImage(dir.path("s.png"));
  ASSERT_TRUE(m.ok()) << m.error;
  EXPECT_EQ(m.image.width, 2 * 300);  // 200 px markers, 50 px quiet zones
  EXPECT_GT(m.image.height, 3 * 300);
}

std::vector<ostrel_marker> detectFile(const std::string &path) {
  const imageio::ReadResult m = imageio::readImage(path);
  EXPECT_TRUE(m.ok()) << m.error;
  ostrel_detector *d = ostrel_detector_create();
  const ostrel_image image{m.image.pixels.data(), m.image.width, m.image.height, m.image.width * 3,
                           OSTREL_RGB8};
  // A sheet of many markers is a large frame: no work budget.
  ostrel_options options;
  ostrel_options_init(&options);
  options.work_budget = 0;
  std::vector<ostrel_marker> markers(300);
  const int n = ostrel_detect(d, &image, &options, markers.data(), 300);
  ostrel_detector_destroy(d);
  markers.resize(static_cast<std::size_t>(std::max(n, 0)));
  return markers;
}

// Every id round-trips: the tool's picture of it, small, is found with that
// id; and a sheet of all of them gives each id where the sheet put it.
TEST(MarkerTool, EveryIdRoundTripsThroughThePictureAndTheDetection) {
  TempDir dir;
  for (int id = 0; id < markerIdCount; ++id) {
    std::string name = std::to_string(id);
    name += ".png";
    const std::string path = dir.path(name);
    ASSERT_EQ(run(markerTool, {"--id", std::to_string(id), "--size", "48", path}).status, 0);
    const std::vector<ostrel_marker> found = detectFile(path);
    ASSERT_EQ(found.size(), 1u) << id;
    EXPECT_EQ(found[0].id, id);
  }
  const std::string sheet = dir.path("all.png");
  ASSERT_EQ(run(markerTool, {"--sheet", "0-255", "--size", "64", "--columns", "16", sheet}).status,
            0);
  const std::vector<ostrel_marker> found = detectFile(sheet);
  ASSERT_EQ(found.size(), 256u);
  const imageio::ReadResult m = imageio::readImage(sheet);
  const double tile = 64 + 2 * 16, row = m.image.height / 16.0;
  std::vector<int> seen(256, 0);
  for (const ostrel_marker &marker : found) {
    double x = 0, y = 0;
    for (const auto &corner : marker.outer) x += corner[0] / 4, y += corner[1] / 4;
    const int expected = static_cast<int>(y / row) * 16 + static_cast<int>(x / tile);
    EXPECT_EQ(marker.id, expected);
    if (marker.id >= 0) ++seen[static_cast<std::size_t>(marker.id)];
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 256);
}

// Each wrong command line is refused with the reason that applies to it, not
// with a complaint about something the user did not get wrong.
TEST(MarkerTool, RefusesWhatCannotBePrintedAndSaysWhy) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  const std::vector<Case> wrong = {
      {{}, "no output file given"},
      {{dir.path("m.gif")}, "must end in .png or .svg"},
      {{"--size", "100", "--margin", "10", dir.path("m.png")},
       "--margin 10 is too small for the dot: at least 17 pixels"},
      {{"--size", "100", "--margin", "5", dir.path("m.svg")},
       "--margin 5 is too small for the dot: at least 16 mm"},
      {{"--size", "100.5", dir.path("m.png")}, "--size 100.5: a PNG's ring side is a whole number"},
      {{"--size", "2.5", dir.path("c.png")}, "--size 2.5: a PNG's ring side is a whole number"},
      {{"--size", "8", dir.path("m.png")}, "--size 8: a PNG's ring side is at least 16 pixels"},
      {{"--size", "16000", dir.path("m.png")}, "at most 16384"},
      {{"--size", "-3", dir.path("m.svg")}, "--size needs a positive number"},
      {{dir.path("a.png"), dir.path("b.png")}, "one output file only"},
      {{"--colour", dir.path("m.png")}, "unknown option --colour"},
      {{"--id", "256", dir.path("m.png")}, "--id needs an id from 0 to 255"},
      {{"--id", "-1", dir.path("m.png")}, "--id needs an id from 0 to 255"},
      {{"--sheet", "9-3", dir.path("m.png")}, "--sheet needs ids from 0 to 255"},
      {{"--sheet", "1,,2", dir.path("m.png")}, "--sheet needs ids from 0 to 255"},
      {{"--id", "3", "--sheet", "1-2", dir.path("m.png")}, "one marker, a sheet or a board"},
      {{"--sheet", "0-255", "--size", "2000", dir.path("m.png")}, "more than 16384 pixels"},
  };
  for (const Case &c : wrong) {
    const RunResult r = run(markerTool, c.args);
    const std::string shown = c.args.empty() ? "(no arguments)" : c.args.back();
    EXPECT_EQ(r.status, 2) << shown;
    const std::string firstLine = r.err.substr(0, r.err.find('\n'));
    EXPECT_EQ(firstLine.rfind("ostrel-marker: ", 0), 0u) << shown << ": " << r.err;
    EXPECT_NE(firstLine.find(c.reason), std::string::npos) << shown << ": " << r.err;
    EXPECT_NE(r.err.find("usage: ostrel-marker"), std::string::npos) << shown;
  }
  EXPECT_EQ(run(markerTool, {dir.path("missing/m.png")}).status, 1);
}

}  // namespace
}  // namespace ostrel::tooltest
