#include "detect/detect_markers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/geometry.h"
#include "core/marker_design.h"
#include "detect/candidate_plane.h"
#include "detect/edge_refine.h"
#include "detect/marker_check.h"
#include "detect/quad_fit.h"

namespace ostrel {

namespace {

// The smallest region worth a look: a marker's outer outline this wide in
// its narrower extent is already too small to read its dot.
constexpr int minimumRegionSide = 12;
constexpr double minimumMarkerSide = 12.0;
// The fixed charge for each candidate on top of its outline steps and grey
// samples: fitting, line fits and the check.
constexpr std::int64_t candidateCharge = 256;
// Joining a run into its region costs about as much time as sixteen pixels.
constexpr std::int64_t runCost = 16;
// The check's grey samples (about a hundred).
constexpr std::int64_t checkCharge = 800;
// Reading the id, when the check gets that far (a marker that may still
// score above 0): its grey samples (the edge
// profiles that measure the blur, the cells and the margin: about 700) and
// the decoding, which takes about as long as 30,000 pixels of the frame's
// passes.
constexpr std::int64_t idReadingCharge = 8 * 700 + 30000;

bool worthTracing(const DarkRegion &r, int width, int height) {
  const int w = r.maxX - r.minX + 1, h = r.maxY - r.minY + 1;
  if (std::min(w, h) < minimumRegionSide) return false;
  // The marker's ring needs its quiet zone round it, so a region touching
  // the border is not one; tracing also relies on a light frame round it.
  if (r.minX < 1 || r.minY < 1 || r.maxX > width - 2 || r.maxY > height - 2) return false;
  // A ring covers three quarters of its outline, or less when tilted; a
  // region covering only a sliver of its extent is a line or a curve.
  return r.area * 8 >= static_cast<std::int64_t>(w) * h;
}

// The shortest reach of the two passes across a side.
struct ReachFloor {
  double wide, narrow;
};
// Blur of up to 2 px spreads the outline's step over about 4 px either side.
// A profile ending on that slope sees neither the ring's nor the paper's
// level at its ends, and its half-level crossing is pulled towards the
// rough side, which costs small markers most. So the outer sides are
// searched at least that far whatever the marker's size.
constexpr ReachFloor outerFloor{4.5, 4.0};
// The inner edges keep a shorter reach, which places them better on printed
// markers (docs/detection-design.md gives the figures of both floors).
constexpr ReachFloor innerFloor{3.0, 2.5};

// Two passes: the first finds the edges near the rough outline, the second
// searches a narrower band round the first result.
bool refineTwice(const GreyImage &grey, EdgeStep step, double side, ReachFloor floor, Quad &quad,
                 EdgeScratch &scratch, std::int64_t &work) {
  const double wide = std::clamp(0.07 * side, floor.wide, 8.0);
  const double narrow = std::clamp(0.05 * side, floor.narrow, 5.0);
  return refineQuad(grey, step, wide, quad, scratch, work) &&
         refineQuad(grey, step, narrow, quad, scratch, work);
}

Quad predictedInner(const Quad &outer) {
  const Homography h = unitSquareTo(outer);
  const double t = markerDesign.ringWidth;
  return {{h.apply(t, t), h.apply(t, 1 - t), h.apply(1 - t, 1 - t), h.apply(1 - t, t)}};
}

FoundMarker markerFrom(const Quad &outer, const Quad &inner, int dotCorner, double score, int id) {
  FoundMarker m{};
  for (int i = 0; i < 4; ++i) {
    const int k = (i + dotCorner) & 3;
    m.outer[i][0] = static_cast<float>(outer.corner[k].x);
    m.outer[i][1] = static_cast<float>(outer.corner[k].y);
    m.inner[i][0] = static_cast<float>(inner.corner[k].x);
    m.inner[i][1] = static_cast<float>(inner.corner[k].y);
  }
  m.score = static_cast<float>(score);
  m.id = id;
  return m;
}

// The marker behind one dark region of the candidate plane, if it is one:
// the outline and the rough quadrilateral on the candidate plane, everything
// after them on the full-resolution grey plane. `frameStats` is what the
// frame passes measured (its noise), for the judging stages.
bool examineRegion(const GreyImage &grey, const CandidatePlane &candidates,
                   [[maybe_unused]] const FrameStatistics &frameStats, const DarkRegion &region,
                   DetectWorkspace &ws, float minScore, FoundMarker &out, std::int64_t &work) {
  const std::size_t maxSteps =
      3 * static_cast<std::size_t>(region.maxX - region.minX + region.maxY - region.minY + 2) + 16;
  std::int64_t steps = 0;
  const bool closed = traceOutline(*candidates.grey, *candidates.tiles, region.startX,
                                   region.startY, maxSteps, ws.outline, steps);
  work += steps;
  Quad rough;
  if (!closed || !fitQuad(ws.outline, ws.quadFit, rough)) return false;
  Quad outer = frameQuad(candidates, rough);
  const double side = meanSide(outer);
  work += checkCharge / 2;
  if (side < minimumMarkerSide || !mayBeMarker(grey, outer)) return false;
  if (!refineTwice(grey, EdgeStep::darkToLight, side, outerFloor, outer, ws.edges, work))
    return false;
  Quad inner = predictedInner(outer);
  if (!refineTwice(grey, EdgeStep::lightToDark, side * markerDesign.innerSide(), innerFloor, inner,
                   ws.edges, work))
    return false;
  const MarkerCheck check = checkMarker(grey, outer, inner);
  work += checkCharge + (check.cells.cellPixels > 0 ? idReadingCharge : 0);
  // The host sees the score as a float: judge that one, so that a marker
  // reported with score s is kept by a minimum score of s.
  if (check.dotCorner < 0 || !(static_cast<float>(check.score) >= minScore)) return false;
  out = markerFrom(outer, inner, check.dotCorner, check.score, check.id);
  out.cells = check.cells;
  return true;
}

bool insideOuter(const FoundMarker &m, double x, double y) {
  for (int k = 0; k < 4; ++k) {
    const Vec2 a{m.outer[k][0], m.outer[k][1]}, b{m.outer[(k + 1) & 3][0], m.outer[(k + 1) & 3][1]};
    if (cross(b - a, Vec2{x, y} - a) > 0) return false;
  }
  return true;
}

Vec2 centreOfOuter(const FoundMarker &m) {
  Quad outer;
  for (int k = 0; k < 4; ++k) outer.corner[k] = {m.outer[k][0], m.outer[k][1]};
  return centreOf(outer);
}

// Best first; of two markers whose outlines hold each other's centre, only
// the better one.
void orderFound(std::vector<FoundMarker> &found) {
  for (std::size_t i = 1; i < found.size(); ++i)
    for (std::size_t j = i; j > 0 && found[j].score > found[j - 1].score; --j)
      std::swap(found[j], found[j - 1]);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    bool overlaps = false;
    const Vec2 c = centreOfOuter(found[i]);
    for (std::size_t j = 0; j < kept && !overlaps; ++j)
      overlaps = insideOuter(found[j], c.x, c.y) ||
                 insideOuter(found[i], centreOfOuter(found[j]).x, centreOfOuter(found[j]).y);
    if (!overlaps) found[kept++] = found[i];
  }
  found.resize(kept);
}

}  // namespace

