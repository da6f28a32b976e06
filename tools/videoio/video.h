// Video files as the tools use them: decoded frame by frame into packed RGB
// frames (the library's layout), and written from such frames, through
// FFmpeg's libraries. Nothing here throws or ends the process: failures come
// back as text.
#pragma once

#include <memory>
#include <string>

#include "image.h"

namespace ostrel::videoio {

// True when the tools were built with FFmpeg's libraries; without them every
// open fails with a message that says which packages are missing.
bool available();

// One decoded frame: its place in the stream (0 for the first frame the
// decoder gives) and its presentation time in seconds.
struct VideoFrame {
  long index = -1;
  double seconds = 0;
  imageio::RgbImage image;
};

struct VideoInfo {
  int width = 0;
  int height = 0;
  double framesPerSecond = 0;  // 0 when the file does not say
  long frames = 0;             // as the container counts them; 0 when unknown
};

class VideoReader {
 public:
  VideoReader();
  ~VideoReader();
  VideoReader(const VideoReader &) = delete;
  VideoReader &operator=(const VideoReader &) = delete;

  // Opens `path` and its first video stream; empty on success, otherwise why
  // the file is no video that can be decoded.
  std::string open(const std::string &path);

  const VideoInfo &info() const;
  // Decodes the next frame in presentation order and stamps `frame` with its
  // index and time, leaving its picture alone. False at the end of the
  // stream, or on a decoding error, which error() then names.
  bool next(VideoFrame &frame);
  // The picture of the frame that next() decoded, as packed RGB into
  // `frame.image` (a frame that is only skipped need not be converted).
  // Empty on success, otherwise what went wrong.
  std::string picture(VideoFrame &frame);
  const std::string &error() const;

  // Opaque: FFmpeg's objects, kept out of this header.
  struct State;

 private:
  std::unique_ptr<State> state_;
};

// How a video is written. `codec` names an FFmpeg encoder ("ffv1",
// "libx264", ...); empty takes the container's usual one (from the file
// name's extension).
struct VideoSettings {
  int width = 0;
  int height = 0;
  double framesPerSecond = 25;
  std::string codec;
  bool lossless = false;  // ask the encoder for a lossless stream (x264: qp 0)
};

class VideoWriter {
 public:
  VideoWriter();
  ~VideoWriter();  // finishes the file if finish() was not called
  VideoWriter(const VideoWriter &) = delete;
  VideoWriter &operator=(const VideoWriter &) = delete;

  // Creates `path`; empty on success, otherwise why the container, the codec
  // or the file cannot be had.
  std::string create(const std::string &path, const VideoSettings &settings);
  // Appends a frame of the settings' size, shown at `seconds` (frames that
  // would fall on the same tick of the frame rate move to the next one);
  // empty on success, otherwise what went wrong.
  std::string write(const imageio::RgbImage &frame, double seconds);
  // Flushes the encoder and closes the file; empty on success.
  std::string finish();

  // Opaque: FFmpeg's objects, kept out of this header.
  struct State;

 private:
  std::unique_ptr<State> state_;
};

// True for names whose extension is that of a usual video container.
bool hasVideoExtension(const std::string &path);

// True when the first bytes of the file look like a video container to
// FFmpeg, by content alone (a folder's videos are found by this).
bool looksLikeVideo(const std::string &path);

}  // namespace ostrel::videoio
