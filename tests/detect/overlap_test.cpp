// Overlap suppression: of two validated markers where the outline of one
// holds the centre of the other, only the one with the higher score is
// reported, whichever of the two that is.
#include <gtest/gtest.h>

#include <algorithm>

#include "printed_frames.h"

namespace ostrel::test {
namespace {

// A large marker with a small one printed inside its inner square.
struct Nested {
  const char *name;
  Pose large, small;
  int largeDot, smallDot;  // grey of each dot: a paler dot scores lower
  bool largeWins;
};

render::MarkerFrame draw(const Pose &pose, int dotGrey, bool dot) {
  render::MarkerParams p = printedMarker(pose);
  p.width = p.height = 480;
  p.dotColour = render::grey(static_cast<std::uint8_t>(dotGrey));
  p.dot = dot;
  return render::renderMarker(p);
}

render::Frame darker(const render::Frame &a, const render::Frame &b) {
  render::Frame f = a;
  for (std::size_t i = 0; i < f.pixels.size(); ++i)
    f.pixels[i] = std::min(a.pixels[i], b.pixels[i]);
  return f;
}

// The large marker's inside is read at (0.35 .. 0.65) of its square; the
// small ones sit clear of those points: concentric ones within the middle
// point's paper, the others between four points, turned so that their
// corners point between the points too.
const Pose large{360, 0, 0, 0, 240, 240, 0.6, 0};
const Pose concentric{44, 0, 0, 0, 240, 240, 0.6, 0};
const Pose offCentre{44, 45, 0, 0, 213, 213, 0.6, 0};
// A dot of grey 215 reads about a third of the ring's darkness: such a
// marker scores 0.3-0.5, a large one with a black dot 0.6-0.7 (the small
// one inside it is no id's cells), a small one with a black dot over 0.95.
const Nested nestedCases[] = {
    {"off centre, the large one better", large, offCentre, 0, 215, true},
    {"off centre, the small one better", large, offCentre, 215, 0, false},
    {"concentric, the large one better", large, concentric, 0, 215, true},
    {"concentric, the small one better", large, concentric, 215, 0, false},
};

TEST(OverlapSuppression, KeepsOnlyTheBetterOfTwoMarkersOneInsideTheOther) {
  DetectOptions options;
  options.minScore = 0.2f;
  for (const Nested &c : nestedCases) {
    SCOPED_TRACE(c.name);
    const render::MarkerFrame l = draw(c.large, c.largeDot, true);
    const render::MarkerFrame s = draw(c.small, c.smallDot, true);
    // Each validated on its own in the same frame, the other's dot removed.
    const auto largeAlone =
        detectIn(darker(l.frame, draw(c.small, c.smallDot, false).frame), options);
    const auto smallAlone =
        detectIn(darker(draw(c.large, c.largeDot, false).frame, s.frame), options);
    ASSERT_EQ(largeAlone.size(), 1u);
    ASSERT_EQ(smallAlone.size(), 1u);
    ASSERT_LT(cornerError(largeAlone[0], l.truth), 0.5);
    ASSERT_LT(cornerError(smallAlone[0], s.truth), 0.5);
    ASSERT_EQ(largeAlone[0].score > smallAlone[0].score, c.largeWins);

    const auto both = detectIn(darker(l.frame, s.frame), options);
    ASSERT_EQ(both.size(), 1u);
    const FoundMarker &winner = c.largeWins ? largeAlone[0] : smallAlone[0];
    EXPECT_LT(cornerError(both[0], c.largeWins ? l.truth : s.truth), 0.5);
    EXPECT_NEAR(both[0].score, winner.score, 0.02);
  }
}

}  // namespace
}  // namespace ostrel::test
