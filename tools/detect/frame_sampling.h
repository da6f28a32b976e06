// Which frames of a video are searched: from a start (a frame index or a
// time), every Nth frame, up to a count.
#pragma once

#include <string>

namespace ostrel::detect {

struct FrameSampling {
  long startFrame = 0;       // the first frame searched, by index...
  double startSeconds = -1;  // ...or by time, when not negative
  long every = 1;            // then every Nth frame
  long frames = 0;           // at most this many frames; 0: to the end
};

enum class FrameChoice { skip, search, stop };

// What to do with the frame `index` shown at `seconds`, `searched` frames
// having been searched so far. The first frame searched is the first at or
// after the start; every Nth is counted from it.
FrameChoice chooseFrame(const FrameSampling &sampling, long index, double seconds, long searched,
                        long &firstSearched);

// How many frames will be searched in a video of `total` frames (0: not
// known) at `framesPerSecond`; 0 when it cannot be told.
long framesToSearch(const FrameSampling &sampling, long total, double framesPerSecond);

// Reads "--start"'s value: a frame index ("120") or a time in seconds
// ("4.8s"). Empty on success, otherwise what is wrong with it.
std::string parseStart(const std::string &text, FrameSampling &sampling);

}  // namespace ostrel::detect
