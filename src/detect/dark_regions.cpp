#include "detect/dark_regions.h"

#include <algorithm>

namespace ostrel {

namespace {

void collectRuns(const GreyImage &grey, const TileThresholds &tiles, DarkRegions &out) {
  out.runs.clear();
  out.rowStart.resize(static_cast<std::size_t>(grey.height) + 1);
  for (int y = 0; y < grey.height; ++y) {
    out.rowStart[static_cast<std::size_t>(y)] = static_cast<std::int32_t>(out.runs.size());
    const std::uint8_t *row = grey.row(y);
    const std::uint8_t *limits =
        tiles.threshold.data() +
        static_cast<std::size_t>(y >> tileShift) * static_cast<std::size_t>(tiles.columns);
    int runStart = -1;
    for (int x = 0; x < grey.width; ++x) {
      const bool dark = row[x] < limits[x >> tileShift];
      if (dark && runStart < 0) runStart = x;
      if (!dark && runStart >= 0) {
        out.runs.push_back({y, runStart, x - 1, static_cast<std::int32_t>(out.runs.size())});
        runStart = -1;
      }
    }
    if (runStart >= 0)
      out.runs.push_back({y, runStart, grey.width - 1, static_cast<std::int32_t>(out.runs.size())});
  }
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
    if (up.x1 + 1 >= down.x0 && down.x1 + 1 >= up.x0) join(out.runs, i, j);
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

void findDarkRegions(const GreyImage &grey, const TileThresholds &tiles, DarkRegions &out) {
  collectRuns(grey, tiles, out);
  for (int y = 1; y < grey.height; ++y) joinRows(out, y);
  measureRegions(out);
}

}  // namespace ostrel
