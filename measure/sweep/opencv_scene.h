// A second, independent way to draw the sweep's scenes, so that no result
// rests on one renderer's quirks: OpenCV's own operations throughout. The
// marker's sheet is a high-resolution picture (this library's marker drawn
// with OpenCV's drawing functions from the design's numbers, or any pattern
// sampled into one), cv::warpPerspective puts it into a frame several times
// the target's resolution, cv::resize with INTER_AREA averages that down
// (supersampling by other means than the renderer's), then cv::GaussianBlur,
// Gaussian noise from cv::RNG and JPEG through cv::imencode / cv::imdecode.
#pragma once

#include <array>
#include <cstdint>
#include <opencv2/core.hpp>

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
};

render::Frame drawOpenCvScene(const OpenCvScene &scene, const SheetPicture &sheet);

}  // namespace ostrel::sweep
