// Prints every answer of the library on a fixed set of frames, one line per
// call, with each floating-point value written as its bit pattern. The
// native build and the WebAssembly build (under Node) run this same program;
// their outputs must be identical byte for byte.
//
//   ostrel_answers frames <folder>    render the frames into the folder (native)
//   ostrel_answers answer <folder>    print the answers on the folder's frames
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "answer_frames.h"
#include "ostrel/calibration.h"
#include "ostrel/detector.h"
#include "ostrel/ostrel.h"

namespace ostrel::web {

namespace {

template <typename T>
std::string bits(T value) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  using Word = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  Word word;
  // Copying the bytes is the defined way to see a representation; reading through a cast pointer
  // would break the aliasing rules.
  std::memcpy(&word, &value, sizeof word);
  char text[24];
  // Both word sizes are widened to one argument type, so that either format string matches what is
  // passed.
  std::snprintf(text, sizeof text, sizeof(T) == 4 ? "%08llx" : "%016llx",
                static_cast<unsigned long long>(word));
  return text;
}

// Prints all eight points whatever the result is, so what a call leaves in the arrays after
// finding nothing is compared too. Callers zero the arrays first to keep that output defined.
void printCorners(const char *what, std::int32_t result, const std::int32_t (&x)[8],
                  const std::int32_t (&y)[8]) {
  std::printf("%s %d", what, result);
  for (int i = 0; i < 8; ++i) std::printf(" %d,%d", x[i], y[i]);
  std::printf("\n");
}

// The frame's pixels in another layout: the formats' channel orders, with
// padding bytes (set to a value that must never be read) between rows.
struct Layout {
  const char *name;
  std::int32_t format;
  int bytesPerPixel;
  // Extra bytes after each row. The stride is the pixel bytes plus this, so bgr at width 640 has
  // 640 * 3 + 5 = 1925 bytes per row.
  int padding;
};

// The order here is the order of the output lines. Some entries are tightly packed and others
// padded, so a reader that ignored the stride would show up.
constexpr Layout layouts[] = {
    {"rgb", OSTREL_RGB8, 3, 0},   {"bgr", OSTREL_BGR8, 3, 5},   {"rgba", OSTREL_RGBA8, 4, 0},
    {"bgra", OSTREL_BGRA8, 4, 8}, {"gray", OSTREL_GRAY8, 1, 3},
};

std::vector<std::uint8_t> relayout(const render::Frame &frame, const Layout &layout) {
  const int stride = frame.width * layout.bytesPerPixel + layout.padding;
  // The whole buffer gets the padding value; the loop then overwrites only the pixel bytes, which
  // leaves it standing between the rows.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride) * frame.height, 0xA5);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const render::Rgb c = frame.at(x, y);
      // For bgr at width 640, pixel (2, 1) starts at byte 1 * 1925 + 2 * 3 = 1931.
      std::uint8_t *p = &bytes[static_cast<std::size_t>(y) * stride + x * layout.bytesPerPixel];
      switch (layout.format) {
        case OSTREL_RGB8:
          p[0] = c.r, p[1] = c.g, p[2] = c.b;
          break;
        case OSTREL_BGR8:
          p[0] = c.b, p[1] = c.g, p[2] = c.r;
          break;
        case OSTREL_RGBA8:
          p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 0x5A;
          break;
        case OSTREL_BGRA8:
          p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = 0x5A;
          break;
        default:
          p[0] = c.g;
          break;  // any grey plane will do: both builds read the same one
      }
    }
  return bytes;
}

// Makes up a camera from the frame size: at 640 x 480 the focal length is 768 and the centre
// (319.5, 239.5), the middle when pixel centres lie on whole coordinates.
void printPose(const ostrel_marker &marker, const render::Frame &frame) {
  ostrel_camera camera = {};
  camera.fx = camera.fy = 1.2 * frame.width;
  camera.cx = (frame.width - 1) / 2.0, camera.cy = (frame.height - 1) / 2.0;
  camera.distortion[0] = -0.05;
  // Zeroed because the pose is printed even when the result reports a failure; stack leftovers
  // would differ between builds.
  ostrel_pose pose = {};
  const std::int32_t result = ostrel_estimate_pose(&marker, &camera, 0.1, &pose);
  std::printf("  pose %d", result);
  for (double v : pose.rotation) std::printf(" %s", bits(v).c_str());
  for (double v : pose.translation) std::printf(" %s", bits(v).c_str());
  std::printf(" %s\n", bits(pose.reprojection_error).c_str());
}

