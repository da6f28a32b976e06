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

constexpr int subBits = 4;  // sub-pixel bits of the drawing functions' coordinates

// A point of the frame in the k times larger frame's pixels, with sub-pixel bits.
cv::Point onLarge(render::PointF p, int k) {
  return {static_cast<int>(std::lround(((p.x + 0.5) * k - 0.5) * (1 << subBits))),
          static_cast<int>(std::lround(((p.y + 0.5) * k - 0.5) * (1 << subBits)))};
}

// The occluder drawn over `frame` in one flat colour: its outline at k
// times the resolution, antialiased, its edge softened, averaged down.
void drawOccluder(cv::Mat &frame, const render::Occluder &o, int k) {
  cv::Mat mask(frame.rows * k, frame.cols * k, CV_8UC1, cv::Scalar(0));
  if (o.kind == render::OccluderKind::blob) {
    const cv::Size axes(static_cast<int>(std::lround(o.rx * k * (1 << subBits))),
                        static_cast<int>(std::lround(o.ry * k * (1 << subBits))));
    cv::ellipse(mask, onLarge(o.centre, k), axes, o.angle * 180 / CV_PI, 0, 360, cv::Scalar(255),
                cv::FILLED, cv::LINE_AA, subBits);
  } else {
    // A thick line has round ends: the capsule.
    const int thickness = std::max(1, static_cast<int>(std::lround(2 * o.radius * k)));
    cv::line(mask, onLarge(o.base, k), onLarge(o.tip, k), cv::Scalar(255), thickness, cv::LINE_AA,
             subBits);
  }
  cv::Mat alpha;
  mask.convertTo(alpha, CV_32F, 1.0 / 255);
  // A linear ramp `softness` wide is close to a Gaussian of a third of it.
  const double sigma = o.softness * k / 3;
  if (sigma > 0.3) cv::GaussianBlur(alpha, alpha, cv::Size(0, 0), sigma);
  cv::resize(alpha, alpha, frame.size(), 0, 0, cv::INTER_AREA);
  const cv::Vec3f colour(static_cast<float>(o.colour.r), static_cast<float>(o.colour.g),
                         static_cast<float>(o.colour.b));
  for (int y = 0; y < frame.rows; ++y) {
    cv::Vec3f *row = frame.ptr<cv::Vec3f>(y);
    const float *a = alpha.ptr<float>(y);
    for (int x = 0; x < frame.cols; ++x) row[x] += a[x] * (colour - row[x]);
  }
}

// Brightness growing linearly along the light's direction by `strength`
// across the frame, centred on 1.
void applyLight(cv::Mat &frame, double strength, double angleDeg) {
  const double a = angleDeg * CV_PI / 180, ux = std::cos(a), uy = std::sin(a);
  const int w = frame.cols, h = frame.rows;
  const double span = std::abs(ux) * w + std::abs(uy) * h;
  cv::Mat factor(h, w, CV_32FC1);
  for (int y = 0; y < h; ++y) {
    float *f = factor.ptr<float>(y);
    for (int x = 0; x < w; ++x)
      f[x] = static_cast<float>(1 + strength * ((x - w / 2.0) * ux + (y - h / 2.0) * uy) / span);
  }
  cv::Mat factors;
  cv::merge(std::vector<cv::Mat>{factor, factor, factor}, factors);
  frame = frame.mul(factors);
}

// A line of `length` pixels at `angleDeg` drawn by cv::line at 8 times the
// kernel's resolution and averaged down: the picture of a point moving
// steadily during the exposure.
cv::Mat motionKernel(double length, double angleDeg) {
  const int size = 2 * static_cast<int>(std::ceil(length / 2 + 1)) + 1, fine = 8;
  cv::Mat large(size * fine, size * fine, CV_8UC1, cv::Scalar(0));
  const double a = angleDeg * CV_PI / 180, c = (size * fine - 1) / 2.0;
  const double dx = length / 2 * fine * std::cos(a), dy = length / 2 * fine * std::sin(a);
  auto at = [](double x, double y) {
    return cv::Point(static_cast<int>(std::lround(x * (1 << subBits))),
                     static_cast<int>(std::lround(y * (1 << subBits))));
  };
  cv::line(large, at(c - dx, c - dy), at(c + dx, c + dy), cv::Scalar(255), fine / 2, cv::LINE_AA,
           subBits);
  cv::Mat kernel;
  large.convertTo(kernel, CV_32F);
  cv::resize(kernel, kernel, cv::Size(size, size), 0, 0, cv::INTER_AREA);
  return kernel / cv::sum(kernel)[0];
}

