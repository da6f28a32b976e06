/*
 * Finds the 8-connected regions of pixels darker than their tile's threshold. Each row becomes a
 * bit mask, the mask becomes runs of dark pixels, and touching runs of consecutive rows are merged
 * in a union-find forest kept in the runs' parent fields. A last pass labels each run and sums up
 * boxes and areas. Joining needs the finished rowStart table, and measuring needs all the joins
 * done.
 */
#include "detect/dark_regions.h"

#include <algorithm>
#include <bit>

#include "core/simd.h"

namespace ostrel {

namespace {

// bits = the dark pixels of row y.
void markDarkPixels(const GreyImage &grey, const TileThresholds &tiles, int y, std::uint64_t *bits,
                    bool sse2) {
  const std::uint8_t *row = grey.row(y);
  const std::uint8_t *limits = tiles.threshold.data() + static_cast<std::size_t>(y >> tileShift) *
                                                            static_cast<std::size_t>(tiles.columns);
  const int words = (grey.width + 63) / 64;
  std::fill(bits, bits + words, std::uint64_t{0});
  int x = 0;
#if OSTREL_HAVE_SSE2
  const __m128i zero = _mm_setzero_si128();
  if (sse2) {
    for (; x + 16 <= grey.width; x += 16) {
      const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x));
      // Each limit fills eight byte lanes, so one step of 16 pixels covers two tiles and relies on
      // tiles eight pixels wide.
      const __m128i t =
          _mm_unpacklo_epi64(_mm_set1_epi8(static_cast<char>(limits[x >> tileShift])),
                             _mm_set1_epi8(static_cast<char>(limits[(x >> tileShift) + 1])));
      // g < t exactly where t - g, saturated at 0, is not 0.
      const int light = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(t, g), zero));
      // x is a multiple of 16, so these bits never straddle two words: x = 80 puts them at bit 16
      // of word 1.
      const auto dark = static_cast<std::uint64_t>(~light & 0xFFFF);
      bits[x >> 6] |= dark << (x & 63);
    }
  }
#else
  (void)sse2;
#endif
  for (; x < grey.width; ++x)
    if (row[x] < limits[x >> tileShift]) bits[x >> 6] |= std::uint64_t{1} << (x & 63);
}

// The first position at or after x whose bit equals `set`, or `width`.
int nextBit(const std::uint64_t *bits, int x, int width, bool set) {
  const int words = (width + 63) / 64;
  int w = x >> 6;
  if (w >= words) return width;
  std::uint64_t v = (set ? bits[w] : ~bits[w]) & (~std::uint64_t{0} << (x & 63));
  while (v == 0) {
    if (++w >= words) return width;
    v = set ? bits[w] : ~bits[w];
  }
  // Bits past width are 0, so a run touching the right edge ends there: with width 70 and pixel 69
  // dark, the first clear bit is bit 6 of word 1, which is 70.
  return std::min(width, (w << 6) + std::countr_zero(v));
}

void collectRuns(const GreyImage &grey, const TileThresholds &tiles, DarkRegions &out, bool sse2) {
  out.runs.clear();
  out.rowStart.resize(static_cast<std::size_t>(grey.height) + 1);
  out.rowBits.resize(static_cast<std::size_t>((grey.width + 63) / 64));
  std::uint64_t *bits = out.rowBits.data();
  for (int y = 0; y < grey.height; ++y) {
    out.rowStart[static_cast<std::size_t>(y)] = static_cast<std::int32_t>(out.runs.size());
    markDarkPixels(grey, tiles, y, bits, sse2);
    for (int x = nextBit(bits, 0, grey.width, true); x < grey.width;) {
      const int end = nextBit(bits, x, grey.width, false);
      out.runs.push_back({y, x, end - 1, static_cast<std::int32_t>(out.runs.size())});
      x = nextBit(bits, end, grey.width, true);
    }
  }
  // Closes the last row, so that row y owns the runs from rowStart[y] up to rowStart[y + 1], an
  // empty range if it has no dark pixel.
  out.rowStart[static_cast<std::size_t>(grey.height)] = static_cast<std::int32_t>(out.runs.size());
}

std::int32_t findRoot(std::vector<DarkRun> &runs, std::int32_t i) {
  while (runs[static_cast<std::size_t>(i)].parent != i) {
    DarkRun &r = runs[static_cast<std::size_t>(i)];
    r.parent = runs[static_cast<std::size_t>(r.parent)].parent;  // path halving
    i = r.parent;
  }
  return i;
}

// The root is always the lower index, so a region's root is its first run.
void join(std::vector<DarkRun> &runs, std::int32_t a, std::int32_t b) {
  const std::int32_t ra = findRoot(runs, a), rb = findRoot(runs, b);
  if (ra < rb) runs[static_cast<std::size_t>(rb)].parent = ra;
  if (rb < ra) runs[static_cast<std::size_t>(ra)].parent = rb;
}

// Runs of consecutive rows touch, 8-connected, when their spans overlap
// after widening by one pixel.
void joinRows(DarkRegions &out, int y) {
  std::int32_t i = out.rowStart[static_cast<std::size_t>(y - 1)];
  const std::int32_t iEnd = out.rowStart[static_cast<std::size_t>(y)];
  std::int32_t j = iEnd;
  const std::int32_t jEnd = out.rowStart[static_cast<std::size_t>(y) + 1];
  while (i < iEnd && j < jEnd) {
    const DarkRun &up = out.runs[static_cast<std::size_t>(i)];
    const DarkRun &down = out.runs[static_cast<std::size_t>(j)];
    // A run ending at x = 5 joins one starting at 6 in the next row, a diagonal contact, but not
    // one starting at 7.
    if (up.x1 + 1 >= down.x0 && down.x1 + 1 >= up.x0) join(out.runs, i, j);
    // Leave behind the run that ends first. Runs in one row have a light pixel between them, so
    // the other row's next run starts too far right to touch it; with equal ends this holds for
    // both.
    if (up.x1 < down.x1)
      ++i;
    else
      ++j;
  }
}

void measureRegions(DarkRegions &out) {
  out.regions.clear();
  out.label.resize(out.runs.size());
  for (std::size_t k = 0; k < out.runs.size(); ++k) {
    const auto i = static_cast<std::int32_t>(k);
    const std::int32_t root = findRoot(out.runs, i);
    const DarkRun &run = out.runs[k];
    const std::int64_t length = run.x1 - run.x0 + 1;
    // A root has the lowest index of its region, so its label exists before the other runs copy
    // it, and its row stays the region's top.
    if (root == i) {
      out.label[k] = static_cast<std::int32_t>(out.regions.size());
      out.regions.push_back({run.x0, run.y, run.x0, run.y, run.x1, run.y, length});
      continue;
    }
    out.label[k] = out.label[static_cast<std::size_t>(root)];
    DarkRegion &r = out.regions[static_cast<std::size_t>(out.label[k])];
    r.minX = std::min(r.minX, run.x0);
    r.maxX = std::max(r.maxX, run.x1);
    r.maxY = std::max(r.maxY, run.y);
    r.area += length;
  }
}

}  // namespace

void findDarkRegions(const GreyImage &grey, const TileThresholds &tiles, DarkRegions &out,
                     RowKernels kernels) {
  collectRuns(grey, tiles, out, runsSse2(kernels));
  for (int y = 1; y < grey.height; ++y) joinRows(out, y);
  measureRegions(out);
}

}  // namespace ostrel
