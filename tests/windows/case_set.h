// The calls that the Linux library and the Windows DLL both run, in the
// order given, and the files through which the two sides meet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::windows {

// One call into the library. Frames are stored as raw RGB files in the case
// folder; a find without a frame file passes a null image.
struct Call {
  enum class Kind { init, find, finish };
  Kind kind = Kind::find;
  int id = 0;     // the find's number, the key of its result line
  int width = 0;  // init: the size to prepare; find: the size passed
  int height = 0;
  std::string frame;    // find: file name in the case folder, or "-"
  std::string outputs;  // find: "both", or "nox" / "noy" for a null array
};

// What one find returned, and the sixteen output values after the call.
struct FindResult {
  int id = 0;
  int result = 0;
  std::int32_t outX[8] = {};
  std::int32_t outY[8] = {};
};

// The values the output arrays hold before a find, so that an untouched
// array can be told from a written one; the Windows host uses the same rule.
inline std::int32_t presetOutput(int id, int index) { return -1000 * id - index - 1; }

inline constexpr const char *casesFile = "cases.txt";
inline constexpr const char *linuxResultsFile = "results.linux.txt";
inline constexpr const char *linuxDetectorResultsFile = "detector.linux.txt";

}  // namespace ostrel::windows
