// Netpbm images (PBM, PGM, PPM, PAM; plain and raw) through libnetpbm. The
// library reports errors through pm_error, which ends the process unless a
// jump buffer is set: decode() sets one and restores the previous one on the
// way out. What must survive the jump lives in the caller's PnmDecode.
#include <pam.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "image_limits.h"
#include "read_image.h"

namespace ostrel::imageio {

namespace {

struct PnmDecode {
  long long fileBytes = 0;
  struct pam header {};
  tuple *row = nullptr;
  RgbImage image;
  bool sizeRefused = false;
};

// pm_error hands over only the text; one decode runs at a time.
char lastMessage[256];

void keepMessage(const char *message) {
  std::snprintf(lastMessage, sizeof lastMessage, "%s", message);
  // Netpbm's texts end with a newline.
  const std::size_t n = std::strlen(lastMessage);
  if (n > 0 && lastMessage[n - 1] == '\n') lastMessage[n - 1] = '\0';
}

void ignoreMessage(const char *) {}

void initialiseNetpbmOnce() {
  static bool done = false;
  if (done) return;
  pm_init("ostrel", 0);
  pm_setusermessagefn(ignoreMessage);
  done = true;
}

// The fewest bytes the pixels of this header take: raw maps store every
// sample in full (bitmaps eight pixels a byte), plain maps at least one digit
// per sample (plain greymaps and pixmaps a separator as well).
long long leastNetpbmBytes(const struct pam &h) {
  const long long width = h.width, height = h.height, depth = h.depth;
  switch (h.format) {
    case RPBM_FORMAT:
      return (width + 7) / 8 * height;
    case PBM_FORMAT:
      return width * height;
    case PGM_FORMAT:
    case PPM_FORMAT:
      return width * height * depth * 2 - 1;
    default:
      return width * height * depth * h.bytes_per_sample;
  }
}

// Scales a sample of 0..maxval to 0..255, rounding to nearest.
std::uint8_t toByte(sample value, sample maxval) {
  if (value > maxval) value = maxval;
  return static_cast<std::uint8_t>((value * 255 + maxval / 2) / maxval);
}

void storeRow(const PnmDecode &state, int y, std::uint8_t *out) {
  const struct pam &h = state.header;
  const bool colour = h.depth >= 3;
  for (int x = 0; x < h.width; ++x) {
    const tuple t = state.row[x];
    std::uint8_t *px = out + (static_cast<std::size_t>(y) * h.width + x) * 3;
    px[0] = toByte(t[0], h.maxval);
    px[1] = colour ? toByte(t[1], h.maxval) : px[0];
    px[2] = colour ? toByte(t[2], h.maxval) : px[0];
  }
}

bool decode(std::FILE *file, PnmDecode &state) {
  std::jmp_buf jump;
  std::jmp_buf *previous = nullptr;
  lastMessage[0] = '\0';
  pm_setusererrormsgfn(keepMessage);
  pm_setjmpbufsave(&jump, &previous);
  if (setjmp(jump)) {
    pm_setjmpbuf(previous);
    pm_setusererrormsgfn(nullptr);
    return false;
  }
  pnm_readpaminit(file, &state.header, PAM_STRUCT_SIZE(tuple_type));
  const struct pam &h = state.header;
  state.image.width = h.width;
  state.image.height = h.height;
  bool ok = false;
  if (!sizeProblem(h.width, h.height).empty()) {
    state.sizeRefused = true;
  } else if (h.depth < 1 || h.maxval < 1) {
    std::snprintf(lastMessage, sizeof lastMessage, "no samples in the image");
  } else if (fileTooShort(h.width, h.height, leastNetpbmBytes(h), state.fileBytes, lastMessage,
                          sizeof lastMessage)) {
    // lastMessage holds the reason
  } else {
    state.row = pnm_allocpamrow(&state.header);
    try {
      state.image.pixels.resize(static_cast<std::size_t>(h.width) * h.height * 3);
    } catch (...) {
      pm_setjmpbuf(previous);
      pm_setusererrormsgfn(nullptr);
      throw;
    }
    for (int y = 0; y < h.height; ++y) {
      pnm_readpamrow(&state.header, state.row);
      storeRow(state, y, state.image.pixels.data());
    }
    ok = true;
  }
  pm_setjmpbuf(previous);
  pm_setusererrormsgfn(nullptr);
  return ok;
}

}  // namespace

ReadResult readNetpbm(std::FILE *file, long long fileBytes) {
  initialiseNetpbmOnce();
  PnmDecode state;
  state.fileBytes = fileBytes;
  const bool decoded = decode(file, state);
  if (state.row) pnm_freepamrow(state.row);
  return decoderResult(decoded, state.image, state.sizeRefused, "PPM/PGM",
                       lastMessage[0] ? lastMessage : "unreadable");
}

}  // namespace ostrel::imageio
