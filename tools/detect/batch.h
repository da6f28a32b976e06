// One run of ostrel-detect over its inputs: each image or video frame read,
// searched, reported and, with --overlay, drawn and written; at the end, the
// mean of the timings and how many frames held a marker.
#pragma once

#include <string>
#include <vector>

#include "inputs.h"
#include "marker_detector.h"
#include "options.h"
#include "progress.h"
#include "report.h"
#include "validated_detector.h"

namespace ostrel::detect {

// Whether --overlay names a folder (it exists as one, ends in '/', or must
// hold several overlays) and, when it cannot be used as given, why: a name
// with an image or video extension stands for one file, and is refused for
// several inputs rather than made into a folder; a file name must end in an
// extension of what the overlay is written as (or in none). A folder that
// cannot be made is a `problem`: the run goes on without overlays.
struct OverlayTarget {
  bool folder = false;
  std::string refusal;  // a wrong command line: nothing is searched
  std::string problem;  // no overlay can be written
};
OverlayTarget prepareOverlayTarget(const std::string &overlay, std::size_t files);

class Batch {
 public:
  Batch(const Options &options, const InputList &inputs, bool toTerminal);

  // Reads, searches and reports one file, every frame of it for a video;
  // false when the file (or part of it) was unusable.
  bool process(const std::string &path);
  // The closing lines on stderr: with more than one frame profiled, the mean
  // time of the call; for a folder or several files, how many frames held a
  // marker.
  void finish();
  void reportUnreadable(const std::string &path, const std::string &error);
  void note(const std::string &text);
  void setOverlayTarget(const OverlayTarget &target);
  // An overlay asked for could not be written.
  bool overlayFailed() const { return overlayFailed_; }

 private:
  bool processImage(const std::string &path, imageio::ReadResult read);
  bool processVideo(const std::string &path);
  void search(const imageio::RgbImage &frame, FileResult &result);
  void writeImageOverlay(const std::string &path, imageio::RgbImage &frame, FileResult &result);
  void draw(imageio::RgbImage &frame, const FileResult &result);
  void profile(const imageio::RgbImage &frame, FileResult &result);
  void report(const FileResult &result);
  void noteOverlayProblem(const std::string &subject, const std::string &problem);
  static bool found(const FileResult &result);

  const Options &options_;
  bool toTerminal_;
  bool closingSummary_;  // a folder or several files were given
  Progress progress_;
  MarkerDetector detector_;      // findPattern's answer (--compat)
  ValidatedDetector validated_;  // the validated markers
  std::vector<Timing> profileSums_;
  int profiledFrames_ = 0;
  int profiledVideoFrames_ = 0;
  bool overlays_ = false;  // --overlay given, and its target usable
  bool overlayFolder_ = false;
  bool overlayFailed_ = false;
  bool warnedCameraSize_ = false;  // a frame not of the camera file's size was noted
  OverlayNames overlayNames_{"", false};
  long framesSearched_ = 0, framesFound_ = 0;
  long filesDone_ = 0, filesUnusable_ = 0;
};

}  // namespace ostrel::detect
