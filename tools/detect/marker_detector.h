// The library as the tool uses it: through the three public C functions only,
// initialised for the size of the current frame and initialised afresh
// whenever a frame of another size comes along.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "image.h"

namespace ostrel::detect {

// Outer corners 0..3 (counter-clockwise, 0 beside the dot) and, index for
// index, the matching inner corners.
struct Corners {
  std::array<std::int32_t, 8> x{};
  std::array<std::int32_t, 8> y{};

  bool operator==(const Corners &) const = default;
};

class MarkerDetector {
 public:
  MarkerDetector() = default;
  MarkerDetector(const MarkerDetector &) = delete;
  MarkerDetector &operator=(const MarkerDetector &) = delete;
  ~MarkerDetector();

  // The marker's corners, or nothing when the frame holds no marker.
  std::optional<Corners> detect(const imageio::RgbImage &frame);

  // How often the library was set up; a new size means a new set-up.
  int initialisations() const { return initialisations_; }

 private:
  void prepareFor(int width, int height);

  int width_ = 0;
  int height_ = 0;
  int initialisations_ = 0;
};

}  // namespace ostrel::detect
