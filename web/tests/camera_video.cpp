// Renders the fake camera's video for the browser test: a marker moving,
// turning and tilting across the frame, as a Y4M file (4:2:0, the form a
// browser's file camera plays), with every frame's index written into its
// bottom row as a strip of black and white blocks, and the true corners of
// every frame in a truth file; and, when asked, the same frames as a WebM
// file for the page's video player (a browser plays no Y4M file):
//
//   ostrel_camera_video <out.y4m> <truth.txt> [frames [out.webm]]
//
// truth.txt: one line per frame, "index x0 y0 x1 y1 x2 y2 x3 y3" for the
// outer corners in findPattern's order.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "render.h"
#include "video.h"

namespace {

using ostrel::render::Frame;

constexpr int width = 640, height = 480;
// The index strip: bits of the index, then of its complement, least
// significant first, each a block of tagBlock x tagHeight pixels.
constexpr int tagBits = 12, tagBlock = 10, tagHeight = 12;

void writeTag(Frame &frame, int index) {
  for (int bit = 0; bit < 2 * tagBits; ++bit) {
    const int value = bit < tagBits ? (index >> bit) & 1 : (~index >> (bit - tagBits)) & 1;
    const std::uint8_t level = value ? 16 : 235;
    for (int y = height - tagHeight; y < height; ++y)
      for (int x = bit * tagBlock; x < (bit + 1) * tagBlock; ++x)
        frame.set(x, y, {level, level, level});
  }
}

// BT.601 studio-range conversion, chroma averaged over each 2 x 2 block.
void writeY4mFrame(std::ofstream &out, const Frame &frame) {
  std::vector<std::uint8_t> y(width * height), u(width * height / 4), v(width * height / 4);
  auto clampByte = [](double value) {
    return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, value))));
  };
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      const auto c = frame.at(col, row);
      y[row * width + col] = clampByte(16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255);
    }
  for (int row = 0; row < height; row += 2)
    for (int col = 0; col < width; col += 2) {
      double r = 0, g = 0, b = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const auto c = frame.at(col + dx, row + dy);
          r += c.r / 4.0, g += c.g / 4.0, b += c.b / 4.0;
        }
      const int at = (row / 2) * (width / 2) + col / 2;
      u[at] = clampByte(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255);
      v[at] = clampByte(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255);
    }
  out << "FRAME\n";
  for (const auto *plane : {&y, &u, &v})
    out.write(reinterpret_cast<const char *>(plane->data()),
              static_cast<std::streamsize>(plane->size()));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: ostrel_camera_video <out.y4m> <truth.txt> [frames [out.webm]]\n");
    return 2;
  }
  const int frames = argc >= 4 ? std::stoi(argv[3]) : 60;
  std::ofstream video(argv[1], std::ios::binary), truth(argv[2]);
  ostrel::videoio::VideoWriter webm;
  if (argc == 5) {
    const std::string error = webm.create(argv[4], {width, height, 30, "", false});
    if (!error.empty()) {
      std::fprintf(stderr, "ostrel_camera_video: %s: %s\n", argv[4], error.c_str());
      return 1;
    }
  }
  video << "YUV4MPEG2 W" << width << " H" << height << " F30:1 Ip A1:1 C420jpeg\n";
  constexpr double pi = 3.14159265358979323846;
  for (int i = 0; i < frames; ++i) {
    const double t = 2 * pi * i / frames;  // one loop of the path per pass of the video
    ostrel::render::MarkerParams p;
    p.width = width, p.height = height;
    p.centerX = 320 + 120 * std::sin(t);
    p.centerY = 220 + 70 * std::sin(2 * t);
    p.size = 170 + 30 * std::cos(t);
    p.rotationDeg = 40 * std::sin(t);
    p.tiltX = 0.15 * std::sin(t + 1);
    p.tiltY = 0.1 * std::cos(t);
    p.dotRadius = 6;
    p.background.kind = ostrel::render::BackgroundKind::texture;
    p.effects.noiseSigma = 2;
    p.effects.noiseSeed = static_cast<std::uint64_t>(i) + 1;
    auto [frame, corners] = ostrel::render::renderMarker(p);
    writeTag(frame, i);
    writeY4mFrame(video, frame);
    if (argc == 5) {
      const std::string error = webm.write({width, height, frame.pixels}, i / 30.0);
      if (!error.empty()) {
        std::fprintf(stderr, "ostrel_camera_video: %s: %s\n", argv[4], error.c_str());
        return 1;
      }
    }
    truth << i;
    for (const auto &c : corners.outer) truth << " " << c.x << " " << c.y;
    truth << "\n";
  }
  video.close();
  truth.close();
  const std::string finished = argc == 5 ? webm.finish() : std::string();
  if (!finished.empty()) {
    std::fprintf(stderr, "ostrel_camera_video: %s: %s\n", argv[4], finished.c_str());
    return 1;
  }
  if (!video || !truth) {
    std::fprintf(stderr, "ostrel_camera_video: cannot write the video or the truth\n");
    return 1;
  }
  return 0;
}
