// How the detection judges a candidate against the printed design
// (core/marker_design.h): where in the marker's own square it reads grey
// levels, and the thresholds that turn those readings into a score. Places
// are in units of the outer side, with (0, 0) at an outer corner; darkness
// is (paper - grey) / (paper - ring), so the ring reads 1 and paper 0.
#pragma once

#include <cstddef>
#include <iterator>

namespace ostrel::scoring {

// --- Where the grey levels are read ---

// Round the ring, this many places a side from `alongFirst` to `alongLast`
// of the way along it: each place is read across the ring's middle and in
// the quiet zone beside it, so that the places run in order round the ring
// and an occluder's patch shows as one stretch of them.
inline constexpr int loopSamplesPerSide = 8;
inline constexpr int loopSampleCount = 4 * loopSamplesPerSide;
inline constexpr double alongFirst = 0.1, alongLast = 0.9;
// The quiet zone is read a tenth of the side outside the outer square: well
// inside the design's quiet zone, clear of the ring's blurred edge.
inline constexpr double quietDepth = -0.1;
// The inside holds the id's cells and the margin round them, read apart
// (detect/id_cells.h).
// Each reading is the mean of its point and four more this far (a part of
// the side) either way along both axes: it stays on the ring's middle third
// and inside the quiet zone, and averages the noise of dim frames down.
inline constexpr double patchReach = 0.03;

// Fewest readings in the frame for a judgement: of a marker cut by the
// frame's border, or with its quiet zone partly outside, what remains.
inline constexpr int fewestRingSamples = loopSampleCount * 6 / 10;
inline constexpr int fewestQuietSamples = loopSampleCount * 4 / 10;

// --- The ring ---

// Least contrast between paper and ring, in grey levels and in deviations
// of the readings' noise: below either the ring and the paper are not told
// apart. Nothing else about the ring's level is a reason to refuse it: a
// ring printed from black ink to a light grey, under any tone curve, is
// the marker.
inline constexpr double fewestContrastLevels = 8;
inline constexpr double contrastOverNoise = 4;
// The shade still says how well the frame matches the printed design: the
// score is multiplied by 1 - shadeCost x (distance of the ring's level, as
// a part of the paper's, from the design's), that distance counted up to
// shadeSpan.
inline constexpr double shadeSpan = 0.45;
inline constexpr double shadeCost = 0.25;
// Of the wrong places round the ring (the ring not darker, or the quiet zone
// beside it not lighter, than halfway), those within this many consecutive
// places are taken for an occluder's patch when there are at least
// fewestHiddenPlaces of them and they make up at least hiddenDensity (two
// thirds) of the stretch from the first to the last; the hidden stretch
// then costs its share of the ring in the score. Every other wrong reading
// counts against the uniformity.
inline constexpr int longestHiddenRun = 7;
inline constexpr int fewestHiddenPlaces = 2;
inline constexpr int hiddenDensity[2] = {2, 3};
inline constexpr double mostHiddenShare = 0.22;
// The rough outline's first look: at least this share of the uniformity
// (the fourth power of the share of readings on their side of halfway, so
// about 70 % of the readings right).
inline constexpr double roughUniformity = 0.25;

// --- The dot ---

// The dot is searched from where the design puts it on the paper to where
// the orientation sample finds it on the image, in steps of a part of the
// dot's radius (at least a fraction of a pixel), with four neighbours
// across each step, and in at most this many steps.
inline constexpr double dotStepShare = 0.4;
inline constexpr double dotStepPixels = 0.6;
inline constexpr int dotSearchSteps = 16;
// Points of the dot search nearer to the outer outline than this part of the
// side are not read: under strong perspective the paper's position may fall
// back onto the ring, while the printed dot never comes nearer to the
// outline than 0.09 of the side.
inline constexpr double dotClearance = 0.06;

// Darkness up to this is no dot (noise, and the blurred ring beside the
// corner, read the paper a little dark); over this much more the dot's
// presence rises to 1, reached at half the ring's darkness. A printed black
// dot reads about twice the ring's.
inline constexpr double dotFaintest = 0.15;
inline constexpr double dotFullRise = 0.35;
// The other three corners must stay lighter than the darker of this
// darkness and this share of the dot's own: a black dot is twice as dark as
// the ring, and beside it what lies beyond the quiet zone at the other
// corners may be darker than a faint dot would allow, yet still far lighter
// than this one.
inline constexpr double otherCornerDarkness = 0.4;
inline constexpr double otherCornerShare = 0.45;
// Over this much darkness below that limit the other corners' score rises
// from 0 to 1. The same two numbers judge a frame with no dot inside it: its
// darkest dot position must stay as light for the dot to be the one out of
// sight.
inline constexpr double otherCornerFall = 0.2;
// A dot position outside the frame beside a dot found inside costs this
// factor of confidence; a dot taken to be the one position out of sight, as
// no position inside shows one, gets at most this one.
inline constexpr double dotPartlyUnseen = 0.9;
inline constexpr double dotOutOfSight = 0.8;

// --- The inner outline ---

// The refined inner outline may lie this far (a part of the outer side)
// from where the ring's width puts it before the geometry scores 0: a ring
// printed at another width, or an inner outline latched onto something else.
inline constexpr double innerMismatchLimit = 0.06;

}  // namespace ostrel::scoring
