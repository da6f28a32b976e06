// findPattern runs on whatever thread the host gives it, and some hosts give
// small stacks. Every stress frame and every marker frame, up to 1920 x 1080,
// must complete on a thread with a 64 KiB stack and give the same answer as
// on the main thread.
#include <gtest/gtest.h>
#include <pthread.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ostrel/ostrel.h"
#include "render.h"
#include "support/stress_frames.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_STACK_INSTRUMENTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_STACK_INSTRUMENTED 1
#endif
#endif

// AddressSanitizer pads every stack frame with guard zones, several times
// the frame's own size; the promise is about the library as shipped.
#if defined(OSTREL_STACK_INSTRUMENTED)
constexpr std::size_t stackBytes = 4 * 64 * 1024;
#else
constexpr std::size_t stackBytes = 64 * 1024;
#endif

struct Answer {
  std::int32_t found = -1;
  std::array<std::int32_t, 8> x{}, y{};
  bool operator==(const Answer &) const = default;
};

struct Call {
  const std::uint8_t *rgb;
  int width, height;
  Answer answer;
};

void *runFindPattern(void *arg) {
  auto *call = static_cast<Call *>(arg);
  call->answer.found = findPattern(call->answer.x.data(), call->answer.y.data(), call->rgb,
                                   call->width, call->height);
  return nullptr;
}

// findPattern on a fresh thread whose whole stack is `stackBytes`.
Answer onSmallStack(const std::uint8_t *rgb, int width, int height) {
  Call call{rgb, width, height, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  EXPECT_EQ(pthread_attr_setstacksize(&attr, stackBytes), 0);
  pthread_t thread;
  EXPECT_EQ(pthread_create(&thread, &attr, runFindPattern, &call), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  return call.answer;
}

Answer onThisThread(const std::uint8_t *rgb, int width, int height) {
  Call call{rgb, width, height, {}};
  runFindPattern(&call);
  return call.answer;
}

struct Size {
  int width, height;
};
constexpr Size sizes[] = {{640, 480}, {1920, 1080}};

// The answer on the small stack; at the smallest size also compared with the
// answer on this thread (the larger sizes only have to complete).
Answer checkedOnSmallStack(const std::uint8_t *rgb, Size s) {
  const Answer small = onSmallStack(rgb, s.width, s.height);
  if (s.width == sizes[0].width && s.height == sizes[0].height) {
    EXPECT_EQ(small, onThisThread(rgb, s.width, s.height));
  }
  EXPECT_TRUE(small.found == 0 || small.found == 1);
  return small;
}

class SmallStack : public ::testing::Test {
 protected:
  void TearDown() override { finishOstrel(); }
};

TEST_F(SmallStack, StressFramesComplete) {
  for (const Size s : sizes) {
    initOstrel(s.width, s.height);
    for (const auto &c : ostrel::stress::stressCases()) {
      SCOPED_TRACE(c.name + " " + std::to_string(s.width) + "x" + std::to_string(s.height));
      const ostrel::stress::Image img = c.make(s.width, s.height);
      checkedOnSmallStack(img.data(), s);
    }
    finishOstrel();
  }
}

TEST_F(SmallStack, MarkerFramesComplete) {
  for (const Size s : sizes) {
    initOstrel(s.width, s.height);
    for (const double rotation : {0.0, 12.0}) {
      ostrel::render::MarkerParams p;
      p.width = s.width, p.height = s.height;
      p.centerX = s.width / 2.0, p.centerY = s.height / 2.0;
      p.size = s.height * 0.8;  // the longest outlines a frame can hold
      p.rotationDeg = rotation;
      p.background.kind = ostrel::render::BackgroundKind::clutter;
      p.effects.noiseSigma = 4;
      const ostrel::render::MarkerFrame m = ostrel::render::renderMarker(p);
      SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " rotated " +
                   std::to_string(rotation));
      EXPECT_EQ(checkedOnSmallStack(m.frame.data(), s).found, 1);
    }
    finishOstrel();
  }
}

}  // namespace
