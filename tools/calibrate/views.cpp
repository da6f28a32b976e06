/*
 * Gathers the views for the calibration by running one marker detector over all the images and
 * videos, in the order given. An image turns into a view directly, while a video first collects
 * candidate frames and is then thinned to the number allowed. The first picture read fixes the
 * frame size that later inputs are held to. An input that cannot be used is noted as a problem and
 * the run goes on with the next.
 */
#include "views.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "progress.h"
#include "read_image.h"
#include "video.h"

namespace ostrel::calibrate {

namespace {

// More markers than a board holds: the detector's answers beyond them are
// not the board's.
constexpr int markerCapacity = OSTREL_MARKER_IDS;

// Owns the detector for the whole run and a table of the board's ids, so that testing a marker is
// one lookup. The board's ids index the table directly and must lie from 0 to OSTREL_MARKER_IDS -
// 1.
class Search {
 public:
  explicit Search(const std::vector<ostrel_board_marker> &board)
      : detector_(ostrel_detector_create(), ostrel_detector_destroy) {
    onBoard_.fill(false);
    for (const ostrel_board_marker &m : board) onBoard_[static_cast<std::size_t>(m.id)] = true;
  }

  // The markers of `image`, or false when the library refused it.
  bool markersOf(const imageio::RgbImage &image, View &view) {
    if (!detector_) return false;
    // The rows are packed without padding, three bytes a pixel: 640 pixels make a row of 1920
    // bytes. The frame borrows the image's pixels, which must outlive the call.
    const ostrel_image frame = {image.pixels.data(), image.width, image.height, image.width * 3,
                                OSTREL_RGB8};
    std::vector<ostrel_marker> found(markerCapacity);
    const std::int32_t n =
        ostrel_detect(detector_.get(), &frame, nullptr, found.data(), markerCapacity);
    if (n < 0) return false;
    found.resize(static_cast<std::size_t>(n));
    // Markers with ids off the board are kept in the view and just not counted. The range test
    // comes first because the id is an index into the table.
    view.onBoard = static_cast<int>(std::count_if(found.begin(), found.end(), [&](auto &m) {
      return m.id >= 0 && m.id < OSTREL_MARKER_IDS && onBoard_[static_cast<std::size_t>(m.id)];
    }));
    view.markers = std::move(found);
    return true;
  }

