// The candidate stage of the detection: which dark regions are traced (those
// the frame's border cuts too), the cheap first look that rules outlines out
// before the costly stages, the work each part is charged, and the budget
// that bounds it.
#include <gtest/gtest.h>

#include "detect/outline_trace.h"
#include "grey_canvas.h"
#include "ostrel/detector.h"
#include "printed_frames.h"

namespace ostrel::test {
namespace {

DetectReport detectReport(const ImageView &view, DetectOptions options = {}) {
  DetectWorkspace ws;
  std::vector<FoundMarker> found;
  DetectReport report;
  detectMarkers(view, options, ws, found, report);
  return report;
}

// ---- The border rule

struct BorderCase {
  const char *name;
  int x0, y0;  // the 20 x 20 dark square's first pixel in the 64 x 48 frame
  int candidates;
};

// A marker the frame's border cuts keeps most of its sides in view, so a
// region touching the first or the last column or row is traced like any
// other: tracing takes what lies beyond the border for light (the
// sanitizer build checks that nothing there is read).
const BorderCase borderCases[] = {
    {"touching the first column", 0, 14, 1},     {"one pixel from the first column", 1, 14, 1},
    {"touching the first row", 22, 0, 1},        {"one pixel from the first row", 22, 1, 1},
    {"touching the last column", 44, 14, 1},     {"one pixel from the last column", 43, 14, 1},
    {"touching the last row", 22, 28, 1},        {"one pixel from the last row", 22, 27, 1},
    {"in the last column, a row up", 44, 27, 1}, {"in the last row, a column in", 43, 28, 1},
    {"in the last corner", 44, 28, 1},           {"one pixel from the last corner", 43, 27, 1},
};

TEST(CandidateStage, TracesRegionsTouchingTheFramesBorderToo) {
  for (const BorderCase &c : borderCases) {
    SCOPED_TRACE(c.name);
    GreyCanvas canvas(64, 48, 255);
    canvas.fill(c.x0, c.y0, c.x0 + 20, c.y0 + 20, 0);
    EXPECT_EQ(detectReport(canvas.view()).candidates, c.candidates);
  }
}

TEST(CandidateStage, AnOutlineCutByTheBorderRunsAlongIt) {
  // The 20 x 20 square in the last corner: its outline's 4 x 19 steps run
  // along the last column and the last row for half their way.
  GreyCanvas canvas(64, 48, 255);
  canvas.fill(44, 28, 64, 48, 0);
  const GreyImage grey = canvas.grey();
  TileThresholds tiles;
  computeTileThresholds(grey, tiles);
  std::vector<OutlinePixel> outline;
  std::int64_t steps = 0;
  ASSERT_TRUE(traceOutline(grey, tiles, 44, 28, 1000, outline, steps));
  EXPECT_EQ(steps, 4 * 19);
  int onBorder = 0;
  for (const OutlinePixel &p : outline) onBorder += p.x == 63 || p.y == 47;
  EXPECT_EQ(onBorder, 2 * 19 + 1);
}

// ---- The first look

// A square frame a twelfth of its side wide has no ring where a marker's
// would be (an eighth of the side in): the first look rules it out before
// the costly stages, so not even a minimum score of 0 reports it. A ring of
// any shade passes the look.
TEST(CandidateStage, TheFirstLookRefusesAnOutlineWithoutARingAtAnyMinimumScore) {
  DetectOptions anyScore;
  anyScore.minScore = 0.0f;
  for (const double rotation : {0.0, 27.0}) {
    SCOPED_TRACE(rotation);
    render::MarkerParams p = printedMarker({120, rotation, 0, 0, 110.3, 100.3});
    p.width = 220, p.height = 200;
    for (const int shade : {0, 128, 200}) {
      p.ring = render::grey(static_cast<std::uint8_t>(shade));
      ASSERT_EQ(detectIn(render::renderMarker(p).frame, anyScore).size(), 1u) << shade;
    }
    p.ring = render::grey(0);
    p.ringWidth = 0.08;
    p.dot = false;
    DetectReport report;
    EXPECT_TRUE(detectIn(render::renderMarker(p).frame, anyScore, &report).empty());
    EXPECT_EQ(report.candidates, 1);
  }
}

// ---- The work charges

// One unit per pixel, 16 per dark run, 256 per candidate, one per outline
// step, 400 once the outline is a quadrilateral, 8 per grey sample of the
// sides' profiles and 800 for the check.
constexpr std::int64_t perRun = 16, perCandidate = 256, perQuadrilateral = 400, perSample = 8,
                       perCheck = 800;

TEST(WorkCharges, AFrameWithoutDarkPixelsCostsOneUnitPerPixel) {
  GreyCanvas canvas(77, 45, 200);
  EXPECT_EQ(detectReport(canvas.view()).work, 77 * 45);
}

TEST(WorkCharges, EachDarkRunCostsSixteen) {
  // Specks too small to be traced: a 3 x 3 square (3 runs), a 5 x 2 bar
  // (2 runs), and two pixels side by side in one row (1 run).
  GreyCanvas canvas(64, 40, 255);
  canvas.fill(10, 10, 13, 13, 0);
  canvas.fill(30, 20, 35, 22, 0);
  canvas.fill(50, 30, 52, 31, 0);
  const DetectReport r = detectReport(canvas.view());
  EXPECT_EQ(r.candidates, 0);
  EXPECT_EQ(r.work, 64 * 40 + 6 * perRun);
}

TEST(WorkCharges, AnOutlineRuledOutAtTheFirstLookCostsItsStepsAndTheLook) {
  // A black square outline 30 px a side, 2 px thin: 2 + 2 * 26 + 2 runs, an
  // outer outline of 4 * 29 steps, a quadrilateral where a ring's middle
  // reads paper, ruled out at the first look.
  GreyCanvas canvas(80, 64, 255);
  canvas.ring(25, 17, 30, 2, 0, 255);
  const DetectReport r = detectReport(canvas.view());
  EXPECT_EQ(r.candidates, 1);
  EXPECT_EQ(r.work, 80 * 64 + 56 * perRun + perCandidate + 4 * 29 + perQuadrilateral);
}

// A sharp grey ring 41 pixels wide, 10 of them ring: 10 rows of one run,
// 21 of two and 10 of one; its outline has 4 * 40 steps.
constexpr int ringSide = 41, ringWidthPx = 10;
constexpr std::int64_t ringRuns = 10 + 2 * 21 + 10, ringSteps = 4 * 40;

// The sides' profiles of a ring whose outline runs 40 px between pixel
// centres (41 px once the sides are found): one every 2 px, 20 a side on
// the outer square and the least, 10, on the inner. A marker this small
// gets the shortest reaches of the two passes: 4.5 then 4 px either side of
// the outer sides, 3 then 2.5 px of the inner ones, sampled every half
// pixel: 19, 17, 13 and 11 samples.
constexpr std::int64_t ringSamples = 4 * 20 * (19 + 17) + 4 * 10 * (13 + 11);
constexpr std::int64_t ringCharge =
    perCandidate + ringSteps + perQuadrilateral + perSample * ringSamples + perCheck;

TEST(WorkCharges, ACheckedRingCostsItsStepsItsProfilesAndTheCheck) {
  GreyCanvas canvas(96, 96, 255);
  canvas.ring(27, 27, ringSide, ringWidthPx, 128, 255);
  const DetectReport r = detectReport(canvas.view());
  EXPECT_EQ(r.candidates, 1);
  EXPECT_EQ(r.found, 0);  // no dot
  EXPECT_EQ(r.work, 96 * 96 + ringRuns * perRun + ringCharge);
}

// ---- The budget

// The budget is looked at before each candidate: the search stops at the
// first candidate that finds the work spent so far at the budget or beyond.
TEST(WorkBudget, StopsAtACandidateWhenTheWorkSpentEqualsTheBudget) {
  GreyCanvas canvas(160, 96, 255);
  canvas.ring(27, 27, ringSide, ringWidthPx, 128, 255);
  canvas.ring(92, 27, ringSide, ringWidthPx, 128, 255);
  const std::int64_t beforeFirst = 160 * 96 + 2 * ringRuns * perRun;
  const std::int64_t beforeSecond = beforeFirst + ringCharge;
  const std::int64_t all = beforeSecond + ringCharge;
  struct Case {
    std::int64_t budget;
    int candidates;
    bool spent;
    std::int64_t work;
  };
  const Case cases[] = {
      {beforeFirst, 0, true, beforeFirst},
      {beforeFirst + 1, 1, true, beforeSecond},
      {beforeSecond - 1, 1, true, beforeSecond},
      {beforeSecond, 1, true, beforeSecond},
      {beforeSecond + 1, 2, false, all},
      {all, 2, false, all},
      {0, 2, false, all},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.budget);
    DetectOptions options;
    options.workBudget = c.budget;
    const DetectReport r = detectReport(canvas.view(), options);
    EXPECT_EQ(r.candidates, c.candidates);
    EXPECT_EQ(r.budgetSpent, c.spent);
    EXPECT_EQ(r.work, c.work);
  }
}

// Rows of printed markers over a frame large enough that a budget of
// 3,000,000 units runs out.
GreyCanvas markerRows(int width, int height, int side) {
  const int pitch = side + side / 2;
  render::MarkerParams p = printedMarker({double(side), 0, 0, 0, pitch / 2.0, pitch / 2.0, 0.5});
  p.width = p.height = pitch;
  const render::Frame tile = render::renderMarker(p).frame;
  GreyCanvas canvas(width, height, 255);
  for (int y = 0; y + pitch <= height; y += pitch)
    for (int x = 0; x + pitch <= width; x += pitch)
      for (int ty = 0; ty < pitch; ++ty)
        for (int tx = 0; tx < pitch; ++tx) canvas.set(x + tx, y + ty, tile.at(tx, ty).g);
  return canvas;
}

TEST(DetectEntry, ABudgetOfZeroMeansNoLimit) {
  const GreyCanvas canvas = markerRows(1280, 960, 40);
  const ostrel_image image{canvas.pixels.data(), canvas.width, canvas.height, canvas.width,
                           OSTREL_GRAY8};
  ostrel_detector *d = ostrel_detector_create();
  ASSERT_NE(d, nullptr);
  ostrel_options options;
  ostrel_options_init(&options);
  options.work_budget = 3000000;
  ostrel_detect_report cut{}, uncut{};
  ASSERT_GE(ostrel_detect(d, &image, &options, nullptr, 0), 0);
  ASSERT_EQ(ostrel_detector_report(d, &cut), OSTREL_OK);
  ASSERT_EQ(cut.budget_spent, 1);  // the frame needs more than that
  options.work_budget = 0;
  ASSERT_EQ(ostrel_detect(d, &image, &options, nullptr, 0), 0);
  ASSERT_EQ(ostrel_detector_report(d, &uncut), OSTREL_OK);
  ostrel_detector_destroy(d);
  EXPECT_EQ(uncut.budget_spent, 0);
  EXPECT_EQ(uncut.found, (1280 / 60) * (960 / 60));
  EXPECT_GT(uncut.candidates, cut.candidates);
  EXPECT_GT(uncut.work, 3000000);
}

}  // namespace
}  // namespace ostrel::test
