#include "marker_frames.h"

#include <algorithm>
#include <cmath>

namespace ostrel::windows {

namespace {

struct Pose {
  double cx, cy;      // centre
  double half;        // half the outer side
  double innerRatio;  // inner side / outer side
  double turn;        // radians
};

// Where (x, y) lies in the marker's own frame, in units of the outer half side.
void toMarker(const Pose &pose, double x, double y, double &u, double &v) {
  const double dx = x - pose.cx, dy = y - pose.cy;
  u = (dx * std::cos(pose.turn) + dy * std::sin(pose.turn)) / pose.half;
  v = (-dx * std::sin(pose.turn) + dy * std::cos(pose.turn)) / pose.half;
}

void drawMarker(Frame &frame, const Pose &pose, std::uint8_t background, std::uint8_t ring,
                std::uint8_t dot) {
  // The dot sits on the diagonal beyond the corner (1, 1), half the distance
  // between the outer and inner corners further out.
  const double dotAt = 1.0 + (1.0 - pose.innerRatio) * 0.5;
  const double dotRadius = 0.1;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      double u, v;
      toMarker(pose, x + 0.5, y + 0.5, u, v);
      const double reach = std::max(std::fabs(u), std::fabs(v));
      std::uint8_t value = background;
      if (reach <= 1.0 && reach > pose.innerRatio) value = ring;
      if ((u - dotAt) * (u - dotAt) + (v - dotAt) * (v - dotAt) <= dotRadius * dotRadius) {
        value = dot;
      }
      frame.set(x, y, value, value, value);
    }
  }
}

}  // namespace

void addMarkerFrames(const std::function<void(const Frame &)> &add, Dice &dice, int width,
                     int height) {
  const int shortest = std::min(width, height);
  if (shortest < 48) return;
  for (int i = 0; i < 12; ++i) {
    Pose pose;
    pose.half = dice.between(shortest / 8, shortest / 3);
    const double margin = pose.half * 2.0;
    pose.cx = dice.between(static_cast<int>(margin),
                           std::max(static_cast<int>(margin), width - static_cast<int>(margin)));
    pose.cy = dice.between(static_cast<int>(margin),
                           std::max(static_cast<int>(margin), height - static_cast<int>(margin)));
    pose.innerRatio = dice.between(45, 70) / 100.0;
    pose.turn = dice.between(0, 359) * 3.14159265358979 / 180.0;
    Frame frame(width, height);
    const std::uint8_t background = static_cast<std::uint8_t>(dice.between(200, 255));
    const std::uint8_t ring = static_cast<std::uint8_t>(dice.between(60, 150));
    drawMarker(frame, pose, background, ring, static_cast<std::uint8_t>(dice.between(0, 40)));
    addNoise(frame, dice.between(0, 6), dice);
    add(frame);
  }
}

}  // namespace ostrel::windows