// Gain (key / B)^strength from the brightness B of a Gaussian neighbourhood.
void applyLocalTone(cv::Mat &frame, const render::LocalTone &tone) {
  std::vector<cv::Mat> channels;
  cv::split(frame, channels);
  cv::Mat b = (channels[0] + channels[1] + channels[2]) / 3;
  cv::GaussianBlur(b, b, cv::Size(0, 0), tone.radius, tone.radius, cv::BORDER_REPLICATE);
  cv::max(b, 1e-3, b);
  cv::Mat gain;
  cv::divide(tone.key, b, gain);
  cv::pow(gain, tone.strength, gain);
  cv::min(gain, tone.maxGain, gain);
  cv::max(gain, 1 / tone.maxGain, gain);
  for (cv::Mat &c : channels) c = c.mul(gain);
  cv::merge(channels, frame);
}

// The S-curve: power laws of exponent 1 + strength meeting at `pivot`.
// (Affine maps go through convertTo, which treats every channel alike;
// a scalar in a matrix expression would reach the first channel only.)
void applySCurve(cv::Mat &frame, double strength, double pivot) {
  cv::Mat x;
  frame.convertTo(x, -1, 1.0 / 255);
  cv::min(x, 1.0, x);
  cv::max(x, 0.0, x);
  const double c = 1 + strength;
  cv::Mat low, high;
  x.convertTo(low, -1, 1 / pivot);
  cv::pow(low, c, low);
  low.convertTo(low, -1, pivot);
  x.convertTo(high, -1, -1 / (1 - pivot), 1 / (1 - pivot));
  cv::pow(high, c, high);
  high.convertTo(high, -1, -(1 - pivot), 1);
  cv::Mat below = x < pivot;
  high.copyTo(x);
  low.copyTo(x, below);
  x.convertTo(frame, -1, 255);
}

// The camera's chain after the blur, in its order.
void applyCameraChain(cv::Mat &frame, const render::CameraEffects &c, std::uint64_t seed) {
  if (c.motionLength > 0) {
    cv::filter2D(frame, frame, -1, motionKernel(c.motionLength, c.motionAngleDeg),
                 cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
  }
  if (c.defocusSigma > 0) {
    cv::GaussianBlur(frame, frame, cv::Size(0, 0), c.defocusSigma, c.defocusSigma,
                     cv::BORDER_REPLICATE);
  }
  if (c.noise.shot > 0 || c.noise.read > 0) {
    // Deviation sqrt(shot * level + read^2) at each value's own level.
    cv::Mat sigma;
    cv::max(frame, 0.0, sigma);
    sigma.convertTo(sigma, -1, c.noise.shot, c.noise.read * c.noise.read);
    cv::sqrt(sigma, sigma);
    cv::RNG rng(seed ^ 0x9e3779b97f4a7c15ull);
    cv::Mat noise(frame.size(), CV_32FC3);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, 1.0);
    frame += noise.mul(sigma);
  }
  if (c.gain != 1.0) frame.convertTo(frame, -1, c.gain);
  if (c.localTone.strength != 0.0) applyLocalTone(frame, c.localTone);
  if (c.gamma != 1.0) {
    cv::Mat x;
    frame.convertTo(x, -1, 1.0 / 255);
    cv::max(x, 0.0, x);
    cv::pow(x, c.gamma, x);
    x.convertTo(frame, -1, 255);
  }
  if (c.sCurve > 0) applySCurve(frame, c.sCurve, c.sCurvePivot);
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
  std::vector<cv::Mat> backdrop;
  if (!s.backdropImage.empty()) cv::split(s.backdropImage, backdrop);
  std::vector<cv::Mat> channels;
  for (int i = 0; i < 3; ++i) {
    cv::Mat c = backdrop.empty()
                    ? cv::Mat(levelSmall * s.paper + (1.0 - coverSmall) * back[i])
                    : cv::Mat(levelSmall * s.paper + (1.0 - coverSmall).mul(backdrop[i]));
    channels.push_back(c);
  }
  cv::Mat frame;
  cv::merge(channels, frame);  // RGB, CV_32FC3
  if (s.occluder) drawOccluder(frame, *s.occluder, k);
  if (s.lightGradient != 0) applyLight(frame, s.lightGradient, s.lightAngleDeg);
  if (s.blurSigma > 0) {
    cv::GaussianBlur(frame, frame, cv::Size(0, 0), s.blurSigma, s.blurSigma, cv::BORDER_REPLICATE);
  }
  if (s.noiseSigma > 0) {
    cv::RNG rng(s.seed);
    cv::Mat noise(frame.size(), CV_32FC3);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, s.noiseSigma);
    frame += noise;
  }
  applyCameraChain(frame, s.camera, s.seed);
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
