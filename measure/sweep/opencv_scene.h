// A second, independent way to draw the sweep's scenes, so that no result
// rests on one renderer's quirks: OpenCV's own operations throughout. The
// marker's sheet is a high-resolution picture (this library's marker drawn
// with OpenCV's drawing functions from the design's numbers, or any pattern
// sampled into one), cv::warpPerspective puts it into a frame several times
// the target's resolution, cv::resize with INTER_AREA averages that down
// (supersampling by other means than the renderer's), then cv::GaussianBlur,
// Gaussian noise from cv::RNG and JPEG through cv::imencode / cv::imdecode.
//
// For the hard families it draws the rest of a camera too, each step with
// OpenCV's operations: an occluder as a thick antialiased cv::line (round
// ends) or a filled cv::ellipse at the warp's resolution, softened by
// cv::GaussianBlur; the light's gradient; motion blur through cv::filter2D
// with a line drawn by cv::line as its kernel; defocus by cv::GaussianBlur;
// sensor noise (shot + read) from cv::RNG; gain; local tone mapping over a
// cv::GaussianBlur of the brightness; the power law and the S-curve with
// cv::pow. The occluder is one flat colour (no shading), lens distortion and
// rolling shutter are not drawn.
#pragma once

#include <array>
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>

#include "camera_effects.h"
#include "occluders.h"
#include "print_ink.h"
#include "render.h"
#include "scene.h"

namespace ostrel::sweep {

using scene::MarkerPattern;
using scene::PinholeCamera;
using scene::PlanePose;

// A sheet picture: the plane square [-margin, 1 + margin]^2 at
// pixelsPerSide pixels per marker side, levels as fractions of paper
// (CV_32FC1). Pixel i covers plane [-margin + i / n, -margin + (i + 1) / n].
struct SheetPicture {
  cv::Mat levels;
  int pixelsPerSide = 0;
  double margin = 0.0;
};

// This library's marker drawn with cv::rectangle and an antialiased
// cv::circle (sub-pixel centre) from core/marker_design.h, in `ink`. The
// margin and pixelsPerSide * ringWidth should be whole pixels so the
// square's edges fall on pixel borders (1200 and 0.25, 0.5: they do).
SheetPicture ostrelSheet(int pixelsPerSide = 1200, double margin = 0.5, const PrintInk &ink = {});
// Any pattern (a rival's marker, a hard negative) sampled at 2 x 2 points a
// pixel.
SheetPicture patternSheet(const MarkerPattern &pattern, int pixelsPerSide = 1200,
                          double margin = 0.5);

struct OpenCvScene {
  int width = 640, height = 480;
  std::array<render::PointF, 4> corners;    // images of plane (0,0), (0,1), (1,1), (1,0)
  double paper = 230.0;                     // the paper's grey level
  render::Rgb backdrop = render::grey(90);  // beyond the sheet
  int supersample = 4;                      // warp at this many times the resolution
  double blurSigma = 0.0;
  double noiseSigma = 0.0;
  std::uint64_t seed = 1;
  int jpegQuality = 0;  // 0: none
  // Beyond the sheet: this picture (CV_32FC3, RGB levels, the frame's size)
  // instead of `backdrop`.
  cv::Mat backdropImage;
  std::optional<render::Occluder> occluder;         // over the scene, frame coordinates
  double lightGradient = 0.0, lightAngleDeg = 0.0;  // as scene.h's scenes
  // After the blur, in the camera's order: motion blur, Gaussian defocus,
  // sensor noise (added to noiseSigma's), gain, local tone, power law,
  // S-curve. Its wobble and disc defocus are not drawn.
  render::CameraEffects camera;
};

render::Frame drawOpenCvScene(const OpenCvScene &scene, const SheetPicture &sheet);

}  // namespace ostrel::sweep
