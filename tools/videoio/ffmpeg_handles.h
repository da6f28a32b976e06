// Owners of FFmpeg's objects, each released by the matching FFmpeg call, and
// FFmpeg's error codes as text.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace ostrel::videoio {

struct InputCloser {
  void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct CodecFreer {
  void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
  void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketFreer {
  void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct ScalerFreer {
  void operator()(SwsContext *s) const { sws_freeContext(s); }
};

using InputHandle = std::unique_ptr<AVFormatContext, InputCloser>;
using CodecHandle = std::unique_ptr<AVCodecContext, CodecFreer>;
using FrameHandle = std::unique_ptr<AVFrame, FrameFreer>;
using PacketHandle = std::unique_ptr<AVPacket, PacketFreer>;
using ScalerHandle = std::unique_ptr<SwsContext, ScalerFreer>;

// FFmpeg's own log lines would mix into the tool's report; its errors come
// back as codes and are reported with the file's name instead.
inline void silenceFfmpegLog() { av_log_set_level(AV_LOG_QUIET); }

inline std::string errorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = "";
  av_strerror(code, text, sizeof text);
  return text;
}

// Scaling flags for exact conversions: a lossless stream's frames come back
// as the bytes that went in.
constexpr int exactScaling = SWS_POINT | SWS_BITEXACT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;

}  // namespace ostrel::videoio
