// ostrel-calibrate: the camera from views of a printed board, through the
// shipped library's ostrel_detect and ostrel_calibrate_camera.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board_file.h"
#include "camera_file.h"
#include "inputs.h"
#include "options.h"
#include "ostrel/calibration.h"
#include "report.h"
#include "views.h"

namespace {

// Also returned when the camera was found but some input had a problem.
constexpr int exitNotCalibrated = 1;
constexpr int exitUsage = 2;

// Messages go to stderr, so that they do not mix with the result on stdout.
void note(const std::string &text) { std::fprintf(stderr, "ostrel-calibrate: %s\n", text.c_str()); }

}  // namespace

// The command line and the board file are checked before an input is opened, so a mistake in
// either ends with status 2 before the slow search begins.
int main(int argc, char **argv) {
  using namespace ostrel::calibrate;
  const ParsedOptions parsed = parseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "ostrel-calibrate: %s\n\n%s", parsed.error.c_str(), usageText);
    return exitUsage;
  }
  const Options &options = parsed.options;
  if (options.help) {
    std::fputs(usageText, stdout);
    return 0;
  }
  const ostrel::board::BoardFile board = ostrel::board::readBoardFile(options.board);
  if (!board.problem.empty()) {
    note(board.problem);
    return exitUsage;
  }

  const ostrel::detect::InputList inputs = ostrel::detect::expandInputs(options.inputs);
  for (const std::string &text : inputs.notes) note(text);
  if (options.verbose) {
    for (const auto &s : inputs.skipped) note(s.path + ": skipped, " + s.why);
  }
  const Views views = collectViews(inputs, board.markers, options, isatty(STDERR_FILENO) == 1);
  for (const std::string &text : views.notes) note(text);
  for (const std::string &text : views.problems) note(text);
  if (views.views.empty()) {
    note("not calibrated: no view of the board");
    return exitNotCalibrated;
  }

  // The calls point into the marker vectors of `views`, which must stay unchanged until the
  // library returns. Calls, reports and views share one index, and the reporting functions rely on
  // it.
  std::vector<ostrel_calibration_view> calls;
  for (const View &v : views.views)
    calls.push_back({v.markers.data(), static_cast<std::int32_t>(v.markers.size())});
  std::vector<ostrel_view_report> reports(calls.size());
  ostrel_calibration result;
  const std::int32_t calibrated =
      ostrel_calibrate_camera(calls.data(), static_cast<std::int32_t>(calls.size()),
                              board.markers.data(), static_cast<std::int32_t>(board.markers.size()),
                              views.width, views.height, &result, reports.data());
  // The return value has three meanings: negative is an error code, 0 a refusal explained in
  // result.message, and above 0 a calibration. `result` is not read after a negative one.
  if (calibrated < 0) {
    note(std::string("the library refused the views: ") + ostrel_error_string(calibrated));
    return exitNotCalibrated;
  }
  // Printed before the test for a refusal, so that --verbose also shows the outcomes of the views
  // when no camera came of them.
  if (options.verbose) {
    for (std::size_t v = 0; v < reports.size(); ++v) note(viewText(views.views[v], reports[v]));
  }
  const std::vector<ostrel::board::ViewNote> notes = leftOut(views, reports);
  if (calibrated == 0) {
    note(std::string("not calibrated: ") + result.message);
    return exitNotCalibrated;
  }
  for (const auto &n : notes) note("left out: " + n.name + ": " + n.reason);
  for (const std::string &w : coverageWarnings(result)) note("warning: " + w);
  // Counts the views handed to the library, including those it then left out.
  const int given = static_cast<int>(views.views.size());
  if (options.json) {
    std::fputs(ostrel::board::cameraJson(result, given, notes, options.board).c_str(), stdout);
  } else {
    std::fputs(resultText(result, given).c_str(), stdout);
  }
  // One unusable input does not hold back the result, but it makes the status 1, so a script can
  // tell that not everything given was used.
  return views.problems.empty() ? 0 : exitNotCalibrated;
}
