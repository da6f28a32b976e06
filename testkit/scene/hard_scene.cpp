/*
 * Draws a scene by tracing backwards: each subsample of a sensor pixel goes through Geometry::at
 * to an ideal image point and, where one exists, a point of the marker's plane. That geometry, the
 * backdrop and the light are the same for all the patterns, so drawHardScene works them out once
 * per sample and only the pattern lookup is repeated. The averaged float images then pass one by
 * one through the effects on whole frames and become bytes. sensorPoint follows the same chain
 * forwards for true positions, and idealBounds follows it backwards along the frame's border to
 * size a backdrop.
 */
#include "hard_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "image_plane.h"
#include "jpeg_roundtrip.h"
#include "optics.h"
#include "quad_map.h"

namespace ostrel::scene {

namespace {

using render::Image;
using render::PointF;

// The camera scene's geometry for one sample: the ideal point it sees, the
// marker plane's point there (when the ray meets the plane in front of the
// camera) and whether the sheet covers it.
struct SampleGeometry {
  bool ray = true;  // false: no ray reaches this sample (beyond the lens's fold)
  PointF ideal;
  double u = 0.0, v = 0.0;
  bool onSheet = false;
};

class Geometry {
 public:
  Geometry(const PinholeCamera &camera, const HardScene &s) : s_(s) {
    const std::array<PointF, 4> corners{
        project(camera, s.base.pose, 0, 0), project(camera, s.base.pose, 0, 1),
        project(camera, s.base.pose, 1, 1), project(camera, s.base.pose, 1, 0)};
    toPlane_ = render::quadMap(corners).toPlane;
    // The image points whose rays meet the plane in front of the camera lie
    // on the side of the plane's vanishing line where the marker's centre is.
    const PointF centre = project(camera, s.base.pose, 0.5, 0.5);
    // The homography is fixed only up to a factor, so the sign of its denominator means nothing
    // alone; at() compares each point's sign with this one.
    front_ = toPlane_[6] * centre.x + toPlane_[7] * centre.y + toPlane_[8] > 0 ? 1.0 : -1.0;
    const CameraScene &b = s.base;
    everywhere_ = b.backdrop == Backdrop::paper;
    sheet_ = s.sheet;
    // An empty rectangle is replaced here: a margin of 0.25 gives -0.25 to 1.25 both ways.
    if (sheet_.empty()) {
      const double m = b.backdrop == Backdrop::desk ? b.sheetMargin : 0.25;
      sheet_ = {-m, 1 + m, -m, 1 + m};
    }
  }

  // Undoes the wobble first and the lens second, the reverse of sensorPoint; the two must stay
  // mirror images or the true corners drift off the drawn marker.
  SampleGeometry at(double x, double y) const {
    SampleGeometry g;
    PointF p{x, y};
    if (s_.wobble.amplitudeX != 0.0 || s_.wobble.amplitudeY != 0.0) {
      p = render::wobbleToStill(s_.wobble, p);
    }
    if (s_.undistortion) {
      PointF ideal;
      if (!s_.undistortion->at(p.x, p.y, ideal)) {
        g.ray = false;
        return g;
      }
      p = ideal;
    }
    // Set before the horizon test, because a sample that misses the plane still needs its ideal
    // point for the backdrop and the occluder.
    g.ideal = p;
    const double w = toPlane_[6] * p.x + toPlane_[7] * p.y + toPlane_[8];
    // The test also catches w = 0, so the divisions below are never by zero.
    if (w * front_ <= 0) return g;  // beyond the horizon
    g.u = (toPlane_[0] * p.x + toPlane_[1] * p.y + toPlane_[2]) / w;
    g.v = (toPlane_[3] * p.x + toPlane_[4] * p.y + toPlane_[5]) / w;
    g.onSheet = everywhere_ || (g.u >= sheet_.uLow && g.u <= sheet_.uHigh && g.v >= sheet_.vLow &&
                                g.v <= sheet_.vHigh);
    return g;
  }

  // Beyond the horizon a paper backdrop is still paper, far away.
  bool paperBeyond() const { return everywhere_; }

 private:
  // Held by reference: the scene must outlive this object.
  const HardScene &s_;
  std::array<double, 9> toPlane_;
  double front_ = 1.0;
  bool everywhere_ = false;
  PlaneRect sheet_;
};

// The pattern's level (fraction of paper) at plane point (u, v) of the sheet.
double patternLevel(const MarkerPattern &pattern, double u, double v) {
  if (u >= 0 && u <= 1 && v >= 0 && v <= 1) return pattern.inside(u, v);
  if (pattern.outside) {
    const double mark = pattern.outside(u, v);
    // A negative answer from outside() means no mark there, and the bare paper's level of 1 is
    // used.
    if (mark >= 0) return mark;
  }
  return 1.0;
}

// Brightness grows linearly along the light's direction, by `strength`
// across the frame, centred on 1 (as the standard scenes' light).
void applyLight(Image &image, double strength, double angleDeg) {
  if (strength == 0.0) return;
  const int w = image.width, h = image.height;
  const double a = angleDeg * std::numbers::pi / 180.0;
  const double ux = std::cos(a), uy = std::sin(a);
  // The frame's extent along the light. At angle 0 and width 640 the span is 640 and t runs from
  // -0.5 to about 0.5, so a strength of 0.15 gives factors from 0.925 to about 1.075.
  const double span = std::abs(ux) * w + std::abs(uy) * h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double t = ((x - w / 2.0) * ux + (y - h / 2.0) * uy) / span;
      const float factor = static_cast<float>(1.0 + strength * t);
      float *p = &image.values[image.index(x, y)];
      p[0] *= factor, p[1] *= factor, p[2] *= factor;
    }
  }
}

}  // namespace

