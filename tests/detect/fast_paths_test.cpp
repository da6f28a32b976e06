// The vector paths of the frame passes against plain versions on many
// generated frames: tile means, thresholds and the dark regions, and the
// whole detection with every vector row set against the portable rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "detect/dark_regions.h"
#include "detect/detect_markers.h"
#include "detect/noise_estimate.h"
#include "detect/tile_threshold.h"
#include "filters/filter_rows.h"
#include "printed_frames.h"
#include "render.h"

namespace ostrel::test {
namespace {

// The fast passes and the plain versions both read this one grey image, so a mismatch cannot come
// from the colour conversion.
GreyImage greyOf(const render::Frame &f) {
  GreyImage g;
  convertToGrey(packedRgbView(f.data(), f.width, f.height), g);
  return g;
}

std::vector<render::Frame> variedFrames() {
  std::vector<render::Frame> frames;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    const int w = 17 + static_cast<int>(seed) * 37, h = 9 + static_cast<int>(seed) * 23;
    frames.push_back(render::noiseFrame(w, h, seed));
    frames.push_back(render::blobFrame(w, h, 12, seed));
    render::MarkerParams p;
    p.width = w, p.height = h, p.centerX = w / 2.0, p.centerY = h / 2.0, p.size = h * 0.6;
    p.rotationDeg = 20.0 * seed;
    p.background.kind = render::BackgroundKind::texture;
    p.background.seed = seed;
    p.background.contrast = 120;
    p.background.scale = 6;
    p.effects.noiseSigma = 3;
    frames.push_back(render::renderMarker(p).frame);
  }
  frames.push_back(render::checkerboardFrame(64, 40, 3, render::grey(10), render::grey(250)));
  // A white sheet beside a dark desk whose grain moves the tile means by a
  // dozen levels: dark beside the frame's white.
  render::Frame desk = render::uniformFrame(203, 77, render::grey(255));
  for (int y = 0; y < desk.height; ++y)
    for (int x = 60; x < desk.width; ++x)
      desk.set(x, y, render::grey(static_cast<std::uint8_t>(55 + ((x / 9 + y / 7) % 3) * 7)));
  frames.push_back(desk);
  frames.push_back(render::uniformFrame(5, 3, render::grey(90)));
  frames.push_back(render::noiseFrame(1, 1, 3));
  return frames;
}

// Each tile's noise level, plainly: every fourth row of the tile from its
// third (its last when it has fewer), |g - (left + right + 1) / 2| over
// the pixels with both neighbours, in sixteenths of a level.
std::vector<int> plainNoise(const GreyImage &g) {
  const int cols = (g.width + 7) / 8, rows = (g.height + 7) / 8;
  std::vector<int> out(static_cast<std::size_t>(cols * rows));
  for (int ty = 0; ty < rows; ++ty)
    for (int tx = 0; tx < cols; ++tx) {
      const int y1 = std::min(g.height, ty * 8 + 8);
      int sum = 0, count = 0;
      for (int y = std::min(ty * 8 + 2, y1 - 1); y < y1; y += 4)
        for (int x = std::max(tx * 8, 1); x < std::min(tx * 8 + 8, g.width - 1); ++x) {
          const int between = (g.at(x - 1, y) + g.at(x + 1, y) + 1) / 2;
          sum += std::abs(g.at(x, y) - between), ++count;
        }
      out[static_cast<std::size_t>(ty * cols + tx)] = count ? (sum * 16 + count / 2) / count : 0;
    }
  return out;
}

TEST(TilePasses, NoiseLevelsMatchThePlainFormula) {
  for (const render::Frame &f : variedFrames()) {
    SCOPED_TRACE(::testing::Message() << f.width << " x " << f.height);
    const GreyImage g = greyOf(f);
    const std::vector<int> plain = plainNoise(g);
    for (const RowKernels k : {RowKernels::portable, RowKernels::sse2}) {
      NoiseGrid noise;
      estimateNoise(g, noise, k);
      ASSERT_EQ(noise.level.size(), plain.size());
      for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(noise.level[i], plain[i]) << i;
    }
  }
}

// The tile means, and the thresholds of the tiles whose 3 x 3 neighbourhood
// holds an edge: a spread of tile means of at least 8 levels, an eighth of
// the bright level, an eighth of the frame's white (the mean 99 % of the
// tiles stay under) and, with a noise grid, 4 / divisor times the quietest noise
// level of the nine tiles.
TEST(TilePasses, MeansAndThresholdsMatchThePlainFormulas) {
  for (const render::Frame &f : variedFrames()) {
    const GreyImage g = greyOf(f);
    NoiseGrid noise;
    estimateNoise(g, noise);
    const std::vector<int> noiseLevels = plainNoise(g);
    for (const ContrastRule rule :
         {ContrastRule{}, ContrastRule{&noise, 1}, ContrastRule{&noise, 3}}) {
      SCOPED_TRACE(::testing::Message() << f.width << " x " << f.height << ", noise "
                                        << (rule.noise != nullptr) << " / " << rule.noiseDivisor);
      TileThresholds tiles;
      computeTileThresholds(g, tiles, rule);
      const int cols = (g.width + 7) / 8, rows = (g.height + 7) / 8;
      ASSERT_EQ(tiles.columns, cols);
      ASSERT_EQ(tiles.rows, rows);
      std::vector<int> means(static_cast<std::size_t>(cols * rows));
      for (int ty = 0; ty < rows; ++ty)
        for (int tx = 0; tx < cols; ++tx) {
          int sum = 0, count = 0;
          for (int y = ty * 8; y < std::min(g.height, ty * 8 + 8); ++y)
            for (int x = tx * 8; x < std::min(g.width, tx * 8 + 8); ++x) sum += g.at(x, y), ++count;
          means[static_cast<std::size_t>(ty * cols + tx)] = (sum + count / 2) / count;
          EXPECT_EQ(tiles.means[static_cast<std::size_t>(ty * cols + tx)],
                    (sum + count / 2) / count);
        }
      std::vector<int> sorted = means;
      std::sort(sorted.begin(), sorted.end());
      const int white = sorted[sorted.size() * 99 / 100];
      for (int ty = 0; ty < rows; ++ty)
        for (int tx = 0; tx < cols; ++tx) {
          int lo = 255, hi = 0, quiet = 1 << 20;
          for (int y = std::max(0, ty - 1); y <= std::min(rows - 1, ty + 1); ++y)
            for (int x = std::max(0, tx - 1); x <= std::min(cols - 1, tx + 1); ++x) {
              const std::size_t j = static_cast<std::size_t>(y * cols + x);
              lo = std::min(lo, means[j]), hi = std::max(hi, means[j]);
              quiet = std::min(quiet, noiseLevels[j]);
            }
          const int spread = hi - lo;
          const bool edge = spread >= 8 && spread >= hi / 8 && spread >= white / 8 &&
                            (rule.noise == nullptr || spread * 16 * rule.noiseDivisor >= 4 * quiet);
          const std::size_t i = static_cast<std::size_t>(ty * cols + tx);
          if (edge) {
            EXPECT_EQ(tiles.distance[i], 0);
            EXPECT_EQ(tiles.threshold[i], (hi + std::max(lo, hi / 2) + 1) / 2);
          } else {
            EXPECT_NE(tiles.distance[i], 0);
          }
        }
    }
  }
}

// Regions by a plain flood fill over 8-neighbours.
std::vector<DarkRegion> floodFill(const GreyImage &g, const TileThresholds &t) {
  std::vector<int> seen(static_cast<std::size_t>(g.width * g.height), 0);
  auto dark = [&](int x, int y) { return g.at(x, y) < t.at(x, y); };
  std::vector<DarkRegion> out;
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      if (!dark(x, y) || seen[static_cast<std::size_t>(y * g.width + x)]) continue;
      // The start is the region's first pixel in row order, and the box begins as that pixel
      // alone. The area begins at 0 because the pixel is counted when it is popped.
      DarkRegion r{x, y, x, y, x, y, 0};
      stack.assign(1, {x, y});
      seen[static_cast<std::size_t>(y * g.width + x)] = 1;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        ++r.area;
        r.minX = std::min(r.minX, px), r.maxX = std::max(r.maxX, px);
        r.minY = std::min(r.minY, py), r.maxY = std::max(r.maxY, py);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (nx < 0 || ny < 0 || nx >= g.width || ny >= g.height) continue;
            int &s = seen[static_cast<std::size_t>(ny * g.width + nx)];
            if (s || !dark(nx, ny)) continue;
            // Marked on pushing, not on popping, so a pixel reached from several neighbours enters
            // the stack once and adds to the area once.
            s = 1;
            stack.push_back({nx, ny});
          }
      }
      out.push_back(r);
    }
  return out;
}

