/*
 * Builds the three marker kinds as functions that give a shade for a point (u, v) of the marker's
 * unit square, from ink for black to 1 for white. The ostrel marker is computed from its design
 * and also paints a dot outside the square; the other two are drawn once by their libraries and
 * copied into a cell grid that the returned function looks up.
 */
#include "marker_patterns.h"

#include <apriltag/apriltag.h>
#include <apriltag/tag36h11.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <opencv2/aruco.hpp>
#include <vector>

#include "core/marker_design.h"

namespace ostrel::sweep {

using scene::MarkerPattern;

namespace {

// Printed black is not quite black.
constexpr double ink = 0.06;

using Cells = std::shared_ptr<std::vector<double>>;

// A square of n x n cells covering [0, 1]^2.
std::function<double(double, double)> cellLookup(Cells cells, int n, int offset, int stride) {
  // Capturing the shared pointer by value keeps the cells alive as long as the function. The clamp
  // puts u = 1 in the last cell: with n = 6 it would otherwise be column 6.
  return [cells, n, offset, stride](double u, double v) {
    const int cu = std::clamp(static_cast<int>(u * n), 0, n - 1);
    const int cv = std::clamp(static_cast<int>(v * n), 0, n - 1);
    return (*cells)[static_cast<std::size_t>(cv + offset) * stride + cu + offset];
  };
}

}  // namespace

MarkerPattern ostrelPattern(int id, double gridMargin, double cellShade) {
  const MarkerDesign d = markerDesign;
  MarkerPattern p;
  const double ring = d.ringGrey / 255.0, t = d.ringWidth;
  const std::uint16_t word = markerCodewords[static_cast<std::size_t>(id)];
  // The margin is changed in a copy that serves only the id grid; ring and dot keep the design's
  // sizes.
  MarkerDesign grid = d;
  grid.idMargin = gridMargin;
  const double start = grid.gridStart(), side = grid.cellSide();
  const double cell = cellShade < 0 ? d.cellGrey / 255.0 : cellShade;
  p.inside = [ring, t, word, start, side, cell](double u, double v) {
    const bool inner = u > t && u < 1 - t && v > t && v < 1 - t;
    if (!inner) return ring;
    const double cu = (u - start) / side, cv = (v - start) / side;
    // The range is tested before the casts, which round towards zero: a cu of -0.5 would otherwise
    // land in column 0.
    if (word == 0 || !(cu >= 0 && cu < idGridSide && cv >= 0 && cv < idGridSide)) return 1.0;
    return cellIsDark(word, cellIndex(static_cast<int>(cv), static_cast<int>(cu))) ? cell : 1.0;
  };
  const double at = d.dotOffset(), r2 = d.dotRadius * d.dotRadius;
  p.outside = [at, r2](double u, double v) {
    return (u - at) * (u - at) + (v - at) * (v - at) <= r2 ? ink : -1.0;
  };
  return p;
}

MarkerPattern arucoPattern(int id) {
  const cv::Ptr<cv::aruco::Dictionary> dictionary =
      cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_50);
  cv::Mat image;
  // Four data cells and a border cell on each side make 6, so each pixel is one cell.
  cv::aruco::drawMarker(dictionary, id, 6, image, 1);
  auto cells = std::make_shared<std::vector<double>>(36);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      (*cells)[y * 6 + x] = image.at<std::uint8_t>(y, x) > 127 ? 1.0 : ink;
  return {cellLookup(cells, 6, 0, 6), nullptr};
}

MarkerPattern apriltagPattern(int id) {
  apriltag_family_t *family = tag36h11_create();
  image_u8_t *image = apriltag_to_image(family, id);
  const int total = image->width, border = family->width_at_border;
  // Skips the cells around the tag's border so that the unit square starts at the border's edge. A
  // total of 10 and a border of 8 give 1.
  const int offset = (total - border) / 2;
  auto cells = std::make_shared<std::vector<double>>(static_cast<std::size_t>(total) * total);
  for (int y = 0; y < total; ++y)
    for (int x = 0; x < total; ++x)
      (*cells)[static_cast<std::size_t>(y) * total + x] =
          image->buf[y * image->stride + x] > 127 ? 1.0 : ink;
  // The shared library does not export image_u8_destroy; it frees these two blocks.
  std::free(image->buf);
  std::free(image);
  tag36h11_destroy(family);
  return {cellLookup(cells, border, offset, total), nullptr};
}

}  // namespace ostrel::sweep
