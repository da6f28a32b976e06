/*
 * Puts a fixed series of calls to a detector library, reached through a table of functions, and
 * prints each answer as a line of text, so that two builds can be compared line by line. A frame
 * is laid out in several pixel formats; in each it is searched both ways, and the markers found go
 * on to the pose calls. Some detections of the board are also kept in static storage, so
 * answerCalibration has to run after the frames. Output lines start in beginLine, which counts
 * them in the caller's tally beside the finds and failures.
 */
#include "detector_answers.h"

#include <stdlib.h>
#include <string.h>

/* The markers one detect call may return: more than any frame of the case
 * set holds (the board's twelve at most), so that the count returned is
 * compared as it is. */
enum { markerCapacity = 16 };

/* A work budget small enough that the larger frames run out of it, so that
 * where the search stops is compared too. */
enum { smallWorkBudget = 60000 };

/* Only bit patterns are written: the host that runs this code may compute
 * with any floating-point modes, and no value here is ever computed. */
static void writeFloatBits(FILE *out, float value) {
  uint32_t bits;
  /* Copying the bytes gets at the bit pattern without arithmetic or a pointer cast: 1.0f prints as
     3f800000. */
  memcpy(&bits, &value, sizeof bits);
  fprintf(out, " %08lx", (unsigned long)bits);
}

/* Prints the high half first, in two pieces, because unsigned long has only 32 bits on Windows.
   1.0 comes out as 3ff0000000000000. */
static void writeDoubleBits(FILE *out, double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  fprintf(out, " %08lx%08lx", (unsigned long)(bits >> 32), (unsigned long)(bits & 0xFFFFFFFFu));
}

static void writeInt64(FILE *out, int64_t value) {
  /* The conversion to unsigned is defined for negative values too: -1 prints as sixteen f's. */
  const uint64_t bits = (uint64_t)value;
  fprintf(out, " %08lx%08lx", (unsigned long)(bits >> 32), (unsigned long)(bits & 0xFFFFFFFFu));
}

/* The frame in one layout: its own pixels, rows `stride` apart, and garbage
 * in every byte the library must not read (padding and alpha). */
typedef struct Layout {
  const char *name;
  int32_t format;
  int bytesPerPixel;
  int padding;          /* bytes after each row */
  int red, green, blue; /* byte of each colour in a pixel; red alone for GRAY8 */
} Layout;

/* Each format stands here once, since answerFrame picks the detect options by format. The order is
   also the order of the output lines. With 5 bytes of padding, a bgr+pad row of 10 pixels takes 35
   bytes. */
static const Layout layouts[] = {
    {"rgb", OSTREL_RGB8, 3, 0, 0, 1, 2},       {"bgr+pad", OSTREL_BGR8, 3, 5, 2, 1, 0},
    {"bgra", OSTREL_BGRA8, 4, 0, 2, 1, 0},     {"rgba+pad", OSTREL_RGBA8, 4, 8, 0, 1, 2},
    {"gray+pad", OSTREL_GRAY8, 1, 3, 0, 0, 0},
};

/* Depends only on the frame's number and the byte's position, so both sides fill in the same
   bytes. The low byte comes out equal for a 32-bit and a 64-bit size_t: id 2 at position 3 gives
   74 + 303 + 13 = 390, stored as 134. */
static uint8_t garbage(int id, size_t i) { return (uint8_t)((size_t)id * 37u + i * 101u + 13u); }

