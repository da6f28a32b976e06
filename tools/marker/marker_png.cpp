#include "marker_png.h"

#include "marker_render.h"

namespace ostrel::marker {

imageio::RgbImage markerPicture(const MarkerDesign &d, int side, int margin) {
  const int page = side + 2 * margin;
  render::MarkerParams p = markerOnPaper(d, page, page, side);
  // Pixel (x, y) covers [x - 1/2, x + 1/2); the square's edges fall between
  // pixels, so the ring has crisp, whole-pixel borders.
  const double lo = margin - 0.5, hi = margin + side - 0.5;
  p.corners = std::array<render::PointF, 4>{{{lo, lo}, {lo, hi}, {hi, hi}, {hi, lo}}};
  p.supersample = 8;
  render::Frame frame = render::renderMarker(p).frame;
  return {frame.width, frame.height, std::move(frame.pixels)};
}

}  // namespace ostrel::marker
