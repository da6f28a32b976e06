// Drives the three exported functions with a short program of calls read from
// the input: any sizes (zero, negative, huge, other than the initialised
// one), null pointers, any frame content, any calling order. Checks what the
// header promises: a wrong call returns 0 and leaves the outputs alone, a
// result of 1 reports corners inside the frame, and the same frame gives the
// same answer twice. Every frame's answer must also be the plain pipeline's,
// whatever frames came before it in the same session.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "fuzz_input.h"
#include "ostrel/ostrel.h"
#include "reference/pipeline.h"

namespace {

using ostrel::fuzz::takeFrame;

// Keeps the working buffers small enough for tens of thousands of runs per
// minute; larger accepted sizes are shrunk to this many pixels.
constexpr std::int64_t pixelBudget = 160 * 120;

constexpr std::int32_t sentinel = -7;

[[noreturn]] void fail(const char *what) {
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

bool promisedAcceptable(std::int32_t w, std::int32_t h) {
  return w >= 1 && h >= 1 && w <= 65535 && h <= 65535 &&
         std::int64_t{w} * h * 3 <= std::numeric_limits<std::int32_t>::max();
}

std::int32_t takeSide(FuzzedDataProvider &in) {
  static constexpr std::int32_t special[] = {0,
                                             1,
                                             2,
                                             3,
                                             6,
                                             7,
                                             -1,
                                             -3,
                                             65535,
                                             65536,
                                             -65535,
                                             32768,
                                             std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max()};
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      return in.ConsumeIntegralInRange<std::int32_t>(0, 200);
    case 1:
      return in.PickValueInArray(special);
    default:
      return in.ConsumeIntegral<std::int32_t>();
  }
}

// Shrinks an acceptable size to the pixel budget; leaves wrong sizes alone.
void keepWithinBudget(std::int32_t w, std::int32_t &h) {
  if (promisedAcceptable(w, h) && std::int64_t{w} * h > pixelBudget)
    h = static_cast<std::int32_t>(std::max<std::int64_t>(1, pixelBudget / w));
}

struct Outputs {
  std::int32_t x[8], y[8];
  Outputs() {
    for (int i = 0; i < 8; ++i) x[i] = y[i] = sentinel;
  }
  bool untouched() const {
    for (int i = 0; i < 8; ++i)
      if (x[i] != sentinel || y[i] != sentinel) return false;
    return true;
  }
  bool inside(std::int32_t w, std::int32_t h) const {
    for (int i = 0; i < 8; ++i)
      if (x[i] < 0 || x[i] >= w || y[i] < 0 || y[i] >= h) return false;
    return true;
  }
  bool operator==(const Outputs &o) const {
    for (int i = 0; i < 8; ++i)
      if (x[i] != o.x[i] || y[i] != o.y[i]) return false;
    return true;
  }
};

struct Session {
  bool ready = false;
  std::int32_t width = 0, height = 0;
};

void callInit(FuzzedDataProvider &in, Session &s) {
  const std::int32_t w = takeSide(in);
  std::int32_t h = takeSide(in);
  keepWithinBudget(w, h);
  initOstrel(w, h);
  s.ready = promisedAcceptable(w, h);
  s.width = s.ready ? w : 0;
  s.height = s.ready ? h : 0;
}

void callFindAtInitialisedSize(FuzzedDataProvider &in, const Session &s) {
  if (!s.ready) return;
  const std::vector<std::uint8_t> rgb = takeFrame(in, s.width, s.height);
  Outputs out;
  const std::int32_t found = findPattern(out.x, out.y, rgb.data(), s.width, s.height);
  if (found != 0 && found != 1) fail("result other than 0 or 1");
  if (found == 0 && !out.untouched()) fail("outputs written on result 0");
  const ostrel::reference::Detection plain =
      ostrel::reference::detect(rgb.data(), s.width, s.height);
  if (found != plain.found) fail("answer differs from the plain pipeline's");
  if (found == 1) {
    for (int i = 0; i < 8; ++i)
      if (out.x[i] != plain.x[i] || out.y[i] != plain.y[i])
        fail("corners differ from the plain pipeline's");
    if (!out.inside(s.width, s.height)) fail("corner outside the frame");
    Outputs again;
    if (findPattern(again.x, again.y, rgb.data(), s.width, s.height) != 1 || !(again == out))
      fail("same frame, different answer");
  }
}

// Any size, null pointers, or no initialisation at all: unless the call is
// exactly right the result is 0. The frame is as large as the call claims
// when that is a sane size, so a read past the claimed frame is caught too.
void callFindAtAnySize(FuzzedDataProvider &in, const Session &s) {
  const std::int32_t w = takeSide(in);
  std::int32_t h = takeSide(in);
  keepWithinBudget(w, h);
  const bool claimedSane = promisedAcceptable(w, h);
  std::vector<std::uint8_t> rgb(claimedSane ? static_cast<std::size_t>(w) * h * 3 : 1,
                                in.ConsumeIntegral<std::uint8_t>());
  const int nulls = in.ConsumeIntegralInRange<int>(0, 7);
  Outputs out;
  const std::int32_t found =
      findPattern((nulls & 1) ? nullptr : out.x, (nulls & 2) ? nullptr : out.y,
                  (nulls & 4) ? nullptr : rgb.data(), w, h);
  const bool rightCall = s.ready && nulls == 0 && w == s.width && h == s.height;
  if (!rightCall && found != 0) fail("wrong call returned other than 0");
  if (found == 0 && !out.untouched()) fail("outputs written on result 0");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Session session;
  finishOstrel();  // every input starts from an uninitialised library
  for (int step = 0; step < 8 && in.remaining_bytes() > 0; ++step) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
      case 0:
        callInit(in, session);
        break;
      case 1:
        callFindAtInitialisedSize(in, session);
        break;
      case 2:
        callFindAtAnySize(in, session);
        break;
      default:
        finishOstrel();
        session = Session{};
        break;
    }
  }
  finishOstrel();
  return 0;
}
