// Once its containers have grown on the first frames, findPattern allocates
// nothing: every allocation made while it runs on frames it has seen before
// is counted here, through a replaced global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "ostrel/detector.h"
#include "ostrel/ostrel.h"
#include "render.h"
#include "support/bench_frames.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void *allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void *p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void *operator new(std::size_t size) { return allocate(size); }
void *operator new[](std::size_t size) { return allocate(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void *operator new[](std::size_t size, const std::nothrow_t &t) noexcept {
  return operator new(size, t);
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

namespace {

using ostrel::render::Frame;

// Runs every frame once to warm up, then again while counting; returns the
// allocations of the second round and how many frames found a marker.
long allocationsOnWarmFrames(const std::vector<const Frame *> &frames, int &found) {
  initOstrel(frames[0]->width, frames[0]->height);
  std::int32_t x[8], y[8];
  for (const Frame *f : frames) findPattern(x, y, f->data(), f->width, f->height);
  allocations = 0;
  found = 0;
  counting = true;
  for (const Frame *f : frames) found += findPattern(x, y, f->data(), f->width, f->height);
  counting = false;
  finishOstrel();
  return allocations;
}

TEST(Allocation, NoneOnWarmFramesOfEveryFamily) {
  const auto &families = ostrel::bench::frameFamilies();
  const ostrel::bench::FrameSize size = ostrel::bench::frameSizes[0];
  std::vector<const Frame *> frames;
  for (const auto &family : families)
    for (const Frame &f : ostrel::bench::framesOf(family, size.width, size.height))
      frames.push_back(&f);
  int found = 0;
  EXPECT_EQ(allocationsOnWarmFrames(frames, found), 0);
  // The realistic frames hold markers, so the shape and marker stages ran.
  EXPECT_GT(found, 0);
}

// A warm detector allocates nothing when frames change size from call to
// call (full frames alternating with regions of them, read through their
// stride): its buffers are kept for the largest size.
TEST(Allocation, NoneOnWarmDetectorFramesUpToTheLargestSize) {
  const auto &families = ostrel::bench::frameFamilies();
  const ostrel::bench::FrameSize size = ostrel::bench::frameSizes[0];
  ostrel_detector *detector = ostrel_detector_create();
  ASSERT_NE(detector, nullptr);
  std::int32_t x[8], y[8];
  auto run = [&](const Frame &f, int width, int height) {
    const ostrel_image image{f.data(), width, height, f.width * 3, OSTREL_RGB8};
    return ostrel_find_pattern(detector, &image, x, y);
  };
  std::vector<const Frame *> frames;
  for (const auto &family : families)
    for (const Frame &f : ostrel::bench::framesOf(family, size.width, size.height))
      frames.push_back(&f);
  int found = 0;
  for (int round = 0; round < 2; ++round) {
    allocations = 0;
    found = 0;
    counting = round == 1;
    for (const Frame *f : frames) {
      found += run(*f, f->width, f->height);
      found += run(*f, f->width / 2 + 1, f->height / 3 + 1);
    }
    counting = false;
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(found, 0);
  ostrel_detector_destroy(detector);
}

// The same for the trustworthy detection: once every frame has been seen,
// full and as a region, ostrel_detect allocates nothing.
TEST(Allocation, NoneOnWarmFramesOfTheTrustworthyDetection) {
  const auto &families = ostrel::bench::frameFamilies();
  const ostrel::bench::FrameSize size = ostrel::bench::frameSizes[0];
  ostrel_detector *detector = ostrel_detector_create();
  ASSERT_NE(detector, nullptr);
  ostrel_marker markers[8];
  auto run = [&](const Frame &f, int width, int height) {
    const ostrel_image image{f.data(), width, height, f.width * 3, OSTREL_RGB8};
    return ostrel_detect(detector, &image, nullptr, markers, 8);
  };
  std::vector<const Frame *> frames;
  for (const auto &family : families)
    for (const Frame &f : ostrel::bench::framesOf(family, size.width, size.height))
      frames.push_back(&f);
  for (int round = 0; round < 2; ++round) {
    allocations = 0;
    counting = round == 1;
    for (const Frame *f : frames) {
      EXPECT_GE(run(*f, f->width, f->height), 0);
      EXPECT_GE(run(*f, f->width / 2 + 1, f->height / 3 + 1), 0);
    }
    counting = false;
  }
  EXPECT_EQ(allocations, 0);
  ostrel_detector_destroy(detector);
}

TEST(Allocation, CountsWhatIsAllocatedWhileCounting) {
  counting = true;
  allocations = 0;
  auto *p = new std::vector<int>(100);
  counting = false;
  delete p;
  EXPECT_EQ(allocations, 2);
}

}  // namespace
