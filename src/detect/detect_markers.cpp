#include "detect/detect_markers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/geometry.h"
#include "core/marker_design.h"
#include "detect/candidate_plane.h"
#include "detect/edge_refine.h"
#include "detect/hidden_side.h"
#include "detect/light_holes.h"
#include "detect/marker_check.h"
#include "detect/quad_fit.h"
#include "detect/quad_from_sides.h"

namespace ostrel {

namespace {

// The smallest region worth a look: a marker's outer outline this wide in
// its narrower extent is already too small to read its dot.
constexpr int minimumRegionSide = 12;
constexpr double minimumMarkerSide = 12.0;
// A region the frame's border cuts is looked at when its extent is at most
// this share of the frame's smaller side (the sweep's largest markers span
// up to 0.9 of it turned by 45 degrees).
constexpr double largestCutShare = 0.95;
// A marker the frame's border cuts has its hidden corners where its sides'
// lines meet beyond the border: a side cut off at up to a fifth of the
// square puts them that far out, a corner cut off with a sixth of the
// square's area its tip about 0.4 of the side out. Corners further out than
// half the marker's side come from sides that barely cross, not from a
// marker.
constexpr double farthestOutside = 0.5;
// Profiles along one side in the first of the two passes (the second takes
// up to 40).
constexpr int firstPassProfiles = 20;
// Its inner square is half as wide.
constexpr int minimumHoleSide = minimumRegionSide / 2;
// The first pass over the outer sides guessed from a hole reaches this part
// of the side either way.
constexpr double holeReachShare = 0.08;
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

bool touchesBorder(const DarkRegion &r, int width, int height) {
  return r.minX < 1 || r.minY < 1 || r.maxX > width - 2 || r.maxY > height - 2;
}

// Regions cut by the frame's border are traced too: a marker at the edge
// keeps most of its sides in view.
bool worthTracing(const DarkRegion &r) {
  const int w = r.maxX - r.minX + 1, h = r.maxY - r.minY + 1;
  if (std::min(w, h) < minimumRegionSide) return false;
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
// searches a narrower band round the first result. `hidden` is the side the
// frame's border hides (or -1); with `mayHide` a side almost wholly outside
// the frame becomes it. The first pass reaches `firstReach` pixels at least
// (an outline whose place is not yet known well).
struct TwoPasses {
  int hidden = -1;
  bool mayHide = false;
  double firstReach = 0;
  bool mayOcclude = false;     // a side an occluder covers may keep its rough line
  bool hiddenOutside = false;  // the hidden side lies beyond the border (else occluded)
};

bool refineTwice(const GreyImage &grey, EdgeStep step, double side, ReachFloor floor, Quad &quad,
                 EdgeScratch &scratch, std::int64_t &work, TwoPasses &passes) {
  const double wide = std::clamp(0.07 * side, floor.wide, 8.0);
  const double narrow = std::clamp(0.05 * side, floor.narrow, 5.0);
  // The first pass only brings the sides near the edges: half as many
  // profiles as the second serve it.
  SideSearch first{{wide, wide, wide, wide}, passes.hidden,     passes.mayHide,
                   firstPassProfiles,        passes.mayOcclude, passes.hiddenOutside};
  for (double &reach : first.reach) reach = std::max(reach, passes.firstReach);
  if (!refineQuad(grey, step, first, quad, scratch, work)) return false;
  SideSearch second{
      {narrow, narrow, narrow, narrow}, first.hidden, false, 40, false, first.hiddenOutside};
  passes.hidden = first.hidden;
  passes.hiddenOutside = first.hiddenOutside;
  return refineQuad(grey, step, second, quad, scratch, work);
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

// Every corner of `outer` and `inner` inside the frame widened by
// farthestOutside of the marker's side (and a pixel).
bool cornersNearFrame(const Quad &outer, const Quad &inner, int width, int height) {
  const double margin = farthestOutside * meanSide(outer) + 1;
  auto near = [&](Vec2 p) {
    return p.x >= -margin && p.y >= -margin && p.x <= width - 1 + margin &&
           p.y <= height - 1 + margin;
  };
  for (int i = 0; i < 4; ++i)
    if (!near(outer.corner[i]) || !near(inner.corner[i])) return false;
  return true;
}

// The marker whose rough outer outline is `outer`, if it is one: the sides
// refined twice, the inner outline where the ring's width puts it, refined,
// and the check. `outerPasses` says which side the frame's border hides (if
// any) and how far the first pass reaches.
bool examineQuad(const GreyImage &grey, Quad outer, TwoPasses outerPasses, DetectWorkspace &ws,
                 float minScore, FoundMarker &out, std::int64_t &work) {
  const double side = meanSide(outer);
  work += checkCharge / 2;
  double hiddenShare = 0;
  if (side < minimumMarkerSide || !mayBeMarker(grey, outer, &hiddenShare)) return false;
  // Where the first look saw an occluder's stretch, one outer side and one
  // inner side may be mostly covered.
  outerPasses.mayOcclude = hiddenShare > 0;
  if (!refineTwice(grey, EdgeStep::darkToLight, side, outerFloor, outer, ws.edges, work,
                   outerPasses))
    return false;
  // With a side beyond the border the outline so far covers part of the
  // marker: the inner outline is searched where that puts it, and the hidden
  // side placed from it.
  TwoPasses innerPasses;
  innerPasses.mayOcclude = hiddenShare > 0;
  const bool beyond = outerPasses.hidden >= 0 && outerPasses.hiddenOutside;
  Quad inner = beyond ? innerBeyondBorder(outer, outerPasses.hidden, innerPasses.firstReach)
                      : predictedInner(outer);
  if (!refineTwice(grey, EdgeStep::lightToDark, side * markerDesign.innerSide(), innerFloor, inner,
                   ws.edges, work, innerPasses))
    return false;
  if (beyond && !placeHiddenSide(outer, inner, outerPasses.hidden, grey.width, grey.height))
    return false;
  if (!cornersNearFrame(outer, inner, grey.width, grey.height)) return false;
  const MarkerCheck check = checkMarker(grey, outer, inner);
  work += checkCharge + (check.cells.cellPixels > 0 ? idReadingCharge : 0);
  // The host sees the score as a float: judge that one, so that a marker
  // reported with score s is kept by a minimum score of s.
  if (check.dotCorner < 0 || !(static_cast<float>(check.score) >= minScore)) return false;
  out = markerFrom(outer, inner, check.dotCorner, check.score, check.id);
  out.cells = check.cells;
  return true;
}

// The quadrilateral of an outline: as it is when it is clean, or from its
// straight stretches when an occluder or the frame's border changed it
// (`cut`: the border does), with the side the border hides in `hidden`.
bool outlineQuad(const GreyImage &grey, DetectWorkspace &ws, bool cut, Quad &quad, int &hidden,
                 std::int64_t &work) {
  // The simplification is part of the candidate's fixed charge.
  std::int64_t visited = 0;
  hidden = -1;
  if (!simplifyOutline(ws.outline, outlineTolerance, mostSideVertices, ws.quadFit, visited))
    return false;
  return (!cut && quadFromPolygon(ws.outline, ws.quadFit, quad)) ||
         fitQuadFromSides(ws.outline, ws.quadFit, grey.width, grey.height, ws.sides, quad, hidden,
                          work);
}

// The marker behind one dark region of the candidate plane, if it is one:
// the outline and the rough quadrilateral on the candidate plane, everything
// after them on the full-resolution grey plane. `frameStats` is what the
// frame passes measured (its noise), for the judging stages.
bool examineRegion(const GreyImage &grey, const CandidatePlane &candidates,
                   [[maybe_unused]] const FrameStatistics &frameStats, const DarkRegion &region,
                   DetectWorkspace &ws, float minScore, FoundMarker &out, std::int64_t &work) {
  const GreyImage &plane = *candidates.grey;
  const bool cut = touchesBorder(region, plane.width, plane.height);
  // A region the border cuts and as large as most of the frame is a
  // backdrop, not a marker.
  if (cut && std::max(region.maxX - region.minX, region.maxY - region.minY) >
                 largestCutShare * std::min(plane.width, plane.height))
    return false;
  // A convex outline is no longer than its extent's perimeter (twice the
  // extent here); the ring's inner outline through a cut, or an occluder's,
  // adds up to half as much again. Of a region the frame's border cuts, only
  // a deep cut shows the inner outline, and then a part of it.
  const std::size_t extent =
      static_cast<std::size_t>(region.maxX - region.minX + region.maxY - region.minY + 2);
  const std::size_t maxSteps = (cut ? 5 * extent / 2 : 3 * extent) + 16;
  std::int64_t steps = 0;
  const bool closed = traceOutline(plane, *candidates.tiles, region.startX, region.startY, maxSteps,
                                   ws.outline, steps);
  work += steps;
  Quad rough;
  TwoPasses passes;
  passes.mayHide = cut;
  if (!closed || !outlineQuad(plane, ws, cut, rough, passes.hidden, work)) return false;
  passes.hiddenOutside = passes.hidden >= 0;
  // Its holes need no second look (searchHoles).
  ws.quadded.push_back(static_cast<std::int32_t>(&region - ws.regions.regions.data()));
  return examineQuad(grey, frameQuad(candidates, rough), passes, ws, minScore, out, work);
}

// Holes worth a look: the inner square of a marker of minimumMarkerSide or
// more, filling most of its extent (a square in perspective does).
bool worthTracingHole(const Hole &h) {
  const int w = h.maxX - h.minX + 1, ht = h.maxY - h.minY + 1;
  return std::min(w, ht) >= minimumHoleSide && h.area * 2 >= static_cast<std::int64_t>(w) * ht;
}

// Round a marker's inner square the ring reaches half the square's extent
// out and the quiet zone lies beyond (at any turn and in perspective, about):
// a quarter of the extent out from the hole's sides must be dark, three
// quarters out light, but for one side an occluder may cover.
bool ringRound(const GreyImage &grey, const TileThresholds &tiles, const Hole &h) {
  const int w = h.maxX - h.minX + 1, ht = h.maxY - h.minY + 1;
  const int cx = (h.minX + h.maxX) / 2, cy = (h.minY + h.maxY) / 2;
  const int near[4][2] = {
      {h.minX - w / 4, cy}, {h.maxX + w / 4, cy}, {cx, h.minY - ht / 4}, {cx, h.maxY + ht / 4}};
  const int far[4][2] = {{h.minX - 3 * w / 4, cy},
                         {h.maxX + 3 * w / 4, cy},
                         {cx, h.minY - 3 * ht / 4},
                         {cx, h.maxY + 3 * ht / 4}};
  auto dark = [&](const int *p) {
    const int x = std::clamp(p[0], 0, grey.width - 1), y = std::clamp(p[1], 0, grey.height - 1);
    return grey.at(x, y) < tiles.at(x, y);
  };
  int ring = 0, quiet = 0;
  for (int k = 0; k < 4; ++k) ring += dark(near[k]), quiet += !dark(far[k]);
  return ring >= 3 && quiet >= 3;
}

// The marker round one hole, if it is one: the hole's outline gives the
// inner square, the outer one twice as large about it (the ring is a
// quarter of the side wide) is searched from there. The hole is one of the
// candidate plane's; the sides are searched on the full-resolution plane.
bool examineHole(const GreyImage &grey, const CandidatePlane &candidates, const Hole &hole,
                 DetectWorkspace &ws, float minScore, FoundMarker &out, std::int64_t &work) {
  const GreyImage &plane = *candidates.grey;
  const std::size_t extent =
      static_cast<std::size_t>(hole.maxX - hole.minX + hole.maxY - hole.minY + 2);
  std::int64_t steps = 0;
  const bool closed = traceLightOutline(plane, *candidates.tiles, hole.startX, hole.startY,
                                        3 * extent + 16, ws.outline, steps);
  work += steps;
  Quad rough;
  TwoPasses passes;
  if (!closed || !outlineQuad(plane, ws, false, rough, passes.hidden, work)) return false;
  const Homography h = unitSquareTo(frameQuad(candidates, rough));
  const double t = markerDesign.ringWidth / markerDesign.innerSide();
  const Quad outer{
      {h.apply(-t, -t), h.apply(-t, 1 + t), h.apply(1 + t, 1 + t), h.apply(1 + t, -t)}};
  // The outer sides extrapolated from the inner outline's pixels may lie a
  // few pixels off; a marker by the border may have a side beyond it.
  passes.hidden = -1;
  passes.mayHide = true;
  passes.firstReach = holeReachShare * meanSide(outer);
  return examineQuad(grey, outer, passes, ws, minScore, out, work);
}

bool insideOuter(const FoundMarker &m, double x, double y);

// After the regions, the holes of those whose outline gave no quadrilateral
// (an occluder joined the ring to a large dark background, or the outline
// was too long to close): a ring's inner square among them, when the ring
// of it round the hole is dark and the quiet zone beyond it light. `budget`
// as the regions' loop has it.
void searchHoles(DetectWorkspace &ws, const CandidatePlane &candidates,
                 const DetectOptions &options, std::int64_t budget, std::vector<FoundMarker> &found,
                 DetectReport &report, std::int64_t &work) {
  const GreyImage &plane = *candidates.grey;
  std::sort(ws.quadded.begin(), ws.quadded.end());
  findLightHoles(ws.regions, plane.width, plane.height, ws.holes);
  for (const Hole &hole : ws.holes.holes) {
    if (!worthTracingHole(hole) || !ringRound(plane, *candidates.tiles, hole)) continue;
    const std::int32_t around = enclosingRegion(ws.regions, hole);
    if (around < 0 || std::binary_search(ws.quadded.begin(), ws.quadded.end(), around)) continue;
    const Vec2 c =
        framePoint(candidates, {(hole.minX + hole.maxX) / 2.0, (hole.minY + hole.maxY) / 2.0});
    bool held = false;
    for (const FoundMarker &m : found) held = held || insideOuter(m, c.x, c.y);
    if (held) continue;
    if (budget > 0 && work >= budget) {
      report.budgetSpent = true;
      break;
    }
    ++report.candidates;
    work += candidateCharge;
    FoundMarker m;
    if (examineHole(ws.grey, candidates, hole, ws, options.minScore, m, work)) found.push_back(m);
  }
  ws.quadded.clear();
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
  ws.quadded.clear();
  convertToGrey(frame, ws.grey, kernels);
  FrameStatistics frameStats;
  const CandidatePlane candidates =
      buildCandidatePlane(ws.grey, ws.candidates, ws.tiles, frameStats, kernels);
  findDarkRegions(*candidates.grey, ws.tiles, ws.regions, kernels);
  const std::int64_t pixels = static_cast<std::int64_t>(frame.width) * frame.height;
  const std::int64_t budget = workBudgetFor(options.workBudget, pixels);
  std::int64_t work = pixels + runCost * static_cast<std::int64_t>(ws.regions.runs.size());
  // The regions the frame's border cuts are looked at after the whole ones,
  // when those gave no marker: in a frame with a marker in full view they
  // are mostly the backdrop's, and tracing them would cost that frame a
  // tenth of its time.
  const GreyImage &plane = *candidates.grey;
  for (const bool cutPass : {false, true}) {
    if (cutPass && !found.empty()) break;
    for (const DarkRegion &region : ws.regions.regions) {
      if (touchesBorder(region, plane.width, plane.height) != cutPass || !worthTracing(region))
        continue;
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
    if (report.budgetSpent) break;
  }
  // Finding the holes is a pass over the frame's runs as long as joining
  // the dark ones: it is made when the regions gave no marker.
  if (!report.budgetSpent && found.empty())
    searchHoles(ws, candidates, options, budget, found, report, work);
  orderFound(found);
  report.found = static_cast<int>(found.size());
  report.work = work;
}

}  // namespace ostrel
