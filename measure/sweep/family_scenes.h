// The scenes of one level of a hard family (hard_families.h): the standard
// sweep's random camera scene with the level's knobs turned, drawn through
// the fuller camera of hard_scene.h, once for every detector's marker.
//
// Scene i of a level takes the standard size band i % 5 (scaled with the
// frame's height; or the level's own sides) and the backdrop i / 5 % 3
// (photographs only where the level says). Its pose is the standard
// scene's unless the level turns a pose knob:
// - a fixed tilt: the turn and the tilt's direction drawn anew until the
//   marker and its dot fit the frame;
// - the whole marker at the frame's edge with its dot outside: the dot's
//   corner turned toward one edge (within 40 degrees), the marker's outer
//   square in the frame by 2 px and its dot wholly beyond the edge by 1 px;
// - cut by the frame's edge: the dot's corner turned away from one edge
//   (within 50 degrees), the marker moved across that edge until the given
//   share of its outer square's area (in the frame's geometry) lies beyond
//   it; the dot 3 px inside the frame, the other edges clear of the square;
// - the marker beside the rivals' markers (a hard negative): the whole row
//   of three markers in the frame;
// and it is drawn anew wherever the lens or the rolling shutter would move
// the marker or its dot out of the frame. Occluders are placed from the
// marker's ideal corners, the same one in every marker's scene: the rivals'
// square is the same square.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "hard_families.h"
#include "hard_negatives.h"
#include "hard_scene.h"
#include "sweep_detectors.h"
#include "sweep_judge.h"

namespace ostrel::sweep {

// What every scene of one level shares.
struct LevelSetup {
  HardKnobs knobs;
  PinholeCamera camera;
  render::LensModel lens;
  std::shared_ptr<const render::UndistortionGrid> undistortion;  // null without distortion
  std::optional<HardNegative> negative;                          // the hard negatives family
};

// The level's camera, lens (its undistortion grid built once) and, for a
// hard negative, which of `negatives` it draws.
LevelSetup levelSetup(const HardKnobs &knobs, const std::vector<HardNegative> &negatives);

enum class EdgePlacement { inside, dotOutside, cut };

struct FamilyScene {
  scene::HardScene scene;
  std::uint64_t idDraw = 0;  // the rivals' ids: idOf(kind, idDraw)
  int band = 0;              // the standard size band it was drawn from
  double side = 0.0;         // mean side of the true outer corners, pixels
  std::optional<render::PlacedOccluder> occluder;
  int cornersOutside = 0;     // true outer corners outside the frame
  double outsideShare = 0.0;  // share of the outer square's area outside the frame
};

// Scene `index` of the level, its random choices from `random`; nothing
// when no scene with the level's knobs could be placed.
std::optional<FamilyScene> familyScene(const LevelSetup &setup,
                                       const std::vector<render::Frame> &photos,
                                       render::Random &random, int index);

// Where plane point (u, v) of the marker is in the scene's frame.
TruthMap truthOf(const LevelSetup &setup, const FamilyScene &scene);

// The marker of `kind` (and `id`, for the markers that carry one) as
// printed with `ink`: this library's ring at ink.ring, every marker's black
// at ink.black; so a ring printed another grey leaves the rivals as they
// are, and a faded print fades them all.
scene::MarkerPattern printedPattern(MarkerKind kind, int id, const PrintInk &ink);

// The share of the quadrilateral's area outside the frame's pixel area
// [-0.5, width - 0.5] x [-0.5, height - 0.5].
double shareOutside(const std::array<render::PointF, 4> &quad, int width, int height);

}  // namespace ostrel::sweep
