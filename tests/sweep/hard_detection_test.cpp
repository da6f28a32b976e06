// ostrel_detect on a few scenes of the hard families, drawn by the test
// kit's renderer as the sweep draws them: each case is a mechanism of the
// detection (any shade of ring, dim and faded print, a finger over a corner,
// a cut by the frame's edge, bent sides) shown on scenes it must find, and
// the hard negatives on which it must answer nothing but its own marker.
#include <gtest/gtest.h>

#include "family_renderers.h"
#include "family_scenes.h"
#include "hard_negatives.h"
#include "sweep_detectors.h"
#include "sweep_judge.h"

namespace ostrel::sweep {
namespace {

std::vector<render::Frame> photos() { return {render::blobFrame(800, 600, 60, 11)}; }

const HardLevel &levelOf(const std::string &family, double value) {
  for (const HardLevel &l : findFamily(family)->levels) {
    if (l.value == value) return l;
  }
  ADD_FAILURE() << family << " has no level " << value;
  return findFamily(family)->levels.front();
}

struct Tally {
  int scenes = 0, correct = 0, wrong = 0, falseAnswers = 0;
  double worstError = 0;  // of the correct answers' corners, pixels
};

// `count` scenes of the level, each judged as the sweep judges it.
Tally detectLevel(const HardLevel &level, int count, const std::vector<HardNegative> &negatives) {
  const LevelSetup setup = levelSetup(knobsOf(level), negatives);
  const Detector detector = ostrelDetectDetector();
  const std::vector<render::Frame> pictures = photos();
  render::Random random(2026);
  Tally t;
  for (int i = 0; i < count; ++i) {
    const std::optional<FamilyScene> fs = familyScene(setup, pictures, random, i);
    if (!fs) continue;
    const SceneFrames frames = drawFamilyScene(Renderer::testkit, setup, *fs);
    const Detection found = detector.detect(frames.of(MarkerKind::ostrel));
    const Judgement j = judge(detector, found, truthOf(setup, *fs), fs->side, -1);
    ++t.scenes;
    if (setup.negative) {
      const bool right = setup.negative->withOwnMarker && j.correct;
      t.correct += right;
      t.falseAnswers += found.answers.size() > (right ? 1u : 0u);
      continue;
    }
    if (j.correct) {
      ++t.correct;
      for (double e : j.errors) t.worstError = std::max(t.worstError, e);
    } else {
      t.wrong += j.answered;
    }
  }
  return t;
}

struct FamilyCase {
  const char *name;
  const char *family;
  double level;
  int scenes, fewestCorrect;
  double worstError;  // px, of every corner of every correct answer
};

// Where the mechanism works the scenes are found; a fault in it loses most
// of them. The scenes are the sweep's first of the level (sizes from every
// band, paper, photograph and desk backdrops).
const FamilyCase familyCases[] = {
    {"blackRing", "ring-ink", 0.05, 8, 8, 0.3},
    {"lightGreyRing", "ring-ink", 0.80, 8, 8, 1.0},
    {"powerLaw", "tone-power", 2.5, 8, 8, 1.5},
    {"dim", "dim", 30, 8, 7, 2.0},
    {"faded", "faded", 0.85, 8, 7, 1.0},
    // The hidden corner is where its two sides' lines meet.
    {"fingerOverACorner", "finger", 0.05, 10, 6, 0.5},
    {"blobOverACorner", "blob", 0.10, 10, 8, 1.0},
    {"thumbOverACorner", "thumb", 0.10, 16, 13, 1.0},
    {"dotBeyondTheEdge", "edge", 0, 8, 7, 0.3},
    // The corners beyond the edge are extrapolated from the sides.
    {"cutByTheEdge", "edge", 0.10, 8, 7, 1.5},
    // Bent sides: found, their corners within the sweep's tolerance.
    {"wobble", "wobble", 4, 8, 7, 5.0},
    {"lens", "lens", -0.35, 8, 7, 5.0},
};

class HardScenes : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(HardScenes, AreFoundWithTheirCorners) {
  const FamilyCase &c = GetParam();
  const Tally t = detectLevel(levelOf(c.family, c.level), c.scenes, hardNegatives(1));
  ASSERT_EQ(t.scenes, c.scenes);
  EXPECT_GE(t.correct, c.fewestCorrect);
  EXPECT_EQ(t.wrong, 0);
  EXPECT_LT(t.worstError, c.worstError);
}

INSTANTIATE_TEST_SUITE_P(Families, HardScenes, ::testing::ValuesIn(familyCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Every look-alike (the rivals' markers, black squares, picture frames, the
// ring without its dot, windows, tiles, checkerboards, text): no answer;
// beside the rivals' markers, only this marker.
TEST(HardNegatives, GetNoAnswerButTheMarkerItself) {
  const std::vector<HardNegative> negatives = hardNegatives(1);
  for (const HardLevel &level : findFamily("hard-negatives")->levels) {
    SCOPED_TRACE(level.label);
    const Tally t = detectLevel(level, 6, negatives);
    EXPECT_EQ(t.scenes, 6);
    EXPECT_EQ(t.falseAnswers, 0);
    const bool ownMarker = level.label.find("beside") != std::string::npos;
    if (ownMarker) {
      EXPECT_GE(t.correct, 5);
    }
  }
}

}  // namespace
}  // namespace ostrel::sweep