TEST(DarkRegions, MatchAPlainFloodFill) {
  // One object serves all frames, large and small in turn, so results left over from an earlier
  // frame would show up as a mismatch.
  DarkRegions regions;
  for (const render::Frame &f : variedFrames()) {
    const GreyImage g = greyOf(f);
    TileThresholds tiles;
    computeTileThresholds(g, tiles);
    findDarkRegions(g, tiles, regions);
    const std::vector<DarkRegion> plain = floodFill(g, tiles);
    ASSERT_EQ(regions.regions.size(), plain.size()) << f.width << " x " << f.height;
    // Regions are compared by index, so their order must match too: by first pixel, row by row
    // from the top. The size check above keeps the index in range.
    for (std::size_t i = 0; i < plain.size(); ++i) {
      const DarkRegion &a = regions.regions[i], &b = plain[i];
      EXPECT_EQ(a.startX, b.startX);
      EXPECT_EQ(a.startY, b.startY);
      EXPECT_EQ(a.minX, b.minX);
      EXPECT_EQ(a.maxX, b.maxX);
      EXPECT_EQ(a.minY, b.minY);
      EXPECT_EQ(a.maxY, b.maxY);
      EXPECT_EQ(a.area, b.area);
    }
  }
}

// The RGB frame's pixels in `format`, rows `padding` bytes longer than their
// pixels; a grey frame takes the green channel.
struct LaidOut {
  std::vector<std::uint8_t> bytes;
  ImageView view;
};

