/*
 * Picks the frames of a video to search and parses the start they are counted from. chooseFrame
 * decides frame by frame while its caller keeps the running count and the first index;
 * framesToSearch works out the total beforehand from the same settings. In both, a start time that
 * is not negative wins over the start index.
 */
#include "frame_sampling.h"

#include <cmath>
#include <cstdlib>

namespace ostrel::detect {

FrameChoice chooseFrame(const FrameSampling &s, long index, double seconds, long searched,
                        long &firstSearched) {
  if (s.frames > 0 && searched >= s.frames) return FrameChoice::stop;
  if (firstSearched < 0) {
    // A frame's time may be off by rounding; a thousandth of a second is
    // far below any frame interval.
    const bool started =
        s.startSeconds >= 0 ? seconds >= s.startSeconds - 1e-3 : index >= s.startFrame;
    if (!started) return FrameChoice::skip;
    firstSearched = index;
  }
  // With a first frame of 10 and a step of 3, frames 10, 13 and 16 are searched.
  return (index - firstSearched) % s.every == 0 ? FrameChoice::search : FrameChoice::skip;
}

long framesToSearch(const FrameSampling &s, long total, double framesPerSecond) {
  if (total <= 0) return s.frames;
  long first = s.startFrame;
  if (s.startSeconds >= 0) {
    if (framesPerSecond <= 0) return s.frames;
    // Rounds up to the first frame at or after the time: 4.5 s at 30 frames a second is frame 135.
    // The small subtraction keeps a rounding error just above 135 from giving 136.
    first = std::lround(std::ceil(s.startSeconds * framesPerSecond - 1e-6));
  }
  if (first >= total) return 0;
  // Division rounding up: 100 frames from 10 in steps of 30 give 119 / 30 = 3, namely 10, 40 and
  // 70.
  const long count = (total - first + s.every - 1) / s.every;
  return s.frames > 0 && s.frames < count ? s.frames : count;
}

std::string parseStart(const std::string &text, FrameSampling &s) {
  if (text.empty()) return "--start needs a frame number or a time such as 4.5s";
  char *end = nullptr;
  if (text.back() == 's') {
    const std::string number = text.substr(0, text.size() - 1);
    const double seconds = std::strtod(number.c_str(), &end);
    if (number.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0) {
      return "--start " + text + ": not a time in seconds";
    }
    s.startSeconds = seconds;
    return {};
  }
  const long frame = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || frame < 0) return "--start " + text + ": not a frame number";
  s.startFrame = frame;
  // Drops a time from an earlier --start, which would otherwise win over this index.
  s.startSeconds = -1;
  return {};
}

}  // namespace ostrel::detect
