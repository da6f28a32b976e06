// A host's mistakes with the detector functions: each gives its negative
// code, touches no output and leaves the detector usable.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "frames.h"
#include "support/untouched_outputs.h"

namespace ostrel::test {
namespace {

struct Case {
  const char *name;
  std::int32_t expected;
  void (*change)(ostrel_image &image);
};

TEST(DetectorArguments, BadImagesGiveTheirCodeAndTouchNothing) {
  static std::vector<std::uint8_t> pixels(64 * 48 * 4, 200);
  const ostrel_image good{pixels.data(), 64, 48, 64 * 3, OSTREL_RGB8};
  const Case cases[] = {
      {"null pixels", OSTREL_ERROR_NULL, [](ostrel_image &i) { i.pixels = nullptr; }},
      {"format -1", OSTREL_ERROR_FORMAT, [](ostrel_image &i) { i.format = -1; }},
      {"format 5", OSTREL_ERROR_FORMAT, [](ostrel_image &i) { i.format = 5; }},
      {"width 0", OSTREL_ERROR_SIZE, [](ostrel_image &i) { i.width = 0; }},
      {"height -3", OSTREL_ERROR_SIZE, [](ostrel_image &i) { i.height = -3; }},
      {"width 65536", OSTREL_ERROR_SIZE, [](ostrel_image &i) { i.width = 65536; }},
      {"height 65536", OSTREL_ERROR_SIZE, [](ostrel_image &i) { i.height = 65536; }},
      {"stride one short", OSTREL_ERROR_STRIDE, [](ostrel_image &i) { i.stride = 64 * 3 - 1; }},
      {"stride short for RGBA", OSTREL_ERROR_STRIDE,
       [](ostrel_image &i) { i.format = OSTREL_RGBA8; }},
      {"negative stride", OSTREL_ERROR_STRIDE, [](ostrel_image &i) { i.stride = -64 * 3; }},
      {"rows past the end of the address space", OSTREL_ERROR_STRIDE,
       [](ostrel_image &i) {
         i.pixels = reinterpret_cast<const std::uint8_t *>(UINTPTR_MAX - 4096);
         i.stride = INT32_MAX;
         i.height = 65535;
       }},
  };
  ostrel_detector *d = ostrel_detector_create();
  ASSERT_NE(d, nullptr);
  std::set<std::string> seen;
  for (const Case &c : cases) {
    ostrel_image image = good;
    c.change(image);
    PresetCorners out;
    EXPECT_EQ(ostrel_find_pattern(d, &image, out.x.data(), out.y.data()), c.expected) << c.name;
    ASSERT_TRUE(out.untouched()) << c.name;
  }
  // Still usable, and a good image after the bad ones is read as usual.
  std::int32_t x[8], y[8];
  EXPECT_EQ(ostrel_find_pattern(d, &good, x, y), 0);
  ostrel_detector_destroy(d);
}

TEST(DetectorArguments, NullDetectorImageOrOutputs) {
  std::vector<std::uint8_t> pixels(16 * 16 * 3, 0);
  const ostrel_image image{pixels.data(), 16, 16, 48, OSTREL_RGB8};
  ostrel_detector *d = ostrel_detector_create();
  PresetCorners out;
  EXPECT_EQ(ostrel_find_pattern(nullptr, &image, out.x.data(), out.y.data()), OSTREL_ERROR_NULL);
  EXPECT_EQ(ostrel_find_pattern(d, nullptr, out.x.data(), out.y.data()), OSTREL_ERROR_NULL);
  EXPECT_EQ(ostrel_find_pattern(d, &image, nullptr, out.y.data()), OSTREL_ERROR_NULL);
  EXPECT_EQ(ostrel_find_pattern(d, &image, out.x.data(), nullptr), OSTREL_ERROR_NULL);
  EXPECT_TRUE(out.untouched());
  ostrel_detector_destroy(d);
  ostrel_detector_destroy(nullptr);
  EXPECT_EQ(ostrel_detector_memory(nullptr), 0);
}

TEST(DetectorArguments, EveryCodeHasItsOwnSentence) {
  std::set<std::string> sentences;
  for (std::int32_t code = OSTREL_ERROR_CAMERA; code <= OSTREL_OK; ++code) {
    const char *s = ostrel_error_string(code);
    ASSERT_NE(s, nullptr);
    EXPECT_GT(std::strlen(s), 8u) << code;
    sentences.insert(s);
  }
  EXPECT_EQ(sentences.size(), static_cast<std::size_t>(OSTREL_OK - OSTREL_ERROR_CAMERA + 1));
  const std::string unknown = ostrel_error_string(12345);
  EXPECT_EQ(sentences.count(unknown), 0u);
  EXPECT_EQ(unknown, ostrel_error_string(INT32_MIN));
}

// The detector keeps the trace buffer (3 bytes a pixel), the contour
// search's pending index (at most 4 bytes a pixel, for the rows its searches
// reach), the seed bits and row storage: under 8 bytes a pixel in all. It
// grows for a larger frame, and frames up to that size take nothing more.
TEST(DetectorMemory, GrowsForLargerFramesOnlyAndHoldsOneImageBuffer) {
  ostrel_detector *d = ostrel_detector_create();
  const std::int64_t empty = ostrel_detector_memory(d);
  std::int64_t last = empty;
  std::int32_t x[8], y[8];
  for (const auto &[w, h] : {std::pair{320, 240}, std::pair{640, 480}}) {
    const render::Frame f = render::blobFrame(w, h, 12, 4);
    const ostrel_image image{f.data(), w, h, w * 3, OSTREL_RGB8};
    ASSERT_GE(ostrel_find_pattern(d, &image, x, y), 0);
    const std::int64_t held = ostrel_detector_memory(d);
    EXPECT_GT(held, last);
    EXPECT_LT(held, std::int64_t{w} * h * 8) << w << "x" << h;
    last = held;
  }
  const render::Frame small = render::blobFrame(200, 150, 12, 4);
  const ostrel_image image{small.data(), 200, 150, 600, OSTREL_RGB8};
  ASSERT_GE(ostrel_find_pattern(d, &image, x, y), 0);
  EXPECT_EQ(ostrel_detector_memory(d), last);
  ostrel_detector_destroy(d);
}

}  // namespace
}  // namespace ostrel::test