LaidOut layOut(const render::Frame &rgb, PixelFormat format, int padding) {
  const int bpp = pixelBytes(format);
  const std::size_t stride = static_cast<std::size_t>(rgb.width * bpp + padding);
  LaidOut out;
  out.bytes.assign(stride * static_cast<std::size_t>(rgb.height), 0x5A);
  const ColourLayout o = colourLayoutOf(format);
  for (int y = 0; y < rgb.height; ++y)
    for (int x = 0; x < rgb.width; ++x) {
      const render::Rgb c = rgb.at(x, y);
      std::uint8_t *p = out.bytes.data() + stride * static_cast<std::size_t>(y) +
                        static_cast<std::size_t>(x * bpp);
      if (format == PixelFormat::gray8) {
        p[0] = c.g;
      } else {
        p[o.red] = c.r, p[o.green] = c.g, p[o.blue] = c.b;
      }
    }
  out.view = {out.bytes.data(), rgb.width, rgb.height, static_cast<std::ptrdiff_t>(stride), format};
  return out;
}

// Markers of many sizes and poses, a colourful cluttered one and marker-free
// frames, at widths that leave every vector width a tail.
std::vector<render::Frame> detectionFrames() {
  std::vector<render::Frame> frames = variedFrames();
  for (int k = 0; k < 10; ++k) {
    const Pose pose{60.0 + 17 * k, 37.0 * k,      0.03 * (k % 4) - 0.05, 0.02 * (k % 3) - 0.02,
                    181.0 + 3 * k, 150.0 + 2 * k, 0.4 + 0.15 * (k % 5),  2.0 * (k % 3)};
    render::MarkerParams p = printedMarker(pose);
    p.width = 353 + 2 * k, p.height = 301 + k;
    if (k % 2 == 1) {
      p.background.kind = render::BackgroundKind::clutter;
      p.background.colour = {250, 238, 221};
      p.background.contrast = 140;
      p.background.seed = static_cast<std::uint64_t>(k);
    }
    frames.push_back(render::renderMarker(p).frame);
  }
  frames.push_back(render::blobFrame(641, 479, 60, 9));
  frames.push_back(render::checkerboardFrame(333, 211, 7, render::grey(30), render::grey(230)));
  return frames;
}

