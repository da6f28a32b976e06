/*
 * Builds the table of hard families once and turns a level's knobs into the settings the renderer
 * takes. Each level holds a function that writes its knobs into a HardKnobs; knobsOf runs it on a
 * fresh record, and the helpers at the end read that record to give camera, lens, ink, wobble and
 * camera effects. cameraFor has to run before lensFor, which copies the camera's focal length and
 * centre. Only cameraEffectsFor and wobbleFor take the caller's random source, so their draws
 * shift whatever the caller draws from it afterwards.
 */
#include "hard_families.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "hard_negatives.h"

namespace ostrel::sweep {

namespace {

using render::OccluderKind;

// %g rounds to six significant digits, so 0.35 prints as "35 %" even where share * 100 is not
// exactly 35 in binary, and the label has no trailing zeros.
std::string percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%g %%", share * 100);
  return text;
}

std::string number(double v, const char *unit = "") {
  char text[32];
  std::snprintf(text, sizeof text, "%g%s", v, unit);
  return text;
}

// knobsOf calls apply long after the loop that made it has ended, so a lambda given here must hold
// its values by copy, as [v] does. It must not be empty either: an empty std::function throws when
// called.
HardLevel level(std::string label, double value, bool measured,
                std::function<void(HardKnobs &)> apply, bool beyondRivals = false) {
  return {std::move(label), value, measured, std::move(apply), beyondRivals};
}

// A family is pushed only once its levels are filled, because push_back stores a copy of the
// local; a level added to the local later would be lost. The third member lists the knobs a level
// may set, spelt as changedKnobs spells them.
std::vector<HardFamily> buildFamilies() {
  std::vector<HardFamily> f;

  HardFamily ring{"ring-ink",
                  "the ring's printed level (fraction of paper; the dot stays black)",
                  {"ringInk"},
                  {}};
  for (const double v : {0.05, 0.20, 0.35, 0.65, 0.80}) {
    ring.levels.push_back(level(v == 0.05 ? "black ink (5 %)" : percent(v), v, true,
                                [v](HardKnobs &k) { k.ringInk = v; }));
  }
  f.push_back(ring);

  HardFamily power{
      "tone-power", "a power law on the frame (out = 255 (in / 255)^gamma)", {"gamma"}, {}};
  for (const double v : {0.4, 0.5, 2.0, 2.5}) {
    // Gamma 0.5 and 2.0 are the measured levels; 0.4 and 2.5 go one step further on either side
    // and are goals.
    power.levels.push_back(
        level("gamma " + number(v), v, v == 0.5 || v == 2.0, [v](HardKnobs &k) { k.gamma = v; }));
  }
  f.push_back(power);

  f.push_back({"tone-s-curve",
               "an S-shaped contrast curve about mid grey (slope 1 + strength there)",
               {"sCurve"},
               {level("strength 1", 1.0, true, [](HardKnobs &k) { k.sCurve = 1.0; })}});

  f.push_back({"tone-local",
               "local tone mapping: gain (128 / local brightness)^strength over a "
               "neighbourhood of 8 % of the frame's width",
               {"localTone"},
               {level("strength 0.6", 0.6, true, [](HardKnobs &k) { k.localTone = 0.6; })}});

  HardFamily dim{"dim",
                 "paper's grey level, with sensor noise (shot + read) of sigma 3-8 there",
                 {"paperGrey", "noiseSigma"},
                 {}};
  for (const double v : {45.0, 30.0}) {
    dim.levels.push_back(level("paper " + number(v), v, true, [v](HardKnobs &k) {
      // Equal ends fix the value: {45, 45} has hi above 0, so the range is not empty and replaces
      // the sweep's own choice.
      k.paperGrey = {v, v};
      k.noiseSigma = {3, 8};
    }));
  }
  dim.levels.push_back(level("paper 25, sigma 8", 25.0, false, [](HardKnobs &k) {
    k.paperGrey = {25, 25};
    k.noiseSigma = {8, 8};
  }));
  f.push_back(dim);

  HardFamily faded{"faded",
                   "faded print: the ring, the dot and the rivals' black at this level",
                   {"fadedInk"},
                   {}};
  for (const double v : {0.70, 0.85}) {
    faded.levels.push_back(level(percent(v), v, true, [v](HardKnobs &k) { k.fadedInk = v; }));
  }
  f.push_back(faded);

  HardFamily size{"frame-size",
                  "the frame's size (the same camera at a higher resolution: focal length and "
                  "marker sizes scale with the frame)",
                  {"frameWidth", "frameHeight", "sideScale", "photoBackdrop"},
                  {}};
  struct Size {
    int w, h;
    bool photo;
  };
  for (const Size s : {Size{1920, 1080, true}, Size{2560, 1440, false}, Size{3840, 2160, false},
                       Size{4032, 3024, false}}) {
    const std::string label =
        std::to_string(s.w) + "x" + std::to_string(s.h) + (s.photo ? " on photographs" : "");
    size.levels.push_back(level(label, s.w, true, [s](HardKnobs &k) {
      k.frameWidth = s.w, k.frameHeight = s.h;
      // The size bands follow the frame's height: 1080 / 480 = 2.25 and 3024 / 480 = 6.3. The
      // focal length follows the width instead, in cameraFor.
      k.sideScale = s.h / 480.0;
      k.photoBackdrop = s.photo;
    }));
  }
  f.push_back(size);

  struct Cover {
    const char *name;
    OccluderKind kind;
    std::vector<double> shares;
    std::vector<double> measured;
    double beyondRivals;  // from this share on no rival is expected to survive
  };
  for (const Cover &c :
       {Cover{"finger", OccluderKind::finger, {0.02, 0.05, 0.10, 0.15}, {0.02}, 0.05},
        Cover{"thumb", OccluderKind::thumb, {0.10, 0.15}, {}, 0.10},
        Cover{"blob", OccluderKind::blob, {0.10, 0.15}, {}, 0.10}}) {
    HardFamily o{c.name,
                 std::string("a ") + c.name +
                     " over this share of the ring (at most one outer corner, never the dot)",
                 {"occluder", "occluderShare"},
                 {}};
    for (const double v : c.shares) {
      // std::find compares doubles exactly, which works because both lists are written with the
      // same literals. 0.02 is found for the finger; the thumb and the blob have empty lists and
      // so goal levels only.
      const bool measured = std::find(c.measured.begin(), c.measured.end(), v) != c.measured.end();
      o.levels.push_back(level(
          percent(v), v, measured,
          [v, kind = c.kind](HardKnobs &k) {
            k.occluder = kind;
            k.occluderShare = v;
          },
          v >= c.beyondRivals));
    }
    f.push_back(o);
  }

  HardFamily wobble{"wobble", "rolling-shutter wobble: amplitude in pixels", {"wobble"}, {}};
  for (const double v : {2.0, 4.0}) {
    wobble.levels.push_back(level(number(v, " px"), v, true, [v](HardKnobs &k) { k.wobble = v; }));
  }
  f.push_back(wobble);

  HardFamily tilt{"tilt", "out-of-plane tilt in degrees", {"tiltDeg"}, {}};
  for (const double v : {70.0, 75.0}) {
    tilt.levels.push_back(level(number(v, " deg"), v, true, [v](HardKnobs &k) { k.tiltDeg = v; }));
  }
  f.push_back(tilt);

  HardFamily edge{"edge",
                  "at the frame's edge: the whole marker in the frame and its dot outside; or "
                  "this share of the outer square outside, across one edge, the dot in the frame",
                  {"edgeCut"},
                  {}};
  // The level 0 is a setting of its own, not "off": edgeCut is -1 by default, and 0 asks for the
  // dot outside the frame. It is the measured level here, while the cuts of 5, 10 and 15 % are
  // goals marked beyondRivals.
  for (const double v : {0.0, 0.05, 0.10, 0.15}) {
    edge.levels.push_back(level(
        v == 0 ? "whole marker, dot outside" : percent(v) + " outside", v, v == 0,
        [v](HardKnobs &k) { k.edgeCut = v; }, v > 0));
  }
  f.push_back(edge);

  f.push_back({"small",
               "the marker's mean outer side in pixels",
               {"side"},
               {level("16 px", 16, true, [](HardKnobs &k) {
                 k.side = {16, 17};
               })}});

  f.push_back({"motion-blur",
               "motion blur: a line of this length in pixels, any direction",
               {"motionBlur"},
               {level("21 px", 21, true, [](HardKnobs &k) { k.motionBlur = 21; })}});

  f.push_back({"defocus",
               "defocus: a Gaussian of this deviation in pixels",
               {"defocusSigma"},
               {level("sigma 5", 5, true, [](HardKnobs &k) { k.defocusSigma = 5; })}});

  f.push_back({"lens",
               "radial distortion k1 (the other coefficients 0)",
               {"k1"},
               {level("k1 -0.35", -0.35, true, [](HardKnobs &k) { k.k1 = -0.35; })}});

  HardFamily negatives{
      "hard-negatives", "marker-free look-alikes in the marker's place", {"negative"}, {}};
  // Only the names are used, and they do not depend on the seed, so any seed gives the same
  // levels. The patterns built along with them are dropped. A level's value is just the index in
  // this list.
  const std::vector<HardNegative> kinds = hardNegatives(1);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    negatives.levels.push_back(level(kinds[i].name, static_cast<double>(i), false,
                                     [name = kinds[i].name](HardKnobs &k) { k.negative = name; }));
  }
  f.push_back(negatives);
  return f;
}

}  // namespace

