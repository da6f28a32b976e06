/*
 * Builds the test images and runs them through both entry points so that their answers can be
 * compared. Rendered frames start as packed RGB; layOut rewrites one into a chosen byte layout and
 * pairs the bytes with an ostrel_image that points at them. One path wraps findPattern in its
 * set-up and tear-down, the other calls ostrel_find_pattern on the caller's detector, and both
 * return an Answer.
 */
#include "frames.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "core/marker_design.h"
#include "ostrel/ostrel.h"

namespace ostrel::test {

namespace {

render::Frame markerFrame(int width, int height, double size, double rotation, double tilt,
                          std::uint64_t seed) {
  render::MarkerParams p;
  p.width = width;
  p.height = height;
  p.centerX = width / 2.0 + 3.3;
  p.centerY = height / 2.0 - 2.1;
  p.size = size;
  p.rotationDeg = rotation;
  p.tiltX = tilt;
  // The dot scales with the marker but never drops below a radius of 2.
  p.dotRadius = std::max(2.0, size * markerDesign.dotRadius);
  // Even seeds get texture and odd ones clutter, so seeds 1 to 5 in layoutFrames cover both.
  p.background.kind =
      seed % 2 == 0 ? render::BackgroundKind::texture : render::BackgroundKind::clutter;
  p.background.seed = seed;
  p.effects.blurSigma = 0.8;
  p.effects.noiseSigma = 2.0;
  p.effects.noiseSeed = seed;
  return render::renderMarker(p).frame;
}

}  // namespace

std::vector<NamedFrame> layoutFrames() {
  std::vector<NamedFrame> frames;
  frames.push_back({"marker_640x480", markerFrame(640, 480, 180, 17, 0.1, 1)});
  frames.push_back({"marker_97x83", markerFrame(97, 83, 60, 5, 0.0, 2)});
  frames.push_back({"marker_161x120", markerFrame(161, 120, 90, -31, 0.15, 3)});
  frames.push_back({"marker_321x241", markerFrame(321, 241, 130, 62, -0.1, 4)});
  frames.push_back({"marker_203x317", markerFrame(203, 317, 150, 101, 0.05, 5)});
  frames.push_back({"noise_133x71", render::noiseFrame(133, 71, 9, 0, 255, true)});
  frames.push_back({"blobs_250x190", render::blobFrame(250, 190, 20, 11)});
  frames.push_back({"uniform_64x48", render::uniformFrame(64, 48, render::grey(90))});
  frames.push_back({"tiny_5x9", render::noiseFrame(5, 9, 3, 0, 255, true)});
  frames.push_back({"one_pixel", render::uniformFrame(1, 1, render::grey(7))});
  return frames;
}

LaidOutFrame layOut(const render::Frame &rgb, std::int32_t format, int padding,
                    std::uint64_t seed) {
  // Indexed by format without a check, so format must be 0 to 4.
  static constexpr int bytesOf[] = {3, 3, 4, 4, 1};
  const int bpp = bytesOf[format];
  // Width 97 at 4 bytes with padding 7 gives 97 * 4 + 7 = 395 bytes a row.
  const std::size_t stride = static_cast<std::size_t>(rgb.width) * bpp + padding;
  LaidOutFrame out;
  out.bytes.resize(stride * rgb.height);
  render::Random garbage(seed);
  // Must run before the pixels are written: what they don't overwrite, padding and alpha, keeps
  // the garbage.
  for (auto &b : out.bytes) b = static_cast<std::uint8_t>(garbage.next());
  for (int y = 0; y < rgb.height; ++y) {
    std::uint8_t *row = out.bytes.data() + stride * y;
    for (int x = 0; x < rgb.width; ++x) {
      const render::Rgb c = rgb.at(x, y);
      std::uint8_t *p = row + static_cast<std::size_t>(x) * bpp;
      switch (format) {
        case OSTREL_RGB8:
        case OSTREL_RGBA8:
          p[0] = c.r, p[1] = c.g, p[2] = c.b;
          break;
        case OSTREL_BGR8:
        case OSTREL_BGRA8:
          p[0] = c.b, p[1] = c.g, p[2] = c.r;
          break;
        case OSTREL_GRAY8:
          p[0] = c.r;  // callers pass grey frames for this layout
          break;
      }
    }
  }
  // The image borrows out.bytes. Moving the result keeps the pointer good, but a copy's image
  // would still point into the original's bytes.
  out.image = {out.bytes.data(), rgb.width, rgb.height, static_cast<std::int32_t>(stride), format};
  return out;
}

// Compares all eight entries even when nothing was found, so a stray write over the initial -1
// values makes answers differ.
bool Answer::operator==(const Answer &o) const {
  return result == o.result && std::memcmp(x, o.x, sizeof x) == 0 &&
         std::memcmp(y, o.y, sizeof y) == 0;
}

// Sets up afresh for each frame, so no answer depends on an earlier call's size.
Answer threeFunctionsAnswer(const render::Frame &rgb) {
  Answer a;
  initOstrel(rgb.width, rgb.height);
  a.result = findPattern(a.x, a.y, rgb.data(), rgb.width, rgb.height);
  finishOstrel();
  return a;
}

// The detector stays the caller's, and its buffers carry over between calls.
Answer detectorAnswer(ostrel_detector *detector, const ostrel_image &image) {
  Answer a;
  a.result = ostrel_find_pattern(detector, &image, a.x, a.y);
  return a;
}

std::string describe(const Answer &a) {
  std::ostringstream s;
  s << "result " << a.result << ":";
  for (int i = 0; i < 8; ++i) s << " (" << a.x[i] << "," << a.y[i] << ")";
  return s.str();
}

}  // namespace ostrel::test
