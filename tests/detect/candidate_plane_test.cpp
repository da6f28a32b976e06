// The candidate plane: the 2 x 2 means of large frames, the 3 x 3 means of
// noisy ones, the noise estimate that decides, and what they are for: a dim
// or faded ring found as one quadrilateral, large frames searched on their
// means with the corners measured at full resolution, and small markers in
// large frames down to the sizes the interface states.
#include "detect/candidate_plane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "detect/box_smooth.h"
#include "detect/half_plane.h"
#include "detect/noise_estimate.h"
#include "detect/outline_trace.h"
#include "detect/quad_fit.h"
#include "grey_canvas.h"
#include "printed_frames.h"

namespace ostrel::test {
namespace {

const RowKernels planeKernels[] = {RowKernels::portable, RowKernels::sse2};

// Grey planes of odd sizes: noise, smooth gradients, sharp shapes, and the
// narrowest ones the passes take.
std::vector<GreyImage> oddPlanes() {
  std::vector<GreyImage> planes;
  render::Random random(17);
  const int sizes[][2] = {{1, 1},   {2, 2},  {3, 2},   {2, 7},    {17, 3},  {33, 17},
                          {47, 48}, {63, 5}, {64, 64}, {65, 33},  {129, 9}, {250, 61},
                          {31, 1},  {1, 40}, {96, 2},  {161, 97}, {16, 16}, {15, 31}};
  for (const auto &size : sizes) {
    for (int kind = 0; kind < 3; ++kind) {
      GreyImage g{size[0], size[1], std::vector<std::uint8_t>(size_t(size[0]) * size[1])};
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
          double v = 0;
          if (kind == 0) v = random.uniform(0, 256);
          if (kind == 1) v = 40 + 3.1 * x + 1.7 * y + random.uniform(-6, 6);
          if (kind == 2) v = ((x / 5 + y / 3) % 2 ? 250 : 3);
          g.pixels[size_t(y) * g.width + x] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
        }
      planes.push_back(g);
    }
  }
  return planes;
}

// Each pixel of the half plane is the rounded mean of the 2 x 2 block of the
// full plane whose centre is where framePoint puts it: the pixels half a
// pixel either side of that point.
TEST(HalfPlane, EveryPixelIsTheRoundedMeanOfTheBlockFramePointCentresIt) {
  CandidatePlane scaled;
  scaled.scale = 2;
  for (const GreyImage &g : oddPlanes()) {
    if (g.width < 2 || g.height < 2) continue;
    SCOPED_TRACE(::testing::Message() << g.width << " x " << g.height);
    for (const RowKernels k : planeKernels) {
      GreyImage half;
      halvePlane(g, half, k);
      ASSERT_EQ(half.width, g.width / 2);
      ASSERT_EQ(half.height, g.height / 2);
      for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x) {
          const Vec2 c = framePoint(scaled, {double(x), double(y)});
          const int x0 = static_cast<int>(c.x - 0.5), y0 = static_cast<int>(c.y - 0.5);
          ASSERT_EQ(x0 + 0.5, c.x);
          ASSERT_EQ(y0 + 0.5, c.y);
          const int sum = g.at(x0, y0) + g.at(x0 + 1, y0) + g.at(x0, y0 + 1) + g.at(x0 + 1, y0 + 1);
          ASSERT_EQ(half.at(x, y), (sum + 2) / 4) << x << ", " << y;
        }
    }
  }
}

TEST(BoxSmooth, EveryPixelIsTheRoundedMeanOfItsThreeByThreeNeighbourhood) {
  std::vector<std::uint16_t> scratch;
  for (const GreyImage &g : oddPlanes()) {
    SCOPED_TRACE(::testing::Message() << g.width << " x " << g.height);
    for (const RowKernels k : planeKernels) {
      GreyImage smooth;
      boxSmooth(g, smooth, scratch, k);
      ASSERT_EQ(smooth.width, g.width);
      ASSERT_EQ(smooth.height, g.height);
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
          int sum = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              sum += g.at(std::clamp(x + dx, 0, g.width - 1), std::clamp(y + dy, 0, g.height - 1));
          ASSERT_EQ(smooth.at(x, y), (sum + 4) / 9) << x << ", " << y;
        }
    }
  }
}

