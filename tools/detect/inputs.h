// Turning the command line's files and folders into the list of files to read.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::detect {

struct UnreadableFolder {
  std::string path;
  std::string error;
};

// A folder's entry left out, and why.
struct SkippedEntry {
  std::string path;
  std::string why;
};

struct InputList {
  std::vector<std::string> files;            // to read, in order
  std::vector<std::string> notes;            // folders that held no image, for the user
  std::vector<UnreadableFolder> unreadable;  // folders that could not be listed
  std::vector<SkippedEntry> skipped;         // what the folders held besides, sorted by name
  bool folderGiven = false;                  // an input was a folder
};

// Files stay as given (their content decides the format; "-" is standard
// input); a folder gives its images and videos, recognised by their content
// whatever their names, sorted by name, without descending further.
InputList expandInputs(const std::vector<std::string> &inputs);

// True when the file starts like an image the tools read, or like a video.
bool looksLikeInput(const std::string &path);

// How a file is read: `image` when its first bytes are an image's (also when
// it cannot be opened or is empty: the image reader then names the problem),
// `video` when its content or its name says video, else `unsupported`.
enum class InputKind { image, video, unsupported };
InputKind inputKind(const std::string &path);

// Where the overlay of `file` goes: `overlay` itself when it names a file,
// else NAME-overlay`extension` inside it.
std::string overlayPath(const std::string &overlay, bool overlayIsFolder, const std::string &file,
                        const std::string &extension = ".png");

// Overlay paths for one run: files of the same name (a/x.png, b/x.jpg) get
// NAME-overlay.png, NAME-2-overlay.png, ... so that none overwrites another.
class OverlayNames {
 public:
  OverlayNames(std::string overlay, bool overlayIsFolder)
      : overlay_(std::move(overlay)), folder_(overlayIsFolder) {}
  std::string next(const std::string &file, const std::string &extension = ".png");

 private:
  std::string overlay_;
  bool folder_;
  std::set<std::string> used_;
};

}  // namespace ostrel::detect
