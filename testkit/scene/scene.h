// Camera-like scenes whose truth is known: a marker printed on a sheet of
// paper, the sheet over a backdrop (more paper, a desk's texture or a
// photograph), then the camera's blur, noise and uneven light, and JPEG when
// asked. The sheet is placed in one of two ways:
//
// - A sheet scene: the frame renderer's own pose (centre, size, turn, mild
//   tilt) and the printed marker as the renderer draws it, any design. The
//   sample frame, the marker-design sweep and the tool tests use it, and its
//   truth is the renderer's (outer and inner corners, the dot).
// - A camera scene: a pinhole camera looking at the marker's plane, any
//   marker's pattern on the sheet. The detection sweep draws the same scene
//   with this library's marker and with its rivals', which differ only
//   inside the marker's square; its truth is the plane's pose.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/marker_design.h"
#include "render.h"

namespace ostrel::scene {

// The side of a quadrilateral, averaged over its four sides.
double meanSide(const std::array<render::PointF, 4> &quad);

// ---- Sheet scenes ---------------------------------------------------------

struct SheetPose {
  int width = 640;
  int height = 480;
  double centerX = 320.0;  // centre of the sheet in the frame
  double centerY = 240.0;
  double markerSize = 160.0;                    // side of the marker's outer square in pixels
  double sheetMargin = markerDesign.quietZone;  // paper beyond the marker on each side, in
                                                // marker sides (at least the quiet zone)
  double rotationDeg = 0.0;                     // counter-clockwise on the image
  double tiltX = 0.0;                           // perspective, as the renderer's MarkerParams
  double tiltY = 0.0;
};

struct SheetScene {
  MarkerDesign design = markerDesign;
  int id = 0;  // the marker's identity (0: the plain marker)
  SheetPose pose;
  render::Background background;
  render::Effects effects;
  int supersample = 4;
};

// The frame and where the marker's corners are in it.
render::MarkerFrame drawSheetScene(const SheetScene &scene);

// ---- Camera scenes --------------------------------------------------------

// The standard sweep's frame; a camera scene may have any size.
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

// Mean side of the marker's outer square in the image.
double imageSide(const PinholeCamera &camera, const PlanePose &pose);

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

struct CameraScene {
  int width = frameWidth, height = frameHeight;  // of the frame, pixels
  PlanePose pose;
  Backdrop backdrop = Backdrop::paper;
  double paper = 245;                          // the paper's grey level under this light
  double sheetMargin = 0.5;                    // desk: paper beyond the marker's square, in sides
  std::shared_ptr<const render::Frame> photo;  // photo backdrop: a picture of the frame's size
  render::Background desk;                     // desk backdrop
  render::Effects effects;
  int jpegQuality = 0;  // 0: none
  int supersample = 3;
};

render::Frame drawCameraScene(const PinholeCamera &camera, const CameraScene &scene,
                              const MarkerPattern &pattern);

// A random scene of a width x height frame whose marker's mean outer side
// lies in [sideLow, sideHigh) pixels, with the marker and its dot in the
// frame.
CameraScene randomCameraScene(const PinholeCamera &camera, Backdrop backdrop, double sideLow,
                              double sideHigh, const std::vector<render::Frame> &photos,
                              render::Random &random, int index, int width = frameWidth,
                              int height = frameHeight);

// The desk's texture alone, width x height, as the desk backdrop draws it.
render::Frame deskTexture(const render::Background &desk, int width = frameWidth,
                          int height = frameHeight);

}  // namespace ostrel::scene