// A flat grey plane with Gaussian noise of deviation sigma added to every
// pixel, a smooth ramp under it when asked, and sharp bars over `edges` of
// its tile columns.
GreyImage noisyPlane(int w, int h, double level, double sigma, bool ramp, double edges,
                     std::uint64_t seed) {
  render::Random random(seed);
  GreyImage g{w, h, std::vector<std::uint8_t>(size_t(w) * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double v = level + sigma * random.normal() + (ramp ? 0.15 * (x + y) : 0.0);
      if (edges > 0 && (x / 8) % static_cast<int>(1 / edges) == 0 && (x % 8) < 4) v -= 60;
      g.pixels[size_t(y) * w + x] =
          static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
    }
  return g;
}

// The frame's noise is the deviation of one pixel's grey level, within a
// tenth whatever the level and with a gradient under the noise, and within
// a sixth with sharp edges through a fifth of the tiles.
TEST(NoiseEstimate, TellsTheDeviationOfThePixelsNoise) {
  struct Case {
    double level, sigma;
    bool ramp;
    double edges;
  };
  const Case cases[] = {{128, 2, false, 0}, {128, 4, false, 0},   {30, 8, false, 0},
                        {120, 5, true, 0},  {128, 3, false, 0.2}, {90, 6, true, 0.2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << ", sigma " << c.sigma);
    const GreyImage g = noisyPlane(320, 240, c.level, c.sigma, c.ramp, c.edges, 5);
    NoiseGrid noise;
    estimateNoise(g, noise);
    EXPECT_NEAR(frameNoiseLevel(noise), c.sigma, (c.edges > 0 ? 1 / 6.0 : 0.1) * c.sigma);
  }
  // No noise: a flat plane and a ramp read none.
  for (const bool ramp : {false, true}) {
    NoiseGrid noise;
    estimateNoise(noisyPlane(200, 100, 120, 0, ramp, 0, 1), noise);
    EXPECT_LT(frameNoiseLevel(noise), 0.6);
  }
}

TEST(CandidatePlane, ItsScaleFollowsTheFramesSize) {
  struct Case {
    int width, height, scale;
  };
  const Case cases[] = {{1, 1, 1},       {640, 480, 1},   {1920, 1080, 1}, {1920, 1302, 1},
                        {1920, 1303, 2}, {2560, 1440, 2}, {3840, 2160, 2}, {4032, 3024, 2},
                        {7680, 4320, 2}, {65535, 38, 1},  {65535, 39, 2},  {65535, 65535, 2}};
  for (const Case &c : cases)
    EXPECT_EQ(candidateScale(c.width, c.height), c.scale) << c.width << " x " << c.height;
}

// The rough quadrilaterals of the candidate stage, in frame coordinates:
// each dark region clear of the border and at least 12 pixels of the plane
// across, traced and fitted on the candidate plane.
struct CandidateStage {
  DetectWorkspace ws;
  FrameStatistics stats;
  CandidatePlane plane;
  std::vector<Quad> quads;
};

void runCandidateStage(const ImageView &view, CandidateStage &c) {
  convertToGrey(view, c.ws.grey);
  c.plane = buildCandidatePlane(c.ws.grey, c.ws.candidates, c.ws.tiles, c.stats);
  findDarkRegions(*c.plane.grey, c.ws.tiles, c.ws.regions);
  c.quads.clear();
  for (const DarkRegion &r : c.ws.regions.regions) {
    const int w = r.maxX - r.minX + 1, h = r.maxY - r.minY + 1;
    if (std::min(w, h) < 12 || r.minX < 1 || r.minY < 1 || r.maxX > c.plane.grey->width - 2 ||
        r.maxY > c.plane.grey->height - 2)
      continue;
    std::int64_t steps = 0;
    Quad q;
    if (traceOutline(*c.plane.grey, c.ws.tiles, r.startX, r.startY, 3 * size_t(w + h) + 16,
                     c.ws.outline, steps) &&
        fitQuad(c.ws.outline, c.ws.quadFit, q))
      c.quads.push_back(frameQuad(c.plane, q));
  }
}

// The largest distance of a quadrilateral's corners from the truth's, over
// the four turns of its corner order.
double roughError(const Quad &q, const std::array<render::PointF, 4> &truth) {
  double best = 1e9;
  for (int turn = 0; turn < 4; ++turn) {
    double worst = 0;
    for (int k = 0; k < 4; ++k)
      worst = std::max(worst, std::hypot(q.corner[(k + turn) & 3].x - truth[k].x,
                                         q.corner[(k + turn) & 3].y - truth[k].y));
    best = std::min(best, worst);
  }
  return best;
}

double nearestRough(const CandidateStage &c, const std::array<render::PointF, 4> &truth) {
  double best = 1e9;
  for (const Quad &q : c.quads) best = std::min(best, roughError(q, truth));
  return best;
}

// A printed marker whose paper and ring are at the given grey levels (the
// dot black, or at the ring's level when faded), blurred, its grey plane
// with Gaussian noise of deviation `sigma` on every pixel: a GRAY8 frame.
struct GreyMarker {
  GreyCanvas canvas;
  render::MarkerTruth truth;
};

GreyMarker greyMarker(const Pose &pose, int paper, int ring, int dot, double sigma,
                      std::uint64_t seed) {
  render::MarkerParams p = printedMarker(pose);
  p.ring = render::grey(static_cast<std::uint8_t>(ring));
  p.inside = p.background.colour = render::grey(static_cast<std::uint8_t>(paper));
  p.dotColour = render::grey(static_cast<std::uint8_t>(dot));
  const render::MarkerFrame m = render::renderMarker(p);
  GreyMarker out{GreyCanvas(m.frame.width, m.frame.height, 0), m.truth};
  render::Random random(seed);
  for (int y = 0; y < m.frame.height; ++y)
    for (int x = 0; x < m.frame.width; ++x) {
      const double v = m.frame.at(x, y).g + sigma * random.normal();
      out.canvas.set(x, y, static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0)));
    }
  return out;
}

