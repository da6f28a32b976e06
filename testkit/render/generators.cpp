// Frames without a marker, for tests and benchmarks.
#include <algorithm>

#include "raster.h"
#include "render.h"

namespace ostrel::render {

Frame uniformFrame(int width, int height, Rgb colour) { return Frame(width, height, colour); }

Frame noiseFrame(int width, int height, std::uint64_t seed, int lo, int hi, bool colour) {
  Frame f(width, height);
  Random random(seed);
  // Both ends are included: lo 100 and hi 103 give 100 to 103. hi must not be below lo; at hi = lo
  // - 1 the remainder would divide by zero.
  auto draw = [&] {
    return static_cast<std::uint8_t>(
        std::clamp(lo + static_cast<int>(random.next() % (hi - lo + 1)), 0, 255));
  };
  for (std::size_t i = 0; i < f.pixels.size(); i += 3) {
    const std::uint8_t v = draw();
    f.pixels[i] = v;
    // Grey noise takes one draw a pixel and colour noise three, so one seed gives unrelated
    // pictures in the two modes.
    f.pixels[i + 1] = colour ? draw() : v;
    f.pixels[i + 2] = colour ? draw() : v;
  }
  return f;
}

Frame checkerboardFrame(int width, int height, int cell, Rgb a, Rgb b) {
  Frame f(width, height);
  // Keeps the divisions below from dividing by zero. With cell 8, pixel (8, 0) is the first to
  // take b.
  cell = std::max(1, cell);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) f.set(x, y, ((x / cell + y / cell) % 2 == 0) ? a : b);
  }
  return f;
}

Frame blobFrame(int width, int height, int count, std::uint64_t seed, Rgb background) {
  Random random(seed);
  // 640 x 480 allows radii up to 80; the floor of 4 keeps the range above its lower end of 3 in
  // tiny frames.
  const double largest = std::max(4.0, std::min(width, height) / 6.0);
  std::vector<Ellipse> blobs(std::max(0, count));
  for (Ellipse &e : blobs) {
    e.cx = random.uniform(0, width);
    e.cy = random.uniform(0, height);
    e.rx = random.uniform(3.0, largest);
    e.ry = random.uniform(3.0, largest);
    e.setAngle(random.uniform(0, 3.14159265358979323846));
    const double v = random.uniform(0, 256);
    e.colour = {v, v, v};
  }
  Frame f(width, height);
  const Colour bg = colourOf(background);
  const EllipseLayer layer(std::move(blobs), width, height);
  rasterise(f, 2, [&](double x, double y) { return layer.at(x, y, bg); });
  return f;
}

}  // namespace ostrel::render