/* NULL when out of memory. */
static uint8_t *layOut(const Layout *layout, const uint8_t *rgb, const uint8_t *grey, int id,
                       int width, int height, ostrel_image *image) {
  /* The sizes are computed in size_t, so the products are not formed in int. */
  const size_t stride = (size_t)width * (size_t)layout->bytesPerPixel + (size_t)layout->padding;
  const size_t bytes = stride * (size_t)height;
  /* malloc(0) may return NULL, which the caller would take for lack of memory, so at least one
     byte is asked for. */
  uint8_t *pixels = (uint8_t *)malloc(bytes ? bytes : 1);
  size_t i;
  int x, y;
  if (!pixels) return NULL;
  /* Fills the whole buffer before the pixels are written over it; what the loops below do not
     touch, the padding and the alpha bytes, stays garbage. */
  for (i = 0; i < bytes; ++i) pixels[i] = garbage(id, i);
  for (y = 0; y < height; ++y) {
    for (x = 0; x < width; ++x) {
      uint8_t *p = pixels + (size_t)y * stride + (size_t)x * (size_t)layout->bytesPerPixel;
      const size_t at = (size_t)y * (size_t)width + (size_t)x;
      if (layout->format == OSTREL_GRAY8) {
        p[0] = grey[at];
      } else {
        /* The layout's offsets say where each colour goes: in BGR the red lands on byte 2 and the
           blue on byte 0. The source is tightly packed RGB. */
        p[layout->red] = rgb[3 * at], p[layout->green] = rgb[3 * at + 1];
        p[layout->blue] = rgb[3 * at + 2];
      }
    }
  }
  /* The image only points at the buffer. The caller owns the returned pointer and may free it once
     the last call on this image is done. */
  image->pixels = pixels;
  image->width = width, image->height = height;
  image->stride = (int32_t)stride, image->format = layout->format;
  return pixels;
}

/* Starts a line with the frame's number, or 0 for calls that belong to no frame, and the kind of
   line. The caller adds the rest and the newline. */
static void beginLine(FILE *out, DetectorTally *tally, int id, const char *what) {
  fprintf(out, "%d %s", id, what);
  ++tally->lines;
}

static void findInLayout(const DetectorFunctions *f, ostrel_detector *detector, FILE *out, int id,
                         const Layout *layout, const ostrel_image *image, DetectorTally *tally) {
  int32_t outX[8], outY[8];
  int i, result;
  /* Presets the outputs with values that depend on the frame and the slot, so an array left alone
     shows in the line. For id 3, outX begins at -3001 and outY at -3009, carrying on where outX
     ends. */
  for (i = 0; i < 8; ++i) outX[i] = -1000 * id - i - 1, outY[i] = -1000 * id - i - 9;
  result = (int)f->findPattern(detector, image, outX, outY);
  beginLine(out, tally, id, "find ");
  fprintf(out, "%s %d", layout->name, result);
  for (i = 0; i < 8; ++i) fprintf(out, " %ld", (long)outX[i]);
  for (i = 0; i < 8; ++i) fprintf(out, " %ld", (long)outY[i]);
  fprintf(out, "\n");
  /* Only a result of exactly 1 counts as a find; an error code is printed but not counted. */
  tally->found += result == 1;
}

/* A camera whose principal point is the frame's centre, with and without a
 * lens distortion; every value is a constant or an integer, so the host
 * computes nothing. */
static ostrel_camera cameraFor(int width, int height, int distorted) {
  ostrel_camera camera;
  static const double distortion[5] = {-0.21, 0.07, 0.0015, -0.0008, 0.012};
  int i;
  camera.fx = 620.0, camera.fy = 615.0;
  /* Halved as integers first, so an odd width of 641 gives 320 and the conversion to double is
     exact. */
  camera.cx = (double)(width / 2), camera.cy = (double)(height / 2);
  /* With all five terms zero the same camera serves as the plain pinhole case. */
  for (i = 0; i < 5; ++i) camera.distortion[i] = distorted ? distortion[i] : 0.0;
  return camera;
}

