/*
 * Takes one input at a time from its bytes to its printed lines. process chooses how the input is
 * read; images and video frames then both go through search, are drawn on in place if an overlay
 * is wanted, and end in report. Problems travel as strings inside the FileResult, so a bad file
 * costs its own result and the run goes on. Counters, timing sums and used overlay names build up
 * across files, so setOverlayTarget belongs before the first process and finish after the last.
 */
#include "batch.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "call_timing.h"
#include "formats.h"
#include "image_format.h"
#include "overlay.h"
#include "read_image.h"
#include "stdin_image.h"
#include "video.h"
#include "write_image.h"

namespace ostrel::detect {

namespace {

// For videos whose overlays go into a folder, whatever container the input had; a single overlay
// file keeps the name the user gave.
constexpr const char *videoOverlayExtension = ".mp4";

// "PATH" for an image, "PATH frame N" for a video's frame.
std::string subjectOf(const FileResult &r) {
  return r.frame < 0 ? r.path : r.path + " frame " + std::to_string(r.frame);
}

std::string plural(long n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Keeps a reference to options, which must outlive the Batch, but takes just counts from inputs. A
// folder holding one file still gets the closing summary; one file named directly does not.
Batch::Batch(const Options &options, const InputList &inputs, bool toTerminal)
    : options_(options),
      toTerminal_(toTerminal),
      closingSummary_(inputs.folderGiven || inputs.files.size() > 1),
      progress_(inputs.files.size(), stderr, toTerminal),
      validated_(options.limits) {}

bool Batch::process(const std::string &path) {
  bool usable = false;
  // Tested before inputKind, which would try to open a file named "-".
  if (path == "-") {
    usable = processImage(path, readImageStream(stdin));
  } else {
    switch (inputKind(path)) {
      case InputKind::video:
        usable = processVideo(path);
        break;
      case InputKind::unsupported: {
        // A result holding just an error takes the path of a failed read, so it is reported and
        // counted the same way.
        imageio::ReadResult unsupported;
        unsupported.error = unsupportedFormat;
        usable = processImage(path, unsupported);
        break;
      }
      case InputKind::image:
        usable = processImage(path, imageio::readImage(path));
        break;
    }
  }
  // Counts unusable files too. Folders that could not be listed go straight to reportUnreadable
  // and are in neither count.
  ++filesDone_;
  if (!usable) ++filesUnusable_;
  progress_.advance(path);
  return usable;
}

void Batch::search(const imageio::RgbImage &frame, FileResult &result) {
  result.width = frame.width;
  result.height = frame.height;
  // The camera's focal lengths and centre are in pixels of its own image size, so they do not fit
  // a frame of another size. The flag is never reset: a hundred such frames give one warning, and
  // each is still searched.
  if (options_.pose && options_.cameraWidth > 0 && !warnedCameraSize_ &&
      (frame.width != options_.cameraWidth || frame.height != options_.cameraHeight)) {
    warnedCameraSize_ = true;
    note(subjectOf(result) + ": the frame is " + std::to_string(frame.width) + " x " +
         std::to_string(frame.height) + " pixels, the camera file's camera is for " +
         std::to_string(options_.cameraWidth) + " x " + std::to_string(options_.cameraHeight) +
         ": the poses are off");
  }
  // The two modes fill different fields, and found and draw later choose between them by the
  // validated flag.
  if (options_.compat) {
    result.corners = detector_.detect(frame);
  } else {
    Validated found = validated_.detect(frame, options_.pose);
    result.validated = true;
    result.markers = std::move(found.markers);
    result.budgetSpent = found.budgetSpent;
    result.error = found.error;
  }
  if (options_.profile && result.error.empty()) profile(frame, result);
  if (result.error.empty()) {
    // Failed frames are left out here, while processVideo's own count includes them. With 10
    // frames chosen and one undecodable, the video's line says "of 10" and the closing summary
    // counts 9.
    ++framesSearched_;
    if (found(result)) ++framesFound_;
  }
}

bool Batch::found(const FileResult &result) {
  return result.validated ? !result.markers.empty() : result.corners.has_value();
}

// Paints over the pixels it is given, so it must come after the search and the timing of that
// frame.
void Batch::draw(imageio::RgbImage &frame, const FileResult &result) {
  if (result.validated) {
    drawValidated(frame, result.markers, options_.pose);
  } else {
    drawOverlay(frame, result.corners);
  }
}

// Takes the picture by value because the overlay is drawn straight onto it. A failed overlay is
// recorded in the result but does not make the file unusable.
bool Batch::processImage(const std::string &path, imageio::ReadResult read) {
  FileResult result;
  result.path = path;
  if (read.ok()) {
    search(read.image, result);
    if (overlays_ && result.error.empty()) writeImageOverlay(path, read.image, result);
  } else {
    result.error = read.error;
  }
  report(result);
  return result.error.empty();
}

void Batch::writeImageOverlay(const std::string &path, imageio::RgbImage &frame,
                              FileResult &result) {
  const std::string target = overlayNames_.next(path);
  // Folder overlays get a .png name, so this concerns a single named file: --overlay out.mp4
  // passes prepareOverlayTarget, which does not know the input's kind, and is turned down here for
  // a photo.
  if (!overlayFolder_ && videoio::hasVideoExtension(target)) {
    result.overlayError =
        "an image's overlay is a PNG or JPEG file (.png, .jpg, .jpeg), not " + target;
    return;
  }
  draw(frame, result);
  // PNG unless the name says JPEG; prepareOverlayTarget has refused names
  // that say anything else.
  result.overlayError = imageio::writeImage(target, frame);
}

// Reports each frame as soon as it is searched, so lines already printed stand even if the video
// breaks off later. The result is false when opening fails, a chosen frame fails, the reader stops
// on an error, or no frame was searched.
bool Batch::processVideo(const std::string &path) {
  videoio::VideoReader reader;
  const std::string problem = reader.open(path);
  if (!problem.empty()) {
    reportUnreadable(path, problem);
    return false;
  }
  const videoio::VideoInfo &info = reader.info();
  std::string overlayTarget;
  if (overlays_) {
    overlayTarget = overlayNames_.next(path, videoOverlayExtension);
    // An emptied overlayTarget means no overlay for this video; the search goes on without it.
    if (!overlayFolder_ && !videoio::hasVideoExtension(overlayTarget)) {
      noteOverlayProblem(
          path, "a video's overlay is a video file (.mp4, .mkv, .avi, ...), not " + overlayTarget);
      overlayTarget.clear();
    }
  }
  // The per-frame progress below uses the same stderr, so the per-file line has to go first.
  progress_.clear();
  Progress frames(static_cast<std::size_t>(
                      framesToSearch(options_.sampling, info.frames, info.framesPerSecond)),
                  stderr, toTerminal_);
  videoio::VideoWriter writer;
  bool writing = false;
  bool usable = true;
  long searched = 0, firstSearched = -1, withMarker = 0, budgetSpent = 0;
  videoio::VideoFrame frame;
  while (reader.next(frame)) {
    const FrameChoice choice =
        chooseFrame(options_.sampling, frame.index, frame.seconds, searched, firstSearched);
    if (choice == FrameChoice::stop) break;
    if (choice == FrameChoice::skip) continue;
    // Counted before decoding, so a frame that cannot be decoded still uses up one of the --frames
    // allowed.
    ++searched;
    FileResult result;
    result.path = path;
    result.frame = frame.index;
    result.seconds = frame.seconds;
    result.error = reader.picture(frame);
    if (result.error.empty()) search(frame.image, result);
    if (result.error.empty() && !overlayTarget.empty()) {
      std::string written;
      // The file is created at the first frame that was searched without error, since its size is
      // taken from that decoded picture.
      if (!writing) {
        videoio::VideoSettings settings;
        settings.width = frame.image.width;
        settings.height = frame.image.height;
        // Dividing by the step keeps the original speed: 30 frames per second with --every 3 gives
        // 10. An unknown rate becomes 25.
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
        result.overlayError = written;
        overlayTarget.clear();  // one complaint, not one a frame
      }
    }
    usable = result.error.empty() && usable;
    if (result.error.empty() && found(result)) ++withMarker;
    if (result.budgetSpent) ++budgetSpent;
    report(result);
    frames.advance(path + " frame " + std::to_string(frame.index));
  }
  frames.clear();
  // The loop ends the same way at the end of the video and on a read error, so the error is asked
  // for here. It comes before the empty case so that one cause gives one message.
  if (!reader.error().empty()) {
    reportUnreadable(path, reader.error());
    usable = false;
  } else if (searched == 0) {
    // Indexes start at 0, so a last index of 99 reads as 100 frames.
    reportUnreadable(
        path, "no frame to search (the video has " + std::to_string(frame.index + 1) + " frames)");
    usable = false;
  }
  // Stays true after a failed write, so a file that was begun is still finished; one that was
  // never created is not.
  if (writing) {
    const std::string finished = writer.finish();
    if (!finished.empty()) noteOverlayProblem(path, finished);
  }
  if (searched > 0) {
    std::string summary = path + ": found in " + std::to_string(withMarker) + " of " +
                          plural(searched, "frame", "frames");
    if (budgetSpent > 0) {
      summary += "; the work budget ran out in " + plural(budgetSpent, "frame", "frames");
    }
    note(summary);
  }
  return usable;
}

// Call it once: the timing sums are divided in place, and a second call would divide them again.
void Batch::finish() {
  if (options_.profile && profiledFrames_ >= 2) {
    for (Timing &t : profileSums_) t.milliseconds /= profiledFrames_;
    note("profile, mean of " + std::to_string(profiledFrames_) +
         (profiledVideoFrames_ ? " frames: " : " files: ") + profileText(profileSums_));
  }
  if (closingSummary_) {
    std::string summary = "found in " + std::to_string(framesFound_) + " of " +
                          plural(framesSearched_, "frame", "frames") + " of " +
                          plural(filesDone_, "file", "files");
    if (filesUnusable_ > 0) summary += " (" + std::to_string(filesUnusable_) + " not usable)";
    note(summary);
  }
}

// Goes through report so that --json also covers failures that have no picture. It changes no
// counter; that is left to the caller.
void Batch::reportUnreadable(const std::string &path, const std::string &error) {
  FileResult result;
  result.path = path;
  result.error = error;
  report(result);
}

// Clears the progress line first, or the message would run into it. Using stderr keeps stdout to
// result lines.
void Batch::note(const std::string &text) {
  progress_.clear();
  std::fprintf(stderr, "ostrel-detect: %s\n", text.c_str());
}

void Batch::noteOverlayProblem(const std::string &subject, const std::string &problem) {
  overlayFailed_ = true;
  note(subject + ": overlay not written: " + problem);
}

// Replacing overlayNames_ forgets the names handed out so far. A target with a problem sets
// overlayFailed_ at once, so main cannot return 0 even if every file is searched.
void Batch::setOverlayTarget(const OverlayTarget &target) {
  overlayFolder_ = target.folder;
  overlayNames_ = OverlayNames(options_.overlay, target.folder);
  overlays_ = target.problem.empty();
  if (!overlays_) {
    overlayFailed_ = true;
    note(target.problem + "; no overlay is written");
  }
}

// Repeats the search purely for its time and drops the answers; the result keeps what search
// found.
void Batch::profile(const imageio::RgbImage &frame, FileResult &result) {
  // The call of the mode that runs, warm: the detector has just seen this
  // frame. Per-stage timings are a developer's (ostrel-profile).
  const double ms = options_.compat ? bestMilliseconds([&] { detector_.detect(frame); })
                                    : bestMilliseconds([&] { validated_.search(frame); });
  result.profile = {{options_.compat ? "findPattern" : "ostrel_detect", ms}};
  // The mode is fixed for the run, so one slot with one label is enough. Frames of 2, 3 and 4 ms
  // add up to 9, which finish turns into a mean of 3.
  if (profileSums_.empty()) {
    profileSums_ = result.profile;
  } else {
    profileSums_[0].milliseconds += ms;
  }
  ++profiledFrames_;
  if (result.frame >= 0) ++profiledVideoFrames_;
}

void Batch::report(const FileResult &result) {
  progress_.clear();
  const std::string subject = subjectOf(result);
  // With --json a line is printed for failures too; as text, a failure goes to stderr and leaves
  // nothing on stdout.
  if (options_.json) {
    std::printf("%s\n", jsonLine(result).c_str());
  } else if (result.error.empty()) {
    std::printf("%s\n", textLine(result).c_str());
    if (!result.profile.empty()) {
      std::fprintf(stderr, "ostrel-detect: %s: profile: %s\n", subject.c_str(),
                   profileText(result.profile).c_str());
    }
    if (result.budgetSpent) {
      // The library's default is a budget per pixel (negative).
      const long long budget = validated_.workBudget();
      // A budget of -10 reads "10 units per pixel", one of 5000 reads "5000 units".
      const std::string units = budget < 0 ? std::to_string(-budget) + " units per pixel"
                                           : std::to_string(budget) + " units";
      std::fprintf(stderr,
                   "ostrel-detect: %s: the work budget (%s) ran out before the search "
                   "was done; markers may be missing (--budget N raises it, 0 lifts it)\n",
                   subject.c_str(), units.c_str());
    }
  } else {
    std::fprintf(stderr, "ostrel-detect: %s: %s\n", subject.c_str(), result.error.c_str());
  }
  // A piped stdout is buffered in blocks; flushing lets a reader see each result as it comes,
  // ahead of the messages that follow it.
  std::fflush(stdout);
  if (!result.overlayError.empty()) noteOverlayProblem(subject, result.overlayError);
}

// Needs a non-empty overlay, as it looks at the last character. The caller must check refusal
// first, then problem.
OverlayTarget prepareOverlayTarget(const std::string &overlay, std::size_t files) {
  OverlayTarget target;
  std::error_code ec;
  // With three inputs, "out" becomes a folder and "out.png" is refused; with one input, "out" is a
  // file unless a folder of that name exists.
  const bool namesOneFile = isOverlayImageName(overlay) || videoio::hasVideoExtension(overlay);
  target.folder = overlay.back() == '/' || std::filesystem::is_directory(overlay, ec) ||
                  (files > 1 && !namesOneFile);
  if (!target.folder && files > 1) {
    target.refusal = "--overlay " + overlay + " names one file, but " + std::to_string(files) +
                     " inputs were given: name a folder for their overlays (for example out/)";
    return target;
  }
  if (!target.folder) {
    target.refusal = overlayNameProblem(overlay);
    return target;
  }
  // Makes missing parents too, and a folder that already exists is no error.
  std::filesystem::create_directories(overlay, ec);
  if (ec) target.problem = "cannot create overlay folder " + overlay + ": " + ec.message();
  return target;
}

}  // namespace ostrel::detect
