// Frames without a marker, drawn to exercise every filter path: uniform
// colours, noise, clutter of rectangles and discs, straight steps at many
// angles, ramps and checkerboards, at any size down to one pixel.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace ostrel::windows {

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes, red, green, blue

  Frame(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3, 0) {}
  void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b);
};

// A seeded source of numbers that gives the same frames on every machine
// (plain engine output, no library-specific distributions).
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : engine_(seed) {}
  // A whole number in [low, high].
  int between(int low, int high) {
    return low + static_cast<int>(engine_() % static_cast<std::uint32_t>(high - low + 1));
  }
  std::uint8_t byte() { return static_cast<std::uint8_t>(engine_() >> 24); }

 private:
  std::mt19937 engine_;
};

Frame uniformFrame(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);
Frame noiseFrame(int width, int height, Dice &dice);
// Filled rectangles and discs of random colours on a random background,
// with some noise on top.
Frame clutterFrame(int width, int height, Dice &dice);
// Two uniform grey areas split by a straight line through the middle at the
// given angle in degrees.
Frame stepFrame(int width, int height, double degrees, std::uint8_t left, std::uint8_t right);
// A grey ramp along a random direction.
Frame rampFrame(int width, int height, Dice &dice);
Frame checkerFrame(int width, int height, int cell, std::uint8_t dark, std::uint8_t light);
// Adds noise of up to +-amplitude to every byte.
void addNoise(Frame &frame, int amplitude, Dice &dice);

}  // namespace ostrel::windows