static void poseOf(const DetectorFunctions *f, FILE *out, int id, const char *call, int index,
                   const ostrel_marker *marker, int width, int height, int distorted,
                   DetectorTally *tally) {
  const ostrel_camera camera = cameraFor(width, height, distorted);
  ostrel_pose pose;
  int i, result;
  /* A known pattern makes the line repeatable even if the call leaves the pose alone: its doubles
     then print as 5a5a5a5a5a5a5a5a instead of whatever was on the stack. */
  memset(&pose, 0x5A, sizeof pose);
  /* The result is printed and the pose is written whatever it says, so a failed estimate is
     compared as well. */
  result = (int)f->estimatePose(marker, &camera, 0.05, &pose);
  beginLine(out, tally, id, "pose ");
  fprintf(out, "%s %d %s %d", call, index, distorted ? "distorted" : "pinhole", result);
  for (i = 0; i < 9; ++i) writeDoubleBits(out, pose.rotation[i]);
  for (i = 0; i < 3; ++i) writeDoubleBits(out, pose.translation[i]);
  writeDoubleBits(out, pose.reprojection_error);
  fprintf(out, "\n");
  tally->poses += result == 1;
}

/* Twelve markers in three rows of four, with a step of 70 between neighbours both ways and a side
   of 40. The ids run from 0 to 11 without a gap; boardMarkersIn and the misread case in
   answerCalibration depend on that. */
const ostrel_board_marker answerBoard[answerBoardMarkers] = {
    {0, 43.5, 35.0, 40.0},   {1, 113.5, 35.0, 40.0},   {2, 183.5, 35.0, 40.0},
    {3, 253.5, 35.0, 40.0},  {4, 43.5, 105.0, 40.0},   {5, 113.5, 105.0, 40.0},
    {6, 183.5, 105.0, 40.0}, {7, 253.5, 105.0, 40.0},  {8, 43.5, 175.0, 40.0},
    {9, 113.5, 175.0, 40.0}, {10, 183.5, 175.0, 40.0}, {11, 253.5, 175.0, 40.0}};

/* The board's views kept for answerCalibration: the markers of each. */
enum { keptViewCapacity = 24 };
/* Filled by detectWith and read by answerCalibration. It starts out zeroed and `views` only grows,
   so it gathers over the whole run of the program, up to 24 views. */
static struct {
  ostrel_marker markers[keptViewCapacity][markerCapacity];
  int32_t counts[keptViewCapacity];
  int views;
} kept;

/* Counts the markers whose id is on the board. Negative ids and ids from 12 up fall out; an id
   seen twice counts twice. */
static int boardMarkersIn(const ostrel_marker *markers, int count) {
  int i, n = 0;
  for (i = 0; i < count; ++i) n += markers[i].id >= 0 && markers[i].id < answerBoardMarkers;
  return n;
}

/* Thirteen doubles in a fixed order: nine of rotation, three of translation and the error. */
static void writePose(FILE *out, const ostrel_pose *pose) {
  int i;
  for (i = 0; i < 9; ++i) writeDoubleBits(out, pose->rotation[i]);
  for (i = 0; i < 3; ++i) writeDoubleBits(out, pose->translation[i]);
  writeDoubleBits(out, pose->reprojection_error);
}

static void boardPoseOf(const DetectorFunctions *f, FILE *out, int id, const char *call,
                        const ostrel_marker *markers, int count, int width, int height,
                        int distorted, DetectorTally *tally) {
  const ostrel_camera camera = cameraFor(width, height, distorted);
  ostrel_pose pose;
  int result;
  /* Filled for the same reason as in poseOf: the pose is printed even when no estimate was made. */
  memset(&pose, 0x5A, sizeof pose);
  /* Hands over the markers of the frame together, including any whose id is not on the board, so
     how the library sorts those out is compared as well. */
  result =
      (int)f->estimateBoardPose(markers, count, answerBoard, answerBoardMarkers, &camera, &pose);
  beginLine(out, tally, id, "board ");
  fprintf(out, "%s %s %d", call, distorted ? "distorted" : "pinhole", result);
  writePose(out, &pose);
  fprintf(out, "\n");
  tally->boardPoses += result == 1;
}

