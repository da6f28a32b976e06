#include "frame_patterns.h"

#include <algorithm>
#include <cmath>

namespace ostrel::windows {

namespace {

std::uint8_t clampByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

void Frame::set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::uint8_t *p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
  p[0] = r, p[1] = g, p[2] = b;
}

Frame uniformFrame(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Frame frame(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) frame.set(x, y, r, g, b);
  return frame;
}

Frame noiseFrame(int width, int height, Dice &dice) {
  Frame frame(width, height);
  for (std::uint8_t &byte : frame.rgb) byte = dice.byte();
  return frame;
}

Frame clutterFrame(int width, int height, Dice &dice) {
  Frame frame = uniformFrame(width, height, dice.byte(), dice.byte(), dice.byte());
  const int pieces = dice.between(3, 25);
  for (int i = 0; i < pieces; ++i) {
    const std::uint8_t r = dice.byte(), g = dice.byte(), b = dice.byte();
    const int cx = dice.between(0, width - 1), cy = dice.between(0, height - 1);
    const int rx = dice.between(1, std::max(1, width / 3)),
              ry = dice.between(1, std::max(1, height / 3));
    const bool disc = dice.between(0, 1) == 1;
    for (int y = std::max(0, cy - ry); y <= std::min(height - 1, cy + ry); ++y) {
      for (int x = std::max(0, cx - rx); x <= std::min(width - 1, cx + rx); ++x) {
        const double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
        if (!disc || dx * dx + dy * dy <= 1.0) frame.set(x, y, r, g, b);
      }
    }
  }
  addNoise(frame, dice.between(0, 12), dice);
  return frame;
}

Frame stepFrame(int width, int height, double degrees, std::uint8_t left, std::uint8_t right) {
  Frame frame(width, height);
  const double radians = degrees * 3.14159265358979 / 180.0;
  const double nx = std::cos(radians), ny = std::sin(radians);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double side = (x - width / 2.0) * nx + (y - height / 2.0) * ny;
      const std::uint8_t v = side < 0 ? left : right;
      frame.set(x, y, v, v, v);
    }
  }
  return frame;
}

Frame rampFrame(int width, int height, Dice &dice) {
  Frame frame(width, height);
  const double radians = dice.between(0, 359) * 3.14159265358979 / 180.0;
  const double slope = dice.between(1, 40) / 4.0;
  const int base = dice.between(0, 255);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double along = x * std::cos(radians) + y * std::sin(radians);
      const std::uint8_t v = clampByte(base + static_cast<int>(along * slope) % 256);
      frame.set(x, y, v, v, v);
    }
  }
  return frame;
}

Frame checkerFrame(int width, int height, int cell, std::uint8_t dark, std::uint8_t light) {
  Frame frame(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t v = ((x / cell + y / cell) % 2) ? light : dark;
      frame.set(x, y, v, v, v);
    }
  }
  return frame;
}

void addNoise(Frame &frame, int amplitude, Dice &dice) {
  if (amplitude == 0) return;
  for (std::uint8_t &byte : frame.rgb) byte = clampByte(byte + dice.between(-amplitude, amplitude));
}

}  // namespace ostrel::windows
