// Frames the detector tests share: rendered markers at many sizes (odd
// widths among them), noise and clutter, and the same pixels in every layout
// a host may hand in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ostrel/detector.h"
#include "render.h"

namespace ostrel::test {

struct NamedFrame {
  std::string name;
  render::Frame frame;  // packed RGB
};

// A varied set: markers that are found and frames that find nothing.
std::vector<NamedFrame> layoutFrames();

// The same pixels as `rgb` in `format`, rows `padding` bytes longer than
// their pixels with garbage in the padding (and in alpha).
struct LaidOutFrame {
  std::vector<std::uint8_t> bytes;
  ostrel_image image{};
};
LaidOutFrame layOut(const render::Frame &rgb, std::int32_t format, int padding, std::uint64_t seed);

// findPattern's answer through the three functions.
struct Answer {
  std::int32_t result = 0;
  std::int32_t x[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  std::int32_t y[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  bool operator==(const Answer &o) const;
};
Answer threeFunctionsAnswer(const render::Frame &rgb);
Answer detectorAnswer(ostrel_detector *detector, const ostrel_image &image);

std::string describe(const Answer &a);

}  // namespace ostrel::test
