// One line per file: readable text by default, or a JSON object per line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "marker_detector.h"
#include "validated_detector.h"

namespace ostrel::detect {

// The time one library call took (the best of a few runs).
struct Timing {
  std::string call;  // "ostrel_detect" or "findPattern"
  double milliseconds;
};

// What became of one file.
struct FileResult {
  std::string path;
  int width = 0;
  int height = 0;
  std::optional<Corners> corners;          // findPattern's answer: set when a marker was found
  std::string error;                       // set when the file could not be used
  std::vector<Timing> profile;             // with --profile: the call's time
  long frame = -1;                         // a video's frame: its index (-1: an image)...
  double seconds = 0;                      // ...and when it is shown
  bool validated = false;                  // the validated markers below, not `corners`
  std::vector<ValidatedMarker> markers{};  // validated: best first
  bool budgetSpent = false;                // validated: the work budget cut the search short
  std::string overlayError{};              // the overlay could not be written (stderr only)
};

// findPattern's answer: "PATH: marker outer (x,y) ... inner (x,y) ..." or
// "PATH: no marker". Validated markers: one line per marker (id -1: its
// cells could not be read),
// "PATH: marker id N score 0.93 outer (x.xx,y.yy) ... inner ... [pose rotation
// (9 values, row-major) translation (x,y,z) error E px]", or
// "PATH: no marker". A video's frames are "PATH frame N at S s: ...". The
// lines of several markers are joined by newlines.
std::string textLine(const FileResult &result);

// {"file":..., "width":..., "height":..., "found":..., "outer":[[x,y],...],
//  "inner":[[x,y],...], "profile":{"findPattern":ms}} or {"file":..., "error":...};
// "profile" only with timings; a video's frames add "frame":N,"time":S after
// "file". Validated markers come as "markers":[{"id":N,"score":...,"outer":[[x,y],...],
// "inner":[...], "pose":{"rotation":[9],"translation":[3],"reprojection_error":e}}],
// and "budget_spent":true when the work budget cut the search short. The
// pose's numbers are the text line's, digit for digit.
std::string jsonLine(const FileResult &result);

// "ostrel_detect 0.512 ms" for the text report.
std::string profileText(const std::vector<Timing> &timings);

// `text` as a JSON string literal, quotes included.
std::string jsonString(const std::string &text);

}  // namespace ostrel::detect
