/*
 * Takes a run's inputs one at a time, tells images from videos, and searches, draws on and reports
 * each. An image or a searched frame gets its own FileResult, which search fills, draw reads and
 * report prints; an empty error in it means that nothing has failed so far. The detectors, the
 * profile sums and the overlay names belong to the Batch and carry over from one file to the next.
 * When overlays are wanted, setOverlayFolder has to come before the first process call, because
 * the names start out with an empty path.
 */
#include "batch.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "image_format.h"
#include "overlay.h"
#include "read_image.h"
#include "video.h"
#include "write_image.h"

namespace ostrel::detect {

namespace {

// Written with its dot, since it is appended to the overlay's name as it stands.
constexpr const char *videoOverlayExtension = ".mp4";

bool hasOverlayImageExtension(const std::string &path) {
  const std::string ext = imageio::lowerExtension(path);
  return ext == "png" || imageio::hasJpegExtension(path);
}

}  // namespace

// The options are kept by reference, so they have to outlive the Batch.
Batch::Batch(const Options &options, std::size_t files, bool toTerminal)
    : options_(options), toTerminal_(toTerminal), progress_(files, stderr, toTerminal) {}

bool Batch::process(const std::string &path) {
  const bool usable = isVideoInput(path) ? processVideo(path) : processImage(path);
  progress_.advance(path);
  return usable;
}

// One of the two detectors fills the result; result.validated records which, and draw goes by it
// later.
void Batch::search(const imageio::RgbImage &frame, FileResult &result) {
  result.width = frame.width;
  result.height = frame.height;
  if (options_.compat) {
    result.corners = detector_.detect(frame);
  } else {
    Validated found = validated_.detect(frame, options_.pose);
    result.validated = true;
    result.markers = std::move(found.markers);
    result.budgetSpent = found.budgetSpent;
    result.error = found.error;
  }
  // Profiling comes last because it compares against result.corners in compat mode, and it may set
  // an error of its own.
  if (options_.profile && result.error.empty()) profile(frame, result);
}

void Batch::draw(imageio::RgbImage &frame, const FileResult &result) {
  if (result.validated) {
    drawValidated(frame, result.markers, options_.pose);
  } else {
    drawOverlay(frame, result.corners);
  }
}

bool Batch::processImage(const std::string &path) {
  FileResult result;
  result.path = path;
  imageio::ReadResult read = imageio::readImage(path);
  if (read.ok()) {
    search(read.image, result);
    if (!options_.overlay.empty()) {
      const std::string target = overlayNames_.next(path);
      // Without a folder the target is the user's own path, whose extension may not suit an image;
      // in a folder, next() has put on .png.
      if (!overlayFolder_ && videoio::hasVideoExtension(target)) {
        result.error =
            "overlay not written: an image's overlay is a PNG or JPEG file, not " + target;
      } else {
        draw(read.image, result);
        const std::string problem = imageio::writeImage(target, read.image);
        if (!problem.empty()) result.error = "overlay not written: " + problem;
      }
    }
  } else {
    result.error = read.error;
  }
  // Reported after the overlay is dealt with, so that the one line for this image can carry an
  // overlay error.
  report(result);
  return result.error.empty();
}

bool Batch::processVideo(const std::string &path) {
  videoio::VideoReader reader;
  const std::string problem = reader.open(path);
  if (!problem.empty()) {
    reportUnreadable(path, problem);
    return false;
  }
  const videoio::VideoInfo &info = reader.info();
  std::string overlayTarget;
  if (!options_.overlay.empty()) {
    // The name is settled and checked before the first frame is read, so an unsuitable one costs
    // no search.
    overlayTarget = overlayNames_.next(path, videoOverlayExtension);
    if (!overlayFolder_ && !videoio::hasVideoExtension(overlayTarget)) {
      reportUnreadable(path,
                       "overlay not written: a video's overlay is a video file (.mp4, .mkv, "
                       ".avi, ...), not " +
                           overlayTarget);
      return false;
    }
  }
  // The count over the files is cleared before the count over the frames starts, as both go to
  // stderr.
  progress_.clear();
  Progress frames(static_cast<std::size_t>(
                      framesToSearch(options_.sampling, info.frames, info.framesPerSecond)),
                  stderr, toTerminal_);
  videoio::VideoWriter writer;
  bool writing = false;
  bool usable = true;
  // firstSearched stays -1 until chooseFrame reaches the start and stores that frame's index in
  // it.
  long searched = 0, firstSearched = -1;
  videoio::VideoFrame frame;
  while (reader.next(frame)) {
    const FrameChoice choice =
        chooseFrame(options_.sampling, frame.index, frame.seconds, searched, firstSearched);
    if (choice == FrameChoice::stop) break;
    // Skipped frames get neither a picture nor a search nor a report.
    if (choice == FrameChoice::skip) continue;
    ++searched;
    FileResult result;
    result.path = path;
    // Set before the search, since profile tells video frames from images by result.frame.
    result.frame = frame.index;
    result.seconds = frame.seconds;
    result.error = reader.picture(frame);
    if (result.error.empty()) search(frame.image, result);
    if (result.error.empty() && !overlayTarget.empty()) {
      std::string written;
      // The writer is created at the first frame searched without error, because its size is taken
      // from that frame.
      if (!writing) {
        videoio::VideoSettings settings;
        settings.width = frame.image.width;
        settings.height = frame.image.height;
        // Dividing the rate by the step keeps the video's pace: 30 frames a second with --every 5
        // are written at 6. An unknown rate becomes 25.
        settings.framesPerSecond =
            info.framesPerSecond > 0 ? info.framesPerSecond / options_.sampling.every : 25;
        written = writer.create(overlayTarget, settings);
        writing = written.empty();
      }
      if (written.empty()) {
        draw(frame.image, result);
        written = writer.write(frame.image, frame.seconds);
      }
      if (!written.empty()) {
        result.error = "overlay not written: " + written;
        overlayTarget.clear();  // one complaint, not one a frame
      }
    }
    // One bad frame makes the whole file count as unusable, yet the loop goes on to the next
    // frame.
    usable = result.error.empty() && usable;
    report(result);
    frames.advance(path + " frame " + std::to_string(frame.index));
  }
  frames.clear();
  // The loop also ends when reading fails, which shows only in the reader's error.
  if (!reader.error().empty()) {
    reportUnreadable(path, reader.error());
    usable = false;
  } else if (searched == 0) {
    // Reached, for instance, with --start 500 in a video of 300 frames, where each frame was
    // skipped.
    reportUnreadable(
        path, "no frame to search (the video has " + std::to_string(frame.index + 1) + " frames)");
    usable = false;
  }
  // Once the writer was created, finish runs even if a later read or write failed.
  if (writing) {
    const std::string finished = writer.finish();
    if (!finished.empty()) {
      reportUnreadable(path, "overlay not written: " + finished);
      usable = false;
    }
  }
  return usable;
}

void Batch::reportMeanProfile() {
  if (!options_.profile || profiledFrames_ < 2) return;
  // The sums are divided in place, so this suits a single call at the end of the run: 12 ms over 4
  // frames becomes 3 ms.
  for (StageTime &s : profileSums_) s.milliseconds /= profiledFrames_;
  note("profile, mean of " + std::to_string(profiledFrames_) +
       (profiledVideoFrames_ ? " frames: " : " files: ") + profileText(profileSums_));
}

void Batch::reportUnreadable(const std::string &path, const std::string &error) {
  FileResult result;
  result.path = path;
  result.error = error;
  report(result);
}

void Batch::note(const std::string &text) {
  progress_.clear();
  std::fprintf(stderr, "ostrel-detect: %s\n", text.c_str());
}

void Batch::setOverlayFolder(bool folder) {
  overlayFolder_ = folder;
  // A fresh OverlayNames has no memory of names given out before.
  overlayNames_ = OverlayNames(options_.overlay, folder);
}

void Batch::profile(const imageio::RgbImage &frame, FileResult &result) {
  const StageProfile p = profiler_.profile(frame, detector_);
  // The stages are findPattern's: they are checked against its answer.
  const std::optional<Corners> answer = options_.compat ? result.corners : detector_.detect(frame);
  // Two empty optionals compare equal, so agreeing that there is no marker passes too.
  if (p.corners != answer) {
    result.error = "the stage-by-stage run found other corners than the library";
    return;
  }
  result.profile = p.stages;
  // The first profile supplies the stage entries themselves; later ones are added index by index,
  // which relies on the same stages in the same order.
  if (profileSums_.empty()) {
    profileSums_ = p.stages;
  } else {
    for (std::size_t i = 0; i < p.stages.size(); ++i)
      profileSums_[i].milliseconds += p.stages[i].milliseconds;
  }
  ++profiledFrames_;
  if (result.frame >= 0) ++profiledVideoFrames_;
}

void Batch::report(const FileResult &result) {
  progress_.clear();
  // With JSON a failed result goes to stdout like the others; as text it goes to stderr and leaves
  // stdout to the results.
  if (options_.json) {
    std::printf("%s\n", jsonLine(result).c_str());
  } else if (result.error.empty()) {
    std::printf("%s\n", textLine(result).c_str());
    if (!result.profile.empty()) {
      std::fprintf(stderr, "ostrel-detect: %s: profile: %s\n", result.path.c_str(),
                   profileText(result.profile).c_str());
    }
  } else {
    const std::string subject =
        result.frame < 0 ? result.path : result.path + " frame " + std::to_string(result.frame);
    std::fprintf(stderr, "ostrel-detect: %s: %s\n", subject.c_str(), result.error.c_str());
  }
  // Flushed at each result, so that a program reading through a pipe gets it at once.
  std::fflush(stdout);
}

bool isVideoInput(const std::string &path) {
  std::uint8_t head[8];
  std::size_t got = 0;
  if (std::FILE *file = std::fopen(path.c_str(), "rb")) {
    got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
  }
  // A file that is empty or cannot be opened counts as no video, so process hands it to
  // processImage.
  if (got == 0 || imageio::sniffFormat(head, got) != imageio::ImageFormat::unknown) return false;
  return videoio::hasVideoExtension(path) || videoio::looksLikeVideo(path);
}

OverlayTarget prepareOverlayTarget(const std::string &overlay, std::size_t files) {
  OverlayTarget target;
  std::error_code ec;
  const bool namesOneFile =
      hasOverlayImageExtension(overlay) || videoio::hasVideoExtension(overlay);
  // back() needs a non-empty overlay. Three inputs with "out" make it a folder, while "out.png" is
  // refused below unless it is a folder already; one input with "out" gives a single file if no
  // such folder exists.
  target.folder = overlay.back() == '/' || std::filesystem::is_directory(overlay, ec) ||
                  (files > 1 && !namesOneFile);
  if (!target.folder && files > 1) {
    target.error = "--overlay " + overlay + " names one file, but " + std::to_string(files) +
                   " inputs were given: name a folder for their overlays (for example out/)";
    return target;
  }
  if (target.folder) {
    // Missing parent folders are made too, and a folder that already exists is no error.
    std::filesystem::create_directories(overlay, ec);
    if (ec) target.error = "cannot create overlay folder " + overlay + ": " + ec.message();
  }
  return target;
}

}  // namespace ostrel::detect
