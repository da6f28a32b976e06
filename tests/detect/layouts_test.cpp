// Every pixel layout and row stride of the same pixels gives the same
// markers, bit for bit.
#include <gtest/gtest.h>

#include <cstring>

#include "filters/filter_rows.h"
#include "printed_frames.h"

namespace ostrel::test {
namespace {

// The view points into the buffer of `bytes`, so it is good only while that vector lives
// unchanged. Moving the struct keeps the buffer and the pointer; a copy's view would still point
// at the first struct's bytes.
struct LaidOut {
  std::vector<std::uint8_t> bytes;
  ImageView view;
};

// The RGB frame's pixels in `format`, rows `padding` bytes longer than their
// pixels, padding and alpha filled with noise that must not matter.
LaidOut layOut(const render::Frame &rgb, PixelFormat format, int padding) {
  const int bpp = pixelBytes(format);
  const std::size_t stride = static_cast<std::size_t>(rgb.width) * bpp + padding;
  LaidOut out;
  out.bytes.resize(stride * rgb.height);
  render::Random noise(5);
  for (auto &b : out.bytes) b = static_cast<std::uint8_t>(noise.next());
  for (int y = 0; y < rgb.height; ++y) {
    std::uint8_t *row = out.bytes.data() + stride * y;
    for (int x = 0; x < rgb.width; ++x) {
      const render::Rgb c = rgb.at(x, y);
      std::uint8_t *p = row + x * bpp;
      if (format == PixelFormat::gray8) {
        p[0] = grayOf(c.r, c.g, c.b);
        continue;
      }
      const ColourLayout o = colourLayoutOf(format);
      p[o.red] = c.r, p[o.green] = c.g, p[o.blue] = c.b;
    }
  }
  out.view = {out.bytes.data(), rgb.width, rgb.height, static_cast<std::ptrdiff_t>(stride), format};
  return out;
}

std::vector<FoundMarker> detectView(const ImageView &view) {
  // A new workspace for each call, so no layout can profit from what an earlier one left behind.
  DetectWorkspace ws;
  std::vector<FoundMarker> found;
  DetectReport report;
  detectMarkers(view, DetectOptions{}, ws, found, report);
  return found;
}

TEST(Layouts, GiveTheSameMarkersBitForBit) {
  // Colourful: the layouts must put red, green and blue where they belong.
  render::MarkerParams p = printedMarker({130, 25, 0.1, -0.1, 300, 250, 0.9, 2});
  p.background.kind = render::BackgroundKind::clutter;
  p.background.colour = {255, 246, 232};
  p.background.contrast = 150;
  p.inside = {250, 245, 235};
  p.ring = {150, 120, 110};
  const render::MarkerFrame m = render::renderMarker(p);
  const auto expected = detectIn(m.frame);
  // Exactly one, because the memcmp below covers a single FoundMarker.
  ASSERT_EQ(expected.size(), 1u);
  for (PixelFormat format : {PixelFormat::rgb8, PixelFormat::bgr8, PixelFormat::rgba8,
                             PixelFormat::bgra8, PixelFormat::gray8})
    for (int padding : {0, 1, 13, 64}) {
      const LaidOut l = layOut(m.frame, format, padding);
      const auto found = detectView(l.view);
      ASSERT_EQ(found.size(), expected.size());
      // Raw bytes are compared, so a coordinate off in its last bit fails.
      EXPECT_EQ(std::memcmp(found.data(), expected.data(), sizeof(FoundMarker)), 0)
          << "format " << static_cast<int>(format) << " padding " << padding;
    }
}

TEST(Layouts, ARegionOfInterestIsAPointerAndAStride) {
  const render::MarkerFrame m = renderPrinted({100, 40, 0, 0, 420, 300});
  const auto whole = detectIn(m.frame);
  ASSERT_EQ(whole.size(), 1u);
  // The frame's right lower part, read in place.
  const int left = 240, top = 160;
  // Starts 160 rows down and 240 pixels in but keeps the whole frame's stride, so each step down
  // lands in the same column. The marker reaches about 71 px from (420, 300), which leaves it well
  // inside the part.
  const ImageView part{m.frame.data() + (static_cast<std::size_t>(top) * m.frame.width + left) * 3,
                       m.frame.width - left, m.frame.height - top,
                       static_cast<std::ptrdiff_t>(m.frame.width) * 3, PixelFormat::rgb8};
  const auto found = detectView(part);
  ASSERT_EQ(found.size(), 1u);
  for (int i = 0; i < 4; ++i) {
    // Corners are counted from the part's own top left, so its offset is added before comparing.
    EXPECT_NEAR(found[0].outer[i][0] + left, whole[0].outer[i][0], 0.02);
    EXPECT_NEAR(found[0].outer[i][1] + top, whole[0].outer[i][1], 0.02);
  }
}

}  // namespace
}  // namespace ostrel::test
