/*
 * Builds SVG documents as text. Each public function opens a page with appendPage, adds its
 * markers with appendMarker and closes the svg element itself. All coordinates are in millimetres
 * from the page's top left corner, and the text grows in one string through appendf.
 */
#include "marker_svg.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "core/marker_ids.h"

namespace ostrel::marker {

namespace {

// printf-style appending keeps the document's lines readable.
void appendf(std::string &out, const char *format, ...) {
  // vsnprintf cuts whatever does not fit, so one call can add at most 511 characters; longer
  // output has to be split over several calls.
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  out += line;
}

// The marker's shapes, its outer square's corner at (x, y).
void appendMarker(std::string &svg, const MarkerDesign &d, double x, double y, double side,
                  int id) {
  // With a ring width of 0.25 and a side of 100, the inset is 25 and the inner square 50 wide.
  const double inset = d.ringWidth * side;
  const double inner = side - 2 * inset;
  // The ring: the outer square with the inner one cut out by the even-odd rule.
  appendf(svg,
          "  <path fill-rule=\"evenodd\" fill=\"#%02x%02x%02x\" "
          "d=\"M%.3f,%.3f h%.3f v%.3f h%.3f z M%.3f,%.3f h%.3f v%.3f h%.3f z\"/>\n",
          d.ringGrey, d.ringGrey, d.ringGrey, x, y, side, side, -side, x + inset, y + inset, inner,
          inner, -inner);
  // The dot's offset is negative, which puts its centre up and to the left of the outer square's
  // corner. The margin round the marker has to leave room for it.
  appendf(svg, "  <circle cx=\"%.3f\" cy=\"%.3f\" r=\"%.3f\" fill=\"#%02x%02x%02x\"/>\n",
          x + d.dotOffset() * side, y + d.dotOffset() * side, d.dotRadius * side, d.dotGrey,
          d.dotGrey, d.dotGrey);
  // The id's dark cells.
  const std::uint16_t word = markerCodewords[static_cast<std::size_t>(id)];
  // The cell grid is measured from the outer square's corner, not from the inner one.
  const double start = d.gridStart() * side, cell = d.cellSide() * side;
  // Bit positions run row by row: the remainder by the grid side gives the column and the quotient
  // the row. Light cells need no shape, since the paper already shows there.
  for (int i = 0; i < idCellCount; ++i) {
    if (!cellIsDark(word, i)) continue;
    appendf(svg,
            "  <rect x=\"%.3f\" y=\"%.3f\" width=\"%.3f\" height=\"%.3f\" "
            "fill=\"#%02x%02x%02x\"/>\n",
            x + start + (i % idGridSide) * cell, y + start + (i / idGridSide) * cell, cell, cell,
            d.cellGrey, d.cellGrey, d.cellGrey);
  }
}

// The viewBox repeats the page's size in millimetres, so one user unit is one millimetre and
// callers need no conversion. The svg element is left open for them to fill and close.
void appendPage(std::string &svg, const MarkerDesign &d, double width, double height) {
  appendf(svg, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  appendf(svg,
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.3fmm\" height=\"%.3fmm\" "
          "viewBox=\"0 0 %.3f %.3f\">\n",
          width, height, width, height);
  appendf(svg, "  <rect width=\"%.3f\" height=\"%.3f\" fill=\"#%02x%02x%02x\"/>\n", width, height,
          d.paperGrey, d.paperGrey, d.paperGrey);
}

}  // namespace

std::string markerSvg(const MarkerDesign &d, double side, double margin, int id) {
  const double page = side + 2 * margin;
  std::string svg;
  appendPage(svg, d, page, page);
  appendMarker(svg, d, margin, margin, side, id);
  appendf(svg, "</svg>\n");
  return svg;
}

std::string sheetSvg(const MarkerDesign &d, double side, double margin, const std::vector<int> &ids,
                     int columns) {
  // For a side of 40 and a margin of 10, tiles are 60 wide and the band 4.8 high, so 12 ids in 3
  // columns take 180 x 259.2 mm.
  const double tile = side + 2 * margin, band = 0.12 * side;
  const int rows = (static_cast<int>(ids.size()) + columns - 1) / columns;
  std::string svg;
  appendPage(svg, d, columns * tile, rows * (tile + band));
  for (std::size_t n = 0; n < ids.size(); ++n) {
    const double left = static_cast<double>(static_cast<int>(n) % columns) * tile;
    // The division is done on ints so that the fraction is dropped before the result becomes a
    // double; otherwise markers in one row would step downwards.
    const double top = static_cast<double>(static_cast<int>(n) / columns) * (tile + band);
    appendMarker(svg, d, left + margin, top + margin, side, ids[n]);
    appendf(svg,
            "  <text x=\"%.3f\" y=\"%.3f\" font-family=\"sans-serif\" font-size=\"%.3f\" "
            "text-anchor=\"middle\" fill=\"#%02x%02x%02x\">id %d</text>\n",
            left + tile / 2, top + tile + 0.8 * band, 0.7 * band, d.dotGrey, d.dotGrey, d.dotGrey,
            ids[n]);
  }
  appendf(svg, "</svg>\n");
  return svg;
}

// The layout gives marker centres, so half the side is taken off to reach the corner appendMarker
// expects. The caption reads the first and last marker's ids, so the layout must hold at least one
// marker.
std::string boardSvg(const MarkerDesign &d, const board::BoardLayout &b) {
  std::string svg;
  appendPage(svg, d, b.width, b.height);
  double bottom = 0;
  for (const ostrel_board_marker &m : b.markers) {
    appendMarker(svg, d, m.x - m.side / 2, m.y - m.side / 2, m.side, m.id);
    bottom = std::max(bottom, m.y + m.side / 2 + b.quietZone);
  }
  // The caption sits in the paper below the quiet zones, clear of the
  // printer's unprinted edge.
  const double band = b.height - bottom - board::printerMargin;
  // With less than 4 mm free the caption is left out.
  if (band >= 4) {
    // Text is 2.4 mm high in a 4 mm band and stops growing at 3.5 mm. The baseline below centres
    // it: a 10 mm band leaves 3.25 mm above and below.
    const double size = std::min(3.5, 0.6 * band);
    appendf(svg,
            "  <text x=\"%.3f\" y=\"%.3f\" font-family=\"sans-serif\" font-size=\"%.3f\" "
            "text-anchor=\"middle\" fill=\"#%02x%02x%02x\">ostrel board %d x %d, ids %d-%d, "
            "markers %g mm: measure one to check the print's scale</text>\n",
            b.width / 2, bottom + (band + size) / 2, size, d.dotGrey, d.dotGrey, d.dotGrey,
            b.columns, b.rows, b.markers.front().id, b.markers.back().id, b.side);
  }
  appendf(svg, "</svg>\n");
  return svg;
}

}  // namespace ostrel::marker
