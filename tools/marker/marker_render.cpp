/*
 * Translates the marker design and an id into renderer settings, leaving the pose to the caller.
 */
#include "marker_render.h"

#include "core/marker_ids.h"

namespace ostrel::marker {

render::MarkerParams markerOnPaper(const MarkerDesign &d, int width, int height, double side,
                                   int id) {
  render::MarkerParams p;
  p.width = width;
  p.height = height;
  p.size = side;
  p.ringWidth = d.ringWidth;
  p.ring = render::grey(d.ringGrey);
  p.inside = render::grey(d.paperGrey);
  p.dot = true;
  // The dot's radius is scaled to pixels here, while the ring and cell measures stay fractions of
  // the side. The id must be a valid index into the codeword table.
  p.dotRadius = d.dotRadius * side;
  p.dotColour = render::grey(d.dotGrey);
  p.cells = markerCodewords[static_cast<std::size_t>(id)];
  p.cellStart = d.gridStart();
  p.cellSide = d.cellSide();
  p.cellColour = render::grey(d.cellGrey);
  p.background = render::Background{};
  p.background.kind = render::BackgroundKind::plain;
  p.background.colour = render::grey(d.paperGrey);
  return p;
}

}  // namespace ostrel::marker
