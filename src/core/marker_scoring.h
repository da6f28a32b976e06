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

// Along each side, where the ring (across its middle) and the quiet zone are
// read: away from the corners, which blur rounds and the dot lies beyond.
inline constexpr double alongSide[] = {0.2, 0.35, 0.5, 0.65, 0.8};
// The quiet zone is read a tenth of the side outside the outer square: well
// inside the design's quiet zone, clear of the ring's blurred edge.
inline constexpr double quietDepth = -0.1;
inline constexpr int ringSampleCount = 4 * static_cast<int>(std::size(alongSide));
// Paper samples: the quiet zone beside every ring sample. The inside holds
// the id's cells and the margin round them, read apart (detect/id_cells.h).
inline constexpr int paperSampleCount = ringSampleCount;

// Fewest quiet-zone samples inside the frame for a reading: half of them.
// Beside a marker near the border part of the quiet zone may lie outside.
inline constexpr int fewestQuietSamples = ringSampleCount / 2;
// Least contrast between paper and ring, grey levels: below it the ring and
// the paper are not told apart.
inline constexpr double fewestContrastLevels = 16;

// --- The ring ---

// The ring's shade (ring / paper) may stray this far from the design's
// before the shade scores 0: uneven light across the marker and blur across
// the ring's edges move the measured shade away from the printed one.
inline constexpr double shadeTolerance = 0.3;
// The rough outline's first look: at least this share of the uniformity
// (the fourth power of the share of samples on their side of halfway, so
// about 70 % of the samples right).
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
