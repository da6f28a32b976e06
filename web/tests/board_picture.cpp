// Renders a tilted view of a board from its layout (board.json, as
// ostrel-marker --board writes it) for the browser test of the demo page's
// board pose, with the camera the page takes for a 640 x 480 picture and a
// 60 degree field of view, and writes the true pose beside it:
//
//   ostrel_board_picture <board.json> <out.png> <truth.txt>
//
// truth.txt: the rotation (row-major, nine numbers) and the translation
// (three, in the layout's unit) that map the board's plane to the camera's.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "board_file.h"
#include "board_render.h"
#include "write_png.h"

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fputs("usage: ostrel_board_picture <board.json> <out.png> <truth.txt>\n", stderr);
    return 2;
  }
  const ostrel::board::BoardFile file = ostrel::board::readBoardFile(argv[1]);
  if (!file.problem.empty()) {
    std::fprintf(stderr, "%s\n", file.problem.c_str());
    return 1;
  }
  namespace render = ostrel::render;
  render::BoardPage page{file.width, file.height, {}};
  for (const ostrel_board_marker &m : file.markers) page.markers.push_back({m.id, m.x, m.y, m.side});
  // The page's camera: focal length from the field of view across the
  // width, the principal point in the middle.
  const double f = 320 / std::tan(std::numbers::pi / 6);
  const render::BoardCamera camera{640, 480, {f, f, 319.5, 239.5}};
  render::BoardShot shot;
  shot.pose.rotation = render::boardRotation(30, 60, 10);
  // The board's middle 400 units in front of the camera, a little off axis.
  const auto &r = shot.pose.rotation;
  const double x = file.width / 2, y = file.height / 2;
  shot.pose.translation = {15 - (r[0] * x + r[1] * y), -10 - (r[3] * x + r[4] * y),
                           400 - (r[6] * x + r[7] * y)};
  shot.effects.blurSigma = 0.7;
  shot.effects.noiseSigma = 1.5;
  shot.backdrop = 70;
  const render::Frame frame = render::BoardRenderer(camera, page).draw(shot);
  const std::string written =
      ostrel::imageio::writePng(argv[2], {frame.width, frame.height, frame.pixels});
  if (!written.empty()) {
    std::fprintf(stderr, "%s\n", written.c_str());
    return 1;
  }
  std::FILE *truth = std::fopen(argv[3], "w");
  if (!truth) return 1;
  for (double v : shot.pose.rotation) std::fprintf(truth, "%.12g ", v);
  for (double v : shot.pose.translation) std::fprintf(truth, "%.12g ", v);
  std::fputs("\n", truth);
  return std::fclose(truth) == 0 ? 0 : 1;
}
