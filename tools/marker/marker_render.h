// The design as the frame renderer takes it, so that the printed picture,
// the sample frame and the measured frames all draw the same marker.
#pragma once

#include "core/marker_design.h"
#include "render.h"

namespace ostrel::marker {

// Renderer settings for the marker of identity `id` on paper in a frame of
// width x height: ring, inside, the id's cells, dot and the paper round it
// (the background), for a marker whose outer side is about `side` pixels in
// the frame (the dot's radius follows it). The pose is left at the
// renderer's defaults for the caller.
render::MarkerParams markerOnPaper(const MarkerDesign &design, int width, int height, double side,
                                   int id = 0);

}  // namespace ostrel::marker