IdealBounds idealBounds(const HardScene &s) {
  const int w = s.base.width, h = s.base.height;
  // Starting from the frame's own edges, with pixel centres at whole numbers, means the bounds can
  // grow but never shrink inside the frame.
  double x0 = -0.5, x1 = w - 0.5, y0 = -0.5, y1 = h - 0.5;
  auto see = [&](double x, double y) {
    PointF p = render::wobbleToStill(s.wobble, {x, y});
    // Border points that no ray reaches have no ideal position and leave the bounds alone.
    if (s.undistortion && !s.undistortion->at(p.x, p.y, p)) return;
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  };
  for (int x = 0; x <= w; x += 2) see(x - 0.5, -0.5), see(x - 0.5, h - 0.5);
  for (int y = 0; y <= h; y += 2) see(-0.5, y - 0.5), see(w - 0.5, y - 0.5);
  IdealBounds b;
  b.origin = {std::floor(x0), std::floor(y0)};
  // For x from -0.5 to 639.5 the origin is -1 and the width 640 + 1 + 2 = 643; the two spare
  // columns leave neighbours for bilinear sampling at the far edge.
  b.width = static_cast<int>(std::ceil(x1) - b.origin.x) + 2;
  b.height = static_cast<int>(std::ceil(y1) - b.origin.y) + 2;
  return b;
}

PointF sensorPoint(const PinholeCamera &camera, const HardScene &s, double u, double v) {
  PointF p = project(camera, s.base.pose, u, v);
  // The lens counts only when the undistortion grid is present, the same condition as in
  // Geometry::at.
  if (s.undistortion) p = render::distort(s.lens, p);
  return render::wobbleToSensor(s.wobble, p);
}

std::vector<render::Frame> drawHardScene(const PinholeCamera &camera, const HardScene &s,
                                         const std::vector<const MarkerPattern *> &patterns) {
  const CameraScene &b = s.base;
  const Geometry geometry(camera, s);
  Image back;
  // Only the desk's texture is drawn at this size; a photo keeps its own. With a paper backdrop,
  // back stays empty and is never sampled.
  const int backWidth = s.backdropWidth > 0 ? s.backdropWidth : b.width;
  const int backHeight = s.backdropHeight > 0 ? s.backdropHeight : b.height;
  if (b.backdrop == Backdrop::photo) back = render::toImage(*b.photo);
  if (b.backdrop == Backdrop::desk)
    back = render::toImage(deskTexture(b.desk, backWidth, backHeight));
  const PointF o = s.backdropOrigin;

  const std::size_t count = patterns.size();
  std::vector<Image> images(count, Image(b.width, b.height));
  const int n = std::max(1, b.supersample);
  const double step = 1.0 / n;
  const float share = 1.0f / static_cast<float>(n * n);
  std::vector<render::Colour> sums(count);
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      std::fill(sums.begin(), sums.end(), render::Colour{});
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          // With n = 2 the samples lie at x - 0.25 and x + 0.25, and likewise in y.
          const SampleGeometry g =
              geometry.at(x - 0.5 + (i + 0.5) * step, y - 0.5 + (j + 0.5) * step);
          // The sum is still divided by n * n, so a pixel that loses one of four samples comes out
          // at three quarters of its brightness.
          if (!g.ray) continue;  // dark
          render::Colour backdrop{b.paper, b.paper, b.paper};
          if (!g.onSheet && !(geometry.paperBeyond())) {
            // With the origin at (-12, -8), ideal point (0, 0) reads the picture at (12, 8).
            const double bx = g.ideal.x - o.x, by = g.ideal.y - o.y;
            const double light = s.backdropLight;
            backdrop = {light * render::sampleBilinear(back, bx, by, 0),
                        light * render::sampleBilinear(back, bx, by, 1),
                        light * render::sampleBilinear(back, bx, by, 2)};
          }
          for (std::size_t k = 0; k < count; ++k) {
            render::Colour c = backdrop;
            if (g.onSheet) {
              const double level = patternLevel(*patterns[k], g.u, g.v) * b.paper;
              c = {level, level, level};
            }
            // Laid over last, so it hides sheet and backdrop alike.
            if (s.occluder) c = s.occluder->over(c, g.ideal.x, g.ideal.y);
            sums[k].r += c.r, sums[k].g += c.g, sums[k].b += c.b;
          }
        }
      }
      for (std::size_t k = 0; k < count; ++k) {
        float *p = &images[k].values[images[k].index(x, y)];
        p[0] = static_cast<float>(sums[k].r) * share;
        p[1] = static_cast<float>(sums[k].g) * share;
        p[2] = static_cast<float>(sums[k].b) * share;
      }
    }
  }

  render::CameraEffects chain = s.camera;
  // The wobble was already applied to each sample; left in the chain it would bend the picture
  // twice.
  chain.wobble = {};
  std::vector<render::Frame> frames;
  for (Image &image : images) {
    applyLight(image, b.effects.lightGradient, b.effects.lightAngleDeg);
    render::applyGaussianBlur(image, b.effects.blurSigma);
    render::applyCamera(image, chain);
    frames.push_back(render::toFrame(image));
    // Frees the float pixels once the bytes exist, so memory falls as the frames are made.
    image = Image();
    if (b.jpegQuality > 0) jpegRoundTrip(frames.back(), b.jpegQuality);
  }
  return frames;
}

}  // namespace ostrel::scene
