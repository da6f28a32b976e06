/*
 * Judges overlay names by their extension alone.
 */
#include "formats.h"

#include "image_format.h"
#include "video.h"

namespace ostrel::detect {

bool isOverlayImageName(const std::string &path) {
  return imageio::lowerExtension(path) == "png" || imageio::hasJpegExtension(path);
}

std::string overlayNameProblem(const std::string &overlay) {
  const std::string ext = imageio::lowerExtension(overlay);
  // A name with no extension passes; "out.txt" does not, and the message names .txt as the
  // extension at fault.
  if (ext.empty() || isOverlayImageName(overlay) || videoio::hasVideoExtension(overlay)) return {};
  return "--overlay " + overlay + ": " + overlayFormats + "; ." + ext + " is none of them";
}

}  // namespace ostrel::detect