static void detectWith(const DetectorFunctions *f, ostrel_detector *detector, FILE *out, int id,
                       const char *call, const ostrel_image *image, const ostrel_options *options,
                       DetectorTally *tally) {
  ostrel_marker markers[markerCapacity];
  ostrel_detect_report report;
  int count, i, k;
  /* Fields that detect leaves unset print as this pattern, the same on both sides. */
  memset(markers, 0xA5, sizeof markers);
  memset(&report, 0xA5, sizeof report);
  count = (int)f->detect(detector, image, options, markers, markerCapacity);
  /* Asked directly after detect, before any other use of this detector, so that it tells about
     that very call. */
  if (f->report(detector, &report) != OSTREL_OK) ++tally->failures;
  beginLine(out, tally, id, "detect ");
  fprintf(out, "%s %d report %ld %ld %ld", call, count, (long)report.budget_spent,
          (long)report.candidates, (long)report.found);
  /* The amount of work goes into the line too: two builds that agree on the markers but searched
     differently still show a difference. */
  writeInt64(out, report.work);
  fprintf(out, "\n");
  tally->budgetSpent += report.budget_spent == 1;
  /* Bounded by the capacity as well as the count, as a larger count must not read past the array.
     A negative count, an error code, skips the loop. */
  for (i = 0; i < count && i < markerCapacity; ++i) {
    beginLine(out, tally, id, "marker ");
    fprintf(out, "%s %d", call, i);
    for (k = 0; k < 4; ++k)
      writeFloatBits(out, markers[i].outer[k][0]), writeFloatBits(out, markers[i].outer[k][1]);
    for (k = 0; k < 4; ++k)
      writeFloatBits(out, markers[i].inner[k][0]), writeFloatBits(out, markers[i].inner[k][1]);
    writeFloatBits(out, markers[i].score);
    fprintf(out, " id %ld\n", (long)markers[i].id);
    ++tally->markers;
    /* Two estimates per marker, first without and then with lens distortion. */
    poseOf(f, out, id, call, i, &markers[i], image->width, image->height, 0, tally);
    poseOf(f, out, id, call, i, &markers[i], image->width, image->height, 1, tally);
  }
  /* From here on the count is used as an array length, so error codes and counts above the
     capacity stop here. */
  if (count < 0 || count > markerCapacity) return;
  boardPoseOf(f, out, id, call, markers, count, image->width, image->height, 0, tally);
  boardPoseOf(f, out, id, call, markers, count, image->width, image->height, 1, tally);
  /* The default detection of the board's 640 x 480 views, for answerCalibration. */
  if (strcmp(call, "rgb/default") == 0 && image->width == 640 && image->height == 480 &&
      boardMarkersIn(markers, count) >= 4 && kept.views < keptViewCapacity) {
    /* Tied to one call name, this keeps a frame at most once although it is searched in several
       layouts. The check above has limited count to 16, which is what one slot holds. */
    memcpy(kept.markers[kept.views], markers, sizeof markers[0] * (size_t)count);
    /* Stores the count at the index the markers went to, and only then moves on to the next view. */
    kept.counts[kept.views++] = count;
    ++tally->boardViews;
  }
}

/* A refused call: its code, and whether its outputs were left alone (a
 * refused call that writes them counts as a failure on either side). */
static void refused(FILE *out, DetectorTally *tally, const char *what, int32_t code,
                    int untouched) {
  beginLine(out, tally, 0, "refused ");
  fprintf(out, "%s %ld %s\n", what, (long)code, untouched ? "untouched" : "WRITTEN");
  /* A refusal must be a negative code, so 0 or more is a failure too, even with the outputs
     intact. */
  if (!untouched || code >= 0) ++tally->failures;
}

static int allBytes(const void *data, size_t bytes, unsigned char value) {
  const unsigned char *p = (const unsigned char *)data;
  size_t i;
  for (i = 0; i < bytes; ++i)
    if (p[i] != value) return 0;
  return 1;
}

