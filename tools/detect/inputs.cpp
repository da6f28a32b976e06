#include "inputs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "image_format.h"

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
      std::error_code kind;
      if (it->is_regular_file(kind) && imageio::hasImageExtension(it->path().c_str())) {
        found.push_back(it->path().string());
      }
    }
    if (ec) {
      list.unreadable.push_back({input, "cannot list folder: " + ec.message()});
      continue;
    }
    std::sort(found.begin(), found.end());
    if (found.empty()) list.notes.push_back(input + ": no images in this folder");
    list.files.insert(list.files.end(), found.begin(), found.end());
  }
  return list;
}

std::string overlayPath(const std::string &overlay, bool overlayIsFolder, const std::string &file) {
  if (!overlayIsFolder) return overlay;
  return (fs::path(overlay) / (fs::path(file).stem().string() + "-overlay.png")).string();
}

std::string OverlayNames::next(const std::string &file) {
  std::string path = overlayPath(overlay_, folder_, file);
  if (folder_) {
    const std::string stem = fs::path(file).stem().string();
    for (int n = 2; used_.count(path); ++n) {
      path = (fs::path(overlay_) / (stem + "-" + std::to_string(n) + "-overlay.png")).string();
    }
  }
  used_.insert(path);
  return path;
}

}  // namespace ostrel::detect