// Compares field by field and exactly, so a field added to HardKnobs needs its own line here or a
// change to it goes unreported. A knob set to its default does not count as changed: the 2560x1440
// level sets photoBackdrop to false, and against the defaults only frameWidth, frameHeight and
// sideScale are named.
std::vector<std::string> changedKnobs(const HardKnobs &a, const HardKnobs &b) {
  std::vector<std::string> out;
  auto check = [&](bool differs, const char *name) {
    if (differs) out.push_back(name);
  };
  auto range = [](const Range &x, const Range &y) { return x.lo != y.lo || x.hi != y.hi; };
  check(a.ringInk != b.ringInk, "ringInk");
  check(a.fadedInk != b.fadedInk, "fadedInk");
  check(range(a.paperGrey, b.paperGrey), "paperGrey");
  check(range(a.noiseSigma, b.noiseSigma), "noiseSigma");
  check(a.gain != b.gain, "gain");
  check(a.gamma != b.gamma, "gamma");
  check(a.sCurve != b.sCurve, "sCurve");
  check(a.localTone != b.localTone, "localTone");
  check(a.localToneRadius != b.localToneRadius, "localToneRadius");
  check(a.frameWidth != b.frameWidth, "frameWidth");
  check(a.frameHeight != b.frameHeight, "frameHeight");
  check(a.photoBackdrop != b.photoBackdrop, "photoBackdrop");
  check(range(a.side, b.side), "side");
  check(a.sideScale != b.sideScale, "sideScale");
  check(a.tiltDeg != b.tiltDeg, "tiltDeg");
  check(a.edgeCut != b.edgeCut, "edgeCut");
  check(a.occluder != b.occluder, "occluder");
  check(a.occluderShare != b.occluderShare, "occluderShare");
  check(a.wobble != b.wobble, "wobble");
  check(a.motionBlur != b.motionBlur, "motionBlur");
  check(a.defocusSigma != b.defocusSigma, "defocusSigma");
  check(a.k1 != b.k1, "k1");
  check(a.negative != b.negative, "negative");
  return out;
}

