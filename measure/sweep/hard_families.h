// The hard scene families of the detection sweep: one knob a family, at the
// levels where detection was measured to fail (marked as the table's) and
// the further levels it is meant to reach. A level sets knobs on a plain
// record, HardKnobs, whose defaults are the standard sweep; the scene
// builder reads the record (and the helpers below turn it into the
// renderer's settings).
//
// Order in which the scene builder applies the knobs, as a camera does:
//   geometry: pose (tilt, size, edge cut), then in the per-sample scene
//     function sensor pixel -> rolling-shutter wobble (wobbleToStill) ->
//     lens (UndistortionGrid) -> ideal pinhole pixel -> plane (u, v) ->
//     printed pattern (inked, paper texture) x paper level, occluder over
//     it (in ideal image coordinates);
//   radiance: the light's gradient over the frame;
//   camera (render::applyCamera): motion blur, defocus -> sensor noise ->
//     gain -> local tone -> tone curve -> bytes;
//   JPEG last.
// True corners: project the plane corners, distort (lens), then
// wobbleToSensor.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "camera_effects.h"
#include "lens_distortion.h"
#include "occluders.h"
#include "print_ink.h"
#include "scene.h"

namespace ostrel::sweep {

using scene::MarkerPattern;
using scene::PinholeCamera;
using scene::PlanePose;

// A range a scene draws its value from uniformly; empty (hi <= 0): the
// standard sweep's own choice.
struct Range {
  double lo = 0.0, hi = 0.0;
  bool empty() const { return hi <= 0.0; }
};

struct HardKnobs {
  // Print
  double ringInk = 0.0;   // the ring's level (fraction of paper); 0: the design's grey
  double fadedInk = 0.0;  // every dark part of the print at this level; 0: not faded
  // Light and sensor
  Range paperGrey;    // the paper's grey level; empty: the sweep's 170-250
  Range noiseSigma;   // sensor noise (shot + read) at the paper's level; empty:
                      // the sweep's Gaussian noise of 0-4
  double gain = 1.0;  // the camera's gain after the readout
  // Tone rendering
  double gamma = 1.0;             // power law on the frame; 1: none
  double sCurve = 0.0;            // S-curve strength (slope 1 + strength at mid grey)
  double localTone = 0.0;         // local tone mapping strength; 0: none
  double localToneRadius = 0.08;  // its neighbourhood, as a fraction of the frame's width
  // Frame
  int frameWidth = 640, frameHeight = 480;  // the focal length scales with the width
  bool photoBackdrop = false;               // photographs only
  // Marker size and pose
  Range side;              // mean outer side in pixels; empty: the standard bands
  double sideScale = 1.0;  // multiplies the standard bands (larger frames)
  double tiltDeg = 0.0;    // out-of-plane tilt; 0: the sweep's 0-35
  double edgeCut = -1.0;   // < 0: the marker and its dot in the frame; 0: the whole
                           // marker in, its dot outside; > 0: this share of the
                           // outer square's area outside the frame, across one
                           // edge, the dot in the frame
  // Occluder over the ring
  std::optional<render::OccluderKind> occluder;
  double occluderShare = 0.0;  // of the ring's printed area
  // Optics
  double wobble = 0.0;        // rolling-shutter amplitude, pixels
  double motionBlur = 0.0;    // length, pixels (random direction)
  double defocusSigma = 0.0;  // Gaussian, pixels
  double k1 = 0.0;            // radial distortion, others 0
  // Marker-free scenes: the hard negative of this name instead of a marker
  std::string negative;
};

// The names of the knobs that differ between two records (the field names
// above), for checking that a family turns only its own knob.
std::vector<std::string> changedKnobs(const HardKnobs &a, const HardKnobs &b);

struct HardLevel {
  std::string label;
  double value = 0.0;  // the level's number, in the knob's unit
  bool measured =
      false;  // a measured level, where the failures were first measured (else a goal level)
  std::function<void(HardKnobs &)> apply;
  // No rival is expected to find its marker here (a large occluder, a cut
  // by the frame's edge): this library's goal is 80 % whatever they do.
  bool beyondRivals = false;
};

struct HardFamily {
  std::string name;
  std::string knob;                 // what is changed, in words
  std::vector<std::string> fields;  // the HardKnobs fields it may set
  std::vector<HardLevel> levels;
};

// Every family, in the order of the measured levels' table.
const std::vector<HardFamily> &hardFamilies();
const HardFamily *findFamily(const std::string &name);

// The knobs of one level: the defaults with the level applied.
HardKnobs knobsOf(const HardLevel &level);

// The renderer's settings for a scene with these knobs, its paper at
// `paperLevel`, `frameWidth` wide, random choices (noise deviation within
// its range, blur direction, seeds) from `random`. Wobble is left out: the
// scene function applies it exactly (wobbleFor).
render::CameraEffects cameraEffectsFor(const HardKnobs &k, double paperLevel, int frameWidth,
                                       render::Random &random);
render::Wobble wobbleFor(const HardKnobs &k, int frameHeight, render::Random &random);
// The ink of the print; the design's unless a print knob is set.
PrintInk printInkFor(const HardKnobs &k);
// The camera's lens: its focal length and centre, the knob's k1.
render::LensModel lensFor(const HardKnobs &k, const PinholeCamera &camera);
// The pinhole camera of a frame this size: the sweep's, its focal length
// and centre scaled with the width.
PinholeCamera cameraFor(const HardKnobs &k);

}  // namespace ostrel::sweep
