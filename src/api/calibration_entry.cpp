// ostrel_calibrate_camera: the camera from views of a board, for the host.
// Every argument is checked before any work and nothing is written then;
// each view's detected markers whose id is on the board are matched to
// their places (each judged by itself, so that a marker seen twice is
// judged apart from its twin), the calibration runs on their corners with
// the line fits' bias taken off (calib/detected_markers.h), and the result
// and the view reports are written once it has. Nothing thrown inside
// reaches the host.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "api/board_arguments.h"
#include "calib/detected_markers.h"
#include "core/float_environment.h"
#include "ostrel/calibration.h"

namespace {

using ostrel::calib::CalibrationResult;
using ostrel::calib::CalibrationStatus;
using ostrel::calib::ViewOutcome;

// Zero views pass, even with a NULL list, and go on to the calibration. A view's own count and
// marker pointer are judged by markerListProblem, whose code is returned for the first view that
// fails.
std::int32_t viewsProblem(const ostrel_calibration_view *views, std::int32_t count) {
  if (count < 0) return OSTREL_ERROR_ARGUMENT;
  if (count > 0 && views == nullptr) return OSTREL_ERROR_NULL;
  for (std::int32_t v = 0; v < count; ++v) {
    if (const std::int32_t problem = ostrel::markerListProblem(views[v].markers, views[v].count))
      return problem;
  }
  return OSTREL_OK;
}

// One view's markers on the board, and the id of each.
struct ViewInput {
  // Both lists run in the same order: ids[k] is the id of markers[k]. The reports rely on this to
  // turn a dropped marker's position back into its id.
  std::vector<ostrel::calib::SeenMarker> markers;
  std::vector<std::int32_t> ids;
};

// Matched markers carry corners and a place but no id, so the ids are fetched from the host's list
// through matched.from. Moving matched.seen away leaves matched.from intact for that loop.
ViewInput viewInput(const ostrel_calibration_view &view, const ostrel_board_marker *board,
                    const ostrel::BoardIndex &index) {
  ostrel::MatchedMarkers matched = ostrel::matchToBoard(view.markers, view.count, board, index);
  ViewInput input;
  input.markers = std::move(matched.seen);
  for (const int from : matched.from) input.ids.push_back(view.markers[from].id);
  return input;
}

// An outcome without a case of its own falls through to the last return and is reported as
// disagreeing.
std::int32_t outcomeCode(ViewOutcome outcome) {
  switch (outcome) {
    case ViewOutcome::used:
      return OSTREL_VIEW_USED;
    case ViewOutcome::tooFewPoints:
      return OSTREL_VIEW_TOO_FEW_CORNERS;
    case ViewOutcome::degenerateHomography:
      return OSTREL_VIEW_DEGENERATE;
    case ViewOutcome::noPose:
      return OSTREL_VIEW_NO_POSE;
    case ViewOutcome::disagrees:
      return OSTREL_VIEW_DISAGREES;
  }
  return OSTREL_VIEW_DISAGREES;
}

// Also called for a successful calibration, which gives OSTREL_CALIBRATED; a status without a case
// counts as no fit.
std::int32_t refusalCode(CalibrationStatus status) {
  switch (status) {
    case CalibrationStatus::calibrated:
      return OSTREL_CALIBRATED;
    case CalibrationStatus::tooFewViews:
      return OSTREL_REFUSED_TOO_FEW_VIEWS;
    case CalibrationStatus::tooFewPoints:
      return OSTREL_REFUSED_TOO_FEW_CORNERS;
    case CalibrationStatus::degenerateViews:
      return OSTREL_REFUSED_DEGENERATE_VIEWS;
    case CalibrationStatus::invalidInput:  // refused here before the calibration runs
    case CalibrationStatus::noFit:
      return OSTREL_REFUSED_NO_FIT;
  }
  return OSTREL_REFUSED_NO_FIT;
}

// Needs r.views to hold one entry for each input, in the same order, and reports to have room for
// as many.
void writeReports(const CalibrationResult &r, const std::vector<ViewInput> &inputs,
                  ostrel_view_report *reports) {
  for (std::size_t v = 0; v < inputs.size(); ++v) {
    ostrel_view_report report;
    // The zeros matter later: a view that was not used keeps 0 corners and 0 markers, and the
    // dropped ids are only ever added bit by bit.
    std::memset(&report, 0, sizeof report);
    const ostrel::calib::ViewReport &view = r.views[v];
    report.outcome = outcomeCode(view.outcome);
    report.markers_seen = static_cast<std::int32_t>(inputs[v].ids.size());
    report.rms = view.rms;
    if (view.outcome == ViewOutcome::used) {
      report.corners_used = view.pointsUsed;
      // Points come in groups of cornerCount to a marker, so the division gives markers.
      report.markers_used = view.pointsUsed / ostrel::pose::cornerCount;
    }
    for (const ostrel::calib::DroppedMarker &d : r.droppedMarkers) {
      // The dropped markers of all views share one list, so each view picks out its own.
      if (d.view != static_cast<int>(v)) continue;
      const std::int32_t id = inputs[v].ids[static_cast<std::size_t>(d.marker)];
      // One bit for each id, 32 to a word: id 37 sets bit 5 of word 1. Dropping both copies of a
      // marker seen twice sets the same bit once.
      report.dropped_ids[id / 32] |= std::uint32_t{1} << (id % 32);
    }
    reports[v] = report;
  }
}

void writeResult(const CalibrationResult &r, std::int32_t width, std::int32_t height,
                 ostrel_calibration &out) {
  // Clears the whole record first, so a refused calibration leaves the camera and the figures at
  // zero.
  std::memset(&out, 0, sizeof out);
  out.refusal = refusalCode(r.status);
  out.width = width;
  out.height = height;
  if (r.status != CalibrationStatus::calibrated) {
    // At most one byte less than the field is copied, so the last byte stays 0 from the memset and
    // the message is terminated even when cut short.
    const std::size_t length = std::min(r.message.size(), sizeof out.message - 1);
    std::memcpy(out.message, r.message.data(), length);
    return;
  }
  const ostrel::pose::CameraModel &c = r.camera;
  out.camera = {c.fx, c.fy, c.cx, c.cy, {c.k1, c.k2, c.p1, c.p2, c.k3}};
  out.rms = r.rms;
  out.views_used = r.viewsUsed;
  out.corners_used = r.pointsUsed;
  // Copies as many values as the calibration holds, so out.standard_errors must have at least that
  // many places.
  std::copy(r.standardErrors.begin(), r.standardErrors.end(), out.standard_errors);
  out.k3_estimated = r.k3Estimated;
  out.tangential_estimated = r.tangentialEstimated;
  const ostrel::calib::Coverage &g = r.coverage;
  out.cells_covered = g.cellsCovered;
  out.reach = g.radialReach;
  out.tilt_min_deg = g.tiltMinDeg;
  out.tilt_median_deg = g.tiltMedianDeg;
  out.tilt_max_deg = g.tiltMaxDeg;
  out.normal_spread_deg = g.normalSpreadDeg;
  out.covers_frame = g.coversFrame;
  out.tilts_enough = g.tiltsEnough;
}

}  // namespace

