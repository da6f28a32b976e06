// The work budget: the count depends on the pixels alone, so the same frame
// gives the same answer and the same work however the workspace was used
// before; a budget that runs out stops the search and says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "printed_frames.h"
#include "support/stress_frames.h"

namespace ostrel::test {
namespace {

// Printed markers in rows: many candidates, each one a real marker.
render::Frame markerRows(int side) {
  render::Frame f = render::uniformFrame(640, 480, render::grey(255));
  const int pitch = side + side / 2;
  render::MarkerParams p = printedMarker({double(side), 0, 0, 0, pitch / 2.0, pitch / 2.0, 0.5});
  p.width = p.height = pitch;
  const render::Frame tile = render::renderMarker(p).frame;
  for (int y = 0; y + pitch <= 480; y += pitch)
    for (int x = 0; x + pitch <= 640; x += pitch)
      for (int ty = 0; ty < pitch; ++ty)
        for (int tx = 0; tx < pitch; ++tx) f.set(x + tx, y + ty, tile.at(tx, ty));
  return f;
}

TEST(WorkBudget, TheSameFrameGivesTheSameAnswerAndTheSameWork) {
  const render::Frame marker = renderPrinted({110, 30, 0.2, 0, 330, 230, 1.0, 3}).frame;
  const render::Frame noise = render::noiseFrame(640, 480, 9);
  DetectWorkspace ws;
  std::vector<FoundMarker> first, again;
  DetectReport r1, r2, other;
  detectMarkers(packedRgbView(marker.data(), 640, 480), DetectOptions{}, ws, first, r1);
  // A different frame in between leaves nothing behind that matters.
  detectMarkers(packedRgbView(noise.data(), 640, 480), DetectOptions{}, ws, again, other);
  detectMarkers(packedRgbView(marker.data(), 640, 480), DetectOptions{}, ws, again, r2);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(std::memcmp(first.data(), again.data(), sizeof(FoundMarker)), 0);
  EXPECT_EQ(r1.work, r2.work);
  EXPECT_EQ(r1.candidates, r2.candidates);
  EXPECT_NE(r1.work, other.work);
}

TEST(WorkBudget, ASpentBudgetStopsTheSearchAndIsReported) {
  const render::Frame f = markerRows(40);
  DetectReport full;
  DetectOptions unlimited;
  unlimited.workBudget = 0;
  const auto all = detectIn(f, unlimited, &full);
  ASSERT_GE(all.size(), 20u);
  EXPECT_FALSE(full.budgetSpent);
  EXPECT_EQ(full.found, static_cast<int>(all.size()));

  DetectOptions tight;
  tight.workBudget = (640 * 480 + full.work) / 2;
  DetectReport cut;
  const auto some = detectIn(f, tight, &cut);
  EXPECT_TRUE(cut.budgetSpent);
  EXPECT_LT(cut.candidates, full.candidates);
  EXPECT_LT(some.size(), all.size());
  EXPECT_GT(some.size(), 0u);
  // The search stops at the first candidate past the budget: one marker's
  // work (its outline, profiles and check, its id's reading) beyond it.
  EXPECT_GE(cut.work, tight.workBudget);
  EXPECT_LT(cut.work, tight.workBudget + 80000);

  // Cut short the same way every time.
  DetectReport cutAgain;
  const auto someAgain = detectIn(f, tight, &cutAgain);
  EXPECT_EQ(cutAgain.work, cut.work);
  ASSERT_EQ(someAgain.size(), some.size());
  EXPECT_EQ(std::memcmp(someAgain.data(), some.data(), some.size() * sizeof(FoundMarker)), 0);

  // A budget the frame does not reach changes nothing.
  DetectOptions ample;
  ample.workBudget = full.work + 1;
  DetectReport notCut;
  EXPECT_EQ(detectIn(f, ample, &notCut).size(), all.size());
  EXPECT_FALSE(notCut.budgetSpent);
  EXPECT_EQ(notCut.work, full.work);
}

TEST(WorkBudget, TheDefaultDoesNotCutRealisticFrames) {
  render::Random random(3);
  for (int n = 0; n < 6; ++n) {
    render::MarkerParams p = printedMarker({random.uniform(50, 250), random.uniform(-180, 180)});
    p.background.kind = n % 2 ? render::BackgroundKind::texture : render::BackgroundKind::clutter;
    p.background.colour = render::grey(200);
    p.background.contrast = 90;
    p.background.seed = random.next();
    DetectReport report;
    const render::Frame f = render::renderMarker(p).frame;
    detectIn(f, DetectOptions{}, &report);
    EXPECT_FALSE(report.budgetSpent);
    EXPECT_LT(report.work, workBudgetFor(DetectOptions{}.workBudget, 640 * 480) / 2);
  }
}

// The budget a call may spend: a count as given, none for 0, and for -n, n
// units per pixel of the frame; per-pixel budgets past what the count holds
// are no limit.
TEST(WorkBudget, APositiveBudgetIsACountAndANegativeOneIsPerPixel) {
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::int64_t budget, pixels, units;
  };
  const Case cases[] = {
      {3000000, 640 * 480, 3000000},
      {3000000, 3840 * 2160, 3000000},
      {1, 1, 1},
      {0, 640 * 480, 0},
      {-1, 640 * 480, 640 * 480},
      {-10, 640 * 480, 3072000},
      {-10, 3840 * 2160, 82944000},
      {-10, 65535LL * 65535, 42948362250LL},
      {-(most / (65535LL * 65535)), 65535LL * 65535, (most / (65535LL * 65535)) * 65535 * 65535},
      {-(most / (65535LL * 65535)) - 1, 65535LL * 65535, 0},
      {std::numeric_limits<std::int64_t>::min(), 1, 0},
      {-most, 2, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.budget << " for " << c.pixels << " pixels");
    EXPECT_EQ(workBudgetFor(c.budget, c.pixels), c.units);
  }
}

// Printed markers on sheets of paper, the sheets on a textured desk that
// fills the rest of the frame (grain at several scales, 60 to 240): a sheet
// is the square round its marker's corners, widened by half the side.
struct DeskFrame {
  render::Frame frame;
  std::vector<render::MarkerTruth> truths;
};

DeskFrame markersOnDesk(int width, int height, const std::vector<Pose> &poses) {
  DeskFrame out{render::uniformFrame(width, height, render::grey(255)), {}};
  std::vector<std::array<double, 4>> sheets;
  for (const Pose &pose : poses) {
    render::MarkerParams p = printedMarker(pose);
    p.width = width, p.height = height;
    p.supersample = 1;
    const render::MarkerFrame m = render::renderMarker(p);
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const render::PointF &c : m.truth.outer)
      x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y),
      y1 = std::max(y1, c.y);
    const double margin = pose.side / 2;
    sheets.push_back({x0 - margin, x1 + margin, y0 - margin, y1 + margin});
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (x >= sheets.back()[0] && x <= sheets.back()[1] && y >= sheets.back()[2] &&
            y <= sheets.back()[3])
          out.frame.set(x, y, m.frame.at(x, y));
    out.truths.push_back(m.truth);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      bool onSheet = false;
      for (const auto &s : sheets)
        onSheet = onSheet || (x >= s[0] && x <= s[1] && y >= s[2] && y <= s[3]);
      if (onSheet) continue;
      const double grain = std::sin(x * 0.13) * std::cos(y * 0.17) +
                           0.6 * std::sin(x * 0.031 + y * 0.047) +
                           0.4 * std::cos(x * 0.71 - y * 0.53);
      out.frame.set(x, y, render::grey(static_cast<std::uint8_t>(150 + 45 * grain)));
    }
  return out;
}