// A marker in very dim light, its paper at grey 25-30 and its ring half of
// that, under noise of deviation 8 (the paper's level is three of them):
// darkness is decided on the 3 x 3 means, and the ring stays one region,
// traced into the marker's quadrilateral, which the noisy paper round it
// does not join.
TEST(CandidatePlane, ADimNoisyRingIsOneQuadrilateral) {
  int seen = 0;
  for (int k = 0; k < 6; ++k) {
    const int paper = 25 + k;
    const Pose pose{90.0 + 25 * k, 17.0 + 31 * k, 0.05, -0.04, 320, 240, 1.0};
    const GreyMarker m = greyMarker(pose, paper, paper / 2, 0, 8.0, 40 + k);
    SCOPED_TRACE(::testing::Message() << "paper " << paper << ", side " << pose.side);
    CandidateStage c;
    runCandidateStage(m.canvas.view(), c);
    EXPECT_GT(c.stats.noiseSigma, 6.5);
    EXPECT_EQ(c.plane.grey, &c.ws.candidates.smoothed);
    EXPECT_LT(nearestRough(c, m.truth.outer), std::max(3.0, 0.04 * pose.side));
    seen += nearestRough(c, m.truth.outer) < std::max(3.0, 0.04 * pose.side);
  }
  EXPECT_EQ(seen, 6);
}

