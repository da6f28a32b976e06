// Encoding through libavcodec into a container of libavformat's, from packed
// RGB frames converted by libswscale to the encoder's pixel format. Frames
// are stamped in ticks of the frame rate, so that every encoder's time base
// rules are met.
#include <cmath>

extern "C" {
#include <libavutil/opt.h>
}

#include "ffmpeg_handles.h"
#include "video.h"

namespace ostrel::videoio {

// Creating a video opens the encoder, then the file, then writes the container's header; each
// write() converts one picture into the reused `frame`, stamps it and passes it through encode(),
// which finish() calls once more to flush before the trailer. `headerWritten` and `finished` guard
// this order: frames are accepted only between the two, and the trailer is written only after a
// header. The container context owns `stream`, and releasing it closes the file first, because
// freeing the context alone would leave the file open.
struct OutputCloser {
  void operator()(AVFormatContext *c) const {
    if (c->pb && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};

struct VideoWriter::State {
  std::unique_ptr<AVFormatContext, OutputCloser> output;
  CodecHandle encoder;
  FrameHandle frame{av_frame_alloc()};
  PacketHandle packet{av_packet_alloc()};
  ScalerHandle scaler;
  AVStream *stream = nullptr;
  VideoSettings settings;
  std::int64_t lastTick = -1;
  bool headerWritten = false;
  bool finished = false;
};

VideoWriter::VideoWriter() : state_(std::make_unique<State>()) {}

VideoWriter::~VideoWriter() {
  // A destructor has no way to return text, so a failure here is lost; a caller who needs to know
  // calls finish() itself.
  if (state_->headerWritten && !state_->finished) finish();
}

namespace {

// An encoder without a format list is given 4:2:0. With a list, an odd side such as 641 or a
// lossless request takes the listed format that loses least from RGB24.
AVPixelFormat pixelFormatFor(const AVCodec &codec, const VideoSettings &v) {
  if (!codec.pix_fmts) return AV_PIX_FMT_YUV420P;
  // Players take 4:2:0 best, which needs even sides; a lossless stream keeps
  // every colour instead.
  if (!v.lossless && v.width % 2 == 0 && v.height % 2 == 0) {
    for (const AVPixelFormat *f = codec.pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
      if (*f == AV_PIX_FMT_YUV420P) return *f;
  }
  return avcodec_find_best_pix_fmt_of_list(codec.pix_fmts, AV_PIX_FMT_RGB24, 0, nullptr);
}

// Null when FFmpeg has no such encoder; openEncoder turns that into a message.
const AVCodec *encoderFor(const AVOutputFormat &container, const VideoSettings &settings) {
  if (!settings.codec.empty()) return avcodec_find_encoder_by_name(settings.codec.c_str());
  return avcodec_find_encoder(container.video_codec);
}

// Has to run before avcodec_open2, which reads these options. x264 gets a constant quality rather
// than a bit rate; other lossy encoders get 4 bits per pixel as the rate per second, so 640x480
// asks for 1,228,800 bits per second.
void tuneEncoder(AVCodecContext &encoder, const VideoSettings &settings) {
  const std::string name = encoder.codec->name;
  if (name == "libx264" || name == "libx264rgb") {
    av_opt_set(encoder.priv_data, "preset", "veryfast", 0);
    if (settings.lossless) {
      av_opt_set(encoder.priv_data, "qp", "0", 0);
    } else {
      av_opt_set(encoder.priv_data, "crf", "18", 0);
    }
  } else if (!settings.lossless) {
    encoder.bit_rate = static_cast<std::int64_t>(settings.width) * settings.height * 4;
  }
}

std::string openEncoder(VideoWriter::State &s, const std::string &path) {
  const VideoSettings &v = s.settings;
  AVFormatContext *raw = nullptr;
  int code = avformat_alloc_output_context2(&raw, nullptr, nullptr, path.c_str());
  if (code < 0 || !raw) return "no video container for the name " + path;
  s.output.reset(raw);
  const AVCodec *codec = encoderFor(*s.output->oformat, v);
  if (!codec) {
    return "no video encoder " +
           (v.codec.empty() ? std::string("for ") + s.output->oformat->name : v.codec);
  }
  s.stream = avformat_new_stream(s.output.get(), nullptr);
  s.encoder.reset(avcodec_alloc_context3(codec));
  if (!s.stream || !s.encoder || !s.frame || !s.packet) return "out of memory";
  AVCodecContext &e = *s.encoder;
  e.width = v.width;
  e.height = v.height;
  // The time base is the inverse of the rate, so one tick is one frame: 25 frames per second gives
  // ticks of 1/25 s.
  const AVRational rate = av_d2q(v.framesPerSecond > 0 ? v.framesPerSecond : 25, 100000);
  e.framerate = rate;
  e.time_base = av_inv_q(rate);
  e.pix_fmt = pixelFormatFor(*codec, v);
  e.gop_size = 25;
  // Such containers keep the codec's headers in their own header, so the flag must be set before
  // the encoder opens.
  if (s.output->oformat->flags & AVFMT_GLOBALHEADER) e.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  tuneEncoder(e, v);
  code = avcodec_open2(&e, codec, nullptr);
  if (code < 0)
    return "cannot open the encoder " + std::string(codec->name) + ": " + errorText(code);
  // Copied after opening, because the encoder fills in its header data only then.
  code = avcodec_parameters_from_context(s.stream->codecpar, &e);
  if (code < 0) return errorText(code);
  s.stream->time_base = e.time_base;
  s.stream->avg_frame_rate = rate;
  s.frame->format = e.pix_fmt;
  s.frame->width = e.width;
  s.frame->height = e.height;
  // The buffer is sized from the format, width and height set just above.
  code = av_frame_get_buffer(s.frame.get(), 0);
  if (code < 0) return "out of memory";
  s.scaler.reset(sws_getContext(e.width, e.height, AV_PIX_FMT_RGB24, e.width, e.height, e.pix_fmt,
                                exactScaling, nullptr, nullptr, nullptr));
  if (!s.scaler) return "cannot convert RGB to the encoder's pixel format";
  // The file is created only after the encoder, frame and scaler are ready, so a bad codec name
  // leaves no empty file behind.
  if (!(s.output->oformat->flags & AVFMT_NOFILE)) {
    code = avio_open(&s.output->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (code < 0) return "cannot create " + path + ": " + errorText(code);
  }
  code = avformat_write_header(s.output.get(), nullptr);
  if (code < 0) return "cannot write " + path + ": " + errorText(code);
  s.headerWritten = true;
  return {};
}

// Sends `frame` (null: the end) and writes every packet the encoder gives.
std::string encode(VideoWriter::State &s, const AVFrame *frame) {
  int code = avcodec_send_frame(s.encoder.get(), frame);
  if (code < 0) return "cannot encode: " + errorText(code);
  // Taking out every ready packet leaves the encoder room for the next frame. An empty result may
  // mean that it is still holding the frame back; AVERROR_EOF comes only after the flush.
  for (;;) {
    code = avcodec_receive_packet(s.encoder.get(), s.packet.get());
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return {};
    if (code < 0) return "cannot encode: " + errorText(code);
    // Writing the header may change the stream's time base, so stamps are converted: tick 3 of
    // 1/25 s becomes 1536 in units of 1/12800 s.
    av_packet_rescale_ts(s.packet.get(), s.encoder->time_base, s.stream->time_base);
    s.packet->stream_index = s.stream->index;
    // The muxer takes over the packet's data and leaves the packet blank, ready for the next
    // round.
    code = av_interleaved_write_frame(s.output.get(), s.packet.get());
    if (code < 0) return "cannot write the video: " + errorText(code);
  }
}

}  // namespace

std::string VideoWriter::create(const std::string &path, const VideoSettings &settings) {
  silenceFfmpegLog();
  state_ = std::make_unique<State>();
  state_->settings = settings;
  if (settings.width < 1 || settings.height < 1) return "no frame size for the video";
  try {
    return openEncoder(*state_, path);
  } catch (...) {
    return "out of memory";
  }
}

std::string VideoWriter::write(const imageio::RgbImage &image, double seconds) {
  State &s = *state_;
  if (!s.headerWritten || s.finished) return "the video is not open";
  if (image.width != s.settings.width || image.height != s.settings.height) {
    return "a frame of another size than the video's";
  }
  // The encoder may still hold a reference to the last picture's buffer; this gives the frame a
  // buffer of its own, so the conversion cannot overwrite a picture still waiting to be encoded.
  int code = av_frame_make_writable(s.frame.get());
  if (code < 0) return "out of memory";
  const std::uint8_t *planes[1] = {image.pixels.data()};
  const int strides[1] = {image.width * 3};
  sws_scale(s.scaler.get(), planes, strides, 0, image.height, s.frame->data, s.frame->linesize);
  const std::int64_t tick = std::llround(seconds / av_q2d(s.encoder->time_base));
  // Stamps must rise strictly. At 25 frames per second 0.41 s gives tick 10; a next frame at 0.40
  // s also gives 10 and moves to 11. As `lastTick` starts at -1, a negative time lands on 0.
  s.lastTick = std::max(tick, s.lastTick + 1);
  s.frame->pts = s.lastTick;
  return encode(s, s.frame.get());
}

std::string VideoWriter::finish() {
  State &s = *state_;
  if (!s.headerWritten || s.finished) return {};
  // Set before the flush, so a failed finish is not tried again by the destructor.
  s.finished = true;
  std::string problem = encode(s, nullptr);
  // The trailer is written even if the flush failed, so the packets already stored still get their
  // index; the first problem is the one reported.
  const int code = av_write_trailer(s.output.get());
  if (problem.empty() && code < 0) problem = "cannot finish the video: " + errorText(code);
  s.output.reset();
  return problem;
}

}  // namespace ostrel::videoio