void answerThreeFunctions(const render::Frame &frame) {
  initOstrel(frame.width, frame.height);
  std::int32_t x[8] = {}, y[8] = {};
  const std::int32_t found = findPattern(x, y, frame.data(), frame.width, frame.height);
  printCorners("findPattern", found, x, y);
  finishOstrel();
  // The pose of findPattern's whole-pixel corners.
  if (found != 1) return;
  // Entries 0 to 3 are the outer corners and 4 to 7 the inner ones. The id stays 0 from the
  // initialiser.
  ostrel_marker marker = {};
  for (int i = 0; i < 4; ++i) {
    marker.outer[i][0] = static_cast<float>(x[i]), marker.outer[i][1] = static_cast<float>(y[i]);
    marker.inner[i][0] = static_cast<float>(x[i + 4]);
    marker.inner[i][1] = static_cast<float>(y[i + 4]);
  }
  marker.score = 1;
  printPose(marker, frame);
}

// One detector serves every layout and frame, so anything it keeps from call to call builds up in
// the same order in both builds.
void answerFindPattern(ostrel_detector *detector, const render::Frame &frame) {
  for (const Layout &layout : layouts) {
    const std::vector<std::uint8_t> bytes = relayout(frame, layout);
    // The image only points into the byte vector, which must therefore outlive the call; the
    // stride must match the one relayout used.
    const ostrel_image image = {bytes.data(), frame.width, frame.height,
                                frame.width * layout.bytesPerPixel + layout.padding, layout.format};
    std::int32_t x[8] = {}, y[8] = {};
    const std::string what = std::string("find_pattern ") + layout.name;
    // The arrays go to printCorners by reference, so they are read after the search has filled
    // them, in whatever order the arguments are evaluated.
    printCorners(what.c_str(), ostrel_find_pattern(detector, &image, x, y), x, y);
  }
}

void printMarker(const ostrel_marker &marker) {
  std::printf("  marker id %d score %s", static_cast<int>(marker.id), bits(marker.score).c_str());
  for (const auto &corner : marker.outer)
    std::printf(" %s,%s", bits(corner[0]).c_str(), bits(corner[1]).c_str());
  for (const auto &corner : marker.inner)
    std::printf(" %s,%s", bits(corner[0]).c_str(), bits(corner[1]).c_str());
  std::printf("\n");
}

void printPoseBits(const char *what, std::int32_t result, const ostrel_pose &pose) {
  std::printf("  %s %d", what, result);
  for (double v : pose.rotation) std::printf(" %s", bits(v).c_str());
  for (double v : pose.translation) std::printf(" %s", bits(v).c_str());
  std::printf(" %s\n", bits(pose.reprojection_error).c_str());
}

// The board's pose from every marker found, under a camera without and
// with a lens distortion.
void printBoardPoses(const ostrel_marker *markers, int count, const render::Frame &frame) {
  for (const double k1 : {0.0, -0.2}) {
    ostrel_camera camera = {};
    // Slightly unequal focal lengths, so that mixing up the two axes would change the printed
    // bits.
    camera.fx = 560, camera.fy = 561;
    camera.cx = (frame.width - 1) / 2.0, camera.cy = (frame.height - 1) / 2.0;
    camera.distortion[0] = k1, camera.distortion[1] = k1 != 0 ? 0.05 : 0.0;
    ostrel_pose pose = {};
    const std::int32_t result =
        ostrel_estimate_board_pose(markers, count, answerBoard, answerBoardMarkers, &camera, &pose);
    printPoseBits(k1 != 0 ? "board distorted" : "board pinhole", result, pose);
  }
}

// The markers of each board frame, for the calibration at the end.
std::vector<std::vector<ostrel_marker>> boardViews;

