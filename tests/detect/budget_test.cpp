// The work budget: the count depends on the pixels alone, so the same frame
// gives the same answer and the same work however the workspace was used
// before; a budget that runs out stops the search and says so.
#include <gtest/gtest.h>

#include <cstring>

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
    EXPECT_LT(report.work, DetectOptions{}.workBudget / 2);
  }
}

}  // namespace
}  // namespace ostrel::test
