// Soak: many frames through one initOstrel/finishOstrel cycle. The frames
// cycle through a set of rendered markers and marker-free frames; every answer
// must equal the first answer for the same frame, and memory must not grow:
// the heap in use between frames is the same after the warm-up and at the
// end, and the resident set grows by no more than a small allowance.
//
//   ostrel_soak [frames [width height]]     defaults: 100000 160 120
//
// Memory is first measured after 1,000 frames, or after half the frames of a
// shorter run; a run needs at least two rounds of the frame set.
#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ostrel/ostrel.h"
#include "render.h"
#include "support/stress_frames.h"

namespace {

constexpr long longestWarmUp = 1000;
// Resident pages may still come and go with the allocator's bookkeeping; a
// leak of even a few bytes per frame exceeds this over 100,000 frames.
constexpr long rssAllowanceKiB = 256;

struct Answer {
  std::int32_t found = 0;
  std::array<std::int32_t, 8> x{}, y{};
  bool operator==(const Answer &) const = default;
};

// A field of /proc/self/status in KiB (VmRSS: resident now, VmHWM: peak).
long statusKiB(const std::string &field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0)
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  return -1;
}

struct Memory {
  long rssKiB, peakKiB;
  std::size_t heapInUse;
};

Memory measure() { return {statusKiB("VmRSS"), statusKiB("VmHWM"), mallinfo2().uordblks}; }

std::vector<std::vector<std::uint8_t>> soakFrames(int width, int height) {
  using namespace ostrel::render;
  std::vector<std::vector<std::uint8_t>> frames;
  for (int i = 0; i < 12; ++i) {
    MarkerParams p;
    p.width = width, p.height = height;
    p.centerX = width / 2.0 + (i % 3 - 1) * width / 10.0;
    p.centerY = height / 2.0 + (i % 2) * height / 12.0;
    p.size = height * (0.5 + 0.03 * (i % 4));
    p.rotationDeg = i * 29.0;
    p.tiltX = (i % 5) * 0.04;
    p.dotRadius = std::max(2.0, p.size / 20);
    p.effects.noiseSigma = (i % 3) * 2.0;
    p.effects.noiseSeed = 100 + i;
    if (i % 4 == 3) p.background.kind = BackgroundKind::clutter;
    frames.push_back(renderMarker(p).frame.pixels);
  }
  frames.push_back(noiseFrame(width, height, 9).pixels);
  frames.push_back(ostrel::stress::ringGrid(width, height, 40, 6).bytes);
  frames.push_back(uniformFrame(width, height, grey(128)).pixels);
  return frames;
}

// A whole positive number, or 0 when `text` is not one.
long positive(const char *text) {
  char *end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value > 0 ? value : 0;
}

}  // namespace

int main(int argc, char **argv) {
  const long total = argc > 1 ? positive(argv[1]) : 100000;
  const long width = argc > 3 ? positive(argv[2]) : 160;
  const long height = argc > 3 ? positive(argv[3]) : 120;
  constexpr long frameSet = 15;  // the frames soakFrames() makes
  if (argc == 3 || argc > 4 || total < 2 * frameSet || width < 16 || height < 16 || width > 4096 ||
      height > 4096) {
    std::fprintf(stderr,
                 "usage: ostrel_soak [FRAMES [WIDTH HEIGHT]]\n"
                 "  FRAMES at least %ld (default 100000), WIDTH and HEIGHT 16 to 4096 "
                 "(default 160 120)\n",
                 2 * frameSet);
    return 2;
  }
  const long warmUpFrames = std::min(longestWarmUp, total / 2);
  const auto frames = soakFrames(static_cast<int>(width), static_cast<int>(height));
  if (static_cast<long>(frames.size()) != frameSet) {
    std::fprintf(stderr, "soak: the frame set has %zu frames, not %ld\n", frames.size(), frameSet);
    return 1;
  }
  std::vector<Answer> expected(frames.size());

  initOstrel(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
  Memory warm{};
  long found = 0;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < total; ++i) {
    const std::size_t which = static_cast<std::size_t>(i) % frames.size();
    Answer a;
    a.found = findPattern(a.x.data(), a.y.data(), frames[which].data(),
                          static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    found += a.found;
    if (i < static_cast<long>(frames.size())) {
      expected[which] = a;
    } else if (!(a == expected[which])) {
      std::fprintf(stderr, "soak: frame %ld (image %zu) answered differently than before\n", i,
                   which);
      return 1;
    }
    if (i + 1 == warmUpFrames) warm = measure();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Memory end = measure();
  finishOstrel();

  std::printf("soak: %ld frames of %ldx%ld in %.1f s (%.0f frames/s), %ld with a marker\n", total,
              width, height, seconds, total / seconds, found);
  std::printf("soak: after %ld frames: resident %ld KiB, peak %ld KiB, heap in use %zu bytes\n",
              warmUpFrames, warm.rssKiB, warm.peakKiB, warm.heapInUse);
  std::printf("soak: after %ld frames: resident %ld KiB, peak %ld KiB, heap in use %zu bytes\n",
              total, end.rssKiB, end.peakKiB, end.heapInUse);
  bool ok = true;
  if (end.heapInUse != warm.heapInUse) {
    std::fprintf(stderr, "soak: heap in use changed by %lld bytes\n",
                 static_cast<long long>(end.heapInUse) - static_cast<long long>(warm.heapInUse));
    ok = false;
  }
  if (end.rssKiB - warm.rssKiB > rssAllowanceKiB || end.peakKiB - warm.peakKiB > rssAllowanceKiB) {
    std::fprintf(stderr, "soak: resident memory grew by more than %ld KiB\n", rssAllowanceKiB);
    ok = false;
  }
  if (found == 0) {
    std::fprintf(stderr,
                 "soak: no frame held a detectable marker; the soak reached no shape stage\n");
    ok = false;
  }
  std::printf("soak: %s\n", ok ? "memory steady" : "FAILED");
  return ok ? 0 : 1;
}
