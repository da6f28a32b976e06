// ostrel-detect: finds the marker in image files and prints one line each.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "inputs.h"
#include "marker_detector.h"
#include "options.h"
#include "overlay.h"
#include "progress.h"
#include "read_image.h"
#include "report.h"
#include "stage_profile.h"
#include "write_png.h"

namespace {

using namespace ostrel;
using namespace ostrel::detect;

constexpr int exitFileError = 1;
constexpr int exitUsage = 2;

class Batch {
 public:
  Batch(const Options &options, std::size_t files)
      : options_(options), progress_(files, stderr, isatty(STDERR_FILENO) == 1) {}

  // Reads, searches and reports one file; false when the file was unusable.
  bool process(const std::string &path) {
    FileResult result;
    result.path = path;
    imageio::ReadResult read = imageio::readImage(path);
    if (read.ok()) {
      result.width = read.image.width;
      result.height = read.image.height;
      result.corners = detector_.detect(read.image);
      if (options_.profile) profile(read.image, result);
      if (!options_.overlay.empty()) writeOverlay(read.image, result);
    } else {
      result.error = read.error;
    }
    report(result);
    progress_.advance(path);
    return result.error.empty();
  }

  // With more than one file, the mean time of each stage.
  void reportMeanProfile() {
    if (!options_.profile || profiledFiles_ < 2) return;
    for (StageTime &s : profileSums_) s.milliseconds /= profiledFiles_;
    note("profile, mean of " + std::to_string(profiledFiles_) +
         " files: " + profileText(profileSums_));
  }

  void reportUnreadable(const std::string &path, const std::string &error) {
    FileResult result;
    result.path = path;
    result.error = error;
    report(result);
  }

  void note(const std::string &text) {
    progress_.clear();
    std::fprintf(stderr, "ostrel-detect: %s\n", text.c_str());
  }

  void setOverlayFolder(bool folder) { overlayNames_ = OverlayNames(options_.overlay, folder); }

 private:
  void profile(const imageio::RgbImage &frame, FileResult &result) {
    const StageProfile p = profiler_.profile(frame, detector_);
    if (p.corners != result.corners) {
      result.error = "the stage-by-stage run found other corners than the library";
      return;
    }
    result.profile = p.stages;
    if (profileSums_.empty()) {
      profileSums_ = p.stages;
    } else {
      for (std::size_t i = 0; i < p.stages.size(); ++i)
        profileSums_[i].milliseconds += p.stages[i].milliseconds;
    }
    ++profiledFiles_;
  }

  void writeOverlay(imageio::RgbImage &frame, FileResult &result) {
    drawOverlay(frame, result.corners);
    const std::string target = overlayNames_.next(result.path);
    const std::string problem = imageio::writePng(target, frame);
    if (!problem.empty()) result.error = "overlay not written: " + problem;
  }

  void report(const FileResult &result) {
    progress_.clear();
    if (options_.json) {
      std::printf("%s\n", jsonLine(result).c_str());
    } else if (result.error.empty()) {
      std::printf("%s\n", textLine(result).c_str());
      if (!result.profile.empty()) {
        std::fprintf(stderr, "ostrel-detect: %s: profile: %s\n", result.path.c_str(),
                     profileText(result.profile).c_str());
      }
    } else {
      std::fprintf(stderr, "ostrel-detect: %s: %s\n", result.path.c_str(), result.error.c_str());
    }
    std::fflush(stdout);
  }

  const Options &options_;
  Progress progress_;
  MarkerDetector detector_;
  StageProfiler profiler_;
  std::vector<StageTime> profileSums_;
  int profiledFiles_ = 0;
  OverlayNames overlayNames_{"", false};
};

// A folder when it exists as one, ends in '/', or must hold several overlays.
bool prepareOverlayFolder(const Options &o, std::size_t files, std::string &error) {
  std::error_code ec;
  const bool folder =
      files > 1 || o.overlay.back() == '/' || std::filesystem::is_directory(o.overlay, ec);
  if (folder) {
    std::filesystem::create_directories(o.overlay, ec);
    if (ec) error = "cannot create overlay folder " + o.overlay + ": " + ec.message();
  }
  return folder;
}

}  // namespace

int main(int argc, char **argv) {
  const ParsedOptions parsed = parseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "ostrel-detect: %s\n\n%s", parsed.error.c_str(), usageText);
    return exitUsage;
  }
  const Options &options = parsed.options;
  if (options.help) {
    std::fputs(usageText, stdout);
    return 0;
  }

  const InputList inputs = expandInputs(options.inputs);
  Batch batch(options, inputs.files.size());
  for (const std::string &text : inputs.notes) batch.note(text);
  if (!options.overlay.empty()) {
    std::string error;
    batch.setOverlayFolder(prepareOverlayFolder(options, inputs.files.size(), error));
    if (!error.empty()) {
      batch.note(error);
      return exitUsage;
    }
  }

  bool allUsable = inputs.unreadable.empty();
  for (const UnreadableFolder &folder : inputs.unreadable) {
    batch.reportUnreadable(folder.path, folder.error);
  }
  for (const std::string &path : inputs.files) allUsable = batch.process(path) && allUsable;
  batch.reportMeanProfile();
  return allUsable ? 0 : exitFileError;
}
