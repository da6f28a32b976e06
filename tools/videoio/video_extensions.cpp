// The extensions of the usual video containers.
#include "image_format.h"
#include "video.h"

namespace ostrel::videoio {

bool hasVideoExtension(const std::string &path) {
  const std::string ext = imageio::lowerExtension(path);
  for (const char *known : {"mp4", "m4v", "mov", "mkv", "webm", "avi", "mjpeg", "mjpg", "mpg",
                            "mpeg", "ts", "wmv", "flv", "ogv", "nut", "y4m"}) {
    if (ext == known) return true;
  }
  return false;
}

}  // namespace ostrel::videoio
