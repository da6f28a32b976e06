// The video interface of a build without FFmpeg's libraries: every file
// opens with the message that says which packages bring video in.
#include "video.h"

namespace ostrel::videoio {

namespace {

// Stands in for the FFmpeg-backed reader and writer by defining the same members, so a build links
// either this or those. Opening and creating return this one text, and no call touches a file.
const std::string missing =
    "video files need FFmpeg's libraries: install libavformat-dev, libavcodec-dev, "
    "libswscale-dev and libavutil-dev (scripts/setup.sh video) and build again";

}  // namespace

struct VideoReader::State {
  VideoInfo info;
  // Set from the start, so error() gives the reason even when next() is called without open().
  std::string error = missing;
};
VideoReader::VideoReader() : state_(std::make_unique<State>()) {}
VideoReader::~VideoReader() = default;
std::string VideoReader::open(const std::string &) { return missing; }
const VideoInfo &VideoReader::info() const { return state_->info; }
bool VideoReader::next(VideoFrame &) { return false; }
std::string VideoReader::picture(VideoFrame &) { return missing; }
const std::string &VideoReader::error() const { return state_->error; }

struct VideoWriter::State {};
VideoWriter::VideoWriter() : state_(std::make_unique<State>()) {}
VideoWriter::~VideoWriter() = default;
std::string VideoWriter::create(const std::string &, const VideoSettings &) { return missing; }
std::string VideoWriter::write(const imageio::RgbImage &, double) { return missing; }
// Nothing was ever created, so there is nothing to flush and no failure to report.
std::string VideoWriter::finish() { return {}; }

bool looksLikeVideo(const std::string &) { return false; }
bool available() { return false; }

}  // namespace ostrel::videoio
