/*
 * Times the detection of one frame stage by stage, then times the whole call through the C
 * interface and compares the two answers. The stages share one workspace, each reading what the
 * one before left there, so their order matters. A full detection comes first to grow the buffers,
 * and another after the stages gives the markers that are compared.
 */
#include "detect_stages.h"

#include <algorithm>
#include <vector>

#include "core/float_environment.h"
#include "core/image_view.h"
#include "detect/candidate_plane.h"
#include "detect/dark_regions.h"
#include "detect/detect_markers.h"
#include "detect/detect_workspace.h"
#include "detect/grey_plane.h"
#include "detect/tile_threshold.h"
#include "ostrel/detector.h"

namespace ostrel::profile {

namespace {

constexpr int markerCapacity = 16;

// Compares score and corners for exact equality, without a tolerance: both runs are meant to do
// the same arithmetic, so any difference counts.
bool sameMarker(const FoundMarker &a, const ostrel_marker &b) {
  if (a.score != b.score) return false;
  for (int k = 0; k < 4; ++k) {
    for (int c = 0; c < 2; ++c) {
      if (a.outer[k][c] != b.outer[k][c] || a.inner[k][c] != b.inner[k][c]) return false;
    }
  }
  return true;
}

}  // namespace

DetectProfile profileDetect(const imageio::RgbImage &frame, int runs) {
  DetectProfile out;
  const ImageView view = packedRgbView(frame.pixels.data(), frame.width, frame.height);
  DetectWorkspace ws;
  std::vector<FoundMarker> found;
  DetectReport report;
  const DetectOptions options;
  {
    const FloatEnvironmentScope fixedModes;           // as ostrel_detect runs
    detectMarkers(view, options, ws, found, report);  // warm: the workspace grown
    const double grey = bestMilliseconds(runs, [&] { convertToGrey(view, ws.grey); });
    FrameStatistics stats;
    // Declared outside the timed work because the dark regions stage reads its grey plane
    // afterwards.
    CandidatePlane plane;
    const double tiles = bestMilliseconds(runs, [&] {
      plane = buildCandidatePlane(ws.grey, ws.candidates, ws.tiles, stats);
    });
    const double regions =
        bestMilliseconds(runs, [&] { findDarkRegions(*plane.grey, ws.tiles, ws.regions); });
    const double whole =
        bestMilliseconds(runs, [&] { detectMarkers(view, options, ws, found, report); });
    // The four times come from separate runs, so the difference can fall below zero; it is then
    // shown as 0. A whole of 5 ms with stages of 1, 1.5 and 0.5 leaves 2.
    out.stages = {{"grey", grey},
                  {"candidate plane", tiles},
                  {"dark regions", regions},
                  {"candidates", std::max(0.0, whole - grey - tiles - regions)}};
  }
  out.markers = static_cast<int>(found.size());

  ostrel_detector *detector = ostrel_detector_create();
  const ostrel_image image{frame.pixels.data(), frame.width, frame.height, frame.width * 3,
                           OSTREL_RGB8};
  ostrel_marker markers[markerCapacity];
  int n = ostrel_detect(detector, &image, nullptr, markers, markerCapacity);
  out.stages.push_back({"ostrel_detect", bestMilliseconds(runs, [&] {
                          n = ostrel_detect(detector, &image, nullptr, markers, markerCapacity);
                        })});
  ostrel_detector_destroy(detector);
  // The call has room for 16 markers, so 20 staged ones must match a count of 16. Equal counts
  // also keep the loop below within both lists.
  bool same = n == std::min(out.markers, markerCapacity);
  for (int i = 0; same && i < n; ++i) same = sameMarker(found[i], markers[i]);
  if (!same) out.mismatch = "the staged run found other markers than ostrel_detect";
  return out;
}

}  // namespace ostrel::profile