void expectSameDetection(const DetectWorkspace &a, const std::vector<FoundMarker> &foundA,
                         const DetectReport &reportA, const DetectWorkspace &b,
                         const std::vector<FoundMarker> &foundB, const DetectReport &reportB) {
  EXPECT_EQ(a.grey.pixels, b.grey.pixels);
  EXPECT_EQ(a.tiles.means, b.tiles.means);
  EXPECT_EQ(a.tiles.threshold, b.tiles.threshold);
  ASSERT_EQ(a.regions.regions.size(), b.regions.regions.size());
  for (std::size_t i = 0; i < a.regions.regions.size(); ++i) {
    const DarkRegion &ra = a.regions.regions[i], &rb = b.regions.regions[i];
    EXPECT_TRUE(ra.startX == rb.startX && ra.startY == rb.startY && ra.minX == rb.minX &&
                ra.minY == rb.minY && ra.maxX == rb.maxX && ra.maxY == rb.maxY &&
                ra.area == rb.area)
        << "region " << i;
  }
  ASSERT_EQ(foundA.size(), foundB.size());
  for (std::size_t i = 0; i < foundA.size(); ++i)
    EXPECT_EQ(std::memcmp(&foundA[i], &foundB[i], sizeof(FoundMarker)), 0) << "marker " << i;
  EXPECT_EQ(reportA.candidates, reportB.candidates);
  EXPECT_EQ(reportA.found, reportB.found);
  EXPECT_EQ(reportA.work, reportB.work);
  EXPECT_EQ(reportA.budgetSpent, reportB.budgetSpent);
}

// The detection run with each vector row set this build and processor have
// answers exactly as with the portable rows: the same grey plane, tile
// thresholds and dark regions, the same markers bit for bit and the same
// report, in every pixel layout.
TEST(RowKernelChoice, EveryVectorSetDetectsAsThePortableRows) {
  std::vector<RowKernels> vectorSets;
  for (RowKernels k : {RowKernels::sse2, RowKernels::avx2, RowKernels::wasmSimd})
    if (rowKernelsAvailable(k)) vectorSets.push_back(k);
  if (vectorSets.empty()) GTEST_SKIP() << "this build has no vector rows";
  const PixelFormat formats[] = {PixelFormat::rgb8, PixelFormat::bgr8, PixelFormat::rgba8,
                                 PixelFormat::bgra8, PixelFormat::gray8};
  DetectWorkspace portableSpace, vectorSpace;
  std::vector<FoundMarker> portableFound, vectorFound;
  DetectReport portableReport, vectorReport;
  int markersCompared = 0;
  for (const render::Frame &f : detectionFrames()) {
    for (const PixelFormat format : formats) {
      const LaidOut frame = layOut(f, format, 3);
      detectMarkers(frame.view, DetectOptions{}, portableSpace, portableFound, portableReport,
                    RowKernels::portable);
      markersCompared += static_cast<int>(portableFound.size());
      for (const RowKernels k : vectorSets) {
        SCOPED_TRACE(::testing::Message()
                     << f.width << " x " << f.height << ", format " << static_cast<int>(format)
                     << ", set " << static_cast<int>(k));
        detectMarkers(frame.view, DetectOptions{}, vectorSpace, vectorFound, vectorReport, k);
        expectSameDetection(portableSpace, portableFound, portableReport, vectorSpace, vectorFound,
                            vectorReport);
      }
    }
  }
  // The frames hold markers the detection finds, so the markers themselves
  // were compared, not only empty lists.
  EXPECT_GE(markersCompared, 40);
}

