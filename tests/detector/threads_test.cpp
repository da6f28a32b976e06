// Detectors on several threads at once: each thread has its own detector and
// its own sequence of frames in its own layout, and every answer equals the
// one a serial run gives. The suite also runs this under ThreadSanitizer.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "frames.h"

namespace ostrel::test {
namespace {

constexpr int threadCount = 8;
constexpr int rounds = 3;

TEST(DetectorThreads, EightDetectorsAtOnceMatchASerialRun) {
  const std::vector<NamedFrame> frames = layoutFrames();
  // Thread t reads frame (t + k) % n in layout t % 4 for k = 0, 1, ...: at
  // any moment the threads work on different frames.
  std::vector<std::vector<LaidOutFrame>> inputs(threadCount);
  std::vector<std::vector<Answer>> expected(threadCount);
  for (int t = 0; t < threadCount; ++t) {
    for (std::size_t k = 0; k < frames.size(); ++k) {
      const NamedFrame &f = frames[(t + k) % frames.size()];
      inputs[t].push_back(layOut(f.frame, t % 4, t, static_cast<std::uint64_t>(t)));
      expected[t].push_back(threeFunctionsAnswer(f.frame));
    }
  }

  std::vector<std::vector<Answer>> got(threadCount);
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    threads.emplace_back([&, t] {
      ostrel_detector *d = ostrel_detector_create();
      for (int r = 0; r < rounds; ++r)
        for (const LaidOutFrame &in : inputs[t]) got[t].push_back(detectorAnswer(d, in.image));
      ostrel_detector_destroy(d);
    });
  }
  for (std::thread &th : threads) th.join();

  int found = 0;
  for (int t = 0; t < threadCount; ++t) {
    ASSERT_EQ(got[t].size(), rounds * expected[t].size());
    for (std::size_t i = 0; i < got[t].size(); ++i) {
      const Answer &want = expected[t][i % expected[t].size()];
      EXPECT_EQ(got[t][i], want) << "thread " << t << " call " << i;
      found += want.result;
    }
  }
  EXPECT_GT(found, 0);
}

}  // namespace
}  // namespace ostrel::test
