// Marker-free things that look like markers, for the sweep's hard
// negatives: each is drawn in the marker's place, on the same sheet and in
// the same poses, as patterns of plane coordinates (u, v) (the square
// [0, 1]^2 and the sheet round it), like marker_patterns.h. A detector of
// this library's marker must answer none of them:
// - the rivals' markers alone (ArUco 4x4, AprilTag 36h11);
// - a black square, and picture frames: a black border of some width with
//   white inside, among them a black square ring of this marker's
//   proportions (a quarter of the side) without a dot;
// - this marker's grey ring without its dot;
// - windows (a frame with crossbars), tiles (light squares, dark grout, the
//   tiling running on over the sheet), checkerboards, printed text (OpenCV's
//   Hershey fonts on white, over the whole sheet);
// and one scene with this library's marker beside the rivals' markers, where
// the only right answer is the marker at [0, 1]^2.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene.h"

namespace ostrel::sweep {

using scene::MarkerPattern;
using scene::PinholeCamera;
using scene::PlanePose;

MarkerPattern blackSquare();
// A black border `width` sides wide round a white inside.
MarkerPattern pictureFrame(double width);
// A ring of this marker's proportions at `level` (of paper), without the dot.
MarkerPattern ringWithoutDot(double level);
// A black frame `frame` wide with panes x panes white panes parted by bars
// `bar` wide.
MarkerPattern windowPattern(int panes, double frame, double bar);
// Tiles of `count` per side (light, 0.9) parted by dark grout (0.3) `grout`
// sides wide, the tiling running on over the whole sheet.
MarkerPattern tilesPattern(int count, double grout);
// count x count cells alternating black and white, black at (0, 0).
MarkerPattern checkerboardPattern(int count);
// Lines of random words in Hershey fonts, black on white, over the square
// and the sheet within a side of it.
MarkerPattern printedText(std::uint64_t seed);
// This library's marker with an ArUco marker to its right and an AprilTag
// to its left, each a full side and half a side away: plane squares
// [1.5, 2.5] x [0, 1] and [-1.5, -0.5] x [0, 1]. The sheet must reach
// 2.6 sides each way along u to hold them.
MarkerPattern rivalsBeside(int arucoId, int apriltagId);

struct HardNegative {
  std::string name;
  MarkerPattern pattern;
  bool withOwnMarker = false;  // rivalsBeside: the marker at [0, 1]^2 is there
  // The rivals' markers it holds: where a rival finds its own marker, that
  // answer is no false one.
  bool holdsAruco = false, holdsApriltag = false;
};

// Every kind above, rival ids and text drawn from `seed`.
std::vector<HardNegative> hardNegatives(std::uint64_t seed);

}  // namespace ostrel::sweep
