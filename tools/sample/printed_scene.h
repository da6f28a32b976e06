// Camera-like frames of the printed marker: the marker on its sheet of paper
// (quiet zone included), the sheet seen in perspective over a background,
// then blur, noise and uneven light. Built from the frame renderer's public
// pieces, so the geometry is the renderer's own.
#pragma once

#include "core/marker_design.h"
#include "render.h"

namespace ostrel::sample {

struct ScenePose {
  int width = 640;
  int height = 480;
  double centerX = 320.0;  // centre of the sheet in the frame
  double centerY = 240.0;
  double markerSize = 160.0;                    // side of the marker's outer square in pixels
  double sheetMargin = markerDesign.quietZone;  // paper beyond the marker on each side, in
                                                // marker sides (at least the quiet zone)
  double rotationDeg = 0.0;                     // counter-clockwise on the image
  double tiltX = 0.0;                           // perspective, as the renderer's MarkerParams
  double tiltY = 0.0;
};

struct SceneParams {
  MarkerDesign design = markerDesign;
  ScenePose pose;
  render::Background background;
  render::Effects effects;
  int supersample = 4;
};

// The frame and where the marker's corners are in it.
render::MarkerFrame renderPrintedMarker(const SceneParams &params);

}  // namespace ostrel::sample
