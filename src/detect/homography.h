// The plane projective map from the marker's own square (u, v in [0, 1],
// corner i of the outline at (0,0), (0,1), (1,1), (1,0)) to the frame.
#pragma once

#include "detect/point2.h"

namespace ostrel {

struct Homography {
  double m[9];

  Point2 apply(double u, double v) const {
    const double w = m[6] * u + m[7] * v + m[8];
    return {(m[0] * u + m[1] * v + m[2]) / w, (m[3] * u + m[4] * v + m[5]) / w};
  }
};

Homography unitSquareTo(const Quad &quad);

}  // namespace ostrel
