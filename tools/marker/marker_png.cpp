/*
 * Draws markers into RGB pixel buffers. markerPicture has the frame renderer draw one square tile,
 * quiet zone included; the sheet and the board start as plain paper and copy such tiles in row by
 * row at whole-pixel positions. Sizes are taken as they come, so callers must pass ones that fit.
 */
#include "marker_png.h"

#include <algorithm>
#include <string>

#include "digit_font.h"
#include "marker_render.h"

namespace ostrel::marker {

imageio::RgbImage markerPicture(const MarkerDesign &d, int side, int margin, int id) {
  const int page = side + 2 * margin;
  render::MarkerParams p = markerOnPaper(d, page, page, side, id);
  // Pixel (x, y) covers [x - 1/2, x + 1/2); the square's edges fall between
  // pixels, so the ring has crisp, whole-pixel borders.
  const double lo = margin - 0.5, hi = margin + side - 0.5;
  // With a margin of 75 and a side of 300 the edges lie at 74.5 and 374.5, which covers pixels 75
  // to 374, exactly 300. The corners run from the top left down the left side and round.
  p.corners = std::array<render::PointF, 4>{{{lo, lo}, {lo, hi}, {hi, hi}, {hi, lo}}};
  p.supersample = 8;
  render::Frame frame = render::renderMarker(p).frame;
  return {frame.width, frame.height, std::move(frame.pixels)};
}

imageio::RgbImage sheetPicture(const MarkerDesign &d, int side, int margin,
                               const std::vector<int> &ids, int columns) {
  const int tile = side + 2 * margin;
  // A side of 200 gives 3 pixels per font dot; below 60 the division gives 0, and max keeps the
  // digits visible.
  const int scale = std::max(1, side / 60);  // digit pixels per font dot
  const int band = (imageio::DigitFont::height + 4) * scale;
  const int rows = (static_cast<int>(ids.size()) + columns - 1) / columns;
  imageio::RgbImage sheet{
      columns * tile, rows * (tile + band),
      std::vector<std::uint8_t>(static_cast<std::size_t>(columns) * tile * 3 * rows * (tile + band),
                                d.paperGrey)};
  for (std::size_t n = 0; n < ids.size(); ++n) {
    // Places fill row by row: with 3 columns, n = 4 is column 1 of row 1, counting from 0.
    const int left = static_cast<int>(n) % columns * tile;
    const int top = static_cast<int>(n) / columns * (tile + band);
    const imageio::RgbImage one = markerPicture(d, side, margin, ids[n]);
    for (int y = 0; y < tile; ++y)
      std::copy_n(
          one.pixels.data() + static_cast<std::size_t>(y) * tile * 3, tile * 3,
          sheet.pixels.data() + (static_cast<std::size_t>(top + y) * sheet.width + left) * 3);
    const std::string label = std::to_string(ids[n]);
    const int width = imageio::textWidth(label, scale);
    imageio::drawDigits(sheet, label, left + (tile - width) / 2, top + tile + 2 * scale, scale,
                        d.dotGrey);
  }
  return sheet;
}

imageio::RgbImage boardPicture(const MarkerDesign &d, const board::BoardLayout &b) {
  // The casts cut off fractions, so a layout drawn here needs whole pixel sizes.
  const int width = static_cast<int>(b.width), height = static_cast<int>(b.height);
  const int quiet = static_cast<int>(b.quietZone), side = static_cast<int>(b.side);
  const int tile = side + 2 * quiet;
  imageio::RgbImage picture{
      width, height,
      std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3, d.paperGrey)};
  for (const ostrel_board_marker &m : b.markers) {
    const imageio::RgbImage one = markerPicture(d, side, quiet, m.id);
    // The layout's centres are whole pixels plus half the side from the
    // picture's edge: the tile's top left corner is a whole pixel.
    const int left = static_cast<int>(m.x - b.side / 2) - quiet;
    // For a side of 201 and a quiet zone of 51, a centre at 151.5 gives 151.5 - 100.5 - 51 = 0.
    // The copy below checks no bounds, so every tile must lie inside the picture.
    const int top = static_cast<int>(m.y - b.side / 2) - quiet;
    for (int y = 0; y < tile; ++y)
      std::copy_n(one.pixels.data() + static_cast<std::size_t>(y) * tile * 3, tile * 3,
                  picture.pixels.data() + (static_cast<std::size_t>(top + y) * width + left) * 3);
  }
  return picture;
}

}  // namespace ostrel::marker
