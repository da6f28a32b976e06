// The records that the stages of one detection share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

// Image-sized bytes, rows top to bottom without gaps. The library's working
// planes (the trace buffer, the closed edge map) hold one byte per pixel:
// pixel (x, y) is byte planeIndex(x, y, width). (The straightforward stages
// in reference/ keep 3-byte buffers of their own.)
using ImageBuffer = std::uint8_t *;
using ConstImageBuffer = const std::uint8_t *;

inline std::size_t planeIndex(int x, int y, int width) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
         static_cast<std::size_t>(x);
}

// A pixel position packed into 32 bits: x in the low half, y in the high
// half, so the packed value is y * 65536 + x. Equal positions have equal
// packed values.
using Point = std::uint32_t;

inline Point makePoint(std::uint32_t x, std::uint32_t y) { return (y << 16) | (x & 0xFFFFu); }
inline std::uint16_t pointX(Point p) { return static_cast<std::uint16_t>(p & 0xFFFFu); }
inline std::uint16_t pointY(Point p) { return static_cast<std::uint16_t>(p >> 16); }

// An ordered, growable sequence of positions, copied element by element.
using PointList = std::vector<Point>;

// One closed contour and what was measured on it.
struct Shape {
  PointList points;           // the outline in order; once accepted, its four corners
  double perimeter = 0.0;     // length of the closed polygon through the outline
  double area = 0.0;          // absolute shoelace area of that polygon
  std::uint16_t centerX = 0;  // middle of the bounding box, x
  std::uint16_t centerY = 0;  // middle of the bounding box, y
  bool isQuad = false;        // passed the size limits and the quadrilateral test
  std::string name;           // "Objeto" once measured, "Quadrilatero" once a quadrilateral
  bool reversed = false;      // the outline turns clockwise on the image
};

// The accepted shapes of one frame, in the order they were found.
using ShapeList = std::vector<Shape>;

}  // namespace ostrel
