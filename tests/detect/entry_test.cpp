// ostrel_options_init, ostrel_detect and ostrel_detector_report as a host
// calls them: bad arguments give negative codes and leave every output as it
// was; good ones give the detection's markers and its report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "ostrel/detector.h"
#include "printed_frames.h"
#include "support/untouched_outputs.h"

namespace ostrel::test {
namespace {

using Detector = std::unique_ptr<ostrel_detector, decltype(&ostrel_detector_destroy)>;

// The unique_ptr carries ostrel_detector_destroy as its deleter, so the detector is released when
// a test ends, also when a failed ASSERT returns early. A null pointer would not reach the
// deleter.
Detector newDetector() { return Detector(ostrel_detector_create(), &ostrel_detector_destroy); }

// The returned image borrows the frame's pixels, so the frame must outlive each call that uses it.
// The stride is in bytes with no padding: a row 640 pixels wide gives 1920.
ostrel_image imageOf(const render::Frame &f) {
  return {f.data(), f.width, f.height, f.width * 3, OSTREL_RGB8};
}

using Outputs = PresetRecords<ostrel_marker, 4>;

TEST(DetectEntry, DefaultsRejectNonMarkersAndBoundTheWork) {
  // Starts from values the defaults must replace: a min_score left at -1 would fail the first
  // check below.
  ostrel_options o{-1.0f, -1};
  ostrel_options_init(&o);
  EXPECT_GT(o.min_score, 0.0f);
  EXPECT_LT(o.min_score, 1.0f);
  // A budget per pixel that leaves more than the frame passes' one unit a
  // pixel for the candidates.
  EXPECT_LT(o.work_budget, OSTREL_WORK_PER_PIXEL(1));
  ostrel_options_init(nullptr);  // allowed, does nothing
}

TEST(DetectEntry, FindsTheMarkerWithTheDetectionsCorners) {
  const render::MarkerFrame m = renderPrinted({120, 50, 0.1, 0.1});
  const Detector d = newDetector();
  const ostrel_image image = imageOf(m.frame);
  Outputs out;
  // ASSERT rather than EXPECT, since the lines below read items[0]. The null options are accepted
  // here, and the call still finds the marker.
  ASSERT_EQ(ostrel_detect(d.get(), &image, nullptr, out.items, 4), 1);
  const auto direct = detectIn(m.frame);
  ASSERT_EQ(direct.size(), 1u);
  // The bytes are compared, not the values within a tolerance, so a corner that differs in its
  // last bit fails. This needs both structs to hold their corners in the same type and order.
  EXPECT_EQ(std::memcmp(out.items[0].outer, direct[0].outer, sizeof direct[0].outer), 0);
  EXPECT_EQ(std::memcmp(out.items[0].inner, direct[0].inner, sizeof direct[0].inner), 0);
  EXPECT_EQ(out.items[0].score, direct[0].score);
  // Only the direct result is measured against the rendered truth; the entry's corners were just
  // shown to be the same bytes.
  EXPECT_LT(cornerError(direct[0], m.truth), 0.5);
  // Entries past the count stay as they were.
  EXPECT_TRUE(out.untouchedFrom(1));

  ostrel_detect_report r{};
  ASSERT_EQ(ostrel_detector_report(d.get(), &r), OSTREL_OK);
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(r.budget_spent, 0);
  EXPECT_GE(r.candidates, 1);
  // The frame passes alone take one unit a pixel, 307200 here, so a larger total shows that the
  // candidates were charged too.
  EXPECT_GT(r.work, 640 * 480);
}

TEST(DetectEntry, ReportsEveryMarkerButFillsOnlyTheCapacity) {
  // White is 255 in each channel, the value that leaves the other operand of the minimum below
  // unchanged.
  render::Frame f = render::uniformFrame(640, 480, render::grey(255));
  for (const Pose &p : {Pose{100, 10, 0, 0, 150, 150}, Pose{100, -30, 0, 0, 470, 320}}) {
    const render::Frame one = renderPrinted(p).frame;
    // Keeping the darker byte puts both markers on one sheet: where one frame is white, the
    // other's ink wins. The index runs over f's size, so each rendered frame must be 640 x 480 as
    // well.
    for (std::size_t i = 0; i < f.pixels.size(); ++i)
      f.pixels[i] = std::min(f.pixels[i], one.pixels[i]);
  }
  const Detector d = newDetector();
  const ostrel_image image = imageOf(f);
  Outputs out;
  // The return value counts the entries written, capped by the capacity, while the report's found
  // counts the markers detected: 1 against 2 here.
  EXPECT_EQ(ostrel_detect(d.get(), &image, nullptr, out.items, 1), 1);
  ostrel_detect_report r{};
  ASSERT_EQ(ostrel_detector_report(d.get(), &r), OSTREL_OK);
  EXPECT_EQ(r.found, 2);
  EXPECT_EQ(ostrel_detect(d.get(), &image, nullptr, out.items, 4), 2);
  // Capacity 0 counts nothing into NULL.
  EXPECT_EQ(ostrel_detect(d.get(), &image, nullptr, nullptr, 0), 0);
  // The call with capacity 0 still ran the whole search, so its report gives both markers.
  ASSERT_EQ(ostrel_detector_report(d.get(), &r), OSTREL_OK);
  EXPECT_EQ(r.found, 2);
}

TEST(DetectEntry, OptionsChangeWhatIsReported) {
  const render::Frame f = renderPrinted({120, 50}).frame;
  const Detector d = newDetector();
  const ostrel_image image = imageOf(f);
  Outputs out;
  ostrel_options strict;
  ostrel_options_init(&strict);
  // 1.0 is the highest score accepted, so this is a valid call that finds nothing: it returns 0,
  // not a negative code as 1.5 does.
  strict.min_score = 1.0f;
  EXPECT_EQ(ostrel_detect(d.get(), &image, &strict, out.items, 4), 0);
  EXPECT_TRUE(out.untouched());
  ostrel_options starved;
  ostrel_options_init(&starved);
  // A positive budget is a total for the frame, not a rate per pixel. Running out of it is no
  // error: the call returns 0, and only budget_spent tells this from a frame without markers.
  starved.work_budget = 1;
  EXPECT_EQ(ostrel_detect(d.get(), &image, &starved, out.items, 4), 0);
  ostrel_detect_report r{};
  ASSERT_EQ(ostrel_detector_report(d.get(), &r), OSTREL_OK);
  EXPECT_EQ(r.budget_spent, 1);
  EXPECT_EQ(r.candidates, 0);
}

// Every work budget is a valid option: a negative one is that many units per
// pixel of the frame. One unit a pixel is what the frame passes spend, so it
// stops the search before any candidate; ten leave room for them; the most
// negative budget is too large a product to count, so no limit.
TEST(DetectEntry, ANegativeBudgetIsUnitsPerPixel) {
  const render::Frame f = renderPrinted({120, 50}).frame;
  const Detector d = newDetector();
  const ostrel_image image = imageOf(f);
  struct Case {
    std::int64_t budget;
    std::int32_t found, spent;
  };
  // On 640 x 480 pixels the first two rows allow 307200 and 3072000 units. The last has a
  // magnitude of 2^63, one more than int64 can hold, so even negating it would overflow.
  const Case cases[] = {
      {OSTREL_WORK_PER_PIXEL(1), 0, 1},
      {OSTREL_WORK_PER_PIXEL(10), 1, 0},
      {std::numeric_limits<std::int64_t>::min(), 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.budget);
    ostrel_options o;
    ostrel_options_init(&o);
    o.work_budget = c.budget;
    Outputs out;
    EXPECT_EQ(ostrel_detect(d.get(), &image, &o, out.items, 4), c.found);
    ostrel_detect_report r{};
    ASSERT_EQ(ostrel_detector_report(d.get(), &r), OSTREL_OK);
    EXPECT_EQ(r.budget_spent, c.spent);
  }
}

TEST(DetectEntry, BadArgumentsGiveCodesAndTouchNothing) {
  const render::Frame f = renderPrinted({120, 50}).frame;
  const Detector d = newDetector();
  const ostrel_image good = imageOf(f);
  ostrel_options o;
  ostrel_options_init(&o);
  // A first good call, so that a bad one could be seen to change the report.
  Outputs first;
  ASSERT_EQ(ostrel_detect(d.get(), &good, nullptr, first.items, 4), 1);
  ostrel_detect_report before{};
  ASSERT_EQ(ostrel_detector_report(d.get(), &before), OSTREL_OK);

  // The image is held by value, so the two flags choose in the loop whether a null pointer is
  // passed instead of the image or the markers.
  struct Case {
    const char *name;
    ostrel_detector *detector;
    ostrel_image image;
    bool nullImage;
    ostrel_options options;
    bool nullMarkers;
    std::int32_t capacity;
    std::int32_t code;
  };
  // Each copy starts from the good image and has one field changed, so the code returned can be
  // traced to that field.
  ostrel_image nullPixels = good, badFormat = good, wide = good, empty = good, shortStride = good;
  nullPixels.pixels = nullptr;
  badFormat.format = 5;
  // The stride stays at 1920, too short for 65536 pixels as well, so the expected size code also
  // fixes the order: size is checked before stride.
  wide.width = 65536;
  empty.height = 0;
  // One byte short of a full row, 1919 for 640 pixels, which tests the exact limit.
  shortStride.stride = good.width * 3 - 1;
  ostrel_options nanScore = o, bigScore = o;
  // Comparisons such as NaN < 0 and NaN > 1 are both false, so a range check written that way
  // would let it pass; hence a case of its own.
  nanScore.min_score = std::numeric_limits<float>::quiet_NaN();
  bigScore.min_score = 1.5f;
  const Case cases[] = {
      {"no detector", nullptr, good, false, o, false, 4, OSTREL_ERROR_NULL},
      {"no image", d.get(), good, true, o, false, 4, OSTREL_ERROR_NULL},
      {"no pixels", d.get(), nullPixels, false, o, false, 4, OSTREL_ERROR_NULL},
      {"no markers", d.get(), good, false, o, true, 4, OSTREL_ERROR_NULL},
      {"format", d.get(), badFormat, false, o, false, 4, OSTREL_ERROR_FORMAT},
      {"too wide", d.get(), wide, false, o, false, 4, OSTREL_ERROR_SIZE},
      {"no rows", d.get(), empty, false, o, false, 4, OSTREL_ERROR_SIZE},
      {"stride", d.get(), shortStride, false, o, false, 4, OSTREL_ERROR_STRIDE},
      {"capacity", d.get(), good, false, o, false, -1, OSTREL_ERROR_ARGUMENT},
      {"score NaN", d.get(), good, false, nanScore, false, 4, OSTREL_ERROR_ARGUMENT},
      {"score above 1", d.get(), good, false, bigScore, false, 4, OSTREL_ERROR_ARGUMENT},
  };
  for (const Case &c : cases) {
    Outputs out;
    EXPECT_EQ(ostrel_detect(c.detector, c.nullImage ? nullptr : &c.image, &c.options,
                            c.nullMarkers ? nullptr : out.items, c.capacity),
              c.code)
        << c.name;
    EXPECT_TRUE(out.untouched()) << c.name;
    // The report is read from d even for the case without a detector. A failing call that cleared
    // it would show found 0 against the first call's 1.
    ostrel_detect_report after{};
    ASSERT_EQ(ostrel_detector_report(d.get(), &after), OSTREL_OK);
    EXPECT_EQ(after.budget_spent, before.budget_spent) << c.name;
    EXPECT_EQ(after.candidates, before.candidates) << c.name;
    EXPECT_EQ(after.found, before.found) << c.name;
    EXPECT_EQ(after.work, before.work) << c.name;
  }
  ostrel_detect_report r{};
  EXPECT_EQ(ostrel_detector_report(nullptr, &r), OSTREL_ERROR_NULL);
  EXPECT_EQ(ostrel_detector_report(d.get(), nullptr), OSTREL_ERROR_NULL);
}

TEST(DetectEntry, TheReportIsZeroBeforeTheFirstCall) {
  const Detector d = newDetector();
  // Starting from sevens shows that the zeros are written by the call and not left over from the
  // initialiser.
  ostrel_detect_report r{7, 7, 7, 7};
  ASSERT_EQ(ostrel_detector_report(d.get(), &r), OSTREL_OK);
  EXPECT_EQ(r.budget_spent, 0);
  EXPECT_EQ(r.candidates, 0);
  EXPECT_EQ(r.found, 0);
  EXPECT_EQ(r.work, 0);
}

TEST(DetectEntry, AWarmDetectorHoldsItsMemory) {
  const render::Frame f = renderPrinted({120, 50}).frame;
  const Detector d = newDetector();
  const ostrel_image image = imageOf(f);
  // Measured before any detection, so the growth below comes from the first frame's working
  // memory.
  const std::int64_t cold = ostrel_detector_memory(d.get());
  Outputs out;
  ASSERT_EQ(ostrel_detect(d.get(), &image, nullptr, out.items, 4), 1);
  const std::int64_t warm = ostrel_detector_memory(d.get());
  EXPECT_GT(warm, cold + 640 * 480);  // the grey plane at least
  // A second frame of the same size must fit in the memory already held: the total neither grows
  // nor falls back between calls.
  ASSERT_EQ(ostrel_detect(d.get(), &image, nullptr, out.items, 4), 1);
  EXPECT_EQ(ostrel_detector_memory(d.get()), warm);
}

}  // namespace
}  // namespace ostrel::test
