// Marker ids: every id is read in rendered frames, misread cells are
// corrected up to two and refused from three, cells too small or blurred to
// be read give -1 and never another id, the cells leave every answer of the
// three functions as the plain marker has it, and frames of several id
// markers give every one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/marker_design.h"
#include "core/marker_ids.h"
#include "ostrel/detector.h"
#include "ostrel/ostrel.h"
#include "printed_frames.h"

namespace ostrel::test {
namespace {

std::uint16_t word(int id) { return markerCodewords[static_cast<std::size_t>(id)]; }

// Each id once, in a small frame of its own (60 to 110 px, any turn, so
// that the dot and the quiet zone stay in it), turned, tilted, blurred and
// noisy a little differently each time.
TEST(IdMarkers, EveryIdIsReadWithItsCorners) {
  for (int id = 0; id < markerIdCount; ++id) {
    Pose pose{60.0 + (id * 7) % 50,
              (id * 37) % 360 - 180.0,
              0.004 * (id % 50 - 25),
              0.003 * (id % 40 - 20),
              120,
              120,
              0.5 + 0.004 * (id % 100),
              (id % 3) * 1.0,
              id};
    render::MarkerParams p = printedMarker(pose);
    p.width = p.height = 240;
    const render::MarkerFrame m = render::renderMarker(p);
    const auto found = detectIn(m.frame);
    ASSERT_EQ(found.size(), 1u) << "id " << id;
    EXPECT_EQ(found[0].id, id);
    EXPECT_LT(cornerError(found[0], m.truth), 0.6) << "id " << id;
    EXPECT_GE(found[0].score, 0.7f) << "id " << id;
  }
}

// The marker of `id` with `cells` drawn in the opposite shade.
render::MarkerFrame misprinted(int id, std::initializer_list<int> cells, double rotationDeg) {
  render::MarkerParams p = printedMarker({110, rotationDeg, 0.1, -0.05, 120, 120, 0.8, 1});
  p.width = p.height = 240;
  for (int c : cells) p.cells = static_cast<std::uint16_t>(p.cells ^ (0x8000u >> c));
  p.cells = static_cast<std::uint16_t>(p.cells ^ word(id));
  return render::renderMarker(p);
}

TEST(IdMarkers, MisprintedCellsAreCorrectedUpToTwoAndRefusedFromThree) {
  int three = 0;
  for (int id : {0, 1, 54, 77, 128, 200, 254, 255}) {
    for (int a = 0; a < 16; a += 3) {
      const int b = (a + 5 + id) % 16, c = (a + 11 + 3 * id) % 16;
      if (b == a || c == a || c == b) continue;
      const double turn = 11.0 * a + id;
      const auto one = detectIn(misprinted(id, {a}, turn).frame);
      ASSERT_EQ(one.size(), 1u);
      EXPECT_EQ(one[0].id, id) << "id " << id << ", cell " << a;
      const auto two = detectIn(misprinted(id, {a, b}, turn).frame);
      ASSERT_EQ(two.size(), 1u);
      EXPECT_EQ(two[0].id, id) << "id " << id << ", cells " << a << " " << b;
      // Three misprinted cells: still the marker, but no id; the score
      // says that its inside is not quite any id's.
      const auto refused = detectIn(misprinted(id, {a, b, c}, turn).frame);
      if (refused.empty()) continue;
      ++three;
      EXPECT_EQ(refused[0].id, -1) << "id " << id << ", cells " << a << " " << b << " " << c;
      EXPECT_LT(refused[0].score, two[0].score);
    }
  }
  EXPECT_GT(three, 20);
}

// Below the size and above the blur at which cells can be read (cells of
// 1.75 px, a blur deviation of 0.9 cells, as measured by the detection), the
// marker is still reported, with id -1; no size and no blur gives another id.
TEST(IdMarkers, CellsTooSmallOrBlurredGiveMinusOneNeverAnotherId) {
  int unread = 0, read = 0;
  for (int id : {3, 77, 160, 255})
    for (double side : {18.0, 22.0, 26.0, 30.0, 36.0, 44.0, 56.0})
      for (double blur : {0.6, 1.5, 2.5}) {
        const Pose pose{side, 23.0 + id, 0, 0, 120, 120, blur, 1, id};
        render::MarkerParams p = printedMarker(pose);
        p.width = p.height = 240;
        for (const FoundMarker &m : detectIn(render::renderMarker(p).frame)) {
          const bool readable = m.cells.cellPixels >= 1.75f && m.cells.blur > 0 &&
                                m.cells.blur <= 0.9f * m.cells.cellPixels;
          EXPECT_TRUE(m.id == -1 || (readable && m.id == id))
              << "id " << id << " read as " << m.id << ", side " << side << ", blur " << blur
              << ": cells of " << m.cells.cellPixels << " px, blur " << m.cells.blur;
          (readable ? read : unread)++;
        }
      }
  EXPECT_GT(unread, 10);
  EXPECT_GT(read, 20);
}

// A grid printed with another margin (a print scaled inside the ring, a
// design of other proportions) puts the cells up to half a cell off the
// places the reading looks at, some larger, some smaller: no id rather than
// a wrong one. (A pattern that differs from a codeword in at most two cells
// is that codeword by the code's own rule, whatever printed it.)
TEST(IdMarkers, CellsOffTheirPlacesGiveNoWrongId) {
  int unread = 0;
  for (double margin : {0.07, 0.09, 0.15, 0.16})
    for (int id = 5; id < markerIdCount; id += 25) {
      render::MarkerParams p = printedMarker({110, 13.0 * id, 0.05, 0, 120, 120, 0.8, 1, id});
      p.width = p.height = 240;
      MarkerDesign other = markerDesign;
      other.idMargin = margin;
      p.cellStart = other.gridStart();
      p.cellSide = other.cellSide();
      for (const FoundMarker &m : detectIn(render::renderMarker(p).frame)) {
        EXPECT_TRUE(m.id == -1 || m.id == id)
            << "id " << id << " read as " << m.id << " with the grid's margin at " << margin;
        unread += m.id == -1;
      }
    }
  EXPECT_GT(unread, 10);
}

struct Corners {
  int found = 0;
  std::int32_t x[8] = {}, y[8] = {};
  bool operator==(const Corners &) const = default;
};

Corners threeFunctions(const render::Frame &f) {
  Corners c;
  initOstrel(f.width, f.height);
  c.found = findPattern(c.x, c.y, f.data(), f.width, f.height);
  finishOstrel();
  return c;
}

Corners detectorPattern(const render::Frame &f) {
  Corners c;
  ostrel_detector *d = ostrel_detector_create();
  const ostrel_image image{f.data(), f.width, f.height, f.width * 3, OSTREL_RGB8};
  c.found = ostrel_find_pattern(d, &image, c.x, c.y);
  ostrel_detector_destroy(d);
  return c;
}

// The cells lie inside the inner outline, clear of it by the grid's margin:
// the three functions and ostrel_find_pattern answer the id marker as they
// answer the plain one, bit for bit, and ostrel_detect's corners stay where
// they are on the plain marker.
TEST(IdMarkers, GiveThePlainMarkersCornersToEveryInterface) {
  const Pose poses[] = {{150, 0},          {120, 30, 0.1, 0},     {200, -70, 0, 0.2},
                        {90, 145, 0, 0},   {260, 12, -0.15, 0.1}, {110, -160, 0.2, -0.2},
                        {75, 60, 0, 0.05}, {180, 95, 0.05, 0.05}};
  int found = 0;
  for (const Pose &plainPose : poses)
    for (int id : {1, 100, 255}) {
      Pose idPose = plainPose;
      idPose.id = id;
      const render::Frame plain = renderPrinted(plainPose).frame,
                          marked = renderPrinted(idPose).frame;
      const Corners expected = threeFunctions(plain);
      found += expected.found;
      EXPECT_EQ(threeFunctions(marked), expected) << "side " << plainPose.side << ", id " << id;
      EXPECT_EQ(detectorPattern(marked), expected) << "side " << plainPose.side << ", id " << id;
      const auto a = detectIn(plain), b = detectIn(marked);
      ASSERT_EQ(a.size(), 1u);
      ASSERT_EQ(b.size(), 1u);
      EXPECT_EQ(b[0].id, id);
      for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 2; ++c) {
          EXPECT_NEAR(b[0].outer[k][c], a[0].outer[k][c], 0.02) << "side " << plainPose.side;
          EXPECT_NEAR(b[0].inner[k][c], a[0].inner[k][c], 0.05) << "side " << plainPose.side;
        }
    }
  EXPECT_GT(found, 20);  // findPattern finds most of them
}

// Markers side by side in one frame, each in its own tile of white paper.
render::Frame tiled(const std::vector<Pose> &poses, int columns, int tile) {
  const int rows = (static_cast<int>(poses.size()) + columns - 1) / columns;
  render::Frame frame(columns * tile, rows * tile, render::grey(255));
  for (std::size_t n = 0; n < poses.size(); ++n) {
    Pose pose = poses[n];
    pose.centerX = pose.centerY = tile / 2.0;
    render::MarkerParams p = printedMarker(pose);
    p.width = p.height = tile;
    const render::Frame one = render::renderMarker(p).frame;
    const int left = static_cast<int>(n) % columns * tile,
              top = static_cast<int>(n) / columns * tile;
    for (int y = 0; y < tile; ++y)
      for (int x = 0; x < tile; ++x) frame.set(left + x, top + y, one.at(x, y));
  }
  return frame;
}

TEST(SeveralIdMarkers, EveryOneIsReportedWithItsIdBestFirst) {
  for (int count : {2, 5, 16}) {
    std::vector<Pose> poses;
    std::multiset<int> ids;
    for (int n = 0; n < count; ++n) {
      const int id = (n * 97 + count) % markerIdCount;
      poses.push_back({70.0 + 5 * (n % 4), 15.0 * n, 0, 0, 0, 0, 0.6 + 0.1 * (n % 5), 1, id});
      ids.insert(id);
    }
    const render::Frame frame = tiled(poses, 4, 180);
    DetectReport report;
    const auto found = detectIn(frame, {}, &report);
    ASSERT_EQ(found.size(), poses.size()) << count << " markers";
    std::multiset<int> seen;
    for (const FoundMarker &m : found) seen.insert(m.id);
    EXPECT_EQ(seen, ids) << count << " markers";
    for (std::size_t i = 1; i < found.size(); ++i) EXPECT_GE(found[i - 1].score, found[i].score);
  }
}

// The same id twice is two markers: nothing folds them into one.
TEST(SeveralIdMarkers, TheSameIdTwiceGivesBoth) {
  const render::Frame frame = tiled({{80, 10, 0, 0, 0, 0, 0.7, 1, 42},
                                     {90, -40, 0, 0, 0, 0, 0.9, 1, 42},
                                     {85, 100, 0, 0, 0, 0, 0.8, 1, 42}},
                                    3, 180);
  const auto found = detectIn(frame);
  ASSERT_EQ(found.size(), 3u);
  for (const FoundMarker &m : found) EXPECT_EQ(m.id, 42);
}

// Through the C interface: a capacity below the count keeps the best ones
// with their ids, and the report counts them all.
TEST(SeveralIdMarkers, ACapacityBelowTheCountKeepsTheBestWithTheirIds) {
  std::vector<Pose> poses;
  for (int n = 0; n < 8; ++n) poses.push_back({75, 20.0 * n, 0, 0, 0, 0, 0.5 + 0.2 * n, 1, 30 + n});
  const render::Frame frame = tiled(poses, 4, 180);
  const auto all = detectIn(frame);
  ASSERT_EQ(all.size(), 8u);
  ostrel_detector *d = ostrel_detector_create();
  const ostrel_image image{frame.data(), frame.width, frame.height, frame.width * 3, OSTREL_RGB8};
  ostrel_marker markers[3];
  ASSERT_EQ(ostrel_detect(d, &image, nullptr, markers, 3), 3);
  ostrel_detect_report report{};
  ostrel_detector_report(d, &report);
  EXPECT_EQ(report.found, 8);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(markers[i].id, all[static_cast<std::size_t>(i)].id);
    EXPECT_EQ(markers[i].score, all[static_cast<std::size_t>(i)].score);
  }
  ostrel_detector_destroy(d);
}

}  // namespace
}  // namespace ostrel::test