// The call records borrow pointers into the views, which must stay unchanged until the calibration
// returns.
void printCalibration(const char *what, const std::vector<std::vector<ostrel_marker>> &views) {
  std::vector<ostrel_calibration_view> calls;
  for (const auto &v : views) calls.push_back({v.data(), static_cast<std::int32_t>(v.size())});
  std::vector<ostrel_view_report> reports(views.size());
  ostrel_calibration c = {};
  // The 640 x 480 given here is the size answerDetect demands of a frame before keeping its
  // markers.
  const std::int32_t result =
      ostrel_calibrate_camera(calls.data(), static_cast<std::int32_t>(calls.size()), answerBoard,
                              answerBoardMarkers, 640, 480, &c, reports.data());
  std::printf("calibrate %s %d refusal %d views %d corners %d", what, result, c.refusal,
              c.views_used, c.corners_used);
  const double values[] = {
      c.camera.fx, c.camera.fy,    c.camera.cx,       c.camera.cy,    c.rms,
      c.reach,     c.tilt_min_deg, c.tilt_median_deg, c.tilt_max_deg, c.normal_spread_deg};
  for (double v : values) std::printf(" %s", bits(v).c_str());
  for (double v : c.camera.distortion) std::printf(" %s", bits(v).c_str());
  for (double v : c.standard_errors) std::printf(" %s", bits(v).c_str());
  std::printf(" terms %d %d cells %d covers %d tilts %d message %s\n", c.k3_estimated,
              c.tangential_estimated, c.cells_covered, c.covers_frame, c.tilts_enough, c.message);
  for (const ostrel_view_report &r : reports) {
    std::printf("  view %d %d %d %d %s", r.outcome, r.markers_seen, r.markers_used, r.corners_used,
                bits(r.rms).c_str());
    for (std::uint32_t word : r.dropped_ids) std::printf(" %08x", word);
    std::printf("\n");
  }
}

void answerDetect(ostrel_detector *detector, const render::Frame &frame) {
  const ostrel_image image = {frame.data(), frame.width, frame.height, frame.width * 3,
                              OSTREL_RGB8};
  ostrel_options options;
  ostrel_options_init(&options);
  // The defaults, then a budget that stops about half of the searches part way.
  const std::int64_t smallBudget = 250000;
  // The list copies the default budget before the first pass, so overwriting the option inside the
  // loop does not disturb the values still to come.
  for (std::int64_t budget : {options.work_budget, smallBudget}) {
    options.work_budget = budget;
    ostrel_marker markers[16] = {};
    const std::int32_t n = ostrel_detect(detector, &image, &options, markers, 16);
    // Fetched straight after the detection, before the detector is used for anything else.
    ostrel_detect_report report = {};
    ostrel_detector_report(detector, &report);
    std::printf("detect budget %lld: %d spent %d candidates %d found %d work %lld\n",
                static_cast<long long>(budget), n, report.budget_spent, report.candidates,
                report.found, static_cast<long long>(report.work));
    for (int i = 0; i < n; ++i) {
      printMarker(markers[i]);
      printPose(markers[i], frame);
    }
    printBoardPoses(markers, n, frame);
    int onBoard = 0;
    // Adds 1 for each marker whose id is on the board: ids 3, 11, 12 and -1 add 2. A repeated id
    // counts each time.
    for (int i = 0; i < n; ++i) onBoard += markers[i].id >= 0 && markers[i].id < answerBoardMarkers;
    // Skipping the small budget keeps at most one view per frame. The markers are copied, as the
    // array ends with this pass.
    if (budget != smallBudget && onBoard >= 4 && frame.width == 640 && frame.height == 480)
      boardViews.emplace_back(markers, markers + n);
  }
}

int answer(const std::string &folder) {
  // Every frame is loaded before the first answer is printed, so a missing or malformed file
  // throws with nothing yet on standard output.
  const std::vector<NamedFrame> frames = readFrames(folder);
  ostrel_detector *detector = ostrel_detector_create();
  if (!detector) {
    std::fprintf(stderr, "ostrel_answers: no memory for a detector\n");
    return 1;
  }
  for (const auto &[name, frame] : frames) {
    std::printf("frame %s %dx%d\n", name.c_str(), frame.width, frame.height);
    answerThreeFunctions(frame);
    answerFindPattern(detector, frame);
    answerDetect(detector, frame);
  }
  ostrel_detector_destroy(detector);
  printCalibration("views", boardViews);
  // The second calibration gets the first two views, or fewer if fewer were kept; the minimum
  // stops the range running past the end.
  printCalibration("two-views", {boardViews.begin(),
                                 boardViews.begin() + std::min<std::size_t>(2, boardViews.size())});
  return 0;
}

}  // namespace

}  // namespace ostrel::web

// Exits with 0 on success, 1 when the work fails and 2 for wrong usage.
int main(int argc, char **argv) {
  const std::string usage = "usage: ostrel_answers frames|answer <folder>\n";
  if (argc != 3) {
    std::fputs(usage.c_str(), stderr);
    return 2;
  }
  const std::string command = argv[1], folder = argv[2];
  try {
    if (command == "frames") {
      ostrel::web::writeFrames(ostrel::web::answerFrames(), folder);
      return 0;
    }
    if (command == "answer") return ostrel::web::answer(folder);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "ostrel_answers: %s\n", e.what());
    return 1;
  }
  // Reached only by an unknown command, since both known ones return above.
  std::fputs(usage.c_str(), stderr);
  return 2;
}
