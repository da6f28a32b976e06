#include "printed_scene.h"

#include <cmath>

#include "core/geometry.h"
#include "marker_render.h"

namespace ostrel::sample {

namespace {

// The sheet drawn as the renderer's square ring whose inner square is the
// marker: the ring is the quiet zone. Its truth's inner corners are then the
// marker's outer corners under the very same projective map.
render::MarkerParams sheetParams(const SceneParams &s) {
  render::MarkerParams p;
  p.width = s.pose.width, p.height = s.pose.height;
  const double q = s.pose.sheetMargin;
  p.centerX = s.pose.centerX, p.centerY = s.pose.centerY, p.size = s.pose.markerSize * (1 + 2 * q);
  p.rotationDeg = s.pose.rotationDeg, p.tiltX = s.pose.tiltX, p.tiltY = s.pose.tiltY;
  p.ringWidth = q / (1 + 2 * q);
  p.ring = p.inside = render::grey(s.design.paperGrey);
  p.dot = false;
  p.background = s.background;
  p.supersample = s.supersample;
  return p;
}

render::MarkerParams markerParams(const SceneParams &s, const std::array<render::PointF, 4> &at) {
  const Quad outer{
      {{at[0].x, at[0].y}, {at[1].x, at[1].y}, {at[2].x, at[2].y}, {at[3].x, at[3].y}}};
  render::MarkerParams p =
      marker::markerOnPaper(s.design, s.pose.width, s.pose.height, meanSide(outer));
  p.corners = at;
  p.supersample = s.supersample;
  return p;
}

// Each byte: the marker where the sheet covers the pixel, the background
// elsewhere, mixed by the sheet's coverage at its edges.
void overlaySheet(render::Frame &scene, const render::Frame &marker,
                  const render::Frame &coverage) {
  for (std::size_t i = 0; i < scene.pixels.size(); ++i) {
    const int c = coverage.pixels[i];
    scene.pixels[i] =
        static_cast<std::uint8_t>((c * marker.pixels[i] + (255 - c) * scene.pixels[i] + 127) / 255);
  }
}

}  // namespace

render::MarkerFrame renderPrintedMarker(const SceneParams &s) {
  const render::MarkerParams sheet = sheetParams(s);
  render::MarkerFrame out = render::renderMarker(sheet);

  render::MarkerParams mask = sheet;
  mask.ring = mask.inside = render::grey(255);
  mask.background = render::Background{};
  mask.background.colour = render::grey(0);
  const render::Frame coverage = render::renderMarker(mask).frame;

  render::MarkerFrame marker = render::renderMarker(markerParams(s, out.truth.inner));
  overlaySheet(out.frame, marker.frame, coverage);
  render::applyEffects(out.frame, s.effects);
  out.truth = marker.truth;
  return out;
}

}  // namespace ostrel::sample
