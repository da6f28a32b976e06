// One line per file: readable text by default, or a JSON object per line.
#pragma once

#include <optional>
#include <string>

#include "marker_detector.h"

namespace ostrel::detect {

// What became of one file.
struct FileResult {
  std::string path;
  int width = 0;
  int height = 0;
  std::optional<Corners> corners;  // set when a marker was found
  std::string error;               // set when the file could not be used
};

// "PATH: marker outer (x,y) ... inner (x,y) ..." or "PATH: no marker".
std::string textLine(const FileResult &result);

// {"file":..., "width":..., "height":..., "found":..., "outer":[[x,y],...],
//  "inner":[[x,y],...]} or {"file":..., "error":...}.
std::string jsonLine(const FileResult &result);

// `text` as a JSON string literal, quotes included.
std::string jsonString(const std::string &text);

}  // namespace ostrel::detect
