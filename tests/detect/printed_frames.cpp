/*
 * Turns a pose and the shared design constants into a rendered marker, runs the detector on a
 * frame, and measures how far the found corners lie from the renderer's truth.
 */
#include "printed_frames.h"

#include <algorithm>
#include <cmath>

#include "core/marker_design.h"
#include "core/marker_ids.h"

namespace ostrel::test {

// Returned by value, so a test can change one respect, such as the ring's shade, before rendering.
render::MarkerParams printedMarker(const Pose &pose) {
  render::MarkerParams p;
  p.centerX = pose.centerX, p.centerY = pose.centerY;
  p.size = pose.side;
  p.rotationDeg = pose.rotationDeg;
  p.tiltX = pose.tiltX, p.tiltY = pose.tiltY;
  p.ringWidth = markerDesign.ringWidth;
  p.ring = render::grey(markerDesign.ringGrey);
  p.inside = render::grey(markerDesign.paperGrey);
  // The design's radius is a share of the side, so it is scaled here; the ring width stays a
  // share.
  p.dotRadius = markerDesign.dotRadius * pose.side;
  p.dotColour = render::grey(markerDesign.dotGrey);
  // The id indexes the table unchecked: -1, an unread marker's id, would become a huge index.
  p.cells = markerCodewords[static_cast<std::size_t>(pose.id)];
  p.cellStart = markerDesign.gridStart();
  p.cellSide = markerDesign.cellSide();
  p.cellColour = render::grey(markerDesign.cellGrey);
  p.background.colour = render::grey(markerDesign.paperGrey);
  p.effects.blurSigma = pose.blur;
  p.effects.noiseSigma = pose.noise;
  p.supersample = 3;
  return p;
}

render::MarkerFrame renderPrinted(const Pose &pose) {
  return render::renderMarker(printedMarker(pose));
}

std::vector<FoundMarker> detectIn(const render::Frame &frame, DetectOptions options,
                                  DetectReport *report) {
  // A fresh workspace for each call keeps one frame's detection from influencing the next.
  DetectWorkspace workspace;
  std::vector<FoundMarker> found;
  DetectReport r;
  detectMarkers(packedRgbView(frame.data(), frame.width, frame.height), options, workspace, found,
                r);
  if (report) *report = r;
  return found;
}

// Corners are compared index by index, so order counts: an untilted outline of side 120 numbered
// one corner off gives about 120, not 0.
double cornerError(const FoundMarker &m, const render::MarkerTruth &truth) {
  double worst = 0;
  for (int i = 0; i < 4; ++i) {
    worst = std::max(
        worst, std::hypot(m.outer[i][0] - truth.outer[i].x, m.outer[i][1] - truth.outer[i].y));
    worst = std::max(
        worst, std::hypot(m.inner[i][0] - truth.inner[i].x, m.inner[i][1] - truth.inner[i].y));
  }
  return worst;
}

}  // namespace ostrel::test
