/*
 * The detector interface's calls on one frame, and their answers written as
 * text in which every float and double appears as the hex of its bits, so
 * that two builds agree only when their answers are identical.
 *
 * Both sides of the Windows check run this same code: the Linux library
 * through its own functions, the Windows host through the functions it looked
 * up in ostrel.dll. Only the records of the header are used here; which
 * functions are called is the caller's table.
 */
#ifndef OSTREL_TESTS_DETECTOR_ANSWERS_H
#define OSTREL_TESTS_DETECTOR_ANSWERS_H

#include <ostrel/calibration.h>
#include <ostrel/detector.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The functions the answers come from. */
typedef struct DetectorFunctions {
  ostrel_detector *(*create)(void);
  void (*destroy)(ostrel_detector *detector);
  int32_t (*findPattern)(ostrel_detector *detector, const ostrel_image *image, int32_t *outX,
                         int32_t *outY);
  void (*optionsInit)(ostrel_options *options);
  int32_t (*detect)(ostrel_detector *detector, const ostrel_image *image,
                    const ostrel_options *options, ostrel_marker *markers, int32_t capacity);
  int32_t (*report)(const ostrel_detector *detector, ostrel_detect_report *report);
  int32_t (*estimatePose)(const ostrel_marker *marker, const ostrel_camera *camera, double side,
                          ostrel_pose *pose);
  const char *(*errorString)(int32_t code);
  int32_t (*estimateBoardPose)(const ostrel_marker *markers, int32_t count,
                               const ostrel_board_marker *board, int32_t boardCount,
                               const ostrel_camera *camera, ostrel_pose *pose);
  int32_t (*calibrateCamera)(const ostrel_calibration_view *views, int32_t viewCount,
                             const ostrel_board_marker *board, int32_t boardCount, int32_t width,
                             int32_t height, ostrel_calibration *result,
                             ostrel_view_report *reports);
} DetectorFunctions;

/* What one run of answerFrame found, for the summary line. */
typedef struct DetectorTally {
  int frames, lines, found, markers, poses, budgetSpent, failures;
  int boardPoses, boardViews;
} DetectorTally;

/* Lines that do not depend on any frame: the error strings, and calls with
 * bad arguments, each of which must return its code and write nothing. */
void answerFixedCalls(const DetectorFunctions *functions, ostrel_detector *detector, FILE *out,
                      DetectorTally *tally);

/* Runs the detector's calls on one RGB frame (rows packed) and on its grey
 * plane (the library's own grey conversion of it, or NULL to leave GRAY8 out)
 * and writes one line per answer, each starting with `id`. */
void answerFrame(const DetectorFunctions *functions, ostrel_detector *detector, FILE *out, int id,
                 const uint8_t *rgb, const uint8_t *grey, int width, int height,
                 DetectorTally *tally);

/* The board whose poses answerFrame asks for (4 x 3 markers of side 40,
 * ids 0 to 11, 70 apart: ostrel-marker --board 4x3 --size 40 --gap 10 on
 * A4), for the frames that show it. */
enum { answerBoardMarkers = 12 };
extern const ostrel_board_marker answerBoard[answerBoardMarkers];

/* The calibration from the board's views that answerFrame kept (its
 * default detection of every 640 x 480 frame with four of the board's
 * markers or more), its view reports, and a refused one from two views. */
void answerCalibration(const DetectorFunctions *functions, FILE *out, DetectorTally *tally);

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_TESTS_DETECTOR_ANSWERS_H */