std::int64_t workBudgetFor(std::int64_t workBudget, std::int64_t pixels) {
  if (workBudget >= 0) return workBudget;
  // -workBudget units per pixel; a product past what the count can hold is
  // never reached.
  const std::int64_t limit = std::numeric_limits<std::int64_t>::max();
  if (workBudget < -(limit / std::max<std::int64_t>(pixels, 1))) return 0;
  return -workBudget * pixels;
}

void detectMarkers(const ImageView &frame, const DetectOptions &options, DetectWorkspace &ws,
                   std::vector<FoundMarker> &found, DetectReport &report, RowKernels kernels) {
  report = DetectReport{};
  found.clear();
  convertToGrey(frame, ws.grey, kernels);
  FrameStatistics frameStats;
  const CandidatePlane candidates =
      buildCandidatePlane(ws.grey, ws.candidates, ws.tiles, frameStats, kernels);
  findDarkRegions(*candidates.grey, ws.tiles, ws.regions, kernels);
  const std::int64_t pixels = static_cast<std::int64_t>(frame.width) * frame.height;
  const std::int64_t budget = workBudgetFor(options.workBudget, pixels);
  std::int64_t work = pixels + runCost * static_cast<std::int64_t>(ws.regions.runs.size());
  for (const DarkRegion &region : ws.regions.regions) {
    if (!worthTracing(region, candidates.grey->width, candidates.grey->height)) continue;
    if (budget > 0 && work >= budget) {
      report.budgetSpent = true;
      break;
    }
    ++report.candidates;
    work += candidateCharge;
    FoundMarker m;
    if (examineRegion(ws.grey, candidates, frameStats, region, ws, options.minScore, m, work))
      found.push_back(m);
  }
  orderFound(found);
  report.found = static_cast<int>(found.size());
  report.work = work;
}

}  // namespace ostrel
