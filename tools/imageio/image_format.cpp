/*
 * Decides what an image file is in two independent ways: by its leading bytes, for decoding, and
 * by its name, for picking out candidates. The two may disagree, and neither opens the file.
 */
#include "image_format.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace ostrel::imageio {

ImageFormat sniffFormat(const std::uint8_t *head, std::size_t size) {
  static const std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Each test checks `size` before touching `head`, so a file of two bytes can still be told as
  // Netpbm.
  if (size >= 8 && std::equal(pngSignature, pngSignature + 8, head)) return ImageFormat::png;
  if (size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return ImageFormat::jpeg;
  // P1..P6 are the plain and raw bitmap, greymap and pixmap; P7 is the
  // arbitrary map, which the same reader handles.
  if (size >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7') return ImageFormat::netpbm;
  return ImageFormat::unknown;
}

std::string lowerExtension(const std::string &name) {
  const std::size_t dot = name.find_last_of('.');
  // A slash after the last dot means the dot belongs to a folder: "shots.png/readme" has no
  // extension.
  if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return {};
  std::string ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// `path` must not be null, as it is converted to a std::string.
bool hasImageExtension(const char *path) {
  const std::string ext = lowerExtension(path);
  for (const char *known : {"png", "jpg", "jpeg", "ppm", "pgm", "pbm", "pnm", "pam"}) {
    if (ext == known) return true;
  }
  return false;
}

bool hasJpegExtension(const std::string &path) {
  const std::string ext = lowerExtension(path);
  return ext == "jpg" || ext == "jpeg";
}

}  // namespace ostrel::imageio