// Built on the first call and kept until the program ends, so the pointers findFamily returns into
// it stay valid.
const std::vector<HardFamily> &hardFamilies() {
  static const std::vector<HardFamily> families = buildFamilies();
  return families;
}

// The name must match exactly; an unknown one gives nullptr, which the caller has to test for.
const HardFamily *findFamily(const std::string &name) {
  for (const HardFamily &f : hardFamilies()) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

HardKnobs knobsOf(const HardLevel &level) {
  HardKnobs k;
  level.apply(k);
  return k;
}

// Draws in a fixed order: the noise's deviation, its seed, then the blur's direction. Reordering
// them changes the scenes that a given random state produces.
render::CameraEffects cameraEffectsFor(const HardKnobs &k, double paperLevel, int frameWidth,
                                       render::Random &random) {
  render::CameraEffects c;
  // With an empty range c.noise keeps its default and nothing is drawn. The tiny 1e-12 keeps the
  // interval from having zero width when both ends are equal, as in the level with sigma 8.
  if (!k.noiseSigma.empty()) {
    // The deviation is stated at the output; before the gain it is smaller
    // by the gain, at the paper's level before the gain.
    const double sigma = random.uniform(k.noiseSigma.lo, k.noiseSigma.hi + 1e-12);
    // Worked through with a gain of 2, paper at 200 and sigma 6: the noise is set to 3 at level
    // 100, and the gain then brings it to 6 at 200.
    c.noise = render::noiseWithSigmaAt(paperLevel / k.gain, sigma / k.gain, 0.3, random.next());
  }
  c.gain = k.gain;
  c.gamma = k.gamma;
  c.sCurve = k.sCurve;
  // The radius is a fraction of the width and becomes pixels here: 0.08 * 640 = 51.2.
  c.localTone = {k.localToneRadius * frameWidth, k.localTone};
  c.motionLength = k.motionBlur;
  // The direction is drawn only when there is blur, so a level without it takes no number from
  // random here.
  c.motionAngleDeg = k.motionBlur > 0 ? random.uniform(0.0, 180.0) : 0.0;
  c.defocusSigma = k.defocusSigma;
  return c;
}

// Without wobble it returns the default Wobble and leaves random untouched.
render::Wobble wobbleFor(const HardKnobs &k, int frameHeight, render::Random &random) {
  if (k.wobble <= 0) return {};
  return render::randomWobble(k.wobble, frameHeight, random);
}

// A faded print wins over a ring level if both are set, since it is tested first. 0 means "not
// set" for both knobs, so a level of exactly 0 cannot be asked for.
PrintInk printInkFor(const HardKnobs &k) {
  if (k.fadedInk > 0) return fadedPrint(k.fadedInk);
  if (k.ringInk > 0) return ringInk(k.ringInk);
  return {};
}

render::LensModel lensFor(const HardKnobs &k, const PinholeCamera &camera) {
  render::LensModel lens;
  lens.fx = lens.fy = camera.f;
  lens.cx = camera.cx, lens.cy = camera.cy;
  lens.k1 = k.k1;
  return lens;
}

// Pixel centres lie at whole coordinates, so the middle of a 640 pixel row is (640 - 1) / 2 =
// 319.5. The centre is therefore computed from the new size rather than multiplied by scale.
PinholeCamera cameraFor(const HardKnobs &k) {
  const PinholeCamera standard;
  const double scale = static_cast<double>(k.frameWidth) / scene::frameWidth;
  return {standard.f * scale, (k.frameWidth - 1) / 2.0, (k.frameHeight - 1) / 2.0};
}

}  // namespace ostrel::sweep
