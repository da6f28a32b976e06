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
#include "support/bench_frames.h"
#include "support/large_frames.h"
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

// The answer on the small stack, which must be the answer on this thread.
Answer checkedOnSmallStack(const std::uint8_t *rgb, Size s) {
  const Answer small = onSmallStack(rgb, s.width, s.height);
  EXPECT_EQ(small, onThisThread(rgb, s.width, s.height));
  return small;
}

class SmallStack : public ::testing::Test {
 protected:
  void TearDown() override { finishOstrel(); }
};

// Every stress frame at 640 x 480; at 1920 x 1080 one of each kind of edge
// map: filled (every pixel an edge), noise, long chains, meshes, branches.
struct StressRun {
  std::string name;
  Size size;
};

std::vector<StressRun> stressRuns() {
  std::vector<StressRun> runs;
  for (const auto &c : ostrel::stress::stressCases()) runs.push_back({c.name, sizes[0]});
  for (const char *name : {"checkerboard_5", "colour_noise", "square_spiral_3", "staircases_4",
                           "line_grid_16", "comb_4", "random_lines", "ring_grid_32"})
    runs.push_back({name, sizes[1]});
  return runs;
}

class SmallStackStress : public SmallStack, public ::testing::WithParamInterface<StressRun> {};

TEST_P(SmallStackStress, Completes) {
  const StressRun &run = GetParam();
  for (const auto &c : ostrel::stress::stressCases()) {
    if (c.name != run.name) continue;
    initOstrel(run.size.width, run.size.height);
    const ostrel::stress::Image img = c.make(run.size.width, run.size.height);
    checkedOnSmallStack(img.data(), run.size);
    return;
  }
  FAIL() << "no stress frame named " << run.name;
}

INSTANTIATE_TEST_SUITE_P(Frames, SmallStackStress, ::testing::ValuesIn(stressRuns()),
                         [](const ::testing::TestParamInfo<StressRun> &info) {
                           return info.param.name + "_" + std::to_string(info.param.size.width) +
                                  "x" + std::to_string(info.param.size.height);
                         });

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

// The stress frames above are what deepens a search; the benchmark frames
// add nothing of their own and run with the slower checks.
TEST_F(SmallStack, BenchmarkFramesComplete) {
  if (!ostrel::test::largeFramesWanted()) GTEST_SKIP() << ostrel::test::largeFramesSkipped;
  for (const ostrel::bench::FrameSize s : ostrel::bench::frameSizes) {
    initOstrel(s.width, s.height);
    for (const ostrel::bench::FrameFamily &family : ostrel::bench::frameFamilies()) {
      const auto &frames = ostrel::bench::framesOf(family, s.width, s.height);
      for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(std::string(family.name) + " " + std::to_string(i) + " " +
                     std::to_string(s.width) + "x" + std::to_string(s.height));
        checkedOnSmallStack(frames[i].data(), {s.width, s.height});
      }
    }
    finishOstrel();
  }
}

}  // namespace
