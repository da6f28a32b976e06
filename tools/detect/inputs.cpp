/*
 * Decides which files are read, as what, and where their overlays go. Entries of a folder are
 * filtered by content through looksLikeInput, while files named directly pass unchecked and are
 * sorted out later by inputKind. Both rest on the first bytes that formatOf reads. Overlay names
 * come from the input's stem, and OverlayNames remembers those it gave out.
 */
#include "inputs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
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
    list.folderGiven = true;
    std::vector<std::string> found;
    std::vector<SkippedEntry> skipped;
    // Errors come back in ec instead of as exceptions, and a failed step ends the loop. The check
    // after it then drops what was found so far and lists the whole folder as unreadable.
    for (fs::directory_iterator it(input, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string path = it->path().string();
      // Kept apart from ec so that one entry whose type cannot be told does not end the listing.
      std::error_code kind;
      // The type is tested first because looksLikeInput opens the file, and opening a named pipe
      // could block.
      if (it->is_regular_file(kind) && looksLikeInput(path)) {
        found.push_back(path);
      } else if (it->is_directory(kind)) {
        skipped.push_back({path, "a folder (folders inside folders are not searched)"});
      } else if (it->is_regular_file(kind)) {
        skipped.push_back({path, "not an image or video by its content"});
      } else {
        skipped.push_back({path, "not a regular file"});
      }
    }
    if (ec) {
      list.unreadable.push_back({input, "cannot list folder: " + ec.message()});
      continue;
    }
    // Folders are listed in no fixed order. Sorting each by itself keeps the order in which the
    // inputs were given.
    std::sort(found.begin(), found.end());
    std::sort(skipped.begin(), skipped.end(),
              [](const SkippedEntry &a, const SkippedEntry &b) { return a.path < b.path; });
    list.skipped.insert(list.skipped.end(), skipped.begin(), skipped.end());
    if (found.empty()) list.notes.push_back(input + ": no images or videos in this folder");
    list.files.insert(list.files.end(), found.begin(), found.end());
  }
  return list;
}

namespace {

// The image format the file's first bytes tell; nothing when it has none
// (it cannot be read, or is empty).
std::optional<imageio::ImageFormat> formatOf(const std::string &path) {
  std::uint8_t head[8];
  std::size_t got = 0;
  if (std::FILE *file = std::fopen(path.c_str(), "rb")) {
    got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
  }
  if (got == 0) return std::nullopt;
  return imageio::sniffFormat(head, got);
}

}  // namespace

bool looksLikeInput(const std::string &path) {
  const std::optional<imageio::ImageFormat> format = formatOf(path);
  // An empty or unreadable file in a folder is passed over; named directly, it goes to the image
  // reader for its error.
  if (!format) return false;
  return *format != imageio::ImageFormat::unknown || videoio::looksLikeVideo(path);
}

InputKind inputKind(const std::string &path) {
  const std::optional<imageio::ImageFormat> format = formatOf(path);
  if (!format || *format != imageio::ImageFormat::unknown) return InputKind::image;
  // The name counts here but not in looksLikeInput: a damaged clip.mp4 named directly reaches the
  // video reader, while in a folder it is skipped.
  if (videoio::hasVideoExtension(path) || videoio::looksLikeVideo(path)) return InputKind::video;
  return InputKind::unsupported;
}

namespace {

// The name an overlay is made from: the file's, or "stdin" for standard input.
std::string stemOf(const std::string &file) {
  return file == "-" ? "stdin" : fs::path(file).stem().string();
}

}  // namespace

std::string overlayPath(const std::string &overlay, bool overlayIsFolder, const std::string &file,
                        const std::string &extension) {
  if (!overlayIsFolder) return overlay;
  return (fs::path(overlay) / (stemOf(file) + "-overlay" + extension)).string();
}

std::string OverlayNames::next(const std::string &file, const std::string &extension) {
  std::string path = overlayPath(overlay_, folder_, file, extension);
  if (folder_) {
    const std::string stem = stemOf(file);
    // Whole paths are compared, so a made-up name can clash as well: after a/x.png and b/x.png, a
    // file x-2.png finds x-2-overlay.png taken and gets x-2-2-overlay.png. Files already on disk
    // are not looked at.
    for (int n = 2; used_.count(path); ++n) {
      path =
          (fs::path(overlay_) / (stem + "-" + std::to_string(n) + "-overlay" + extension)).string();
    }
  }
  used_.insert(path);
  return path;
}

}  // namespace ostrel::detect
