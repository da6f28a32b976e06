/*
 * A Windows host of the detector interface for any Windows build of
 * ostrel.dll (the 64-bit one above all, whose single calling convention
 * needs no call stub): it loads the DLL at run time, looks the detector
 * functions up by their plain names and runs detector_answers.c, the code
 * the Linux side runs, on every frame of the case folder.
 *
 *   detector_host.exe <dll> <case folder> <detector results file>
 *
 * The 32-bit DLL is checked by ostrel_host.exe, which does the same through
 * a stub that also checks the calling convention and the floating-point
 * state.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "case_reading.h"
#include "detector_answers.h"
#include "function_lookup.h"

int main(int argc, char **argv) {
  HMODULE library;
  DetectorFunctions dll;
  char path[1024], line[1400];
  FILE *cases, *results;
  ostrel_detector *detector;
  DetectorTally tally;
  int missing = 0, failed = 0;

  if (argc != 4) {
    fprintf(stderr, "usage: %s <ostrel.dll> <case folder> <detector results file>\n", argv[0]);
    return 2;
  }
  library = LoadLibraryA(argv[1]);
  if (!library) {
    fprintf(stderr, "LoadLibrary(%s) failed, error %lu\n", argv[1], (unsigned long)GetLastError());
    return 1;
  }
  dll.create = (ostrel_detector * (*)(void)) lookUp(library, "ostrel_detector_create", &missing);
  dll.destroy = (void (*)(ostrel_detector *))lookUp(library, "ostrel_detector_destroy", &missing);
  dll.findPattern = (int32_t(*)(ostrel_detector *, const ostrel_image *, int32_t *,
                                int32_t *))lookUp(library, "ostrel_find_pattern", &missing);
  dll.optionsInit = (void (*)(ostrel_options *))lookUp(library, "ostrel_options_init", &missing);
  dll.detect = (int32_t(*)(ostrel_detector *, const ostrel_image *, const ostrel_options *,
                           ostrel_marker *, int32_t))lookUp(library, "ostrel_detect", &missing);
  dll.report = (int32_t(*)(const ostrel_detector *, ostrel_detect_report *))lookUp(
      library, "ostrel_detector_report", &missing);
  dll.estimatePose = (int32_t(*)(const ostrel_marker *, const ostrel_camera *, double,
                                 ostrel_pose *))lookUp(library, "ostrel_estimate_pose", &missing);
  dll.errorString = (const char *(*)(int32_t))lookUp(library, "ostrel_error_string", &missing);
  dll.estimateBoardPose = (int32_t(*)(
      const ostrel_marker *, int32_t, const ostrel_board_marker *, int32_t, const ostrel_camera *,
      ostrel_pose *))lookUp(library, "ostrel_estimate_board_pose", &missing);
  dll.calibrateCamera =
      (int32_t(*)(const ostrel_calibration_view *, int32_t, const ostrel_board_marker *, int32_t,
                  int32_t, int32_t, ostrel_calibration *,
                  ostrel_view_report *))lookUp(library, "ostrel_calibrate_camera", &missing);
  if (missing) return 1;

  snprintf(path, sizeof path, "%s\\cases.txt", argv[2]);
  cases = fopen(path, "r");
  snprintf(path, sizeof path, "%s\\%s", argv[2], argv[3]);
  results = fopen(path, "w");
  if (!cases || !results) {
    fprintf(stderr, "cannot open %s\\cases.txt or write %s beside it\n", argv[2], argv[3]);
    return 1;
  }
  detector = dll.create();
  if (!detector) {
    fprintf(stderr, "ostrel_detector_create returned NULL\n");
    return 1;
  }
  memset(&tally, 0, sizeof tally);
  answerFixedCalls(&dll, detector, results, &tally);

  while (fgets(line, sizeof line, cases)) {
    char op[16] = "", file[1024] = "";
    int id = 0, width = 0, height = 0;
    uint8_t *frame, *grey;
    if (sscanf(line, "%15s", op) != 1 || strcmp(op, "find") != 0) continue;
    if (sscanf(line, "%*s %d %d %d %1023s", &id, &width, &height, file) != 4) {
      fprintf(stderr, "unreadable line in cases.txt: %s", line);
      ++failed;
      continue;
    }
    if (strcmp(file, "-") == 0) continue; /* a find without an image */
    frame = readCaseFile(argv[2], file, (size_t)width * (size_t)height * 3u);
    grey = readGreyPlane(argv[2], file, (size_t)width * (size_t)height);
    if (frame && grey) {
      answerFrame(&dll, detector, results, id, frame, grey, width, height, &tally);
    } else {
      ++failed;
    }
    free(frame);
    free(grey);
  }
  answerCalibration(&dll, results, &tally);
  dll.destroy(detector);
  fclose(cases);
  failed += tally.failures;
  if (fclose(results) != 0) {
    fprintf(stderr, "writing the detector results failed\n");
    ++failed;
  }
  if (!FreeLibrary(library)) {
    fprintf(stderr, "FreeLibrary failed\n");
    ++failed;
  }
  printf(
      "windows detector host: %d frames, %d lines, %d found, %d markers, %d poses, %d board "
      "poses, %d board views calibrated, %d budgets spent, %d unreadable\n",
      tally.frames, tally.lines, tally.found, tally.markers, tally.poses, tally.boardPoses,
      tally.boardViews, tally.budgetSpent, failed);
  return failed ? 1 : 0;
}
