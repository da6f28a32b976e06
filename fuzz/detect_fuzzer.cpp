// Drives ostrel_detect with frames, layouts, options and capacities read from
// the input. Checks what detector.h promises: a bad argument gives its code
// and leaves the markers alone; a good call returns at most `capacity`
// markers, best first, scoring at least the minimum, with finite corners
// near the frame, entries past the count untouched; the same pixels give the
// same answer and the same report again, in a detector used before or a
// fresh one, and in every colour layout and stride.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "filters/filter_rules.h"
#include "fuzz_input.h"
#include "ostrel/detector.h"

namespace {

using ostrel::fuzz::takeFrame;

// Both the length of the marker arrays and the largest capacity drawn, so a call is never told of
// more room than there is.
constexpr int maxMarkers = 8;

[[noreturn]] void fail(const char *what) {
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

// The result, markers and report of one call. The markers start as a fixed byte pattern, so an
// entry the library did not write can be recognised by comparing it with a new Answer.
struct Answer {
  std::int32_t result = 0;
  ostrel_marker markers[maxMarkers];
  ostrel_detect_report report{};
  Answer() { std::memset(markers, 0x5A, sizeof markers); }
};

// The report is read straight after the call, before the same detector is used again, so that it
// belongs to this answer.
Answer detectOnce(ostrel_detector *d, const ostrel_image &image, const ostrel_options *options,
                  std::int32_t capacity) {
  Answer a;
  a.result = ostrel_detect(d, &image, options, a.markers, capacity);
  if (ostrel_detector_report(d, &a.report) != OSTREL_OK) fail("report of a live detector");
  return a;
}

// Field by field: the report has padding between its fields.
bool sameReport(const ostrel_detect_report &a, const ostrel_detect_report &b) {
  return a.budget_spent == b.budget_spent && a.candidates == b.candidates && a.found == b.found &&
         a.work == b.work;
}

// Compares all eight entries, written or not. Comparing bytes works because a marker is 17 floats
// without padding; the scores and corners must therefore agree to the last bit.
bool same(const Answer &a, const Answer &b) {
  return a.result == b.result && std::memcmp(a.markers, b.markers, sizeof a.markers) == 0 &&
         sameReport(a.report, b.report);
}

// The RGB frame's pixels in another colour layout, rows `padding` bytes
// longer, padding and alpha filled with `junk`.
std::vector<std::uint8_t> layOut(const std::vector<std::uint8_t> &rgb, int width, int height,
                                 std::int32_t format, int padding, std::uint8_t junk,
                                 std::int32_t &stride) {
  // Every byte starts as junk and only the three colour bytes are written. For a BGRA frame of
  // width 2 with padding 3, the stride is 2 * 4 + 3 = 11 and pixel (1, 1) starts at byte 11 + 4 =
  // 15.
  const int bpp = format == OSTREL_RGB8 || format == OSTREL_BGR8 ? 3 : 4;
  const bool swap = format == OSTREL_BGR8 || format == OSTREL_BGRA8;
  stride = width * bpp + padding;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * height, junk);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t *p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      std::uint8_t *q =
          &out[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * bpp];
      q[0] = swap ? p[2] : p[0], q[1] = p[1], q[2] = swap ? p[0] : p[2];
    }
  return out;
}

