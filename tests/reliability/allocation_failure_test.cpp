// Memory exhaustion at every single allocation of initOstrel and of a frame.
// This program replaces the global operator new, so that the Nth allocation
// made while the counter is armed fails; the tests raise N from 1 until a
// call completes without meeting the failure. Each failure must give result
// 0 with the outputs untouched, release everything the call took, and leave
// the library as usable as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "ostrel/ostrel.h"
#include "render.h"
#include "support/stress_frames.h"
#include "support/untouched_outputs.h"

namespace {

// The allocation counter. Single-threaded: the library runs on the caller's
// thread and the tests start none.
struct AllocationCounter {
  bool armed = false;
  long long seen = 0;    // allocations while armed
  long long failAt = 0;  // the armed allocation that fails (1-based; 0: none)
  bool failed = false;   // the failure was met
  long long live = 0;    // blocks allocated and not yet released, always counted
};
AllocationCounter counter;

void *allocate(std::size_t size, std::size_t alignment) {
  if (counter.armed) {
    ++counter.seen;
    if (counter.seen == counter.failAt) {
      counter.failed = true;
      return nullptr;
    }
  }
  if (size == 0) size = 1;
  void *p = alignment > alignof(std::max_align_t)
                ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                : std::malloc(size);
  if (p != nullptr) ++counter.live;
  return p;
}

void release(void *p) {
  if (p == nullptr) return;
  --counter.live;
  std::free(p);
}

void *allocateOrThrow(std::size_t size, std::size_t alignment) {
  void *p = allocate(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

constexpr std::size_t plain = alignof(std::max_align_t);

}  // namespace

void *operator new(std::size_t n) { return allocateOrThrow(n, plain); }
void *operator new[](std::size_t n) { return allocateOrThrow(n, plain); }
void *operator new(std::size_t n, const std::nothrow_t &) noexcept { return allocate(n, plain); }
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept { return allocate(n, plain); }
void *operator new(std::size_t n, std::align_val_t a) {
  return allocateOrThrow(n, static_cast<std::size_t>(a));
}
void *operator new[](std::size_t n, std::align_val_t a) {
  return allocateOrThrow(n, static_cast<std::size_t>(a));
}
void *operator new(std::size_t n, std::align_val_t a, const std::nothrow_t &) noexcept {
  return allocate(n, static_cast<std::size_t>(a));
}
void *operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t &) noexcept {
  return allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void *p) noexcept { release(p); }
void operator delete[](void *p) noexcept { release(p); }
void operator delete(void *p, std::size_t) noexcept { release(p); }
void operator delete[](void *p, std::size_t) noexcept { release(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { release(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { release(p); }
void operator delete(void *p, std::align_val_t) noexcept { release(p); }
void operator delete[](void *p, std::align_val_t) noexcept { release(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { release(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { release(p); }

namespace {

using Outputs = ostrel::test::PresetCorners;

struct Answer {
  std::int32_t found = 0;
  Outputs out;
  bool operator==(const Answer &) const = default;
};

struct Frame {
  std::string name;
  int width, height;
  std::vector<std::uint8_t> rgb;
};

Answer detect(const Frame &f) {
  Answer a;
  a.found = findPattern(a.out.x.data(), a.out.y.data(), f.rgb.data(), f.width, f.height);
  return a;
}

// Runs `call` with the Nth allocation failing; reports whether it was met.
template <class Call>
bool withFailureAt(long long n, Call call) {
  counter.seen = 0;
  counter.failAt = n;
  counter.failed = false;
  counter.armed = true;
  call();
  counter.armed = false;
  return counter.failed;
}

Frame markerFrame(const std::string &name, const ostrel::render::MarkerParams &p) {
  ostrel::render::MarkerFrame m = ostrel::render::renderMarker(p);
  return {name, m.frame.width, m.frame.height, std::move(m.frame.pixels)};
}

// Frames of one size whose search reaches every stage: markers (two shapes and pairing),
// a marker among clutter (rejected loops), several rings (more than two
// shapes), and dense edges (long searches, many pending vertices).
std::vector<Frame> framesThatAllocate() {
  using namespace ostrel::render;
  std::vector<Frame> frames;
  MarkerParams upright;
  upright.width = 320, upright.height = 240, upright.centerX = 160, upright.centerY = 120;
  upright.size = 120;
  frames.push_back(markerFrame("upright marker", upright));
  MarkerParams turned = upright;
  turned.rotationDeg = 27, turned.tiltX = 0.15;
  turned.effects.noiseSigma = 3, turned.effects.blurSigma = 0.6;
  frames.push_back(markerFrame("turned, tilted, noisy marker", turned));
  MarkerParams cluttered = upright;
  cluttered.rotationDeg = -12;
  cluttered.background.kind = BackgroundKind::clutter;
  cluttered.background.count = 20;
  frames.push_back(markerFrame("marker among clutter", cluttered));
  const ostrel::stress::Image rings = ostrel::stress::ringGrid(320, 240, 60, 8);
  frames.push_back({"grid of rings", rings.width, rings.height, rings.bytes});
  const ostrel::stress::Image noise = ostrel::stress::saltAndPepper(320, 240);
  frames.push_back({"salt and pepper", noise.width, noise.height, noise.bytes});
  return frames;
}

class AllocationFailure : public ::testing::Test {
 protected:
  void TearDown() override { finishOstrel(); }
};

TEST_F(AllocationFailure, InitialisationLeavesTheLibraryUninitialisedAndReusable) {
  const Frame frame = framesThatAllocate().front();
  initOstrel(frame.width, frame.height);
  const Answer expected = detect(frame);
  ASSERT_EQ(expected.found, 1) << "the reference frame must hold a marker";
  finishOstrel();

  long long n = 1;
  for (;; ++n) {
    const long long liveBefore = counter.live;
    const bool failed = withFailureAt(n, [&] { initOstrel(frame.width, frame.height); });
    if (!failed) break;
    EXPECT_EQ(counter.live, liveBefore) << "allocation " << n << ": initOstrel kept memory";
    EXPECT_EQ(detect(frame), Answer{}) << "allocation " << n << ": library not uninitialised";
    finishOstrel();  // harmless when uninitialised
    initOstrel(frame.width, frame.height);
    EXPECT_EQ(detect(frame), expected) << "allocation " << n << ": a later initOstrel failed";
    finishOstrel();
    EXPECT_EQ(counter.live, liveBefore);
  }
  EXPECT_GT(n, 1) << "initOstrel allocated nothing";
  EXPECT_EQ(detect(frame), expected) << "the completed initOstrel works";
}

// Whatever the library keeps from frame to frame for speed (row rings, search
// stacks, the stages' scratch lists) goes back with finishOstrel.
TEST_F(AllocationFailure, FinishGivesBackEveryBlock) {
  const std::vector<Frame> frames = framesThatAllocate();
  const long long baseline = counter.live;
  initOstrel(frames[0].width, frames[0].height);
  for (const Frame &frame : frames) detect(frame);
  EXPECT_GT(counter.live, baseline) << "nothing kept between frames; the check proves nothing";
  finishOstrel();
  EXPECT_EQ(counter.live, baseline);
}

// A frame on a fresh library: every allocation the frame makes, the growth
// of whatever it keeps for later frames included, is made to fail in turn.
// After each failure the next frame must give the normal answer, and
// finishOstrel must give back every block.
TEST_F(AllocationFailure, ColdFrameGivesZeroAndTheNextFrameTheNormalResult) {
  const std::vector<Frame> frames = framesThatAllocate();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Frame &frame = frames[i];
    const Frame &other = frames[(i + 1) % frames.size()];
    SCOPED_TRACE(frame.name);
    const long long baseline = counter.live;
    initOstrel(frame.width, frame.height);
    const Answer expected = detect(frame);
    const Answer expectedOther = detect(other);
    finishOstrel();
    long long n = 1;
    for (;; ++n) {
      initOstrel(frame.width, frame.height);
      Answer got;
      const bool failed = withFailureAt(n, [&] { got = detect(frame); });
      if (!failed) {
        EXPECT_EQ(got, expected) << "the frame that met no failure";
      } else {
        EXPECT_EQ(got, Answer{}) << "allocation " << n << ": not 0 with the outputs untouched";
        // Another frame first: nothing the abandoned frame left may leak into it.
        EXPECT_EQ(detect(other), expectedOther) << "allocation " << n << ": the next frame differs";
        EXPECT_EQ(detect(frame), expected) << "allocation " << n << ": the frame again differs";
      }
      finishOstrel();
      ASSERT_EQ(counter.live, baseline) << "allocation " << n << ": memory kept after finishOstrel";
      if (!failed) break;
    }
    RecordProperty(frame.name + " allocations", std::to_string(n - 1));
    if (expected.found == 1) {
      EXPECT_GT(n, 8) << "a frame with a marker allocated almost nothing";
    }
  }
}

// The same on a warm library, which has kept memory from earlier frames: a
// failure must not make it keep more, and the next frame is normal.
TEST_F(AllocationFailure, WarmFrameGivesZeroAndTheNextFrameTheNormalResult) {
  for (const Frame &frame : framesThatAllocate()) {
    SCOPED_TRACE(frame.name);
    const long long baseline = counter.live;
    initOstrel(frame.width, frame.height);
    const Answer expected = detect(frame);
    ASSERT_EQ(detect(frame), expected);
    const long long warm = counter.live;
    for (long long n = 1;; ++n) {
      Answer got;
      const bool failed = withFailureAt(n, [&] { got = detect(frame); });
      EXPECT_LE(counter.live, warm) << "allocation " << n << ": the frame kept more memory";
      if (!failed) {
        EXPECT_EQ(got, expected) << "the frame that met no failure";
        break;
      }
      EXPECT_EQ(got, Answer{}) << "allocation " << n << ": not 0 with the outputs untouched";
      EXPECT_EQ(detect(frame), expected) << "allocation " << n << ": the next frame differs";
      EXPECT_LE(counter.live, warm) << "allocation " << n << ": the next frame kept more memory";
    }
    finishOstrel();
    EXPECT_EQ(counter.live, baseline) << "memory kept after finishOstrel";
  }
}

}  // namespace
