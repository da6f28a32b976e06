// A C++ host: a small owner of the library's set-up, used on one image (PNG,
// JPEG or Netpbm, read with the tools' reader).
//   ostrel-example-cpp IMAGE
#include <ostrel/ostrel.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "read_image.h"

struct Corner {
  int x, y;
};

struct Marker {
  std::array<Corner, 4> outer;  // counter-clockwise, [0] by the dot
  std::array<Corner, 4> inner;  // inner[i] belongs to outer[i]
};

// Sets the library up for one frame size and releases it when it goes.
// The library's state is process-wide: keep one of these at a time.
class MarkerFinder {
 public:
  MarkerFinder(int width, int height) : width_(width), height_(height) {
    initOstrel(width, height);
  }
  ~MarkerFinder() { finishOstrel(); }
  MarkerFinder(const MarkerFinder &) = delete;
  MarkerFinder &operator=(const MarkerFinder &) = delete;

  std::optional<Marker> find(const std::vector<std::uint8_t> &rgb) const {
    std::int32_t x[8], y[8];
    if (!findPattern(x, y, rgb.data(), width_, height_)) return std::nullopt;
    Marker m;
    for (int i = 0; i < 4; ++i) {
      m.outer[i] = {x[i], y[i]};
      m.inner[i] = {x[4 + i], y[4 + i]};
    }
    return m;
  }

 private:
  int width_, height_;
};

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s IMAGE\n", argv[0]);
    return 2;
  }
  const ostrel::imageio::ReadResult read = ostrel::imageio::readImage(argv[1]);
  if (!read.ok()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], read.error.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> &rgb = read.image.pixels;

  const MarkerFinder finder(read.image.width, read.image.height);
  const std::optional<Marker> marker = finder.find(rgb);
  if (!marker) std::printf("no marker\n");
  for (int i = 0; marker && i < 4; ++i) {
    const Corner o = marker->outer[i], n = marker->inner[i];
    std::printf("corner %d: outer (%d, %d) inner (%d, %d)\n", i, o.x, o.y, n.x, n.y);
  }
  return 0;
}