void checkAnswer(const Answer &a, const ostrel_image &image, float minScore,
                 std::int32_t capacity) {
  if (a.result < 0) fail("a good call failed");
  if (a.result > capacity) fail("more markers than the capacity");
  if (a.report.found < a.result) fail("the report counts fewer markers than were returned");
  if (a.result > 0 && a.report.candidates < a.result) fail("markers without candidates");
  for (int i = 0; i < a.result; ++i) {
    const ostrel_marker &m = a.markers[i];
    if (!(m.score >= minScore && m.score <= 1.0f)) fail("score outside [minimum, 1]");
    if (i > 0 && m.score > a.markers[i - 1].score) fail("markers not best first");
    // A marker the border cuts has corners beyond it, by at most half the
    // marker's side.
    double side = 0;
    for (int k = 0; k < 4; ++k)
      side += std::hypot(m.outer[(k + 1) & 3][0] - m.outer[k][0],
                         m.outer[(k + 1) & 3][1] - m.outer[k][1]) /
              4;
    const double margin = 0.5 * side + 2;
    for (int k = 0; k < 4; ++k)
      for (const float *p : {m.outer[k], m.inner[k]})
        if (!(std::isfinite(p[0]) && std::isfinite(p[1]) && p[0] >= -margin && p[1] >= -margin &&
              p[0] <= image.width - 1 + margin && p[1] <= image.height - 1 + margin))
          fail("a corner further outside the frame than half the marker's side");
  }
  Answer fresh;
  for (int i = a.result; i < maxMarkers; ++i)
    if (std::memcmp(&a.markers[i], &fresh.markers[i], sizeof(ostrel_marker)) != 0)
      fail("a marker past the count was written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static ostrel_detector *const used = ostrel_detector_create();
  if (used == nullptr) fail("create");
  FuzzedDataProvider in(data, size);
  const int width = in.ConsumeIntegralInRange<int>(1, 160);
  const int height = in.ConsumeIntegralInRange<int>(1, 120);
  ostrel_options options;
  ostrel_options_init(&options);
  const bool defaults = in.ConsumeBool();
  if (!defaults) {
    options.min_score = in.ConsumeIntegralInRange<int>(-2, 12) / 10.0f;
    // Counts, no limit, and budgets per pixel (negative), up to the most
    // negative, whose product is too large to count.
    static constexpr std::int64_t budgets[] = {0,      1,  1000, 20000, 40000,
                                               100000, -1, -2,   -10,   INT64_MIN};
    options.work_budget = in.PickValueInArray(budgets);
  }
  const std::int32_t capacity = in.ConsumeIntegralInRange<std::int32_t>(-2, maxMarkers);
  const std::int32_t format = in.ConsumeIntegralInRange<std::int32_t>(0, 5);
  const int padding = in.ConsumeIntegralInRange<int>(0, 9);
  const std::uint8_t junk = in.ConsumeIntegral<std::uint8_t>();
  const std::vector<std::uint8_t> rgb = takeFrame(in, width, height);

  const ostrel_image packed{rgb.data(), width, height, width * 3, OSTREL_RGB8};
  // Every work budget is valid; only the score has a range.
  const bool badOptions = !defaults && (options.min_score < 0 || options.min_score > 1);
  if (capacity < 0 || badOptions) {
    Answer a;
    if (ostrel_detect(used, &packed, &options, a.markers, capacity) != OSTREL_ERROR_ARGUMENT)
      fail("a bad capacity or option was taken");
    Answer fresh;
    if (std::memcmp(a.markers, fresh.markers, sizeof a.markers) != 0)
      fail("a refused call wrote markers");
    return 0;
  }
  const Answer first = detectOnce(used, packed, &options, capacity);
  checkAnswer(first, packed, options.min_score, capacity);
  if (first.report.budget_spent && (options.work_budget == 0 || options.work_budget == INT64_MIN))
    fail("no budget, yet spent");
  if (options.work_budget < 0 && options.work_budget != INT64_MIN) {
    // A budget per pixel is looked at before each candidate: a search cut
    // short has spent at least that many units.
    const std::int64_t units = -options.work_budget * width * height;
    if (first.report.budget_spent && first.report.work < units) fail("cut before its budget");
  }
  if (!same(first, detectOnce(used, packed, &options, capacity))) fail("a second call differs");
  {
    std::unique_ptr<ostrel_detector, decltype(&ostrel_detector_destroy)> fresh(
        ostrel_detector_create(), &ostrel_detector_destroy);
    if (!same(first, detectOnce(fresh.get(), packed, &options, capacity)))
      fail("a fresh detector answers otherwise");
  }
  if (format <= OSTREL_BGRA8) {
    std::int32_t stride = 0;
    const std::vector<std::uint8_t> bytes =
        layOut(rgb, width, height, format, padding, junk, stride);
    const ostrel_image other{bytes.data(), width, height, stride, format};
    if (!same(first, detectOnce(used, other, &options, capacity))) fail("another layout differs");
  } else if (format == OSTREL_GRAY8) {
    // The frame's grey conversion, which a GRAY8 plane stands for.
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width + padding) * height, junk);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::uint8_t *p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
        grey[static_cast<std::size_t>(y) * (width + padding) + x] =
            ostrel::grayOf(p[0], p[1], p[2]);
      }
    const ostrel_image plane{grey.data(), width, height, width + padding, OSTREL_GRAY8};
    if (!same(first, detectOnce(used, plane, &options, capacity))) fail("the grey plane differs");
  } else {
    // Format 5 does not exist.
    const ostrel_image bad{rgb.data(), width, height, width * 3, format};
    Answer a;
    if (ostrel_detect(used, &bad, &options, a.markers, capacity) != OSTREL_ERROR_FORMAT)
      fail("an unknown format was taken");
  }
  return 0;
}
