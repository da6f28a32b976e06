// The frames that the WebAssembly build must answer exactly as the native
// build does: rendered markers in many poses and conditions, noise, plain
// generators and the stress frames. They are rendered once, natively, and
// written as binary PPM files, so that both builds (and the JavaScript
// package) read the very same bytes whatever their maths libraries round.
#pragma once

#include <string>
#include <vector>

#include "ostrel/detector.h"
#include "render.h"

namespace ostrel::web {

// The board of the board frames: 4 x 3 markers of side 40, ids 0 to 11, 70
// apart, as ostrel-marker --board 4x3 --size 40 --gap 10 lays them out on A4.
inline constexpr int answerBoardMarkers = 12;
extern const ostrel_board_marker answerBoard[answerBoardMarkers];

struct NamedFrame {
  std::string name;
  render::Frame frame;
};

std::vector<NamedFrame> answerFrames();

// Writes name.ppm for every frame and frames.txt listing the names in order.
void writeFrames(const std::vector<NamedFrame> &frames, const std::string &folder);

// Reads the frames that writeFrames wrote, in the same order; throws
// std::runtime_error for a missing or malformed file.
std::vector<NamedFrame> readFrames(const std::string &folder);

}  // namespace ostrel::web