/* Bad arguments of every kind the header names, on a small grey frame. */
static void answerBadArguments(const DetectorFunctions *f, ostrel_detector *detector, FILE *out,
                               DetectorTally *tally) {
  static uint8_t pixels[16 * 16 * 3];
  /* The one valid image: 16 pixels of 3 bytes make the stride of 48. Each find case below copies
     it afresh and breaks a single field, so a refusal can only be due to that field. */
  const ostrel_image good = {pixels, 16, 16, 48, OSTREL_RGB8};
  ostrel_image bad;
  ostrel_options options;
  ostrel_marker markers[2], marker;
  ostrel_camera camera = cameraFor(16, 16, 0);
  ostrel_pose pose;
  int32_t outX[8], outY[8];
  int32_t code;
  memset(pixels, 200, sizeof pixels);
  memset(&marker, 0, sizeof marker);
  /* The outer corners become the square (0,0), (0,40), (40,40), (40,0), so the pose cases differ
     from a usable call only in the argument they name. */
  marker.outer[1][1] = marker.outer[2][0] = marker.outer[2][1] = marker.outer[3][0] = 40.0f;

/* The macros fill the outputs with 0x77, make the call and report whether the pattern survived.
   They expand to several statements, so they cannot be the body of an if without braces, and they
   work on the locals declared above. */
#define FIND_REFUSED(what, image)                                   \
  memset(outX, 0x77, sizeof outX), memset(outY, 0x77, sizeof outY); \
  code = f->findPattern(detector, image, outX, outY);               \
  refused(out, tally, what, code,                                   \
          allBytes(outX, sizeof outX, 0x77) && allBytes(outY, sizeof outY, 0x77))
/* `list` is what the call gets, while the check looks at the local array, so the case that passes
   NULL can use the same macro. */
#define DETECT_REFUSED(what, image, opts, list, capacity)  \
  memset(markers, 0x77, sizeof markers);                   \
  code = f->detect(detector, image, opts, list, capacity); \
  refused(out, tally, what, code, allBytes(markers, sizeof markers, 0x77))
#define POSE_REFUSED(what, m, cam, side)       \
  memset(&pose, 0x77, sizeof pose);            \
  code = f->estimatePose(m, cam, side, &pose); \
  refused(out, tally, what, code, allBytes(&pose, sizeof pose, 0x77))

  FIND_REFUSED("find/null-image", NULL);
  bad = good, bad.pixels = NULL;
  FIND_REFUSED("find/null-pixels", &bad);
  bad = good, bad.format = 9;
  FIND_REFUSED("find/unknown-format", &bad);
  /* One byte less than the 48 that a row of 16 RGB pixels needs. */
  bad = good, bad.stride = 47;
  FIND_REFUSED("find/short-stride", &bad);
  bad = good, bad.width = 0;
  FIND_REFUSED("find/zero-width", &bad);
  /* The buffer still holds only 16 rows, so the refusal has to come before any row is read. */
  bad = good, bad.height = 65536;
  FIND_REFUSED("find/tall", &bad);
  bad = good, bad.stride = -48;
  FIND_REFUSED("find/negative-stride", &bad);

  /* Sets all options to their defaults, so that the score is the only thing wrong in the case that
     uses them. */
  f->optionsInit(&options);
  DETECT_REFUSED("detect/null-image", NULL, NULL, markers, 2);
  DETECT_REFUSED("detect/null-markers", &good, NULL, NULL, 2);
  DETECT_REFUSED("detect/negative-capacity", &good, NULL, markers, -1);
  options.min_score = 1.5f;
  DETECT_REFUSED("detect/score-above-one", &good, &options, markers, 2);
  f->optionsInit(&options);

  POSE_REFUSED("pose/null-marker", NULL, &camera, 0.05);
  POSE_REFUSED("pose/null-camera", &marker, NULL, 0.05);
  camera.fx = 0.0;
  POSE_REFUSED("pose/zero-focal-length", &marker, &camera, 0.05);
  /* Put back at once: with a focal length of zero left in, the side cases would be refused for the
     wrong reason. */
  camera = cameraFor(16, 16, 0);
  POSE_REFUSED("pose/zero-side", &marker, &camera, 0.0);
  POSE_REFUSED("pose/negative-side", &marker, &camera, -1.0);

  {
    ostrel_board_marker board[answerBoardMarkers];
    ostrel_marker seen[2];
    ostrel_calibration_view views[3];
    ostrel_calibration result;
    ostrel_view_report reports[3];
    int i;
    /* A copy, because the cases below spoil one entry at a time and answerBoard is const and
       shared. */
    memcpy(board, answerBoard, sizeof board);
    seen[0] = marker, seen[1] = marker;
    seen[0].id = 3, seen[1].id = 4;
    /* All three views point at the same two markers, whose ids 3 and 4 are on the board. */
    for (i = 0; i < 3; ++i) views[i].markers = seen, views[i].count = 2;
#define BOARD_REFUSED(what, m, count, b, bcount, cam)           \
  memset(&pose, 0x77, sizeof pose);                             \
  code = f->estimateBoardPose(m, count, b, bcount, cam, &pose); \
  refused(out, tally, what, code, allBytes(&pose, sizeof pose, 0x77))
/* Watches two outputs, the result and the reports per view; both must keep the pattern. The case
   with a null result still checks the local one. */
#define CALIBRATE_REFUSED(what, v, n, b, bcount, w, h, r)                      \
  memset(&result, 0x77, sizeof result), memset(reports, 0x77, sizeof reports); \
  code = f->calibrateCamera(v, n, b, bcount, w, h, r, reports);                \
  refused(out, tally, what, code,                                              \
          allBytes(&result, sizeof result, 0x77) && allBytes(reports, sizeof reports, 0x77))
    BOARD_REFUSED("board/null-markers", NULL, 2, board, answerBoardMarkers, &camera);
    BOARD_REFUSED("board/null-board", seen, 2, NULL, answerBoardMarkers, &camera);
    BOARD_REFUSED("board/null-camera", seen, 2, board, answerBoardMarkers, NULL);
    BOARD_REFUSED("board/negative-count", seen, -1, board, answerBoardMarkers, &camera);
    BOARD_REFUSED("board/empty-board", seen, 2, board, 0, &camera);
    camera.fx = 0.0;
    BOARD_REFUSED("board/zero-focal-length", seen, 2, board, answerBoardMarkers, &camera);
    camera = cameraFor(16, 16, 0);
    /* Entry 2 already has this id. */
    board[5].id = 2;
    BOARD_REFUSED("board/duplicate-id", seen, 2, board, answerBoardMarkers, &camera);
    board[5].id = 256;
    BOARD_REFUSED("board/id-above-255", seen, 2, board, answerBoardMarkers, &camera);
    /* Restores the id in the same step that spoils the side, so only one thing is wrong at a time. */
    board[5].id = 5, board[5].side = 0.0;
    BOARD_REFUSED("board/zero-side", seen, 2, board, answerBoardMarkers, &camera);
    /* The board must be whole again before the calibration cases, which test other arguments. */
    board[5].side = 40.0;
    CALIBRATE_REFUSED("calibrate/null-views", NULL, 3, board, answerBoardMarkers, 640, 480,
                      &result);
    CALIBRATE_REFUSED("calibrate/null-board", views, 3, NULL, answerBoardMarkers, 640, 480,
                      &result);
    CALIBRATE_REFUSED("calibrate/null-result", views, 3, board, answerBoardMarkers, 640, 480, NULL);
    CALIBRATE_REFUSED("calibrate/negative-count", views, -1, board, answerBoardMarkers, 640, 480,
                      &result);
    CALIBRATE_REFUSED("calibrate/zero-width", views, 3, board, answerBoardMarkers, 0, 480, &result);
    /* Only the middle view is spoiled, so the library has to look beyond the first to refuse. */
    views[1].count = -2;
    CALIBRATE_REFUSED("calibrate/negative-marker-count", views, 3, board, answerBoardMarkers, 640,
                      480, &result);
#undef BOARD_REFUSED
#undef CALIBRATE_REFUSED
  }

  /* All corners on one point: no pose fits, so 0 and the pose untouched. */
  memset(&marker, 0, sizeof marker);
  memset(&pose, 0x77, sizeof pose);
  code = f->estimatePose(&marker, &camera, 0.05, &pose);
  beginLine(out, tally, 0, "pose ");
  fprintf(out, "degenerate %ld %s\n", (long)code,
          allBytes(&pose, sizeof pose, 0x77) ? "untouched" : "WRITTEN");
  /* Unlike the refusals above, this call has valid arguments, so the code must be exactly 0 and
     not negative. */
  if (code != 0 || !allBytes(&pose, sizeof pose, 0x77)) ++tally->failures;

#undef FIND_REFUSED
#undef DETECT_REFUSED
#undef POSE_REFUSED
}

