// The plane projective map between the marker's square [0, 1]^2 (its own
// coordinates (u, v)) and its quadrilateral in the image, given by the
// images of the square's corners (0,0), (0,1), (1,1), (1,0), the order
// MarkerParams::corners and the sweep's truths use. Like marker.cpp's map it
// is the renderer's own, apart from the library's (src/core/geometry.h) on
// purpose: the truth must not move with a fault in the geometry it measures.
#pragma once

#include <array>

#include "render.h"

namespace ostrel::render {

struct QuadMap {
  std::array<double, 9> toImage{};  // row-major, (u, v, 1) -> homogeneous (x, y, w)
  std::array<double, 9> toPlane{};  // its inverse

  PointF image(double u, double v) const;
  PointF plane(double x, double y) const;
  // Image area per unit of plane area at (u, v) (the map's Jacobian
  // determinant, up to one constant factor for the whole map).
  double areaScale(double u, double v) const;
};

QuadMap quadMap(const std::array<PointF, 4> &corners);

}  // namespace ostrel::render
