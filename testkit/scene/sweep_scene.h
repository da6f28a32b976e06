// The scenes of the detection sweep: a printed marker (or a rival's marker
// in its place) on a sheet seen by a known pinhole camera, over plain
// paper, a photograph or a desk, then blur, noise, uneven light and, for a
// third of the scenes, JPEG. The same scene drawn with each marker kind
// differs only inside the marker's square.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render.h"

namespace ostrel::sweep {

inline constexpr int frameWidth = 640, frameHeight = 480;

// A pinhole camera without distortion: the renderer draws straight lines.
struct PinholeCamera {
  double f = 600.0, cx = 319.5, cy = 239.5;
};

// Marker plane coordinates (u, v): the marker's outer square is [0, 1]^2,
// u to the right and v down when the marker faces the camera upright.
struct PlanePose {
  double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major, marker to camera
  double translation[3] = {0, 0, 1};  // of the plane point (u, v) = (0.5, 0.5), in sides
};

// The image of plane point (u, v).
render::PointF project(const PinholeCamera &camera, const PlanePose &pose, double u, double v);

enum class Backdrop { paper, photo, desk };
inline constexpr Backdrop backdrops[] = {Backdrop::paper, Backdrop::photo, Backdrop::desk};
const char *backdropName(Backdrop b);

// The marker's content: grey level (0..1 of the paper) at plane point
// (u, v) inside the outer square, and the marks it prints outside it (the
// orientation dot): negative when there is none.
struct MarkerPattern {
  std::function<double(double, double)> inside;
  std::function<double(double, double)> outside;
};

struct Scene {
  PlanePose pose;
  Backdrop backdrop = Backdrop::paper;
  double paper = 245;                          // the paper's grey level under this light
  double sheetMargin = 0.5;                    // desk: paper beyond the marker's square, in sides
  std::shared_ptr<const render::Frame> photo;  // photo backdrop: a 640 x 480 picture
  render::Background desk;                     // desk backdrop
  render::Effects effects;
  int jpegQuality = 0;  // 0: none
  int supersample = 3;
};

render::Frame drawScene(const PinholeCamera &camera, const Scene &scene,
                        const MarkerPattern &pattern);

// A random scene whose marker's mean outer side lies in [sideLow, sideHigh)
// pixels, with the marker and its quiet zone (a quarter side) in the frame.
Scene randomScene(const PinholeCamera &camera, Backdrop backdrop, double sideLow, double sideHigh,
                  const std::vector<render::Frame> &photos, render::Random &random, int index);

// The desk's texture alone, as the desk backdrop draws it.
render::Frame deskTexture(const render::Background &desk);

// Mean side of the marker's outer square in the image.
double imageSide(const PinholeCamera &camera, const PlanePose &pose);

}  // namespace ostrel::sweep