/* Calls that need no frame, all printed under id 0: the text for each error code, one unknown code
   included, and then the refusals. */
void answerFixedCalls(const DetectorFunctions *f, ostrel_detector *detector, FILE *out,
                      DetectorTally *tally) {
  static const int32_t codes[] = {OSTREL_OK,
                                  OSTREL_ERROR_NULL,
                                  OSTREL_ERROR_FORMAT,
                                  OSTREL_ERROR_SIZE,
                                  OSTREL_ERROR_STRIDE,
                                  OSTREL_ERROR_NO_MEMORY,
                                  OSTREL_ERROR_ARGUMENT,
                                  OSTREL_ERROR_CAMERA,
                                  12345};
  size_t i;
  for (i = 0; i < sizeof codes / sizeof codes[0]; ++i) {
    const char *text = f->errorString(codes[i]);
    beginLine(out, tally, 0, "error ");
    /* Passing a null pointer to %s is undefined, so a missing text is printed as a word of our
       own. */
    fprintf(out, "%ld %s\n", (long)codes[i], text ? text : "(null)");
  }
  answerBadArguments(f, detector, out, tally);
}

/* Expects `rgb` to hold 3 * width * height bytes and `grey` width * height, both without padding.
   `grey` may be NULL, and the grey layout is then left out. */
