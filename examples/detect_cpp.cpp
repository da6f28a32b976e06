// A C++ host: a small owner of the library's set-up, used on one PNG.
//   ostrel-example-cpp IMAGE.png
#include <ostrel/ostrel.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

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
    std::fprintf(stderr, "usage: %s IMAGE.png\n", argv[0]);
    return 2;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, argv[1]) || png.width > 65535 || png.height > 65535) {
    std::fprintf(stderr, "%s: %s\n", argv[1], png.message[0] ? png.message : "too large");
    png_image_free(&png);
    return 1;
  }
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], png.message);
    return 1;
  }

  const MarkerFinder finder(static_cast<int>(png.width), static_cast<int>(png.height));
  const std::optional<Marker> marker = finder.find(rgb);
  if (!marker) std::printf("no marker\n");
  for (int i = 0; marker && i < 4; ++i) {
    const Corner o = marker->outer[i], n = marker->inner[i];
    std::printf("corner %d: outer (%d, %d) inner (%d, %d)\n", i, o.x, o.y, n.x, n.y);
  }
  return 0;
}