 private:
  std::unique_ptr<ostrel_detector, void (*)(ostrel_detector *)> detector_;
  std::array<bool, OSTREL_MARKER_IDS> onBoard_;
};

std::string sizeText(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// False (with the problem noted) when the frame's size differs from the
// views' so far; the first frame sets it.
bool sameSize(Views &out, const std::string &name, int width, int height) {
  // Width 0 means no size yet. The first picture sets it even if no view comes of that picture.
  if (out.width == 0) out.width = width, out.height = height;
  if (width == out.width && height == out.height) return true;
  out.problems.push_back(name + ": " + sizeText(width, height) + " pixels, the views before it " +
                         sizeText(out.width, out.height) +
                         ": one calibration is for one camera at one frame size");
  return false;
}

// At most `most` of the candidates, spread evenly: the first, the last and
// those between at equal steps.
std::vector<View> spread(std::vector<View> candidates, std::size_t most) {
  if (candidates.size() <= most) return candidates;
  std::vector<View> chosen;
  for (std::size_t k = 0; k < most; ++k) {
    // With 11 candidates and 4 wanted, k * 10 / 3 gives 0, 3, 6 and 10. There are more candidates
    // than places here, so the step is above 1 and no candidate is moved from twice. One place
    // alone would divide by zero and takes the first.
    const std::size_t at = most == 1 ? 0 : k * (candidates.size() - 1) / (most - 1);
    chosen.push_back(std::move(candidates[at]));
  }
  return chosen;
}

void collectVideo(const std::string &path, Search &search, const Options &options, bool toTerminal,
                  Views &out) {
  videoio::VideoReader reader;
  const std::string problem = reader.open(path);
  if (!problem.empty()) {
    out.problems.push_back(path + ": " + problem);
    return;
  }
  const videoio::VideoInfo &info = reader.info();
  detect::Progress progress(static_cast<std::size_t>(detect::framesToSearch(
                                options.sampling, info.frames, info.framesPerSecond)),
                            stderr, toTerminal);
  // Candidates hold markers and a name, not pixels, so a long video can be searched to its end
  // before the choice is made.
  std::vector<View> candidates;
  long searched = 0, firstSearched = -1;
  videoio::VideoFrame frame;
  bool sized = true;
  while (reader.next(frame)) {
    const detect::FrameChoice choice =
        detect::chooseFrame(options.sampling, frame.index, frame.seconds, searched, firstSearched);
    if (choice == detect::FrameChoice::stop) break;
    if (choice == detect::FrameChoice::skip) continue;
    ++searched;
    const std::string name = path + " frame " + std::to_string(frame.index);
    // The picture is asked for after the frame has been chosen, so skipped frames do not pay for
    // it.
    const std::string pictureProblem = reader.picture(frame);
    if (!pictureProblem.empty()) {
      progress.clear();
      out.problems.push_back(name + ": " + pictureProblem);
      // A frame that cannot be read ends the search of this video, but the candidates found before
      // it still become views.
      break;
    }
    // The size is compared at the first frame searched, so a video of another size is given up
    // after one picture and named once.
    if (searched == 1 && !sameSize(out, path, frame.image.width, frame.image.height)) {
      sized = false;
      break;
    }
    View view;
    view.name = name;
    // A frame the library refuses, or with fewer than two of the board's markers, is passed over
    // without a note.
    if (search.markersOf(frame.image, view) && view.onBoard >= 2)
      candidates.push_back(std::move(view));
    progress.advance(name);
  }
  progress.clear();
  if (!reader.error().empty()) out.problems.push_back(path + ": " + reader.error());
  // A video of the wrong size adds no views and no note; sameSize has already recorded the
  // problem.
  if (!sized) return;
  // Counted here because the next line moves the candidates away.
  const std::size_t withBoard = candidates.size();
  std::vector<View> chosen = spread(std::move(candidates), static_cast<std::size_t>(options.views));
  out.notes.push_back(path + ": " + std::to_string(searched) + " frames, the board in " +
                      std::to_string(withBoard) + "; " + std::to_string(chosen.size()) +
                      " taken as views");
  for (View &v : chosen) out.views.push_back(std::move(v));
}

}  // namespace

Views collectViews(const detect::InputList &inputs, const std::vector<ostrel_board_marker> &board,
                   const Options &options, bool toTerminal) {
  Views out;
  Search search(board);
  for (const detect::UnreadableFolder &f : inputs.unreadable)
    out.problems.push_back(f.path + ": " + f.error);
  // The bar counts images alone, as each video shows a bar of its own.
  std::size_t images = 0;
  for (const std::string &path : inputs.files)
    images += detect::inputKind(path) == detect::InputKind::image;
  detect::Progress progress(images, stderr, toTerminal);
  for (const std::string &path : inputs.files) {
    switch (detect::inputKind(path)) {
      case detect::InputKind::video:
        // Takes the images' bar off the terminal before the video draws its own.
        progress.clear();
        collectVideo(path, search, options, toTerminal, out);
        break;
      case detect::InputKind::unsupported:
        out.problems.push_back(path + ": neither an image nor a video the tools read");
        break;
      case detect::InputKind::image: {
        const imageio::ReadResult read = imageio::readImage(path);
        View view;
        view.name = path;
        if (!read.ok()) {
          out.problems.push_back(path + ": " + read.error);
        } else if (sameSize(out, path, read.image.width, read.image.height)) {
          // Unlike a video frame, an image needs no minimum of markers: the user chose it, and the
          // report can then say that the board is not in it.
          if (search.markersOf(read.image, view)) out.views.push_back(std::move(view));
        }
        // Unreadable images advance the bar too, or it would not reach its total.
        progress.advance(path);
        break;
      }
    }
  }
  progress.clear();
  return out;
}

}  // namespace ostrel::calibrate