void answerFrame(const DetectorFunctions *f, ostrel_detector *detector, FILE *out, int id,
                 const uint8_t *rgb, const uint8_t *grey, int width, int height,
                 DetectorTally *tally) {
  ostrel_options defaults, smallBudget, anyScore;
  size_t l;
  ++tally->frames;
  f->optionsInit(&defaults);
  /* Copied from the defaults, so the variants differ from them in one option only. */
  smallBudget = defaults;
  smallBudget.work_budget = smallWorkBudget;
  /* Every candidate that passes the shape tests, however poorly it matches
   * the printed design: more corners and poses, on odder quadrilaterals. */
  anyScore = defaults;
  anyScore.min_score = 0.0f;
  for (l = 0; l < sizeof layouts / sizeof layouts[0]; ++l) {
    const Layout *layout = &layouts[l];
    ostrel_image image;
    uint8_t *pixels;
    if (layout->format == OSTREL_GRAY8 && !grey) continue;
    pixels = layOut(layout, rgb, grey, id, width, height, &image);
    if (!pixels) {
      /* Counted as a failure because the lines of this layout will be absent from the output. */
      ++tally->failures;
      continue;
    }
    /* The pattern search runs before detect in each layout, on the same detector; changing the
       order would reorder the lines. */
    findInLayout(f, detector, out, id, layout, &image, tally);
    if (layout->format == OSTREL_RGB8) {
      /* The name passed along labels the lines with layout and options. detectWith compares it
         with "rgb/default" to choose the views it keeps, so that spelling must stay the same in
         both places. */
      detectWith(f, detector, out, id, "rgb/default", &image, &defaults, tally);
    } else if (layout->format == OSTREL_BGR8) {
      detectWith(f, detector, out, id, "bgr+pad/small-budget", &image, &smallBudget, tally);
    } else if (layout->format == OSTREL_BGRA8) {
      detectWith(f, detector, out, id, "bgra/null-options", &image, NULL, tally);
    } else if (layout->format == OSTREL_RGBA8) {
      detectWith(f, detector, out, id, "rgba+pad/any-score", &image, &anyScore, tally);
    } else {
      detectWith(f, detector, out, id, "gray+pad/default", &image, &defaults, tally);
    }
    /* Only now, as the image used by the calls above points into this buffer. */
    free(pixels);
  }
}

