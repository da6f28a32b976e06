// Synthetic camera frames for tests and benchmarks: a grey square ring with a
// dot by one corner (the marker), plus plain generators. Everything is
// deterministic: the same parameters give the same bytes on every run.
//
// Coordinates: x is the column, y the row, y grows downward; the centre of
// pixel (x, y) is the point (x, y).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/marker_design.h"

namespace ostrel::render {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

inline constexpr Rgb grey(std::uint8_t v) { return {v, v, v}; }

struct PointF {
  double x = 0.0, y = 0.0;
};

// A frame of width x height RGB pixels, rows top to bottom without gaps.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 3 bytes

  Frame() = default;
  Frame(int w, int h, Rgb fill = {});
  const std::uint8_t *data() const { return pixels.data(); }
  std::uint8_t *data() { return pixels.data(); }
  Rgb at(int x, int y) const;
  void set(int x, int y, Rgb c);
};

// A small deterministic generator (splitmix64), so frames never depend on the
// standard library's distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  double uniform();                      // [0, 1)
  double uniform(double lo, double hi);  // [lo, hi)
  double normal();                       // mean 0, deviation 1 (sum of four uniforms)

 private:
  std::uint64_t state_;
};

// What a camera adds to the ideal picture, applied in this order.
struct Effects {
  double lightGradient = 0.0;   // brightness changes by this fraction across the frame
  double lightAngleDeg = 0.0;   // direction of growing brightness (0: to the right)
  double blurSigma = 0.0;       // Gaussian blur, deviation in pixels (0: none)
  double noiseSigma = 0.0;      // Gaussian noise per byte, deviation in grey levels
  std::uint64_t noiseSeed = 1;  // seed of the noise
};

// Applies lighting, blur and noise to a frame, rounding to bytes once.
void applyEffects(Frame &frame, const Effects &effects);

enum class BackgroundKind {
  plain,    // `background` everywhere
  texture,  // smooth value noise around `background`
  clutter,  // plain, with random ellipses kept clear of the marker
};

struct Background {
  BackgroundKind kind = BackgroundKind::plain;
  Rgb colour = grey(240);
  double contrast = 40.0;  // texture: peak-to-peak grey levels; clutter: darkest offset
  double scale = 24.0;     // texture: cell size in pixels; clutter: mean blob radius
  int count = 12;          // clutter: number of ellipses
  std::uint64_t seed = 7;
};

// A marker in the unit square: the ring covers [0, 1]^2 minus the inner square
// [t, 1 - t]^2 (t = ringWidth); the dot is a disc on the line from the inner
// corner (t, t) through the outer corner (0, 0), half their separation on the
// image beyond the outer corner. The ring's width and grey default to the
// printed design's (core/marker_design.h); the paper defaults to a light grey
// as a camera sees white paper, and the dot's radius to a fixed size.
struct MarkerParams {
  int width = 640;
  int height = 480;
  double centerX = 320.0;
  double centerY = 240.0;
  double size = 160.0;       // side of the outer square in pixels
  double rotationDeg = 0.0;  // counter-clockwise on the image
  double tiltX = 0.0;        // perspective: the right side grows (> 0) or shrinks
  double tiltY = 0.0;        // perspective: the lower side grows (> 0) or shrinks
  std::optional<std::array<PointF, 4>> corners;  // overrides the pose above: image
                                                 // positions of the unit square's
                                                 // (0,0), (0,1), (1,1), (1,0)
  double ringWidth = markerDesign.ringWidth;     // a part of the side (0.5: filled)
  Rgb ring = grey(markerDesign.ringGrey);
  Rgb inside = grey(240);  // inside the inner square
  bool dot = true;
  double dotRadius = 5.0;  // pixels
  Rgb dotColour = grey(0);
  // The identity's cells in the inner square: cell (r, c) of the 4 x 4 grid
  // (row r along the square's v, column c along u) covers [s0 + c w,
  // s0 + (c + 1) w] x [s0 + r w, s0 + (r + 1) w] with s0 = cellStart and
  // w = cellSide, and is dark when bit 15 - (4 r + c) of `cells` is set.
  std::uint16_t cells = 0;
  double cellStart = 0.3125, cellSide = 0.09375;
  Rgb cellColour = grey(0);
  Background background;
  Effects effects;
  int supersample = 4;  // samples per pixel along each axis
};

// Where the marker ended up. Corner i of `inner` belongs to corner i of
// `outer`; both start at the dotted corner and run counter-clockwise on the
// image (for the default pose and any rotation or mild tilt).
struct MarkerTruth {
  std::array<PointF, 4> outer;
  std::array<PointF, 4> inner;
  PointF dot;
};

struct MarkerFrame {
  Frame frame;
  MarkerTruth truth;
};

MarkerFrame renderMarker(const MarkerParams &params);

// Plain generators.
Frame uniformFrame(int width, int height, Rgb colour);
// Every byte drawn independently from [lo, hi]; grey pixels when `colour` is false.
Frame noiseFrame(int width, int height, std::uint64_t seed, int lo = 0, int hi = 255,
                 bool colour = false);
// One filled square (no ring, no dot) of the given pose and grey on `background`.
Frame plainSquareFrame(int width, int height, double centerX, double centerY, double size,
                       double rotationDeg, Rgb square, Rgb background);
// Squares of `cell` pixels alternating between a and b, starting with a at (0, 0).
Frame checkerboardFrame(int width, int height, int cell, Rgb a, Rgb b);
// `count` random filled ellipses of random grey on `background`.
Frame blobFrame(int width, int height, int count, std::uint64_t seed, Rgb background = grey(200));

}  // namespace ostrel::render
