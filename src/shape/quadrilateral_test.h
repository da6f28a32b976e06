#pragma once

#include "api/records.h"

namespace ostrel {

// Whether the closed loop turns like a quadrilateral; on success sets
// shape.reversed (clockwise on the image) and renames it "Quadrilatero".
bool isQuadrilateral(Shape &shape);

}  // namespace ostrel
