/*
 * Builds the SVG text in memory, one formatted element at a time, and leaves writing it to the
 * caller. Elements are painted in document order: paper first, then the ring, then the dot. The
 * viewBox spans as many units as the page has millimetres, so every coordinate is a millimetre.
 */
#include "marker_svg.h"

#include <cstdarg>
#include <cstdio>

namespace ostrel::marker {

namespace {

// printf-style appending keeps the document's lines readable.
void appendf(std::string &out, const char *format, ...) {
  // A piece longer than 511 characters would be cut off silently, so long elements must be split
  // over several calls.
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  out += line;
}

}  // namespace

std::string markerSvg(const MarkerDesign &d, double side, double margin) {
  // With side 100 and margin 25, the page is 150, the inset 25, the inner square 50 and the dot's
  // centre 25 - 12.5 = 12.5 on both axes.
  const double page = side + 2 * margin;
  const double inset = d.ringWidth * side;
  const double inner = side - 2 * inset;
  const double dot = margin + d.dotOffset() * side;
  std::string svg;
  appendf(svg, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  appendf(svg,
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.3fmm\" height=\"%.3fmm\" "
          "viewBox=\"0 0 %.3f %.3f\">\n",
          page, page, page, page);
  appendf(svg, "  <rect width=\"%.3f\" height=\"%.3f\" fill=\"#%02x%02x%02x\"/>\n", page, page,
          d.paperGrey, d.paperGrey, d.paperGrey);
  // The ring: the outer square with the inner one cut out by the even-odd rule.
  appendf(svg,
          "  <path fill-rule=\"evenodd\" fill=\"#%02x%02x%02x\" "
          "d=\"M%.3f,%.3f h%.3f v%.3f h%.3f z M%.3f,%.3f h%.3f v%.3f h%.3f z\"/>\n",
          d.ringGrey, d.ringGrey, d.ringGrey, margin, margin, side, side, -side, margin + inset,
          margin + inset, inner, inner, -inner);
  appendf(svg, "  <circle cx=\"%.3f\" cy=\"%.3f\" r=\"%.3f\" fill=\"#%02x%02x%02x\"/>\n", dot, dot,
          d.dotRadius * side, d.dotGrey, d.dotGrey, d.dotGrey);
  appendf(svg, "</svg>\n");
  return svg;
}

}  // namespace ostrel::marker
