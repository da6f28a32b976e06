#include "detect/light_holes.h"

#include <algorithm>

namespace ostrel {

namespace {

std::int32_t findRoot(std::vector<LightRun> &runs, std::int32_t i) {
  while (runs[static_cast<std::size_t>(i)].parent != i) {
    LightRun &r = runs[static_cast<std::size_t>(i)];
    r.parent = runs[static_cast<std::size_t>(r.parent)].parent;  // path halving
    i = r.parent;
  }
  return i;
}

// The root is always the lower index, so a region's root is its first run.
void join(std::vector<LightRun> &runs, std::int32_t a, std::int32_t b) {
  const std::int32_t ra = findRoot(runs, a), rb = findRoot(runs, b);
  if (ra < rb) runs[static_cast<std::size_t>(rb)].parent = ra;
  if (rb < ra) runs[static_cast<std::size_t>(ra)].parent = rb;
}

void collectLightRuns(const DarkRegions &dark, int width, int height, LightHoles &out) {
  out.runs.clear();
  out.rowStart.resize(static_cast<std::size_t>(height) + 1);
  for (int y = 0; y < height; ++y) {
    out.rowStart[static_cast<std::size_t>(y)] = static_cast<std::int32_t>(out.runs.size());
    int next = 0;  // the first pixel not yet covered by a run
    for (std::int32_t k = dark.rowStart[static_cast<std::size_t>(y)];
         k < dark.rowStart[static_cast<std::size_t>(y) + 1]; ++k) {
      const DarkRun &d = dark.runs[static_cast<std::size_t>(k)];
      if (d.x0 > next)
        out.runs.push_back({y, next, d.x0 - 1, static_cast<std::int32_t>(out.runs.size())});
      next = d.x1 + 1;
    }
    if (next < width)
      out.runs.push_back({y, next, width - 1, static_cast<std::int32_t>(out.runs.size())});
  }
  out.rowStart[static_cast<std::size_t>(height)] = static_cast<std::int32_t>(out.runs.size());
}

// Light runs of consecutive rows touch, 4-connected, when their spans share
// a column.
void joinRows(LightHoles &out, int y) {
  std::int32_t i = out.rowStart[static_cast<std::size_t>(y - 1)];
  const std::int32_t iEnd = out.rowStart[static_cast<std::size_t>(y)];
  std::int32_t j = iEnd;
  const std::int32_t jEnd = out.rowStart[static_cast<std::size_t>(y) + 1];
  while (i < iEnd && j < jEnd) {
    const LightRun &up = out.runs[static_cast<std::size_t>(i)];
    const LightRun &down = out.runs[static_cast<std::size_t>(j)];
    if (up.x1 >= down.x0 && down.x1 >= up.x0) join(out.runs, i, j);
    if (up.x1 < down.x1)
      ++i;
    else
      ++j;
  }
}

}  // namespace

void findLightHoles(const DarkRegions &dark, int width, int height, LightHoles &out) {
  collectLightRuns(dark, width, height, out);
  for (int y = 1; y < height; ++y) joinRows(out, y);
  // Roots come first in their regions: one pass in run order gives each
  // region its entry when its root is reached and adds every later run to
  // it; a region reaching the border is open, no hole.
  const std::size_t n = out.runs.size();
  out.label.resize(n);
  out.regions.clear();
  for (std::size_t k = 0; k < n; ++k) {
    const auto root = static_cast<std::size_t>(findRoot(out.runs, static_cast<std::int32_t>(k)));
    const LightRun &r = out.runs[k];
    const bool border = r.x0 == 0 || r.x1 == width - 1 || r.y == 0 || r.y == height - 1;
    const std::int64_t length = r.x1 - r.x0 + 1;
    if (root == k) {
      out.label[k] = static_cast<std::int32_t>(out.regions.size());
      out.regions.push_back({{r.x0, r.y, r.x0, r.y, r.x1, r.y, length}, border});
      continue;
    }
    out.label[k] = out.label[root];
    LightRegion &g = out.regions[static_cast<std::size_t>(out.label[k])];
    g.extent.minX = std::min(g.extent.minX, r.x0);
    g.extent.maxX = std::max(g.extent.maxX, r.x1);
    g.extent.maxY = r.y;
    g.extent.area += length;
    g.open = g.open || border;
  }
  out.holes.clear();
  for (const LightRegion &g : out.regions)
    if (!g.open) out.holes.push_back(g.extent);
}

std::int32_t enclosingRegion(const DarkRegions &dark, const Hole &hole) {
  const auto row = static_cast<std::size_t>(hole.startY);
  const auto first = dark.runs.begin() + dark.rowStart[row];
  const auto last = dark.runs.begin() + dark.rowStart[row + 1];
  // Runs of a row are in order of x: the last one ending before the hole.
  const auto after = std::lower_bound(first, last, hole.startX,
                                      [](const DarkRun &r, std::int32_t x) { return r.x1 < x; });
  if (after == first) return -1;
  const DarkRun &left = *(after - 1);
  if (left.x1 != hole.startX - 1) return -1;
  return dark.label[static_cast<std::size_t>(&left - dark.runs.data())];
}

}  // namespace ostrel
