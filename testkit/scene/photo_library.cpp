/*
 * Loads a fixed list of photographs from a folder and cuts randomly scaled and placed crops out of
 * them at a requested size, resampling bilinearly.
 */
#include "photo_library.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "read_image.h"

namespace ostrel::scene {

namespace {

const char *const photoNames[] = {"astronaut.png",
                                  "brick.png",
                                  "camera.png",
                                  "cell.png",
                                  "chelsea.png",
                                  "coffee.png",
                                  "coins.png",
                                  "grass.png",
                                  "gravel.png",
                                  "hubble_deep_field.jpg",
                                  "ihc.png",
                                  "moon.png",
                                  "motorcycle_left.png",
                                  "motorcycle_right.png",
                                  "page.png",
                                  "retina.jpg",
                                  "rocket.jpg",
                                  "text.png"};

}  // namespace

std::vector<render::Frame> loadPhotos(const std::string &folder) {
  std::vector<render::Frame> photos;
  for (const char *name : photoNames) {
    const imageio::ReadResult r = imageio::readImage(folder + "/" + name);
    // Unreadable or small photos are skipped silently, so the result may be shorter than the list,
    // even empty, and later photos move down an index.
    if (!r.ok() || r.image.width < 64 || r.image.height < 64) continue;
    render::Frame f;
    f.width = r.image.width, f.height = r.image.height, f.pixels = r.image.pixels;
    photos.push_back(std::move(f));
  }
  return photos;
}

render::Frame cropPhoto(const render::Frame &photo, int width, int height, render::Random &random) {
  // The smallest scale at which the photo fills the crop. A 512 x 512 photo for 640 x 480 needs
  // max(1.25, 0.9375) = 1.25, which leaves spans of 0 and 160 to slide in.
  const double cover = std::max(double(width) / photo.width, double(height) / photo.height);
  const double scale = cover * random.uniform(1.0, 1.6);
  const double spanX = photo.width * scale - width, spanY = photo.height * scale - height;
  // The floor keeps the range from being empty or negative when a span is zero or rounds below it.
  // Scale, x0 and y0 are drawn in this order; changing it changes the crops a seed gives.
  const double x0 = random.uniform(0, std::max(spanX, 1e-9)),
               y0 = random.uniform(0, std::max(spanY, 1e-9));
  render::Frame out(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Stopping short of the last pixel keeps ix + 1 inside: at width 512 the limit is 510.999,
      // so ix is at most 510. The photo must be at least 2 pixels each way.
      const double sx = std::clamp((x + x0) / scale, 0.0, photo.width - 1.001);
      const double sy = std::clamp((y + y0) / scale, 0.0, photo.height - 1.001);
      const int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
      const double fx = sx - ix, fy = sy - iy;
      std::uint8_t c[3];
      for (int ch = 0; ch < 3; ++ch) {
        auto at = [&](int px, int py) {
          return double(photo.pixels[(static_cast<std::size_t>(py) * photo.width + px) * 3 + ch]);
        };
        const double top = at(ix, iy) + fx * (at(ix + 1, iy) - at(ix, iy));
        const double bottom = at(ix, iy + 1) + fx * (at(ix + 1, iy + 1) - at(ix, iy + 1));
        // Interpolating between bytes stays within 0 to 255, so the cast cannot wrap.
        c[ch] = static_cast<std::uint8_t>(std::lround(top + fy * (bottom - top)));
      }
      out.set(x, y, {c[0], c[1], c[2]});
    }
  }
  return out;
}

}  // namespace ostrel::scene
