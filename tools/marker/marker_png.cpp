#include "marker_png.h"

#include "render.h"

namespace ostrel::marker {

imageio::RgbImage markerPicture(const MarkerDesign &d, int side, int margin) {
  render::MarkerParams p;
  p.width = p.height = side + 2 * margin;
  // Pixel (x, y) covers [x - 1/2, x + 1/2); the square's edges fall between
  // pixels, so the ring has crisp, whole-pixel borders.
  const double lo = margin - 0.5, hi = margin + side - 0.5;
  p.corners = std::array<render::PointF, 4>{{{lo, lo}, {lo, hi}, {hi, hi}, {hi, lo}}};
  p.ringWidth = d.ringWidth;
  p.ring = render::grey(d.ringGrey);
  p.inside = render::grey(d.paperGrey);
  p.dot = true;
  p.dotRadius = d.dotRadius * side;
  p.dotColour = render::grey(d.dotGrey);
  p.background.kind = render::BackgroundKind::plain;
  p.background.colour = render::grey(d.paperGrey);
  p.supersample = 8;
  render::Frame frame = render::renderMarker(p).frame;
  return {frame.width, frame.height, std::move(frame.pixels)};
}

}  // namespace ostrel::marker
