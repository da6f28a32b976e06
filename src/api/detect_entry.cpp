// ostrel_options_init, ostrel_detect and ostrel_detector_report: the
// trustworthy detection behind the C boundary. Arguments are checked before
// anything is touched; nothing thrown inside crosses into the host.
#include <cmath>
#include <cstdint>
#include <new>

#include "api/detector_record.h"
#include "api/image_checks.h"
#include "core/float_environment.h"
#include "detect/detect_markers.h"

namespace {

// NULL options leave out with the values it was constructed with. The range test is written as a
// negation so that a NaN score, which fails both comparisons, is refused as well.
bool readOptions(const ostrel_options *options, ostrel::DetectOptions &out) {
  if (options == nullptr) return true;
  // Every work budget means something (detect_types.h): only the score
  // has a range.
  if (!(options->min_score >= 0.0f && options->min_score <= 1.0f)) return false;
  out.minScore = options->min_score;
  out.workBudget = options->work_budget;
  return true;
}

ostrel_detect_report reportOf(const ostrel::DetectReport &r) {
  return {r.budgetSpent ? 1 : 0, r.candidates, r.found, r.work};
}

}  // namespace

extern "C" {

// Gives the host a filled record to change single fields in; NULL is ignored.
OSTREL_API void OSTREL_CALL ostrel_options_init(ostrel_options *options) {
  if (options == nullptr) return;
  options->min_score = ostrel::defaultMinScore;
  options->work_budget = ostrel::defaultWorkBudget;
}

OSTREL_API int32_t OSTREL_CALL ostrel_detect(ostrel_detector *detector, const ostrel_image *image,
                                             const ostrel_options *options, ostrel_marker *markers,
                                             int32_t capacity) {
  // NULL markers are allowed with a capacity of 0: the detection still runs and its report is
  // kept. A negative capacity passes here and is refused below.
  if (detector == nullptr || (markers == nullptr && capacity > 0)) return OSTREL_ERROR_NULL;
  ostrel::ImageView frame;
  const int32_t checked = ostrel::checkImage(image, frame);
  if (checked != OSTREL_OK) return checked;
  ostrel::DetectOptions settings;
  if (capacity < 0 || !readOptions(options, settings)) return OSTREL_ERROR_ARGUMENT;
  try {
    const ostrel::FloatEnvironmentScope fixedModes;
    // The list belongs to the detector, not to this call, so two calls must not run on the same
    // detector at once.
    std::vector<ostrel::FoundMarker> &found = detector->detect.accepted;
    ostrel::DetectReport report;
    ostrel::detectMarkers(frame, settings, detector->detect, found, report);
    // The smaller of the two sizes: with 5 markers found and a capacity of 3, the first 3 are
    // written and 3 is returned.
    const auto count = static_cast<int32_t>(found.size() < static_cast<std::size_t>(capacity)
                                                ? found.size()
                                                : static_cast<std::size_t>(capacity));
    for (int32_t i = 0; i < count; ++i) {
      const ostrel::FoundMarker &m = found[static_cast<std::size_t>(i)];
      ostrel_marker &out = markers[i];
      for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 2; ++c)
          out.outer[k][c] = m.outer[k][c], out.inner[k][c] = m.inner[k][c];
      out.score = m.score;
      out.id = m.id;
    }
    // Reached only when nothing was thrown, so after a failed call ostrel_detector_report still
    // answers with the report of the last call that succeeded.
    detector->lastReport = report;
    return count;
  } catch (...) {
    return OSTREL_ERROR_NO_MEMORY;
  }
}

// Reads the stored report without running anything.
OSTREL_API int32_t OSTREL_CALL ostrel_detector_report(const ostrel_detector *detector,
                                                      ostrel_detect_report *report) {
  if (detector == nullptr || report == nullptr) return OSTREL_ERROR_NULL;
  *report = reportOf(detector->lastReport);
  return OSTREL_OK;
}

}  // extern "C"