// A plain surface under heavy noise (deviation 16 at grey 60): the means of
// its 8 x 8 tiles scatter by about 10 levels round a tile, past the floors
// of 8 levels and an eighth of the bright level. Even on the 3 x 3 means
// that spread is under four of the neighbourhood's noise deviations, so no
// tile places a threshold: no pixel is dark, where thresholds halfway
// between the scattered means would split the noise into thousands of
// specks.
TEST(CandidatePlane, ThresholdsFollowTheNoise) {
  render::Random random(8);
  GreyCanvas canvas(320, 240, 0);
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x)
      canvas.set(
          x, y,
          static_cast<std::uint8_t>(std::clamp(std::round(60 + 16 * random.normal()), 0.0, 255.0)));
  CandidateStage c;
  runCandidateStage(canvas.view(), c);
  EXPECT_NEAR(c.stats.noiseSigma, 16, 1.6);
  int spreadPastFloors = 0;
  for (int ty = 1; ty + 1 < c.ws.tiles.rows; ++ty)
    for (int tx = 1; tx + 1 < c.ws.tiles.columns; ++tx) {
      int lo = 255, hi = 0;
      for (int y = ty - 1; y <= ty + 1; ++y)
        for (int x = tx - 1; x <= tx + 1; ++x) {
          const int m = c.ws.tiles.means[size_t(y) * c.ws.tiles.columns + x];
          lo = std::min(lo, m), hi = std::max(hi, m);
        }
      spreadPastFloors += hi - lo >= 8 && hi - lo >= hi / 8;
    }
  EXPECT_GT(spreadPastFloors, 100);
  EXPECT_EQ(c.ws.regions.runs.size(), 0u);
}

// A faded print: the ring and the dot at 85 % of the paper, 15 % darker,
// on paper from 170 to 250 and under the standard scenes' noise.
TEST(CandidatePlane, AFadedRingIsOneQuadrilateral) {
  for (int k = 0; k < 6; ++k) {
    const int paper = 170 + 16 * k;
    const int ring = static_cast<int>(0.85 * paper + 0.5);
    const Pose pose{60.0 + 30 * k, -20.0 + 37 * k, 0.04, 0.05, 320, 240, 1.2};
    const GreyMarker m = greyMarker(pose, paper, ring, ring, 2.0, 60 + k);
    SCOPED_TRACE(::testing::Message() << "paper " << paper << ", side " << pose.side);
    CandidateStage c;
    runCandidateStage(m.canvas.view(), c);
    EXPECT_LT(nearestRough(c, m.truth.outer), std::max(3.0, 0.04 * pose.side));
  }
}

// Dim light that the check already judges: paper at grey 45, the ring at
// half of it, noise of deviation 3 to 5; found with corners within a
// fraction of a pixel.
TEST(CandidatePlane, AMarkerInDimLightIsFound) {
  for (int k = 0; k < 4; ++k) {
    const Pose pose{110.0 + 30 * k, 40.0 * k, 0.03, -0.05, 320, 240, 1.0};
    const GreyMarker m = greyMarker(pose, 45, 22, 0, 3.0 + 0.6 * k, 80 + k);
    SCOPED_TRACE(::testing::Message() << "side " << pose.side);
    DetectWorkspace ws;
    std::vector<FoundMarker> found;
    DetectReport report;
    detectMarkers(m.canvas.view(), DetectOptions{}, ws, found, report);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_LT(cornerError(found[0], m.truth), 0.6);
  }
}

