#pragma once

#include "api/records.h"

namespace ostrel {

constexpr double minimumPerimeter = 20.0;
constexpr double minimumArea = 500.0;

// Measures the closed loop in shape.points, tests it and, when accepted,
// reduces it to four corners counter-clockwise on the image.
bool measureShape(Shape &shape);

}  // namespace ostrel
