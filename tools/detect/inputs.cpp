/*
 * Expands folders into a flat list of files and names the overlay for each file. expandInputs
 * keeps the order of the arguments and tests only folder entries with looksLikeInput, by their
 * first bytes. OverlayNames builds on overlayPath and remembers the paths it has given out, so one
 * object has to serve the whole run.
 */
#include "inputs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "image_format.h"
#include "video.h"

namespace ostrel::detect {

namespace fs = std::filesystem;

InputList expandInputs(const std::vector<std::string> &inputs) {
  InputList list;
  for (const std::string &input : inputs) {
    std::error_code ec;
    if (!fs::is_directory(input, ec)) {
      list.files.push_back(input);  // missing files are reported when read
      continue;
    }
    std::vector<std::string> found;
    for (fs::directory_iterator it(input, ec), end; !ec && it != end; it.increment(ec)) {
      // An error code of its own, so that an entry that cannot be examined is passed over without
      // ending the listing.
      std::error_code kind;
      if (it->is_regular_file(kind) && looksLikeInput(it->path().string())) {
        found.push_back(it->path().string());
      }
    }
    // A listing that fails halfway adds none of its files.
    if (ec) {
      list.unreadable.push_back({input, "cannot list folder: " + ec.message()});
      continue;
    }
    // Directory iteration has no specified order; sorting makes runs repeatable.
    std::sort(found.begin(), found.end());
    if (found.empty()) list.notes.push_back(input + ": no images or videos in this folder");
    list.files.insert(list.files.end(), found.begin(), found.end());
  }
  return list;
}

bool looksLikeInput(const std::string &path) {
  std::uint8_t head[8];
  std::size_t got = 0;
  if (std::FILE *file = std::fopen(path.c_str(), "rb")) {
    got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
  }
  if (got == 0) return false;
  return imageio::sniffFormat(head, got) != imageio::ImageFormat::unknown ||
         videoio::looksLikeVideo(path);
}

std::string overlayPath(const std::string &overlay, bool overlayIsFolder, const std::string &file,
                        const std::string &extension) {
  if (!overlayIsFolder) return overlay;
  return (fs::path(overlay) / (fs::path(file).stem().string() + "-overlay" + extension)).string();
}

std::string OverlayNames::next(const std::string &file, const std::string &extension) {
  std::string path = overlayPath(overlay_, folder_, file, extension);
  if (folder_) {
    const std::string stem = fs::path(file).stem().string();
    // Counts up until a path is free, so a third x.png gets x-3-overlay.png. A single-file overlay
    // skips this and keeps its path.
    for (int n = 2; used_.count(path); ++n) {
      path =
          (fs::path(overlay_) / (stem + "-" + std::to_string(n) + "-overlay" + extension)).string();
    }
  }
  used_.insert(path);
  return path;
}

}  // namespace ostrel::detect
