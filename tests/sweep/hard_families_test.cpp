/*
 * Checks the table of hard families as data and then as settings, without drawing a frame. The
 * first two tests walk the families and their levels: knobsOf turns a level into a set of knobs,
 * and changedKnobs names the fields in which two sets differ. The last test passes such knobs on
 * to the functions that build camera effects, inks, lens, camera and wobble, and compares the
 * numbers that come out. Its random draws come from one generator in sequence, so the checks on
 * drawn values test ranges or lengths rather than particular draws.
 */
#include "hard_families.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "hard_negatives.h"

namespace ostrel::sweep {
namespace {

// One knob a family: every level sets only the family's own fields, at
// least one of them, and no two levels of a family set the same knobs.
TEST(HardFamilies, EachFamilyTurnsOnlyItsOwnKnob) {
  std::set<std::string> names;
  for (const HardFamily &f : hardFamilies()) {
    EXPECT_TRUE(names.insert(f.name).second) << f.name;
    // Stops here on an empty family, for which the loop below would pass without checking
    // anything.
    ASSERT_FALSE(f.levels.empty()) << f.name;
    std::set<std::string> labels;
    std::vector<HardKnobs> seen;
    for (const HardLevel &l : f.levels) {
      EXPECT_TRUE(labels.insert(l.label).second) << f.name << ": " << l.label;
      const HardKnobs k = knobsOf(l);
      // The difference from default knobs is what the level sets; a level that only restates a
      // default counts as setting nothing.
      const std::vector<std::string> changed = changedKnobs(HardKnobs{}, k);
      EXPECT_FALSE(changed.empty()) << f.name << ": " << l.label;
      for (const std::string &c : changed) {
        EXPECT_NE(std::find(f.fields.begin(), f.fields.end(), c), f.fields.end())
            << f.name << ": " << l.label << " sets " << c;
      }
      // Compares with every earlier level of the family, so each pair is met once; different
      // labels alone would not show that the knobs differ.
      for (const HardKnobs &other : seen) {
        EXPECT_FALSE(changedKnobs(other, k).empty()) << f.name << ": " << l.label;
      }
      seen.push_back(k);
    }
  }
}

// The measured levels, where the failures were first measured, each a level
// of its family and marked as measured.
TEST(HardFamilies, HoldTheMeasuredLevels) {
  const std::vector<std::pair<std::string, std::vector<double>>> measured = {
      {"ring-ink", {0.05, 0.20, 0.35, 0.65, 0.80}},
      {"tone-power", {0.5, 2.0}},
      {"tone-s-curve", {1.0}},
      {"tone-local", {0.6}},
      {"dim", {30, 45}},
      {"faded", {0.70, 0.85}},
      {"frame-size", {1920, 2560, 3840, 4032}},
      {"finger", {0.02}},
      {"wobble", {2, 4}},
      {"tilt", {70, 75}},
      {"edge", {0}},
      {"small", {16}},
      {"motion-blur", {21}},
      {"defocus", {5}},
      {"lens", {-0.35}},
  };
  for (const auto &[name, values] : measured) {
    const HardFamily *f = findFamily(name);
    ASSERT_NE(f, nullptr) << name;
    std::vector<double> marked;
    for (const HardLevel &l : f->levels) {
      if (l.measured) marked.push_back(l.value);
    }
    // A sorted copy, as the table may list its levels in another order. Equality works both ways:
    // dim must have a level 25, but marking it as measured would fail, since only 30 and 45 are
    // listed.
    std::vector<double> expected = values;
    std::sort(expected.begin(), expected.end());
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, expected) << name;
  }
  // The goal levels beyond the table.
  const auto has = [](const char *family, double value) {
    const HardFamily *f = findFamily(family);
    return f && std::any_of(f->levels.begin(), f->levels.end(),
                            [&](const HardLevel &l) { return l.value == value; });
  };
  EXPECT_TRUE(has("tone-power", 0.4));
  EXPECT_TRUE(has("tone-power", 2.5));
  EXPECT_TRUE(has("dim", 25));
  for (const double share : {0.05, 0.10, 0.15}) EXPECT_TRUE(has("finger", share));
  for (const double share : {0.10, 0.15}) EXPECT_TRUE(has("blob", share));
  EXPECT_TRUE(has("edge", 0.15));
  EXPECT_EQ(findFamily("hard-negatives")->levels.size(), hardNegatives(1).size());
}

// The knobs reach the renderer's settings as they say.
TEST(HardFamilies, KnobsBecomeTheRenderersSettings) {
  render::Random random(3);
  for (const HardLevel &l : findFamily("dim")->levels) {
    const HardKnobs k = knobsOf(l);
    // The noise is drawn from a range, so one draw could land inside it by luck.
    for (int i = 0; i < 20; ++i) {
      const render::CameraEffects c = cameraEffectsFor(k, k.paperGrey.lo, 640, random);
      const double sigma = render::noiseSigma(c.noise, k.paperGrey.lo);
      EXPECT_GE(sigma, k.noiseSigma.lo - 1e-9);
      EXPECT_LE(sigma, k.noiseSigma.hi + 1e-9);
    }
  }
  HardKnobs gained;
  gained.noiseSigma = {6, 6}, gained.gain = 3;
  const render::CameraEffects g = cameraEffectsFor(gained, 90, 640, random);
  // Paper at 90 after a gain of 3 is 30 before it; the noise there must be 2, which the gain
  // raises to the stated 6.
  EXPECT_NEAR(render::noiseSigma(g.noise, 30) * 3, 6.0, 1e-9);  // stated after the gain
  // The lookups by index from here on depend on the order of the levels in the table: 0.4 must
  // come first in its family.
  EXPECT_EQ(cameraEffectsFor(knobsOf(findFamily("tone-power")->levels[0]), 200, 640, random).gamma,
            0.4);
  const render::CameraEffects local =
      cameraEffectsFor(knobsOf(findFamily("tone-local")->levels[0]), 200, 1920, random);
  // The radius follows the frame's width: 0.08 of 1920 is 153.6 pixels.
  EXPECT_NEAR(local.localTone.radius, 0.08 * 1920, 1e-9);
  EXPECT_EQ(cameraEffectsFor(knobsOf(findFamily("motion-blur")->levels[0]), 200, 640, random)
                .motionLength,
            21);
  EXPECT_EQ(printInkFor(knobsOf(findFamily("faded")->levels[0])).black, 0.70);
  EXPECT_EQ(printInkFor(knobsOf(findFamily("ring-ink")->levels[0])).ring, 0.05);
  const HardKnobs lens = knobsOf(findFamily("lens")->levels[0]);
  EXPECT_EQ(lensFor(lens, cameraFor(lens)).k1, -0.35);
  const HardKnobs big = knobsOf(findFamily("frame-size")->levels[2]);
  const PinholeCamera camera = cameraFor(big);
  EXPECT_EQ(big.frameWidth, 3840);
  // 3840 is 6 times 640, so the focal length is 6 times 600. The centre is (3840 - 1) / 2, with
  // pixel centres at whole coordinates.
  EXPECT_NEAR(camera.f, 600.0 * 6, 1e-9);
  EXPECT_NEAR(camera.cx, 1919.5, 1e-9);
  const render::Wobble w = wobbleFor(knobsOf(findFamily("wobble")->levels[1]), 480, random);
  // Only the length of the two amplitudes together is fixed by the level, not its split between x
  // and y.
  EXPECT_NEAR(std::hypot(w.amplitudeX, w.amplitudeY), 4.0, 1e-9);
  // The standard sweep's knobs change nothing.
  const render::CameraEffects none = cameraEffectsFor(HardKnobs{}, 200, 640, random);
  EXPECT_EQ(none.noise.read, 0.0);
  EXPECT_EQ(none.gamma, 1.0);
  EXPECT_EQ(none.localTone.strength, 0.0);
  EXPECT_EQ(none.motionLength, 0.0);
}

}  // namespace
}  // namespace ostrel::sweep
