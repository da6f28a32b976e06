// ostrel-marker: the printable marker as PNG and SVG, where the design says.
#include <gtest/gtest.h>

#include "marker_design.h"
#include "read_image.h"
#include "tool_files.h"

namespace ostrel::tooltest {
namespace {

const std::string markerTool = OSTREL_MARKER_PATH;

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
  const marker::MarkerDesign &d = marker::markerDesign;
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
  const RunResult r = run(markerTool, {"--size", "80", dir.path("m.svg")});
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes b = readFile(dir.path("m.svg"));
  const std::string svg(b.begin(), b.end());
  EXPECT_NE(svg.find("width=\"120.000mm\" height=\"120.000mm\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("fill=\"#808080\" d=\"M20.000,20.000 h80.000 v80.000 h-80.000 z "
                     "M40.000,40.000 h40.000 v40.000 h-40.000 z\""),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<circle cx=\"10.000\" cy=\"10.000\" r=\"2.800\" fill=\"#000000\"/>"),
            std::string::npos)
      << svg;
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
