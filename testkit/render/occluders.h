// Things in front of a marker: a finger or a thumb holding the sheet, or a
// blob (a sticker, a coin, a stain, a shadowed object). They are drawn in
// image coordinates over the scene (they are nearer the camera than the
// sheet), with a soft edge, since a finger close to the lens is out of
// focus.
// - finger, thumb: a capsule (a segment thickened by a radius: a rounded
//   rectangle) in a skin tone, shaded like a cylinder (darker toward its
//   rims), entering from outside the marker's outer square; a finger is
//   0.14-0.24 of the marker's side wide, a thumb 0.26-0.40 (a finger's and
//   a thumb's width on a marker of 8 to 12 cm);
// - blob: an ellipse of one random colour, often dark.
// The covered share is that of the ring's area on the printed sheet (plane
// (u, v) units), measured by sampling the ring; the share of its image area
// is reported beside it.
#pragma once

#include <array>
#include <optional>

#include "quad_map.h"
#include "raster.h"
#include "render.h"

namespace ostrel::render {

enum class OccluderKind { finger, thumb, blob };
const char *occluderName(OccluderKind kind);

struct Occluder {
  OccluderKind kind = OccluderKind::finger;
  // finger, thumb: the capsule round the segment from base to tip
  PointF base, tip;
  double radius = 0.0;
  // blob: the ellipse
  PointF centre;
  double rx = 0.0, ry = 0.0, angle = 0.0;  // angle of the rx axis, radians
  Colour colour;                           // as lit by the light that shows white paper at 255
  double shading = 0.0;                    // darkening toward the rims (0: flat)
  double softness = 1.0;                   // width of the soft edge in pixels

  // Distance in pixels from the outline, negative inside (exact for the
  // capsule; to first order for the ellipse, exact on its outline).
  double signedDistance(double x, double y) const;
  // Opacity at (x, y): 1 inside, 0 outside, linear across the soft edge
  // (0.5 on the outline).
  double coverage(double x, double y) const;
  // The occluder's own colour at (x, y), with its shading.
  Colour colourAt(double x, double y) const;
  // `below` seen through the occluder's edge, or covered by it.
  Colour over(Colour below, double x, double y) const;
};

// The marker as the occluder placement needs it: its image corners (of
// plane (0,0), (0,1), (1,1), (1,0)), the ring's width and the dot (plane
// centre and radius), in the marker's own units.
struct MarkerOutline {
  std::array<PointF, 4> corners;
  double ringWidth = markerDesign.ringWidth;
  PointF dot{markerDesign.dotOffset(), markerDesign.dotOffset()};
  double dotRadius = markerDesign.dotRadius;
};

struct RingCover {
  double planeShare = 0.0;  // of the ring's printed area
  double imageShare = 0.0;  // of the ring's area in the image
};

// The share of the ring inside the occluder's outline, from a grid of
// samplesPerSide^2 plane points over the square.
RingCover ringCover(const Occluder &o, const MarkerOutline &m, int samplesPerSide = 300);

// Outer corners the occluder reaches: bit i set when corner i lies inside
// the occluder or within `clearance` pixels of its outline.
unsigned coveredCorners(const Occluder &o, const MarkerOutline &m, double clearance);

// The smallest distance in pixels from the dot's image to the occluder's
// outline (negative if they overlap).
double dotClearance(const Occluder &o, const MarkerOutline &m);

struct PlacedOccluder {
  Occluder occluder;
  RingCover cover;
  int hiddenCorner = -1;  // the outer corner it reaches, -1 for none
};

// An occluder of `kind` covering `share` of the ring's area (within
// max(0.003, 5 % of share)), reaching at most one outer corner and staying
// at least 2 px plus a twentieth of the side clear of the dot; other corners
// are at least softness + 1.5 px clear of it. Fingers and thumbs come in
// across a random side at up to 65 degrees from its normal, from a base
// three sides outside the square; blobs sit on the ring. Nothing when no
// such placement is found in 400 tries (a share too large for the kind).
std::optional<PlacedOccluder> placeOccluder(OccluderKind kind, double share,
                                            const MarkerOutline &marker, Random &random);

}  // namespace ostrel::render