// The default bounds each frame in proportion to its area: a 4K frame of
// markers on a textured desk spends more than the fixed 3,000,000 units the
// default used to be (its frame passes alone do), yet far less than its own
// budget, so its search runs to the end and finds the markers wherever in
// the frame they lie.
TEST(WorkBudget, TheDefaultSearchesALargeTexturedFrameFully) {
  const DeskFrame desk = markersOnDesk(
      3840, 2160, {{320, 25, 0.05, -0.05, 600, 500, 0.8}, {320, -40, 0, 0.05, 3300, 1700, 0.8}});
  DetectReport report;
  const auto found = detectIn(desk.frame, DetectOptions{}, &report);
  EXPECT_FALSE(report.budgetSpent);
  EXPECT_GT(report.work, 3000000);
  EXPECT_LT(report.work, workBudgetFor(DetectOptions{}.workBudget, 3840 * 2160) / 2);
  ASSERT_EQ(found.size(), 2u);
  for (const render::MarkerTruth &truth : desk.truths) {
    double nearest = 1e9;
    for (const FoundMarker &m : found) nearest = std::min(nearest, cornerError(m, truth));
    EXPECT_LT(nearest, 0.5);
  }
}

// A budget per pixel cuts frames of different sizes at the same work per
// pixel: rows of markers in a frame and in one twice as tall, each given
// one unit a pixel more than its frame passes spend.
TEST(WorkBudget, ABudgetPerPixelGrowsWithTheFrame) {
  const render::Frame small = markerRows(40);
  render::Frame tall = render::uniformFrame(640, 960, render::grey(255));
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 640; ++x) tall.set(x, y, small.at(x, y % 480));
  DetectOptions perPixel;
  perPixel.workBudget = -2;
  DetectReport a, b, fullA;
  DetectOptions unlimited;
  unlimited.workBudget = 0;
  detectIn(small, unlimited, &fullA);
  ASSERT_GT(fullA.work, 2 * 640 * 480);  // two units a pixel do not cover the frame
  detectIn(small, perPixel, &a);
  detectIn(tall, perPixel, &b);
  EXPECT_TRUE(a.budgetSpent);
  EXPECT_TRUE(b.budgetSpent);
  EXPECT_GE(a.work, 2 * 640 * 480);
  EXPECT_GE(b.work, 2 * 640 * 960);
  // Twice the pixels, about twice the candidates before the cut.
  EXPECT_GE(b.candidates, 2 * a.candidates - 2);
  EXPECT_LE(b.candidates, 2 * a.candidates + 2);
}

}  // namespace
}  // namespace ostrel::test
