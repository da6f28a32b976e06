// ostrel_find_pattern gives findPattern's answer, bit for bit, whatever the
// layout the same pixels come in: every colour order, padded rows with
// garbage in the padding, a region of a larger frame, and a grey plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "filters/filter_rules.h"
#include "frames.h"

namespace ostrel::test {
namespace {

struct DetectorDeleter {
  void operator()(ostrel_detector *d) const { ostrel_detector_destroy(d); }
};
using Detector = std::unique_ptr<ostrel_detector, DetectorDeleter>;

Detector newDetector() {
  Detector d(ostrel_detector_create());
  EXPECT_NE(d, nullptr);
  return d;
}

constexpr std::array<std::int32_t, 4> colourFormats = {OSTREL_RGB8, OSTREL_BGR8, OSTREL_RGBA8,
                                                       OSTREL_BGRA8};
constexpr std::array<int, 4> paddings = {0, 1, 7, 13};

TEST(DetectorLayouts, EveryColourLayoutAndStrideGivesFindPatternsAnswer) {
  // One detector for everything: frames of every size one after another, so
  // that growing and reusing its buffers is part of what is checked.
  Detector detector = newDetector();
  int found = 0;
  for (const NamedFrame &f : layoutFrames()) {
    const Answer expected = threeFunctionsAnswer(f.frame);
    found += expected.result;
    for (std::int32_t format : colourFormats) {
      for (int padding : paddings) {
        const LaidOutFrame laid = layOut(f.frame, format, padding, 99 + padding);
        const Answer got = detectorAnswer(detector.get(), laid.image);
        ASSERT_EQ(got, expected) << f.name << " format " << format << " padding " << padding
                                 << "\n got " << describe(got) << "\n want " << describe(expected);
      }
    }
  }
  // The set holds frames that are found, so the corners were compared too.
  EXPECT_GE(found, 3);
}

TEST(DetectorLayouts, FreshDetectorsGiveTheSameAnswerAsAWarmOne) {
  Detector warm = newDetector();
  for (const NamedFrame &f : layoutFrames()) {
    const LaidOutFrame laid = layOut(f.frame, OSTREL_RGB8, 0, 1);
    Detector fresh = newDetector();
    EXPECT_EQ(detectorAnswer(warm.get(), laid.image), detectorAnswer(fresh.get(), laid.image))
        << f.name;
  }
}

// A frame drawn in the middle of a larger one with garbage all round: the
// region is a pointer and the larger frame's stride.
TEST(DetectorLayouts, RegionOfALargerFrameGivesTheRegionsAnswer) {
  Detector detector = newDetector();
  for (const NamedFrame &f : layoutFrames()) {
    const Answer expected = threeFunctionsAnswer(f.frame);
    for (std::int32_t format : {OSTREL_RGB8, OSTREL_BGRA8}) {
      const int bpp = format == OSTREL_RGB8 ? 3 : 4;
      const int left = 11, top = 5, extraWidth = 29, extraHeight = 17;
      render::Frame larger = render::noiseFrame(f.frame.width + extraWidth,
                                                f.frame.height + extraHeight, 5, 0, 255, true);
      for (int y = 0; y < f.frame.height; ++y)
        for (int x = 0; x < f.frame.width; ++x) larger.set(left + x, top + y, f.frame.at(x, y));
      const LaidOutFrame laid = layOut(larger, format, 3, 7);
      ostrel_image region = laid.image;
      region.pixels += static_cast<std::ptrdiff_t>(top) * region.stride + left * bpp;
      region.width = f.frame.width;
      region.height = f.frame.height;
      EXPECT_EQ(detectorAnswer(detector.get(), region), expected) << f.name << " " << format;
    }
  }
}

// Grey levels whose grey conversion as an RGB pixel (v, v, v) is v itself.
std::uint8_t keptLevel(std::uint8_t v) {
  while (grayOf(v, v, v) != v) ++v;
  return v;
}

// For a grey frame the grey plane is the frame itself: its answer is the RGB
// frame's, bit for bit.
TEST(DetectorLayouts, GreyPlaneOfAGreyFrameGivesTheFramesAnswer) {
  Detector detector = newDetector();
  for (const NamedFrame &f : layoutFrames()) {
    render::Frame grey(f.frame.width, f.frame.height);
    for (int y = 0; y < grey.height; ++y) {
      for (int x = 0; x < grey.width; ++x) {
        const render::Rgb c = f.frame.at(x, y);
        grey.set(x, y, render::grey(keptLevel(grayOf(c.r, c.g, c.b))));
      }
    }
    const Answer expected = threeFunctionsAnswer(grey);
    for (int padding : paddings) {
      const LaidOutFrame laid = layOut(grey, OSTREL_GRAY8, padding, 3);
      EXPECT_EQ(detectorAnswer(detector.get(), laid.image), expected)
          << f.name << " padding " << padding;
    }
  }
}

// For a colour frame the grey plane gives the same edges and so the same
// corners; which corner comes first is decided by the darkest sample, read
// as grey from the plane, so only the set of corner pairs is compared.
TEST(DetectorLayouts, GreyPlaneOfAColourFrameFindsTheSameCorners) {
  Detector detector = newDetector();
  auto pairs = [](const Answer &a) {
    std::array<std::array<std::int32_t, 4>, 4> p{};
    for (int i = 0; i < 4; ++i) p[i] = {a.x[i], a.y[i], a.x[4 + i], a.y[4 + i]};
    std::sort(p.begin(), p.end());
    return p;
  };
  for (const NamedFrame &f : layoutFrames()) {
    render::Frame planeAsRgb(f.frame.width, f.frame.height);
    for (int y = 0; y < f.frame.height; ++y) {
      for (int x = 0; x < f.frame.width; ++x) {
        const render::Rgb c = f.frame.at(x, y);
        planeAsRgb.set(x, y, render::grey(grayOf(c.r, c.g, c.b)));
      }
    }
    const Answer expected = threeFunctionsAnswer(f.frame);
    const Answer got = detectorAnswer(detector.get(), layOut(planeAsRgb, OSTREL_GRAY8, 0, 1).image);
    ASSERT_EQ(got.result, expected.result) << f.name;
    if (expected.result == 1) {
      EXPECT_EQ(pairs(got), pairs(expected)) << f.name;
    }
  }
}

}  // namespace
}  // namespace ostrel::test
