// Runs the stages directly on the frames of a case folder and prints a digest
// of every buffer they write and of the shapes found, one line per frame. Built natively and
// for 32-bit Windows from the same sources; the two printouts must be equal,
// which pins a difference down to the stage that first shows it.
//
//   stage_probe <case folder>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/records.h"
#include "marker/orientation.h"
#include "ostrel/detector.h"
#include "reference/closing.h"
#include "reference/edge_detector.h"
#include "reference/edge_map_search.h"
#include "reference/gaussian_smooth.h"
#include "reference/grey_conversion.h"

namespace {

// FNV-1a over the bytes.
std::uint64_t digest(const std::uint8_t *bytes, std::size_t count) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < count; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

// Every field of every shape, doubles by their bits.
std::uint64_t shapesDigest(const ostrel::ShapeList &shapes) {
  std::vector<std::uint8_t> bytes;
  auto append = [&](const void *p, std::size_t n) {
    const auto *b = static_cast<const std::uint8_t *>(p);
    bytes.insert(bytes.end(), b, b + n);
  };
  for (const ostrel::Shape &s : shapes) {
    append(s.points.data(), s.points.size() * sizeof(ostrel::Point));
    append(&s.perimeter, sizeof s.perimeter);
    append(&s.area, sizeof s.area);
    append(&s.centerX, sizeof s.centerX);
    append(&s.centerY, sizeof s.centerY);
    append(s.name.data(), s.name.size());
    const std::uint8_t flags[2] = {s.isQuad, s.reversed};
    append(flags, sizeof flags);
  }
  return digest(bytes.data(), bytes.size());
}

// Every one of the 2^24 colours through the grey conversion.
void probeAllColours() {
  constexpr int width = 4096, height = 4096;
  std::vector<std::uint8_t> rgb(std::size_t{width} * height * 3), gray(rgb.size());
  for (std::uint32_t c = 0; c < (1u << 24); ++c) {
    rgb[c * 3] = static_cast<std::uint8_t>(c >> 16);
    rgb[c * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
    rgb[c * 3 + 2] = static_cast<std::uint8_t>(c);
  }
  ostrel::reference::toGray(rgb.data(), gray.data(), width, height);
  const std::size_t grey57 = ((57u << 16) | (57u << 8) | 57u) * 3;
  std::printf("gray of (57, 57, 57): %d\n", gray[grey57]);
  std::printf("gray of every colour: %016" PRIx64 "\n", digest(gray.data(), gray.size()));
}

void probeFrame(const std::vector<std::uint8_t> &rgb, int w, int h, int id) {
  const std::size_t bytes = rgb.size();
  // Zero-filled like the library's own buffers, so the frames that no stage
  // writes agree.
  std::vector<std::uint8_t> gray(bytes), smooth(bytes), edges(bytes), scratch(bytes);
  ostrel::reference::toGray(rgb.data(), gray.data(), w, h);
  ostrel::reference::gaussianSmooth(gray.data(), smooth.data(), w, h);
  ostrel::reference::detectEdges(smooth.data(), edges.data(), scratch.data(), w, h);
  const std::uint64_t edgeDigest = digest(edges.data(), bytes);
  ostrel::reference::dilate(edges.data(), scratch.data(), w, h);
  ostrel::reference::erode(scratch.data(), edges.data(), w, h);
  std::vector<std::uint8_t> trace(static_cast<std::size_t>(w) * h);
  ostrel::ShapeList shapes;
  ostrel::reference::searchEdgeMap(edges.data(), trace.data(), shapes, w, h);
  const std::uint64_t foundDigest = shapesDigest(shapes);
  ostrel::PointList matched;
  ostrel::pairShapes(shapes, ostrel::packedRgbView(rgb.data(), w, h), matched);
  std::printf("frame %d (%dx%d): gray %016" PRIx64 " smooth %016" PRIx64 " edges %016" PRIx64
              " closed %016" PRIx64 " shapes %zu %016" PRIx64 " paired %016" PRIx64 "\n",
              id, w, h, digest(gray.data(), bytes), digest(smooth.data(), bytes), edgeDigest,
              digest(edges.data(), bytes), shapes.size(), foundDigest, shapesDigest(shapes));
}

// Every find of the case folder whose frame file matches the size passed.
int probeCaseFrames(const std::string &folder) {
  std::ifstream cases(folder + "/cases.txt");
  if (!cases) {
    std::fprintf(stderr, "cannot read %s/cases.txt\n", folder.c_str());
    return 1;
  }
  std::string line;
  int probed = 0;
  while (std::getline(cases, line)) {
    std::istringstream fields(line);
    std::string op, file;
    int id = 0, w = 0, h = 0;
    if (!(fields >> op >> id >> w >> h >> file) || op != "find" || file == "-" || w < 1 || h < 1) {
      continue;
    }
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    std::ifstream frame(folder + "/" + file, std::ios::binary);
    if (!frame.read(reinterpret_cast<char *>(rgb.data()),
                    static_cast<std::streamsize>(rgb.size()))) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      return 1;
    }
    probeFrame(rgb, w, h, id);
    ++probed;
  }
  std::printf("%d frames probed\n", probed);
  return probed > 0 ? 0 : 1;
}

// The pose of markers seen from many poses through several lenses, from
// corners made with rational arithmetic alone (Cayley rotations, the lens
// polynomial), so both builds start from the same floats; every result
// code and every output bit is printed.
void probePoses() {
  const double lenses[][5] = {
      {0, 0, 0, 0, 0}, {-0.28, 0.09, 0.0012, -0.0008, -0.012}, {0.15, -0.05, -0.001, 0.0015, 0.01}};
  const double signs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  std::uint64_t all = 14695981039346656037ull;
  int fitted = 0, cases = 0;
  for (const auto &lens : lenses) {
    const ostrel_camera camera{600, 610, 322.5, 238, {lens[0], lens[1], lens[2], lens[3], lens[4]}};
    for (int k = 0; k < 60; ++k) {
      const double a = 0.05 * (k % 7 - 3), b = 0.04 * (k % 5 - 2), c = 0.3 * (k % 11 - 5);
      const double n = 1 / (1 + a * a + b * b + c * c);
      const double r[9] = {n * (1 + a * a - b * b - c * c),
                           n * 2 * (a * b - c),
                           n * 2 * (a * c + b),
                           n * 2 * (a * b + c),
                           n * (1 - a * a + b * b - c * c),
                           n * 2 * (b * c - a),
                           n * 2 * (a * c - b),
                           n * 2 * (b * c + a),
                           n * (1 - a * a - b * b + c * c)};
      const double t[3] = {0.5 * (k % 9 - 4), 0.4 * (k % 13 - 6), 20 + 2.5 * (k % 17)};
      ostrel_marker m{};
      for (int i = 0; i < 8; ++i) {
        const double half = i < 4 ? 5.0 : 2.5;
        const double mx = signs[i % 4][0] * half, my = signs[i % 4][1] * half;
        const double x = (r[0] * mx + r[1] * my + t[0]) / (r[6] * mx + r[7] * my + t[2]);
        const double y = (r[3] * mx + r[4] * my + t[1]) / (r[6] * mx + r[7] * my + t[2]);
        const double rr = x * x + y * y;
        const double radial = 1 + lens[0] * rr + lens[1] * rr * rr + lens[4] * rr * rr * rr;
        const double xd = x * radial + 2 * lens[2] * x * y + lens[3] * (rr + 2 * x * x);
        const double yd = y * radial + lens[2] * (rr + 2 * y * y) + 2 * lens[3] * x * y;
        // A little deterministic jitter, so refinement has work to do.
        const double jitter = 0.01 * ((k * 7 + i * 3) % 5 - 2);
        float *out = i < 4 ? m.outer[i] : m.inner[i - 4];
        out[0] = static_cast<float>(camera.fx * xd + camera.cx + jitter);
        out[1] = static_cast<float>(camera.fy * yd + camera.cy - jitter);
      }
      ostrel_pose pose{};
      const std::int32_t result = ostrel_estimate_pose(&m, &camera, 10.0, &pose);
      fitted += result == 1;
      ++cases;
      const std::uint64_t h = digest(reinterpret_cast<const std::uint8_t *>(&pose), sizeof pose);
      all = (all ^ h) * 1099511628211ull;
      std::printf("pose %d: result %d, %016" PRIx64 "\n", cases, result, h);
    }
  }
  std::printf("poses: %d of %d fitted, all %016" PRIx64 "\n", fitted, cases, all);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <case folder>\n", argv[0]);
    return 2;
  }
  probeAllColours();
  probePoses();
  return probeCaseFrames(argv[1]);
}
