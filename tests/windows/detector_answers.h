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
} DetectorFunctions;

/* What one run of answerFrame found, for the summary line. */
typedef struct DetectorTally {
  int frames, lines, found, markers, poses, budgetSpent, failures;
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

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_TESTS_DETECTOR_ANSWERS_H */
