// One run of ostrel-detect over its inputs: each image or video frame read,
// searched, reported and, with --overlay, drawn and written.
#pragma once

#include <string>
#include <vector>

#include "inputs.h"
#include "marker_detector.h"
#include "options.h"
#include "progress.h"
#include "report.h"
#include "stage_profile.h"
#include "validated_detector.h"

namespace ostrel::detect {

class Batch {
 public:
  Batch(const Options &options, std::size_t files, bool toTerminal);

  // Reads, searches and reports one file, every frame of it for a video;
  // false when the file (or part of it) was unusable.
  bool process(const std::string &path);
  // With more than one frame profiled, the mean time of each stage.
  void reportMeanProfile();
  void reportUnreadable(const std::string &path, const std::string &error);
  void note(const std::string &text);
  void setOverlayFolder(bool folder);

 private:
  bool processImage(const std::string &path);
  bool processVideo(const std::string &path);
  void search(const imageio::RgbImage &frame, FileResult &result);
  void draw(imageio::RgbImage &frame, const FileResult &result);
  void profile(const imageio::RgbImage &frame, FileResult &result);
  void report(const FileResult &result);

  const Options &options_;
  bool toTerminal_;
  Progress progress_;
  MarkerDetector detector_;      // findPattern's answer (--compat, --profile)
  ValidatedDetector validated_;  // the validated markers
  StageProfiler profiler_;
  std::vector<StageTime> profileSums_;
  int profiledFrames_ = 0;
  int profiledVideoFrames_ = 0;
  bool overlayFolder_ = false;
  OverlayNames overlayNames_{"", false};
};

// True when `path` is to be read as a video: not an image by its first
// bytes, and a video by its content or its name.
bool isVideoInput(const std::string &path);

// Whether --overlay names a folder (it exists as one, ends in '/', or must
// hold several overlays) and, when it cannot be used as given, why: a name
// with an image or video extension stands for one file, and is refused for
// several inputs rather than made into a folder.
struct OverlayTarget {
  bool folder = false;
  std::string error;
};
OverlayTarget prepareOverlayTarget(const std::string &overlay, std::size_t files);

}  // namespace ostrel::detect
