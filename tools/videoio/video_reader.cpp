// Decoding through libavformat and libavcodec, frames converted to packed
// RGB by libswscale. Only the first video stream is read; its frames come in
// presentation order, numbered as the decoder gives them.
#include <cmath>

#include "ffmpeg_handles.h"
#include "image_limits.h"
#include "video.h"

namespace ostrel::videoio {

// Opening builds a fresh State and fills it from the container; next() then feeds packets to the
// decoder until a frame comes out, and that frame waits in `decoded` for picture() to convert. The
// following next() replaces it, so picture() has to be called before moving on. `ended` is set by
// a failed open, by the end of the stream or by an error, and makes both calls refuse from then
// on. `error` stays empty at a plain end, which is how a caller tells it from a failure.
struct VideoReader::State {
  InputHandle input;
  CodecHandle decoder;
  FrameHandle decoded{av_frame_alloc()};
  PacketHandle packet{av_packet_alloc()};
  ScalerHandle scaler;
  int stream = -1;
  AVRational timeBase{0, 1};
  VideoInfo info;
  long nextIndex = 0;
  bool draining = false;
  bool ended = false;
  std::string error;
};

VideoReader::VideoReader() : state_(std::make_unique<State>()) {}
VideoReader::~VideoReader() = default;

const VideoInfo &VideoReader::info() const { return state_->info; }
const std::string &VideoReader::error() const { return state_->error; }

namespace {

std::string openStream(const std::string &path, VideoReader::State &s) {
  if (!s.decoded || !s.packet) return "out of memory";
  // On failure avformat_open_input frees the context itself, so `raw` passes to the owning handle
  // only after success.
  AVFormatContext *raw = nullptr;
  int code = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
  if (code < 0) return "not a video FFmpeg can read (" + errorText(code) + ")";
  s.input.reset(raw);
  code = avformat_find_stream_info(s.input.get(), nullptr);
  if (code < 0) return "corrupt video: " + errorText(code);
  const AVCodec *codec = nullptr;
  s.stream = av_find_best_stream(s.input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (s.stream < 0 || !codec) return "no video stream FFmpeg can decode";
  const AVStream *stream = s.input->streams[s.stream];
  // The declared size is checked before the decoder is allocated, so a refused size costs no
  // decoder.
  const std::string size = imageio::sizeProblem(stream->codecpar->width, stream->codecpar->height);
  if (!size.empty()) return size;
  s.decoder.reset(avcodec_alloc_context3(codec));
  if (!s.decoder) return "out of memory";
  code = avcodec_parameters_to_context(s.decoder.get(), stream->codecpar);
  if (code >= 0) code = avcodec_open2(s.decoder.get(), codec, nullptr);
  if (code < 0) return "cannot decode " + std::string(codec->name) + ": " + errorText(code);
  s.timeBase = stream->time_base;
  s.info.width = stream->codecpar->width;
  s.info.height = stream->codecpar->height;
  // A zero numerator means the average rate is unknown; the stream's base rate then stands in. The
  // test of both parts below keeps av_q2d from dividing by zero.
  const AVRational rate =
      stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
  s.info.framesPerSecond = rate.num && rate.den ? av_q2d(rate) : 0;
  s.info.frames = static_cast<long>(stream->nb_frames);
  // Without a count from the container the number is an estimate: a duration of 10,000,000 (in
  // units of 1/AV_TIME_BASE second) at 29.97 frames per second gives 299.7, rounded to 300.
  if (s.info.frames <= 0 && s.info.framesPerSecond > 0 && s.input->duration > 0) {
    s.info.frames =
        std::lround(static_cast<double>(s.input->duration) / AV_TIME_BASE * s.info.framesPerSecond);
  }
  return {};
}

// Feeds the decoder until it gives a frame; false at the end or on an error.
bool decodeOne(VideoReader::State &s) {
  // The decoder is asked for a frame before it is fed, because one packet can yield several
  // frames. EAGAIN means that it needs more input.
  for (;;) {
    int code = avcodec_receive_frame(s.decoder.get(), s.decoded.get());
    if (code == 0) return true;
    if (code == AVERROR_EOF) return false;
    if (code != AVERROR(EAGAIN)) {
      s.error = "corrupt video: " + errorText(code);
      return false;
    }
    if (s.draining) return false;
    code = av_read_frame(s.input.get(), s.packet.get());
    if (code == AVERROR_EOF) {
      // A null packet tells the decoder that no more input comes, so it releases the frames it
      // held back for reordering. The loop goes on receiving until AVERROR_EOF.
      s.draining = true;
      avcodec_send_packet(s.decoder.get(), nullptr);
      continue;
    }
    if (code < 0) {
      s.error = "cannot read the video: " + errorText(code);
      return false;
    }
    // Packets of other streams, such as sound, are dropped; `code` then keeps the success of
    // av_read_frame and passes the check below.
    if (s.packet->stream_index == s.stream)
      code = avcodec_send_packet(s.decoder.get(), s.packet.get());
    av_packet_unref(s.packet.get());
    if (code < 0 && code != AVERROR(EAGAIN)) {
      s.error = "corrupt video: " + errorText(code);
      return false;
    }
  }
}

std::string toRgb(VideoReader::State &s, imageio::RgbImage &image) {
  const AVFrame &f = *s.decoded;
  // The frame's own size is used, not the one in `info`, since a stream can change size midway.
  const std::string size = imageio::sizeProblem(f.width, f.height);
  if (!size.empty()) return size;
  // The cached call returns the same scaler while size and format stay the same, and otherwise
  // frees it and makes another. Ownership is therefore released to it first, or the old one would
  // be freed twice.
  s.scaler.reset(sws_getCachedContext(s.scaler.release(), f.width, f.height,
                                      static_cast<AVPixelFormat>(f.format), f.width, f.height,
                                      AV_PIX_FMT_RGB24, exactScaling, nullptr, nullptr, nullptr));
  if (!s.scaler) return "cannot convert the video's pixel format to RGB";
  image.width = f.width;
  image.height = f.height;
  image.pixels.resize(static_cast<std::size_t>(f.width) * f.height * 3);
  std::uint8_t *planes[1] = {image.pixels.data()};
  const int strides[1] = {f.width * 3};
  sws_scale(s.scaler.get(), f.data, f.linesize, 0, f.height, planes, strides);
  return {};
}

}  // namespace

std::string VideoReader::open(const std::string &path) {
  silenceFfmpegLog();
  state_ = std::make_unique<State>();
  state_->error = openStream(path, *state_);
  if (!state_->error.empty()) state_->ended = true;
  return state_->error;
}

bool VideoReader::next(VideoFrame &frame) {
  State &s = *state_;
  if (s.ended) return false;
  if (!decodeOne(s)) {
    s.ended = true;
    return false;
  }
  frame.index = s.nextIndex++;
  const AVStream &stream = *s.input->streams[s.stream];
  const std::int64_t stamp = s.decoded->best_effort_timestamp;
  const double start =
      stream.start_time != AV_NOPTS_VALUE ? static_cast<double>(stream.start_time) : 0.0;
  if (stamp != AV_NOPTS_VALUE) {
    // Times count from the stream's start: stamp 1024 with start 512 and time base 1/12800 gives
    // 512/12800 = 0.04 s.
    frame.seconds = (static_cast<double>(stamp) - start) * av_q2d(s.timeBase);
  } else if (s.info.framesPerSecond > 0) {
    frame.seconds = static_cast<double>(frame.index) / s.info.framesPerSecond;
  } else {
    frame.seconds = 0;
  }
  return true;
}

std::string VideoReader::picture(VideoFrame &frame) {
  State &s = *state_;
  if (s.ended) return "no decoded frame";
  try {
    return toRgb(s, frame.image);
  } catch (...) {
    return "out of memory";
  }
}

bool available() { return true; }

}  // namespace ostrel::videoio
