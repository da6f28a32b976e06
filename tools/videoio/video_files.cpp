// Telling a folder's video files apart by FFmpeg's probe of their first
// bytes.
#include <cstdio>
#include <vector>

#include "ffmpeg_handles.h"
#include "video.h"

namespace ostrel::videoio {

bool looksLikeVideo(const std::string &path) {
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  // FFmpeg's probes read the buffer's padding, which must be zero.
  std::vector<unsigned char> head(4096 + AVPROBE_PADDING_SIZE, 0);
  const std::size_t got = std::fread(head.data(), 1, 4096, file);
  std::fclose(file);
  if (got == 0) return false;
  AVProbeData probe{};
  probe.filename = "";  // by content alone: no credit for the extension
  probe.buf = head.data();
  probe.buf_size = static_cast<int>(got);
  int score = 0;
  const AVInputFormat *format = av_probe_input_format2(&probe, 1, &score);
  // Containers that know their own signature score far above a guess.
  return format && score > AVPROBE_SCORE_MAX / 2;
}

}  // namespace ostrel::videoio
