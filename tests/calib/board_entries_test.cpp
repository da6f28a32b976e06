// The C entry points of boards, ostrel_estimate_board_pose and
// ostrel_calibrate_camera, on synthetic views: which markers they take,
// what they report, and every argument they refuse with their outputs left
// alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "calib/line_fit_corners.h"
#include "calibration_scenes.h"
#include "ostrel/calibration.h"
#include "ostrel/detector.h"

namespace {

using ostrel::testing::SyntheticView;
using ostrel::testing::TestCamera;

// The one board of all these tests. A SyntheticView names its markers by their index in this list,
// while the C records carry ids, so the helpers below add firstId whenever they cross over.
const auto layout = ostrel::testing::gridBoard(4, 3, 40, 10);
constexpr int firstId = 20;  // the board's ids are 20..31, apart from the markers' indices

// Index i becomes id 20 + i, so layout[7] is marker 27. The numbers differ on purpose of the
// tests: code that took an id for an index would reach past the twelve places or pick the wrong
// one.
std::vector<ostrel_board_marker> boardRecords() {
  std::vector<ostrel_board_marker> board;
  for (std::size_t i = 0; i < layout.size(); ++i)
    board.push_back({static_cast<int>(firstId + i), layout[i].x, layout[i].y, layout[i].side});
  return board;
}

// The distortion array puts k3 last, after the two tangential terms, so distortion[4] is k3 and
// not a third radial term following k2.
ostrel_camera cameraRecord(const TestCamera &t) {
  const auto &c = t.camera;
  return {c.fx, c.fy, c.cx, c.cy, {c.k1, c.k2, c.p1, c.p2, c.k3}};
}

// Corners 0 to 3 are the outer square and 4 to 7 the inner one, in the same order round the
// marker. They are narrowed to float here, as the C record holds them, so what the entry points
// receive is already rounded.
ostrel_marker markerRecord(const ostrel::pose::ImageCorners &corners, int id) {
  ostrel_marker m;
  for (int i = 0; i < 4; ++i) {
    m.outer[i][0] = static_cast<float>(corners[i].x),
    m.outer[i][1] = static_cast<float>(corners[i].y);
    m.inner[i][0] = static_cast<float>(corners[4 + i].x);
    m.inner[i][1] = static_cast<float>(corners[4 + i].y);
  }
  m.score = 1.0f;
  m.id = id;
  return m;
}

// The view's markers as ostrel_detect would report them: where its line
// fits put the corners under the camera's lens (calib/line_fit_corners.h),
// with the view's noise.
std::vector<ostrel_marker> detected(const TestCamera &camera, const SyntheticView &view) {
  std::vector<ostrel_marker> markers;
  for (std::size_t k = 0; k < view.markers.size(); ++k) {
    // The view stores an index into layout, not an id; the id is made only when the record is
    // built.
    const auto &place = layout[static_cast<std::size_t>(view.markers[k])];
    const ostrel::pose::ModelCorners model = ostrel::calib::boardCorners(place);
    const auto fitted = ostrel::calib::lineFitCorners(camera.camera, view.truth, place);
    ostrel::pose::ImageCorners corners = view.corners[k];
    for (int i = 0; i < ostrel::pose::cornerCount; ++i) {
      const auto truth =
          *ostrel::testing::projectPoint(camera.camera, view.truth, {model[i].x, model[i].y});
      // Only the line fit's systematic shift is added, so the noise already in the corner stays. A
      // corner truly at 100.0, seen at 100.1 and fitted at 99.8, is reported at 100.1 + (99.8 -
      // 100.0) = 99.9.
      corners[i] = corners[i] + ((*fitted)[i] - truth);
    }
    markers.push_back(markerRecord(corners, firstId + view.markers[k]));
  }
  return markers;
}

// Each call in this file passes its own seed, so the tests do not share views; a changed seed can
// change how many markers are seen, which some tests depend on.
std::vector<SyntheticView> viewsOf(const TestCamera &camera, int count, double noise,
                                   std::uint64_t seed) {
  ostrel::testing::SceneOptions options;
  options.views = count;
  options.noise = noise;
  options.seed = seed;
  return ostrel::testing::makeViews(camera, layout, options);
}

// Compares raw bytes, padding included, so it proves that nothing was written only if the object
// was filled with the same value by memset beforehand.
bool allBytes(const void *data, std::size_t size, unsigned char value) {
  const auto *p = static_cast<const unsigned char *>(data);
  for (std::size_t i = 0; i < size; ++i)
    if (p[i] != value) return false;
  return true;
}

double rotationError(const SyntheticView &view, const ostrel_pose &pose) {
  ostrel::Mat3 r;
  // The elements are copied index by index, so both matrices must be stored in the same order.
  for (int k = 0; k < 9; ++k) r[k] = pose.rotation[k];
  return ostrel::testing::rotationErrorDeg(r, view.truth.rotation);
}

// The pose comes from the markers whose ids are on the board: markers of id
// -1 and of ids the board does not hold change nothing, nor does their
// order; a board of markers none of which was seen gives 0.
TEST(BoardPoseEntry, TakesTheMarkersWhoseIdIsOnTheBoard) {
  const TestCamera camera = ostrel::testing::camera60();
  const ostrel_camera c = cameraRecord(camera);
  const std::vector<ostrel_board_marker> board = boardRecords();
  for (const SyntheticView &view : viewsOf(camera, 5, 0.1, 4)) {
    std::vector<ostrel_marker> markers = detected(camera, view);
    ostrel_pose plain, mixed;
    // The entry returns 1 when it found a pose. ASSERT stops the test here, as the pose would hold
    // nothing to compare otherwise.
    ASSERT_EQ(ostrel_estimate_board_pose(markers.data(), static_cast<int>(markers.size()),
                                         board.data(), static_cast<int>(board.size()), &c, &plain),
              1);
    // The bound is in degrees and applies to each view on its own, not to their mean.
    EXPECT_LT(rotationError(view, plain), 0.1);
    // The same markers among others the board does not know, reversed.
    std::vector<ostrel_marker> others(markers.rbegin(), markers.rend());
    // Both strangers carry the corners of the view's first marker, so using either under a wrong
    // place would pull the pose away. One goes between known markers and one at the end, so
    // skipping must work in the middle of the list too. 200 is a valid id that this board does not
    // hold.
    others.insert(others.begin() + 1, markerRecord(view.corners[0], -1));
    others.push_back(markerRecord(view.corners[0], 200));
    ASSERT_EQ(ostrel_estimate_board_pose(others.data(), static_cast<int>(others.size()),
                                         board.data(), static_cast<int>(board.size()), &c, &mixed),
              1);
    // Not compared for equality: the reversed order adds the same terms in another sequence, which
    // may change the last bits.
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(mixed.rotation[k], plain.rotation[k], 1e-12);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(mixed.translation[k], plain.translation[k], 1e-9);
  }
  const SyntheticView view = viewsOf(camera, 1, 0.1, 5)[0];
  std::vector<ostrel_marker> strangers = detected(camera, view);
  // Ids 20 to 31 become 120 to 131, still valid but none of them on the board.
  for (ostrel_marker &m : strangers) m.id += 100;
  ostrel_pose pose;
  // A byte pattern that a written pose would hardly leave in every byte, so the check at the end
  // also shows that a result of 0 writes nothing.
  std::memset(&pose, 0x5A, sizeof pose);
  EXPECT_EQ(ostrel_estimate_board_pose(strangers.data(), static_cast<int>(strangers.size()),
                                       board.data(), static_cast<int>(board.size()), &c, &pose),
            0);
  // A null list is accepted when its count is 0: it means that no marker was seen. With a positive
  // count the same null is an error, as the argument test below checks.
  EXPECT_EQ(ostrel_estimate_board_pose(nullptr, 0, board.data(), static_cast<int>(board.size()), &c,
                                       &pose),
            0);
  EXPECT_TRUE(allBytes(&pose, sizeof pose, 0x5A));
}

// A marker printed with an id the board places elsewhere is left out: the
// pose stays as accurate as without it.
TEST(BoardPoseEntry, LeavesOutAMarkerReadAsAnotherId) {
  const TestCamera camera = ostrel::testing::camera60();
  const ostrel_camera c = cameraRecord(camera);
  const std::vector<ostrel_board_marker> board = boardRecords();
  for (const SyntheticView &view : viewsOf(camera, 10, 0.1, 6)) {
    std::vector<ostrel_marker> markers = detected(camera, view);
    if (markers.size() < 4) continue;  // three markers and more have a majority
    // The first marker read as the id of a marker that is not in the view.
    int absent = firstId;
    // Looks for the first board place that the view does not show. An id already in the view would
    // give two markers with one id, which is another case than the misreading tested here.
    while (std::find(view.markers.begin(), view.markers.end(), absent - firstId) !=
           view.markers.end())
      ++absent;
    // The whole board is in view, so there is no absent id to borrow.
    if (absent >= firstId + 12) continue;
    markers[0].id = absent;
    ostrel_pose pose;
    ASSERT_EQ(ostrel_estimate_board_pose(markers.data(), static_cast<int>(markers.size()),
                                         board.data(), static_cast<int>(board.size()), &c, &pose),
              1);
    EXPECT_LT(rotationError(view, pose), 0.1);
    // The misread marker's corners lie a whole board place away from where its id puts them.
    // Counted in the error, they would take it far past this bound, so the test also shows that
    // they were left out of the figure.
    EXPECT_LT(pose.reprojection_error, 0.5);
  }
}

// Every argument the header names, each refused with its code and the pose
// left alone.
TEST(BoardPoseEntry, RefusesBadArgumentsAndLeavesThePoseAlone) {
  const TestCamera camera = ostrel::testing::camera60();
  const std::vector<ostrel_marker> markers = detected(camera, viewsOf(camera, 1, 0.1, 7)[0]);
  const int count = static_cast<int>(markers.size());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One fault for each case. The function changes fresh copies of valid arguments: the markers,
  // the board, the camera, the marker count and the board count, in that order.
  struct Case {
    const char *what;
    std::int32_t expected;
    void (*spoil)(std::vector<ostrel_marker> &, std::vector<ostrel_board_marker> &, ostrel_camera &,
                  int &, int &);
  };
  // The cases are plain function pointers, which only lambdas without captures convert to. A
  // static can be used without a capture, so the NaN is passed to them through this one.
  static double spoilt;
  spoilt = nan;
  // The counts are spoilt while the pointers stay valid, so these cases reach the checks of values
  // and not those of null.
  const Case cases[] = {
      {"negative count", OSTREL_ERROR_ARGUMENT,
       [](auto &, auto &, auto &, int &n, int &) { n = -1; }},
      {"board of no marker", OSTREL_ERROR_ARGUMENT,
       [](auto &, auto &, auto &, int &, int &b) { b = 0; }},
      {"negative board count", OSTREL_ERROR_ARGUMENT,
       [](auto &, auto &, auto &, int &, int &b) { b = -3; }},
      {"duplicate board id", OSTREL_ERROR_ARGUMENT,
       [](auto &, auto &board, auto &, int &, int &) { board[3].id = board[7].id; }},
      {"board id above 255", OSTREL_ERROR_ARGUMENT,
       [](auto &, auto &board, auto &, int &, int &) { board[3].id = 256; }},
      {"negative board id", OSTREL_ERROR_ARGUMENT,
       [](auto &, auto &board, auto &, int &, int &) { board[3].id = -1; }},
      {"zero side", OSTREL_ERROR_ARGUMENT,
       [](auto &, auto &board, auto &, int &, int &) { board[1].side = 0; }},
      {"negative side", OSTREL_ERROR_ARGUMENT,
       [](auto &, auto &board, auto &, int &, int &) { board[1].side = -40; }},
      {"NaN board x", OSTREL_ERROR_ARGUMENT,
       [](auto &, auto &board, auto &, int &, int &) { board[2].x = spoilt; }},
      {"infinite board y", OSTREL_ERROR_ARGUMENT,
       [](auto &, auto &board, auto &, int &, int &) {
         board[2].y = std::numeric_limits<double>::infinity();
       }},
      {"NaN corner", OSTREL_ERROR_ARGUMENT,
       [](auto &m, auto &, auto &, int &, int &) {
         // Corners are floats, so the value is made as a float, unlike the board's doubles.
         m[0].inner[2][1] = std::numeric_limits<float>::quiet_NaN();
       }},
      {"NaN corner of a marker not on the board", OSTREL_ERROR_ARGUMENT,
       [](auto &m, auto &, auto &, int &, int &) {
         // The marker would be skipped for its id, yet its corners must be finite all the same:
         // arguments are checked before markers are chosen. The value is an infinity, so together
         // with the case above both kinds of non-finite corner are covered.
         m[0].id = -1;
         m[0].outer[1][0] = std::numeric_limits<float>::infinity();
       }},
      {"zero focal length", OSTREL_ERROR_CAMERA,
       [](auto &, auto &, auto &c, int &, int &) { c.fx = 0; }},
      {"NaN principal point", OSTREL_ERROR_CAMERA,
       [](auto &, auto &, auto &c, int &, int &) { c.cy = spoilt; }},
      {"NaN distortion", OSTREL_ERROR_CAMERA,
       [](auto &, auto &, auto &c, int &, int &) { c.distortion[4] = spoilt; }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // Copied anew for each case, so one fault never carries over and the expected code has a
    // single cause.
    std::vector<ostrel_marker> m = markers;
    std::vector<ostrel_board_marker> board = boardRecords();
    ostrel_camera c = cameraRecord(camera);
    int n = count, b = static_cast<int>(board.size());
    k.spoil(m, board, c, n, b);
    ostrel_pose pose;
    // Filled before the call, so that any byte written shows up, even a zero.
    std::memset(&pose, 0x77, sizeof pose);
    EXPECT_EQ(ostrel_estimate_board_pose(m.data(), n, board.data(), b, &c, &pose), k.expected);
    EXPECT_TRUE(allBytes(&pose, sizeof pose, 0x77));
  }
  const std::vector<ostrel_board_marker> board = boardRecords();
  const ostrel_camera c = cameraRecord(camera);
  const int b = static_cast<int>(board.size());
  ostrel_pose pose;
  std::memset(&pose, 0x77, sizeof pose);
  // One null at a time with the rest valid. The count is positive here, which is what makes the
  // null marker list an error.
  EXPECT_EQ(ostrel_estimate_board_pose(nullptr, count, board.data(), b, &c, &pose),
            OSTREL_ERROR_NULL);
  EXPECT_EQ(ostrel_estimate_board_pose(markers.data(), count, nullptr, b, &c, &pose),
            OSTREL_ERROR_NULL);
  EXPECT_EQ(ostrel_estimate_board_pose(markers.data(), count, board.data(), b, nullptr, &pose),
            OSTREL_ERROR_NULL);
  EXPECT_EQ(ostrel_estimate_board_pose(markers.data(), count, board.data(), b, &c, nullptr),
            OSTREL_ERROR_NULL);
  // One check serves for all four calls, as none of them may write and the fill is never renewed
  // between them.
  EXPECT_TRUE(allBytes(&pose, sizeof pose, 0x77));
}

// What one calibration returned. The reports stand in the order of the views passed in, so
// reports[v] belongs to views[v].
struct Calibrated {
  std::int32_t result = 0;
  ostrel_calibration calibration;
  std::vector<ostrel_view_report> reports;
};

Calibrated calibrate(const TestCamera &camera, const std::vector<std::vector<ostrel_marker>> &views,
                     const std::vector<ostrel_board_marker> &board = boardRecords()) {
  std::vector<ostrel_calibration_view> calls;
  // Each record only points into the caller's marker lists, which must stay alive and unmoved
  // until the call returns.
  for (const auto &v : views) calls.push_back({v.data(), static_cast<std::int32_t>(v.size())});
  Calibrated out;
  // The entry writes one report for each view into memory the caller owns, so the room must exist
  // before the call.
  out.reports.resize(views.size());
  out.result = ostrel_calibrate_camera(calls.data(), static_cast<int>(calls.size()), board.data(),
                                       static_cast<int>(board.size()), camera.width, camera.height,
                                       &out.calibration, out.reports.data());
  return out;
}

std::vector<std::vector<ostrel_marker>> detectedViews(const TestCamera &camera,
                                                      const std::vector<SyntheticView> &views) {
  std::vector<std::vector<ostrel_marker>> out;
  for (const SyntheticView &v : views) out.push_back(detected(camera, v));
  return out;
}

// From the markers of 20 views (ids matched to the board, some views with a
// third of the markers hidden): the camera within the goals, every view
// used and reported, the figures and the coverage filled.
TEST(CalibrationEntry, CalibratesFromDetectedMarkers) {
  // Run with two lenses, so that the distortion is tested both with the 60 camera and with the
  // stronger barrel of the other.
  for (const TestCamera &camera :
       {ostrel::testing::camera60(), ostrel::testing::camera90Barrel()}) {
    SCOPED_TRACE(camera.name);
    const auto views = viewsOf(camera, 20, 0.1, 11);
    const Calibrated r = calibrate(camera, detectedViews(camera, views));
    // On a refusal the message is printed, which tells why no camera came back.
    ASSERT_EQ(r.result, 1) << r.calibration.message;
    const ostrel_calibration &k = r.calibration;
    EXPECT_EQ(k.refusal, OSTREL_CALIBRATED);
    EXPECT_STREQ(k.message, "");
    EXPECT_EQ(k.width, camera.width);
    EXPECT_EQ(k.height, camera.height);
    // A relative bound of 0.3 %: a focal length of 600 may be off by 1.8 pixels. The principal
    // point below has an absolute bound of 2 pixels.
    EXPECT_LT(std::fabs(k.camera.fx / camera.camera.fx - 1), 0.003);
    EXPECT_LT(std::hypot(k.camera.cx - camera.camera.cx, k.camera.cy - camera.camera.cy), 2.0);
    EXPECT_EQ(k.views_used, 20);
    int corners = 0;
    for (std::size_t v = 0; v < views.size(); ++v) {
      const ostrel_view_report &report = r.reports[v];
      EXPECT_EQ(report.outcome, OSTREL_VIEW_USED);
      EXPECT_EQ(report.markers_seen, static_cast<int>(views[v].markers.size()));
      EXPECT_EQ(report.markers_used, report.markers_seen);
      // Each marker gives its four outer and four inner corners, so a view of all twelve markers
      // reports 96.
      EXPECT_EQ(report.corners_used, 8 * report.markers_seen);
      EXPECT_GT(report.rms, 0.0);
      corners += report.corners_used;
    }
    // The total must agree with the views' own reports, so the two counts cannot drift apart.
    EXPECT_EQ(k.corners_used, corners);
    // The views were made with noise 0.1. A residual below that would mean that the fit follows
    // the noise, and one above twice that the model does not match the corners.
    EXPECT_GT(k.rms, 0.1);
    EXPECT_LT(k.rms, 0.2);
    EXPECT_GT(k.standard_errors[0], 0.0);
    EXPECT_GT(k.cells_covered, 8);
    // Strictly greater, so the views must have been seen under different tilts.
    EXPECT_GT(k.tilt_max_deg, k.tilt_min_deg);
  }
}

// A marker read as an id the board places elsewhere is named in its view's
// report (dropped_ids) and the view stays in; a view through another lens
// is left out as disagreeing; and the camera stays accurate.
TEST(CalibrationEntry, NamesTheMarkersAndViewsLeftOut) {
  const TestCamera camera = ostrel::testing::camera90Barrel();
  const auto synthetic = viewsOf(camera, 20, 0.1, 9);
  auto views = detectedViews(camera, synthetic);
  // The first view of six markers or more: its first marker carries the id
  // of the marker five places on.
  std::size_t misreadView = 0;
  while (synthetic[misreadView].markers.size() < 6) ++misreadView;
  // The remainder keeps the index on the board: a marker of index 9 becomes 14 % 12 = 2, id 22.
  // Five places on is never the same marker.
  const int misread = (synthetic[misreadView].markers[0] + 5) % 12;
  views[misreadView][0].id = firstId + misread;
  // The two faults go into different views, so each report shows the effect of one of them alone.
  const std::size_t otherView = misreadView == 8 ? 9 : 8;
  TestCamera other = camera;
  // A lens with a focal length 15 % longer and another distortion. The corners of this view agree
  // among themselves but not with the camera of the other nineteen.
  other.camera.fx *= 1.15, other.camera.fy *= 1.15, other.camera.k1 = 0.1;
  views[otherView] = detected(other, viewsOf(other, 1, 0.1, 10)[0]);
  const Calibrated r = calibrate(camera, views);
  ASSERT_EQ(r.result, 1) << r.calibration.message;
  EXPECT_EQ(r.reports[misreadView].outcome, OSTREL_VIEW_USED);
  const int id = firstId + misread;
  // The set of ids is kept in words of 32 bits: id 22 is bit 22 of word 0, and id 40 would be bit
  // 8 of word 1. The shift binds tighter than the mask.
  EXPECT_TRUE(r.reports[misreadView].dropped_ids[id / 32] >> (id % 32) & 1u);
  // Seen still counts the misread marker, since its id is on the board; only used leaves it out.
  EXPECT_EQ(r.reports[misreadView].markers_used, r.reports[misreadView].markers_seen - 1);
  EXPECT_EQ(r.reports[otherView].outcome, OSTREL_VIEW_DISAGREES);
  EXPECT_EQ(r.reports[otherView].markers_used, 0);
  for (std::size_t v = 0; v < views.size(); ++v) {
    if (v == misreadView) continue;
    // This includes the disagreeing view: it is left out as a whole, and its markers are not named
    // one by one.
    for (const std::uint32_t word : r.reports[v].dropped_ids) EXPECT_EQ(word, 0u) << v;
  }
  // Twenty views less the disagreeing one; the view with the misread marker still counts.
  EXPECT_EQ(r.calibration.views_used, 19);
  EXPECT_LT(std::fabs(r.calibration.camera.fx / camera.camera.fx - 1), 0.003);
}

// Refusals come back as 0 with the reason: too few views (none, two), views
// without a marker of the board, views that all face the camera.
TEST(CalibrationEntry, RefusesWithTheReason) {
  const TestCamera camera = ostrel::testing::camera60();
  const auto views = detectedViews(camera, viewsOf(camera, 5, 0.1, 13));
  // With no views the call gets a count of 0 and is refused with a reason, not treated as a bad
  // argument.
  const Calibrated none = calibrate(camera, {});
  EXPECT_EQ(none.result, 0);
  EXPECT_EQ(none.calibration.refusal, OSTREL_REFUSED_TOO_FEW_VIEWS);
  const Calibrated two = calibrate(camera, {views[0], views[1]});
  EXPECT_EQ(two.result, 0);
  EXPECT_EQ(two.calibration.refusal, OSTREL_REFUSED_TOO_FEW_VIEWS);
  EXPECT_NE(std::string(two.calibration.message).find("at least 3 views"), std::string::npos)
      << two.calibration.message;
  // A refusal does write the result, unlike an argument error: the camera is zero, while the
  // frame's size and the reason are filled in.
  EXPECT_EQ(two.calibration.camera.fx, 0.0);
  EXPECT_EQ(two.calibration.width, camera.width);

  // All five views are kept, so their number is enough and the refusal must come from the corners.
  auto strangers = views;
  for (auto &v : strangers)
    for (ostrel_marker &m : v) m.id = 100;
  const Calibrated unknown = calibrate(camera, strangers);
  EXPECT_EQ(unknown.result, 0);
  EXPECT_EQ(unknown.calibration.refusal, OSTREL_REFUSED_TOO_FEW_CORNERS);
  for (const ostrel_view_report &report : unknown.reports) {
    EXPECT_EQ(report.outcome, OSTREL_VIEW_TOO_FEW_CORNERS);
    // Markers whose ids are not on the board do not count as seen.
    EXPECT_EQ(report.markers_seen, 0);
  }

  // Twelve views are plenty, so only their direction can be at fault. Facing the camera, a longer
  // focal length and a greater distance give the same picture, so neither can be told from such
  // views.
  std::vector<std::vector<ostrel_marker>> faceOn;
  for (const SyntheticView &v : ostrel::testing::faceOnViews(camera, layout, 12, 0.05, 14))
    faceOn.push_back(detected(camera, v));
  const Calibrated flat = calibrate(camera, faceOn);
  EXPECT_EQ(flat.result, 0);
  EXPECT_EQ(flat.calibration.refusal, OSTREL_REFUSED_DEGENERATE_VIEWS);
  EXPECT_NE(std::string(flat.calibration.message).find("tilt"), std::string::npos)
      << flat.calibration.message;
}

// Bad arguments: each refused with its code, nothing written.
TEST(CalibrationEntry, RefusesBadArgumentsAndWritesNothing) {
  const TestCamera camera = ostrel::testing::camera60();
  // Not const, as the last case spoils a corner in place.
  auto views = detectedViews(camera, viewsOf(camera, 4, 0.1, 15));
  const std::vector<ostrel_board_marker> board = boardRecords();
  std::vector<ostrel_calibration_view> calls;
  for (const auto &v : views) calls.push_back({v.data(), static_cast<std::int32_t>(v.size())});
  const int n = static_cast<int>(calls.size()), b = static_cast<int>(board.size());
  ostrel_calibration result;
  ostrel_view_report reports[4];
  // The call under test is an argument, so it has already run when this body starts. After
  // checking, the outputs are filled again for the next call.
  const auto check = [&](const char *what, std::int32_t expected, std::int32_t code) {
    EXPECT_EQ(code, expected) << what;
    EXPECT_TRUE(allBytes(&result, sizeof result, 0x77)) << what;
    EXPECT_TRUE(allBytes(reports, sizeof reports, 0x77)) << what;
    std::memset(&result, 0x77, sizeof result);
    std::memset(reports, 0x77, sizeof reports);
  };
  // The first call runs before check has filled anything, so the pattern is set here once.
  std::memset(&result, 0x77, sizeof result);
  std::memset(reports, 0x77, sizeof reports);
  check("null views", OSTREL_ERROR_NULL,
        ostrel_calibrate_camera(nullptr, n, board.data(), b, 640, 480, &result, reports));
  check("null board", OSTREL_ERROR_NULL,
        ostrel_calibrate_camera(calls.data(), n, nullptr, b, 640, 480, &result, reports));
  // The result cannot be written through a null, so the reports are what this case really checks.
  check("null result", OSTREL_ERROR_NULL,
        ostrel_calibrate_camera(calls.data(), n, board.data(), b, 640, 480, nullptr, reports));
  check("negative view count", OSTREL_ERROR_ARGUMENT,
        ostrel_calibrate_camera(calls.data(), -1, board.data(), b, 640, 480, &result, reports));
  check("empty board", OSTREL_ERROR_ARGUMENT,
        ostrel_calibrate_camera(calls.data(), n, board.data(), 0, 640, 480, &result, reports));
  check("zero width", OSTREL_ERROR_SIZE,
        ostrel_calibrate_camera(calls.data(), n, board.data(), b, 0, 480, &result, reports));
  // 65536 is one more than 16 bits can hold; the width stays valid, so the height alone is
  // refused.
  check("tall frame", OSTREL_ERROR_SIZE,
        ostrel_calibrate_camera(calls.data(), n, board.data(), b, 640, 65536, &result, reports));
  auto spoiltBoard = board;
  spoiltBoard[0].id = spoiltBoard[5].id;
  check(
      "duplicate board id", OSTREL_ERROR_ARGUMENT,
      ostrel_calibrate_camera(calls.data(), n, spoiltBoard.data(), b, 640, 480, &result, reports));
  // Taken from the good board again, so that the duplicate id of the case before does not hide the
  // NaN.
  spoiltBoard = board;
  spoiltBoard[4].side = std::numeric_limits<double>::quiet_NaN();
  check(
      "NaN side", OSTREL_ERROR_ARGUMENT,
      ostrel_calibrate_camera(calls.data(), n, spoiltBoard.data(), b, 640, 480, &result, reports));
  // The board is good again from here on, and the faults lie in the views' records.
  auto spoiltCalls = calls;
  spoiltCalls[2].count = -1;
  check(
      "negative marker count", OSTREL_ERROR_ARGUMENT,
      ostrel_calibrate_camera(spoiltCalls.data(), n, board.data(), b, 640, 480, &result, reports));
  spoiltCalls = calls;
  // The count of this view stays as it was, so the null list cannot pass for a view without
  // markers.
  spoiltCalls[1].markers = nullptr;
  check(
      "null markers", OSTREL_ERROR_NULL,
      ostrel_calibrate_camera(spoiltCalls.data(), n, board.data(), b, 640, 480, &result, reports));
  // calls points into views, so the good records now lead to a NaN without being rebuilt. This
  // damage is not undone, so the case must stay last; it needs at least two markers in the fourth
  // view.
  views[3][1].outer[0][0] = std::numeric_limits<float>::quiet_NaN();
  check("NaN corner", OSTREL_ERROR_ARGUMENT,
        ostrel_calibrate_camera(calls.data(), n, board.data(), b, 640, 480, &result, reports));
}

}  // namespace
