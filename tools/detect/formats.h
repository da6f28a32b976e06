// What ostrel-detect reads and writes, in the words its messages use, and
// the overlay names it accepts.
#pragma once

#include <string>

namespace ostrel::detect {

// For a file that is neither an image the tool reads nor a video.
inline constexpr const char *unsupportedFormat =
    "unsupported format: ostrel-detect reads PNG, JPEG and PPM/PGM/PBM/PAM images and the "
    "video files FFmpeg reads (MP4, MKV, AVI, MOV, WebM, MJPEG, ...)";

// For standard input, which takes one image.
inline constexpr const char *unsupportedStreamFormat =
    "unsupported format: standard input takes one PNG, JPEG or PPM/PGM/PBM/PAM image";

// What an overlay is written as.
inline constexpr const char *overlayFormats =
    "an image's overlay is written as PNG (.png) or JPEG (.jpg, .jpeg), a video's as a video "
    "file (.mp4, .mkv, .avi, .mov, .webm, ...)";

// True for the names an image's overlay is written under: .png, .jpg and
// .jpeg in any case (imageio writes PNG and JPEG, by the name).
bool isOverlayImageName(const std::string &path);

// Why `overlay`, the name of one overlay file, cannot be written, or empty:
// an extension must say PNG, JPEG or a video container; a name without one
// gets PNG data, which no extension then belies.
std::string overlayNameProblem(const std::string &overlay);

}  // namespace ostrel::detect
