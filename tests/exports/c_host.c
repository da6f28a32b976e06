/* A host written in C: the public headers must compile as C (C99, pedantic)
 * and the shared library must link and run from it. */
#include <ostrel/detector.h>
#include <ostrel/ostrel.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The marker record's layout, fixed for every host language: 16 corner
 * floats, the score at byte 64, the id at byte 68, 72 bytes in all. A
 * mismatch fails the build. */
typedef char markerLayout[sizeof(ostrel_marker) == 72 && offsetof(ostrel_marker, inner) == 32 &&
                                  offsetof(ostrel_marker, score) == 64 &&
                                  offsetof(ostrel_marker, id) == 68 && OSTREL_MARKER_IDS == 256
                              ? 1
                              : -1];

enum { W = 48, H = 36 };
static uint8_t image[W * H * 3];

static int threeFunctions(int32_t *x, int32_t *y) {
  if (findPattern(x, y, image, W, H) != 0) return 1; /* not initialised yet */
  initOstrel(W, H);
  if (findPattern(x, y, image, W, H) != 0) return 2;     /* uniform frame */
  if (findPattern(x, y, image, W + 1, H) != 0) return 3; /* wrong size */
  finishOstrel();
  return 0;
}

/* Unlike threeFunctions, this runs on after a failure so that the detector is destroyed; the code
   of the last failed check is the one returned. */
static int detectorFunctions(int32_t *x, int32_t *y) {
  ostrel_image frame;
  ostrel_options options;
  ostrel_marker markers[2];
  ostrel_detect_report report;
  ostrel_detector *detector = ostrel_detector_create();
  int failed = 0;
  if (detector == NULL) return 10;
  frame.pixels = image;
  frame.width = W;
  frame.height = H;
  frame.stride = W * 3;
  frame.format = OSTREL_RGB8;
  ostrel_options_init(&options);
  if (ostrel_find_pattern(detector, &frame, x, y) != 0) failed = 11;
  if (ostrel_detect(detector, &frame, &options, markers, 2) != 0) failed = 12;
  if (ostrel_detector_report(detector, &report) != OSTREL_OK) failed = 13;
  /* One byte less than a row of pixels needs: 143 instead of 48 * 3 = 144. */
  frame.stride = W * 3 - 1;
  if (ostrel_find_pattern(detector, &frame, x, y) != OSTREL_ERROR_STRIDE) failed = 14;
  if (strlen(ostrel_error_string(OSTREL_ERROR_STRIDE)) == 0) failed = 15;
  ostrel_detector_destroy(detector);
  return failed;
}

int main(void) {
  int32_t x[8], y[8];
  int i, failed;
  memset(image, 200, sizeof image);
  /* -1 marks the outputs as unwritten. They are compared only after all the calls, so a write by
     any search, refused or without a find, ends in exit code 4. */
  for (i = 0; i < 8; ++i) x[i] = y[i] = -1;
  failed = threeFunctions(x, y);
  if (failed == 0) failed = detectorFunctions(x, y);
  if (failed != 0) return failed;
  for (i = 0; i < 8; ++i)
    if (x[i] != -1 || y[i] != -1) return 4;
  puts("c host ok");
  return 0;
}
