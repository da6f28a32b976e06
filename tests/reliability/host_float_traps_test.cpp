// Some hosts run with floating-point exceptions unmasked, so that an invalid
// operation, a division by zero or even an inexact result raises SIGFPE. The
// detector forms such values on purpose (a turning angle that cannot be
// formed is not a number), so it must mask them for the length of a call:
// no trap, the same answers as with masked exceptions, and the host's
// exception mask handed back.
#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <cstdint>
#include <vector>

#include "ostrel/ostrel.h"
#include "render.h"
#include "support/stress_frames.h"

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))

namespace {

struct Answer {
  std::int32_t found = -1;
  std::array<std::int32_t, 8> x{}, y{};
  bool operator==(const Answer &) const = default;
};

// Only integer work and the library's own calls run while the host's traps
// are armed: the frames are drawn beforehand and compared afterwards.
std::vector<Answer> detectAll(const std::vector<std::vector<std::uint8_t>> &frames, int w, int h) {
  std::vector<Answer> answers(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i)
    answers[i].found =
        findPattern(answers[i].x.data(), answers[i].y.data(), frames[i].data(), w, h);
  return answers;
}

TEST(HostFloatTraps, UnmaskedExceptionsNeitherTrapNorChangeAnswers) {
  constexpr int w = 320, h = 240;
  std::vector<std::vector<std::uint8_t>> frames;
  for (const auto &c : ostrel::stress::stressCases()) frames.push_back(c.make(w, h).bytes);
  for (const double rotation : {0.0, 14.0, 37.0}) {
    ostrel::render::MarkerParams p;
    p.width = w, p.height = h, p.centerX = 160, p.centerY = 120, p.size = 110;
    p.rotationDeg = rotation;
    p.effects.noiseSigma = 3;
    frames.push_back(ostrel::render::renderMarker(p).frame.pixels);
  }
  initOstrel(w, h);
  const std::vector<Answer> expected = detectAll(frames, w, h);

  constexpr int traps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;
  std::feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(traps);
  const std::vector<Answer> got = detectAll(frames, w, h);
  const int hostTraps = fegetexcept();
  fedisableexcept(FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
  finishOstrel();

  EXPECT_EQ(hostTraps, traps) << "the host's exception mask was not handed back";
  int found = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(got[i], expected[i]) << "frame " << i;
    found += expected[i].found;
  }
  EXPECT_GT(found, 2) << "too few frames reached the shape stages";
}

}  // namespace

#endif