extern "C" {

// A negative code means no result was written by this call's checks; past them, a refusal returns
// 0 with its reason in result, and a calibration returns 1.
OSTREL_API std::int32_t OSTREL_CALL ostrel_calibrate_camera(
    const ostrel_calibration_view *views, std::int32_t view_count, const ostrel_board_marker *board,
    std::int32_t board_count, std::int32_t width, std::int32_t height, ostrel_calibration *result,
    ostrel_view_report *reports) {
  if (board == nullptr || result == nullptr) return OSTREL_ERROR_NULL;
  // The checks return early on a nonzero code, which relies on OSTREL_OK being 0. They also make
  // view_count fit for the reserve calls below.
  if (const std::int32_t problem = viewsProblem(views, view_count)) return problem;
  if (const std::int32_t problem = ostrel::boardProblem(board, board_count)) return problem;
  if (width < 1 || width > 65535 || height < 1 || height > 65535) return OSTREL_ERROR_SIZE;
  try {
    // Held for the rest of the try block, so matching, calibration and writing all run under it.
    const ostrel::FloatEnvironmentScope fixedModes;
    const ostrel::BoardIndex index = ostrel::indexBoard(board, board_count);
    std::vector<ViewInput> inputs;
    std::vector<std::vector<ostrel::calib::SeenMarker>> markers;
    inputs.reserve(static_cast<std::size_t>(view_count));
    markers.reserve(static_cast<std::size_t>(view_count));
    for (std::int32_t v = 0; v < view_count; ++v) {
      inputs.push_back(viewInput(views[v], board, index));
      // Appended in step with inputs, so index v means the same view in views, inputs, markers and
      // the calibration's reports.
      markers.push_back(inputs.back().markers);
    }
    ostrel::calib::CalibrationOptions options;
    options.width = width;
    options.height = height;
    const CalibrationResult calibrated = ostrel::calib::calibrateDetectedMarkers(markers, options);
    // Both outputs are written after the calibration has returned, so an exception from it leaves
    // them untouched. The reports are optional and are filled for a refused calibration too.
    if (reports != nullptr) writeReports(calibrated, inputs, reports);
    writeResult(calibrated, width, height, *result);
    return calibrated.status == CalibrationStatus::calibrated ? 1 : 0;
  } catch (...) {
    // The standard library's containers are all that throws here: memory.
    return OSTREL_ERROR_NO_MEMORY;
  }
}

}  // extern "C"
