// Radial and tangential lens distortion, in the five-coefficient model that
// OpenCV's calibration and this library's pose estimation use. In
// normalised coordinates (x, y) = ((px - cx) / fx, (py - cy) / fy) of the
// ideal pinhole image, with r^2 = x^2 + y^2:
//   x_d = x (1 + k1 r^2 + k2 r^4 + k3 r^6) + 2 p1 x y + p2 (r^2 + 2 x^2)
//   y_d = y (1 + k1 r^2 + k2 r^4 + k3 r^6) + p1 (r^2 + 2 y^2) + 2 p2 x y
// Negative k1 is barrel distortion (wide phone and web-camera lenses): lines
// bow outward and the frame's corners are pulled in.
//
// A scene drawer walks the distorted frame, so it needs the inverse: for
// each sensor pixel, the ideal ray it sees (undistort); the true corners of
// a marker are the distorted images of its ideal corners (distort).
//
// With strong barrel distortion and no higher terms the radial map
// r -> r (1 + k1 r^2 + ...) stops growing at some radius (the fold): beyond
// the image of that radius no ray reaches the sensor, like the dark rim of
// a lens's image circle. For k1 = -0.35 alone the fold is at r = 0.976,
// imaged at r_d = 0.651: a 640 x 480 frame with fx = 576 reaches r_d = 0.694
// in its corners, which then see nothing; 1920 x 1080 with fx = 1728
// reaches 0.637 and is covered.
#pragma once

#include <vector>

#include "render.h"

namespace ostrel::render {

struct LensModel {
  double fx = 576.0, fy = 576.0, cx = 319.5, cy = 239.5;
  double k1 = 0.0, k2 = 0.0, p1 = 0.0, p2 = 0.0, k3 = 0.0;
};

// Normalised ideal point -> normalised distorted point.
PointF distortNormalised(const LensModel &lens, PointF ideal);
// Pixel of the ideal pinhole image -> pixel of the distorted frame.
PointF distort(const LensModel &lens, PointF ideal);

struct Undistorted {
  PointF point;            // pixel of the ideal pinhole image
  bool converged = false;  // false: no ideal ray within the fold images here
  int iterations = 0;
};

// The ideal pixel whose distorted image is `distorted`: Newton's method on
// the model with its exact Jacobian, from the distorted point itself, each
// step shortened until the residual falls; converged once the residual is
// below 1e-12 (normalised) on the inner side of the fold.
Undistorted undistort(const LensModel &lens, PointF distorted);

// The smallest normalised radius at which the radial factor's growth stops
// (d(r f(r)) / dr = 0), or infinity where it grows throughout (searched up
// to r = 10).
double foldRadius(const LensModel &lens);

// undistort for whole frames: exact solutions on a grid of `step` pixels,
// interpolated bilinearly within each cell. Each cell is checked at its
// centre: where bilinear interpolation alone is within `tolerance` pixels
// it is used alone; else where one Newton step after it is (from within a
// few thousandths of a pixel that lands within about 1e-9 px), that step is
// added; else (close to the fold, where the inverse steepens without bound,
// or partly beyond it) every point is undistorted in full; cells wholly
// beyond the fold have no ray. A lens is the
// same for every frame of a scene family: build its grid once. Step 1 with
// tolerance 1e-3 interpolates every cell of a 640 x 480 frame at k1 = -0.35;
// step 8 with 1e-6 adds the Newton step.
class UndistortionGrid {
 public:
  UndistortionGrid(const LensModel &lens, int width, int height, int step = 8,
                   double tolerance = 1e-6);
  // The ideal pixel seen by distorted point (x, y); false where no ray is.
  bool at(double x, double y, PointF &ideal) const;

 private:
  enum class Cell : char { interpolated, polished, exact, none };
  LensModel lens_;
  double fold_;
  int step_, cols_, rows_;
  std::vector<PointF> points_;
  std::vector<Cell> cells_;
};

}  // namespace ostrel::render
