#include "opencv_scene.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/marker_design.h"
#include "quad_map.h"

namespace ostrel::sweep {

namespace {

cv::Matx33d matrix(const std::array<double, 9> &m) {
  return {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]};
}

}  // namespace

SheetPicture ostrelSheet(int n, double margin, const PrintInk &ink) {
  const MarkerDesign d = markerDesign;
  const int total = static_cast<int>(std::lround((1 + 2 * margin) * n));
  const int o = static_cast<int>(std::lround(margin * n));
  const int t = static_cast<int>(std::lround(d.ringWidth * n));
  // Masks of the ring and the dot (255: ink), then the levels from them.
  cv::Mat ring(total, total, CV_8UC1, cv::Scalar(0));
  cv::rectangle(ring, cv::Rect(o, o, n, n), cv::Scalar(255), cv::FILLED);
  cv::rectangle(ring, cv::Rect(o + t, o + t, n - 2 * t, n - 2 * t), cv::Scalar(0), cv::FILLED);
  cv::Mat dot(total, total, CV_8UC1, cv::Scalar(0));
  constexpr int shift = 8;  // sub-pixel bits of the circle's centre and radius
  const double centre = (d.dotOffset() + margin) * n - 0.5;
  const cv::Point c(static_cast<int>(std::lround(centre * (1 << shift))),
                    static_cast<int>(std::lround(centre * (1 << shift))));
  // OpenCV's antialiased filled circle reaches about 0.6 px beyond its
  // radius; drawn 0.6 px smaller it covers the design's area.
  const double radius = d.dotRadius * n - 0.6;
  cv::circle(dot, c, static_cast<int>(std::lround(radius * (1 << shift))), cv::Scalar(255),
             cv::FILLED, cv::LINE_AA, shift);
  SheetPicture sheet{cv::Mat(total, total, CV_32FC1, cv::Scalar(1.0)), n, margin};
  for (int y = 0; y < total; ++y) {
    float *out = sheet.levels.ptr<float>(y);
    const std::uint8_t *r = ring.ptr<std::uint8_t>(y), *p = dot.ptr<std::uint8_t>(y);
    for (int x = 0; x < total; ++x) {
      double level = r[x] ? ink.ring : 1.0;
      const double a = p[x] / 255.0;
      level = level + a * (ink.black - level);
      out[x] = static_cast<float>(level);
    }
  }
  return sheet;
}

SheetPicture patternSheet(const MarkerPattern &pattern, int n, double margin) {
  const int total = static_cast<int>(std::lround((1 + 2 * margin) * n));
  SheetPicture sheet{cv::Mat(total, total, CV_32FC1), n, margin};
  for (int y = 0; y < total; ++y) {
    float *out = sheet.levels.ptr<float>(y);
    for (int x = 0; x < total; ++x) {
      double sum = 0.0;
      for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
          const double u = -margin + (x + 0.25 + 0.5 * i) / n;
          const double v = -margin + (y + 0.25 + 0.5 * j) / n;
          double g = 1.0;
          if (u >= 0 && u <= 1 && v >= 0 && v <= 1) {
            g = pattern.inside(u, v);
          } else if (pattern.outside) {
            const double mark = pattern.outside(u, v);
            if (mark >= 0) g = mark;
          }
          sum += g;
        }
      }
      out[x] = static_cast<float>(sum / 4);
    }
  }
  return sheet;
}

render::Frame drawOpenCvScene(const OpenCvScene &s, const SheetPicture &sheet) {
  const int k = std::max(1, s.supersample);
  const double n = sheet.pixelsPerSide, m = sheet.margin;
  // Sheet pixel -> plane -> frame pixel -> pixel of the k times larger frame
  // (whose pixel centres sit at (X + 0.5) / k - 0.5 of the frame).
  const cv::Matx33d toPlane(1 / n, 0, -m + 0.5 / n, 0, 1 / n, -m + 0.5 / n, 0, 0, 1);
  const cv::Matx33d toImage = matrix(render::quadMap(s.corners).toImage);
  const cv::Matx33d toLarge(k, 0, 0.5 * k - 0.5, 0, k, 0.5 * k - 0.5, 0, 0, 1);
  const cv::Matx33d warp = toLarge * toImage * toPlane;
  const cv::Size large(s.width * k, s.height * k), size(s.width, s.height);

  // The sheet's levels and its coverage, both 0 beyond it: the backdrop
  // shows through by the coverage that is missing.
  cv::Mat level, cover;
  cv::warpPerspective(sheet.levels, level, warp, large, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                      cv::Scalar(0));
  cv::warpPerspective(cv::Mat(sheet.levels.size(), CV_32FC1, cv::Scalar(1)), cover, warp, large,
                      cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
  cv::Mat levelSmall, coverSmall;
  cv::resize(level, levelSmall, size, 0, 0, cv::INTER_AREA);
  cv::resize(cover, coverSmall, size, 0, 0, cv::INTER_AREA);

  const double back[3] = {double(s.backdrop.r), double(s.backdrop.g), double(s.backdrop.b)};
  std::vector<cv::Mat> channels;
  for (const double b : back) {
    cv::Mat c = levelSmall * s.paper + (1.0 - coverSmall) * b;
    channels.push_back(c);
  }
  cv::Mat frame;
  cv::merge(channels, frame);  // RGB, CV_32FC3
  if (s.blurSigma > 0) {
    cv::GaussianBlur(frame, frame, cv::Size(0, 0), s.blurSigma, s.blurSigma, cv::BORDER_REPLICATE);
  }
  if (s.noiseSigma > 0) {
    cv::RNG rng(s.seed);
    cv::Mat noise(frame.size(), CV_32FC3);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, s.noiseSigma);
    frame += noise;
  }
  cv::Mat bytes;
  frame.convertTo(bytes, CV_8UC3);  // rounds and saturates
  if (s.jpegQuality > 0) {
    cv::Mat bgr;
    cv::cvtColor(bytes, bgr, cv::COLOR_RGB2BGR);
    std::vector<std::uint8_t> file;
    cv::imencode(".jpg", bgr, file, {cv::IMWRITE_JPEG_QUALITY, s.jpegQuality});
    cv::cvtColor(cv::imdecode(file, cv::IMREAD_COLOR), bytes, cv::COLOR_BGR2RGB);
  }
  render::Frame out(s.width, s.height);
  for (int y = 0; y < s.height; ++y) {
    std::copy_n(bytes.ptr<std::uint8_t>(y), static_cast<std::size_t>(s.width) * 3,
                out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * s.width * 3);
  }
  return out;
}

}  // namespace ostrel::sweep