static void writeCalibration(const DetectorFunctions *f, FILE *out, const char *what,
                             const ostrel_calibration_view *views, int count,
                             DetectorTally *tally) {
  ostrel_calibration result;
  /* One report per view, so `count` must not exceed the capacity; the callers here pass at most
     kept.views. */
  ostrel_view_report reports[keptViewCapacity];
  int i, k;
  const int32_t code =
      f->calibrateCamera(views, count, answerBoard, answerBoardMarkers, 640, 480, &result, reports);
  beginLine(out, tally, 0, "calibrate ");
  fprintf(out, "%s %ld refusal %ld size %ld %ld", what, (long)code, (long)result.refusal,
          (long)result.width, (long)result.height);
  writeDoubleBits(out, result.camera.fx), writeDoubleBits(out, result.camera.fy);
  writeDoubleBits(out, result.camera.cx), writeDoubleBits(out, result.camera.cy);
  for (i = 0; i < 5; ++i) writeDoubleBits(out, result.camera.distortion[i]);
  writeDoubleBits(out, result.rms);
  fprintf(out, " views %ld corners %ld", (long)result.views_used, (long)result.corners_used);
  for (i = 0; i < 9; ++i) writeDoubleBits(out, result.standard_errors[i]);
  fprintf(out, " terms %ld %ld cells %ld", (long)result.k3_estimated,
          (long)result.tangential_estimated, (long)result.cells_covered);
  writeDoubleBits(out, result.reach), writeDoubleBits(out, result.tilt_min_deg);
  writeDoubleBits(out, result.tilt_median_deg), writeDoubleBits(out, result.tilt_max_deg);
  writeDoubleBits(out, result.normal_spread_deg);
  fprintf(out, " covers %ld tilts %ld message %s\n", (long)result.covers_frame,
          (long)result.tilts_enough, result.message);
  /* Only a negative code is a failure. The refusal field is printed for comparison but does not
     count here. */
  if (code < 0) ++tally->failures;
  /* One line for each view passed in, used or not, with its outcome and error and the eight words
     of dropped ids in hex. */
  for (i = 0; i < count; ++i) {
    beginLine(out, tally, 0, "view ");
    fprintf(out, "%s %d outcome %ld markers %ld %ld corners %ld", what, i, (long)reports[i].outcome,
            (long)reports[i].markers_seen, (long)reports[i].markers_used,
            (long)reports[i].corners_used);
    writeDoubleBits(out, reports[i].rms);
    for (k = 0; k < 8; ++k) fprintf(out, " %08lx", (unsigned long)reports[i].dropped_ids[k]);
    fprintf(out, "\n");
  }
}

void answerCalibration(const DetectorFunctions *f, FILE *out, DetectorTally *tally) {
  ostrel_calibration_view views[keptViewCapacity];
  int i;
  /* The views only point into the kept markers; nothing is copied. With no view kept, the calls
     below still run, with a count of 0. */
  for (i = 0; i < kept.views; ++i)
    views[i].markers = kept.markers[i], views[i].count = kept.counts[i];
  writeCalibration(f, out, "views", views, kept.views, tally);
  /* Uses the first two views, or as many as there are when fewer were kept. */
  writeCalibration(f, out, "two-views", views, kept.views < 2 ? kept.views : 2, tally);
  /* The board's views with a marker read as another id: the first marker of
   * the first view carries the id of the marker five places on. */
  if (kept.views > 0 && kept.counts[0] > 0) {
    ostrel_marker misread[markerCapacity];
    /* Works on a copy so that the kept view is not changed; the whole slot is copied, whatever its
       count. */
    memcpy(misread, kept.markers[0], sizeof misread);
    /* Wraps around within the board: id 3 becomes 8 and id 11 becomes 4, so the false id is one
       the board really has. */
    misread[0].id = (misread[0].id + 5) % answerBoardMarkers;
    views[0].markers = misread;
    writeCalibration(f, out, "misread", views, kept.views, tally);
  }
}