// The same marker searched at full resolution in a small frame and on the
// 2 x 2 means in a large frame it is pasted into: the rough corners lie
// within a few pixels (of the plane they were traced on: the means are
// twice as coarse), and the corners reported, which both measure on the
// full-resolution plane, agree to a few hundredths.
TEST(CandidatePlane, TheTwoByTwoMeansFindTheCornersTheFullPlaneFinds) {
  for (int k = 0; k < 5; ++k) {
    const Pose pose{70.0 + 40 * k, 11.0 + 23 * k, 0.04, -0.03, 250.3, 240.6, 0.9, 1.5};
    const GreyMarker m = greyMarker(pose, 235, 118, 0, 1.5, 90 + k);
    const int offsetX = 1201 + 2 * k, offsetY = 707 + k;  // odd and even offsets
    GreyCanvas large(2600, 1600, 235);
    for (int y = 0; y < m.canvas.height; ++y)
      for (int x = 0; x < m.canvas.width; ++x)
        large.set(x + offsetX, y + offsetY, m.canvas.pixels[size_t(y) * m.canvas.width + x]);
    SCOPED_TRACE(::testing::Message() << "side " << pose.side);

    CandidateStage small, big;
    runCandidateStage(m.canvas.view(), small);
    runCandidateStage(large.view(), big);
    ASSERT_EQ(small.plane.scale, 1);
    ASSERT_EQ(big.plane.scale, 2);
    std::array<render::PointF, 4> shifted = m.truth.outer;
    for (render::PointF &p : shifted) p.x += offsetX, p.y += offsetY;
    EXPECT_LT(nearestRough(small, m.truth.outer), 3.0);
    EXPECT_LT(nearestRough(big, shifted), 4.0);

    DetectWorkspace ws;
    std::vector<FoundMarker> inSmall, inLarge;
    DetectReport report;
    detectMarkers(m.canvas.view(), DetectOptions{}, ws, inSmall, report);
    detectMarkers(large.view(), DetectOptions{}, ws, inLarge, report);
    ASSERT_EQ(inSmall.size(), 1u);
    ASSERT_EQ(inLarge.size(), 1u);
    for (int i = 0; i < 4; ++i)
      for (int c = 0; c < 2; ++c) {
        const float shift = c == 0 ? float(offsetX) : float(offsetY);
        EXPECT_NEAR(inLarge[0].outer[i][c] - shift, inSmall[0].outer[i][c], 0.03);
        EXPECT_NEAR(inLarge[0].inner[i][c] - shift, inSmall[0].inner[i][c], 0.03);
      }
    EXPECT_LT(cornerError(inSmall[0], m.truth), 0.3);
  }
}

// The smallest markers the interface states for each scale of the candidate
// plane (include/ostrel/detector.h): 20 px at full resolution, 24 px on the
// 2 x 2 means (frames over 2.5 million pixels), in twelve turns, sharp
// markers pasted into a white frame.
TEST(CandidatePlane, FindsTheSmallestMarkersStatedForEachScale) {
  struct Case {
    int width, height, side;
  };
  for (const Case c : {Case{640, 480, 20}, Case{3840, 2160, 24}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << ", side " << c.side);
    GreyCanvas frame(c.width, c.height, 255);
    std::vector<render::MarkerTruth> truths;
    for (int k = 0; k < 12; ++k) {
      const GreyMarker m = greyMarker(
          {double(c.side), 7.5 * k, 0, 0, 50.3 + 0.1 * k, 50.6 - 0.07 * k, 0.8}, 255, 128, 0, 0, 1);
      const int x0 = 20 + 120 * (k % 5), y0 = 100 + 137 * (k / 5);
      for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
          frame.set(x0 + x, y0 + y, m.canvas.pixels[size_t(y) * m.canvas.width + x]);
      render::MarkerTruth t = m.truth;
      for (auto *corners : {&t.outer, &t.inner})
        for (render::PointF &p : *corners) p.x += x0, p.y += y0;
      truths.push_back(t);
    }
    DetectWorkspace ws;
    std::vector<FoundMarker> found;
    DetectReport report;
    detectMarkers(frame.view(), DetectOptions{}, ws, found, report);
    EXPECT_EQ(found.size(), truths.size());
    for (const render::MarkerTruth &t : truths) {
      double nearest = 1e9;
      for (const FoundMarker &f : found) nearest = std::min(nearest, cornerError(f, t));
      EXPECT_LT(nearest, 1.0);
    }
  }
}

}  // namespace
}  // namespace ostrel::test