// The paths a 640 x 480 frame of the standard scenes does not take: a frame
// over 2.5 million pixels (its candidate plane the 2 x 2 means) and noisy
// dim frames (the 3 x 3 means), with every vector set as with the portable
// rows: the same planes, noise, thresholds, regions and markers.
TEST(RowKernelChoice, EveryVectorSetSearchesLargeAndNoisyFramesAsThePortableRows) {
  std::vector<RowKernels> vectorSets;
  for (RowKernels k : {RowKernels::sse2, RowKernels::avx2, RowKernels::wasmSimd})
    if (rowKernelsAvailable(k)) vectorSets.push_back(k);
  if (vectorSets.empty()) GTEST_SKIP() << "this build has no vector rows";
  std::vector<render::Frame> frames;
  {
    render::Frame large = render::uniformFrame(2601, 1003, render::grey(230));
    for (int k = 0; k < 6; ++k) {
      const render::Frame m =
          renderPrinted({70.0 + 25 * k, 29.0 * k, 0.05, -0.03, 150, 150, 1.0, 2}).frame;
      for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) large.set(30 + 420 * k + x, 300 + 61 * k + y, m.at(x, y));
    }
    frames.push_back(large);
  }
  for (int k = 0; k < 3; ++k) {
    render::MarkerParams p =
        printedMarker({100.0 + 40 * k, 25.0 * k, 0.04, 0.02, 321, 243, 1.0, 6});
    p.width = 643 - 2 * k, p.height = 481 + k;
    p.ring = render::grey(static_cast<std::uint8_t>(15 + 3 * k));
    p.inside = p.background.colour = render::grey(static_cast<std::uint8_t>(30 + 6 * k));
    frames.push_back(render::renderMarker(p).frame);
  }
  DetectWorkspace portableSpace, vectorSpace;
  std::vector<FoundMarker> portableFound, vectorFound;
  DetectReport portableReport, vectorReport;
  int markersCompared = 0, halved = 0, smoothed = 0;
  for (const render::Frame &f : frames) {
    for (const PixelFormat format : {PixelFormat::rgb8, PixelFormat::gray8}) {
      const LaidOut frame = layOut(f, format, 5);
      detectMarkers(frame.view, DetectOptions{}, portableSpace, portableFound, portableReport,
                    RowKernels::portable);
      markersCompared += static_cast<int>(portableFound.size());
      halved += !portableSpace.candidates.half.pixels.empty();
      smoothed += !portableSpace.candidates.smoothed.pixels.empty();
      for (const RowKernels k : vectorSets) {
        SCOPED_TRACE(::testing::Message()
                     << f.width << " x " << f.height << ", format " << static_cast<int>(format)
                     << ", set " << static_cast<int>(k));
        detectMarkers(frame.view, DetectOptions{}, vectorSpace, vectorFound, vectorReport, k);
        EXPECT_EQ(portableSpace.candidates.half.pixels, vectorSpace.candidates.half.pixels);
        EXPECT_EQ(portableSpace.candidates.smoothed.pixels, vectorSpace.candidates.smoothed.pixels);
        EXPECT_EQ(portableSpace.candidates.noise.level, vectorSpace.candidates.noise.level);
        expectSameDetection(portableSpace, portableFound, portableReport, vectorSpace, vectorFound,
                            vectorReport);
      }
    }
  }
  EXPECT_GE(markersCompared, 12);
  EXPECT_GE(halved, 1);
  EXPECT_GE(smoothed, 1);
}

}  // namespace
}  // namespace ostrel::test
