/*
 * Puts the library's numeric results into words. The functions build strings and leave the
 * printing to the caller. The reason for a view's outcome is worded in one place, shared by the
 * notes on views left out and the verbose lines, so that the two agree. Whether coverage and tilt
 * suffice is read from the result's flags, not judged again here.
 */
#include "report.h"

#include <cstdio>

namespace ostrel::calibrate {

namespace {

// Every value travels as a double, so patterns must use %f forms, with %.0f for counts. Arguments
// the pattern does not use are ignored. Text beyond 255 characters is cut; the coverage warnings
// already run to over 200.
std::string format(const char *pattern, double a, double b = 0, double c = 0, double d = 0) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, a, b, c, d);
  return text;
}

std::string droppedIds(const ostrel_view_report &r) {
  std::string ids;
  int count = 0;
  for (int id = 0; id < OSTREL_MARKER_IDS; ++id) {
    // The ids are a bit set in words of 32: id 37 is bit 5 of word 1.
    if (!(r.dropped_ids[id / 32] >> (id % 32) & 1u)) continue;
    // The count is tested before it goes up, so the first id gets no comma in front.
    ids += (count++ ? ", " : "") + std::to_string(id);
  }
  return (count == 1 ? "marker " : "markers ") + ids;
}

std::string outcomeText(const ostrel_view_report &r) {
  switch (r.outcome) {
    case OSTREL_VIEW_USED:
      return "used";
    case OSTREL_VIEW_TOO_FEW_CORNERS:
      // One outcome covers two cases: a view without the board, and one that lost too many markers
      // to disagreement.
      return r.markers_seen == 0
                 ? "no marker of the board in it"
                 : "too few corners left once its disagreeing markers were left out";
    case OSTREL_VIEW_DEGENERATE:
      return "its corners lie on one line";
    case OSTREL_VIEW_NO_POSE:
      return "no pose of the board fits its corners";
    case OSTREL_VIEW_DISAGREES:
      return format("disagrees with the other views (%.2f px)", r.rms);
  }
  // Reached for an outcome that no case above names.
  return "left out";
}

}  // namespace

// Report v must belong to view v, since the name comes from one and the reason from the other.
std::vector<board::ViewNote> leftOut(const Views &views,
                                     const std::vector<ostrel_view_report> &reports) {
  std::vector<board::ViewNote> notes;
  for (std::size_t v = 0; v < reports.size(); ++v) {
    const ostrel_view_report &r = reports[v];
    bool dropped = false;
    for (const std::uint32_t word : r.dropped_ids) dropped = dropped || word != 0;
    // A view left out gets its outcome as the reason, even when markers were dropped from it too;
    // dropped ids are named for used views.
    if (r.outcome != OSTREL_VIEW_USED) {
      notes.push_back({views.views[v].name, outcomeText(r)});
    } else if (dropped) {
      notes.push_back({views.views[v].name, droppedIds(r) +
                                                " left out: corners that disagree with the "
                                                "rest (a marker read as another id?)"});
    }
  }
  return notes;
}

std::string resultText(const ostrel_calibration &c, int viewsGiven) {
  const ostrel_camera &k = c.camera;
  const double *e = c.standard_errors;
  std::string text;
  text += "camera " + std::to_string(c.width) + " x " + std::to_string(c.height) + "\n";
  text += format("fx %.3f  fy %.3f  cx %.3f  cy %.3f\n", k.fx, k.fy, k.cx, k.cy);
  text +=
      format("   +-%.3f   +-%.3f   +-%.3f   +-%.3f (standard errors)\n", e[0], e[1], e[2], e[3]);
  // Five coefficients do not fit the four values format takes, so the line is built in pieces.
  text += format("k1 %.6f  k2 %.6f", k.distortion[0], k.distortion[1]);
  text += format("  p1 %.6f  p2 %.6f", k.distortion[2], k.distortion[3]);
  text += format("  k3 %.6f\n", k.distortion[4]);
  // A coefficient that was not estimated prints as a plain number above, so this line tells the
  // user it was fixed, not measured. With k3 alone not estimated it begins "k3 held at zero".
  if (!c.k3_estimated || !c.tangential_estimated) {
    text += std::string("   ") +
            (!c.k3_estimated && !c.tangential_estimated ? "k3, p1 and p2"
             : !c.k3_estimated                          ? "k3"
                                                        : "p1 and p2") +
            " held at zero: the views do not show them\n";
  }
  text +=
      format("rms %.4f px over %.0f corners of %.0f views", c.rms, c.corners_used, c.views_used);
  text += " (of " + std::to_string(viewsGiven) + " given)\n";
  return text;
}

// The two tests are independent, so there may be none, one or both warnings.
std::vector<std::string> coverageWarnings(const ostrel_calibration &c) {
  std::vector<std::string> warnings;
  if (!c.covers_frame) {
    warnings.push_back(
        format("the views do not cover the frame: corners in %.0f of its 16 cells, reaching "
               "%.2f of the way to its corners; bring the board into every part of the "
               "frame, its corners too, or the lens's distortion is not determined there",
               c.cells_covered, c.reach));
  }
  if (!c.tilts_enough) {
    warnings.push_back(
        format("the views do not tilt enough: the board's tilt has a median of %.1f degrees and "
               "its directions spread over %.1f degrees; tilt it by 20 to 50 degrees about "
               "different axes, or the focal length is poorly determined",
               c.tilt_median_deg, c.normal_spread_deg));
  }
  return warnings;
}

std::string viewText(const View &view, const ostrel_view_report &r) {
  std::string text = view.name + ": " + outcomeText(r) + ", " + std::to_string(r.markers_seen) +
                     " of the board's markers";
  // The error is added for used views; a view that disagrees already has its own inside the
  // outcome text.
  if (r.outcome == OSTREL_VIEW_USED) text += format(", %.3f px", r.rms);
  return text;
}

}  // namespace ostrel::calibrate
