/*
 * A 32-bit Windows host for ostrel.dll, written as an application would be:
 * it loads the DLL at run time, looks the three functions and the detector
 * functions up by their plain names and calls them through cdecl function
 * pointers of its own. Of the library's headers only the records of
 * detector.h are used (through detector_answers.h).
 *
 *   ostrel_host.exe <dll> <case folder> <results file> <detector results file>
 *                   [--hostile-fpu]
 *
 * The case folder holds cases.txt, written on Linux, one call per line:
 *   init <width> <height>
 *   find <id> <width> <height> <frame file, or - for a null image> <outputs: both, nox, noy>
 *   finish
 * Every find is answered by one line of the results file in the folder:
 *   <id> <result> <outX[0..7]> <outY[0..7]>
 * with the output arrays filled beforehand with the values of presetOutputs,
 * so that untouched arrays are seen as such. Every find with a frame is also
 * answered by the detector interface (detector_answers.c, the code the Linux
 * side runs too) on that frame and on its grey plane (<frame>.grey, the
 * library's grey conversion written on Linux), into the detector results.
 *
 * Every call goes through callCdecl, which pushes eight arguments, calls with
 * the stack misaligned in turn by 0, 4, 8 and 12 bytes (Windows promises only
 * 4-byte alignment) and measures how many bytes of arguments the callee
 * removed: a caller-cleans function removes none.
 *
 * With --hostile-fpu the host first sets the floating-point state that some
 * applications run with (x87 at single precision rounding down, SSE rounding
 * down with denormals flushed to zero), as graphics runtimes have been known
 * to do. The answers must not change, and every call must hand the state
 * back as it found it.
 */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "case_reading.h"
#include "detector_answers.h"
#include "function_lookup.h"

typedef void(__cdecl *InitOstrelFn)(int32_t width, int32_t height);
typedef int32_t(__cdecl *FindPatternFn)(int32_t *outX, int32_t *outY, const uint8_t *image,
                                        int32_t width, int32_t height);
typedef void(__cdecl *FinishOstrelFn)(void);
typedef ostrel_detector *(__cdecl *DetectorCreateFn)(void);
typedef void(__cdecl *DetectorDestroyFn)(ostrel_detector *detector);
typedef int32_t(__cdecl *FindInImageFn)(ostrel_detector *detector, const ostrel_image *image,
                                        int32_t *outX, int32_t *outY);
typedef void(__cdecl *OptionsInitFn)(ostrel_options *options);
typedef int32_t(__cdecl *DetectFn)(ostrel_detector *detector, const ostrel_image *image,
                                   const ostrel_options *options, ostrel_marker *markers,
                                   int32_t capacity);
typedef int32_t(__cdecl *ReportFn)(const ostrel_detector *detector, ostrel_detect_report *report);
typedef int32_t(__cdecl *EstimatePoseFn)(const ostrel_marker *marker, const ostrel_camera *camera,
                                         double side, ostrel_pose *pose);
typedef const char *(__cdecl *ErrorStringFn)(int32_t code);
typedef int32_t(__cdecl *BoardPoseFn)(const ostrel_marker *markers, int32_t count,
                                      const ostrel_board_marker *board, int32_t boardCount,
                                      const ostrel_camera *camera, ostrel_pose *pose);
typedef int32_t(__cdecl *CalibrateFn)(const ostrel_calibration_view *views, int32_t viewCount,
                                      const ostrel_board_marker *board, int32_t boardCount,
                                      int32_t width, int32_t height, ostrel_calibration *result,
                                      ostrel_view_report *reports);

/* The records' layout on 32-bit Windows, as a host in another language (or
 * built by another compiler) lays them out from the header: 8-byte integers
 * and doubles at offsets that are multiples of 8, as the Windows ABI aligns
 * them. A mismatch fails the build. */
#define OFFSET_IS(record, field, offset) offsetof(record, field) == (offset)
typedef char
    imageLayout[sizeof(ostrel_image) == 20 && OFFSET_IS(ostrel_image, format, 16) ? 1 : -1];
typedef char optionsLayout[sizeof(ostrel_options) == 16 && OFFSET_IS(ostrel_options, work_budget, 8)
                               ? 1
                               : -1];
typedef char markerLayout[sizeof(ostrel_marker) == 72 && OFFSET_IS(ostrel_marker, inner, 32) &&
                                  OFFSET_IS(ostrel_marker, score, 64) &&
                                  OFFSET_IS(ostrel_marker, id, 68)
                              ? 1
                              : -1];
typedef char reportLayout
    [sizeof(ostrel_detect_report) == 24 && OFFSET_IS(ostrel_detect_report, work, 16) ? 1 : -1];
typedef char
    cameraLayout[sizeof(ostrel_camera) == 72 && OFFSET_IS(ostrel_camera, distortion, 32) ? 1 : -1];
typedef char poseLayout[sizeof(ostrel_pose) == 104 && OFFSET_IS(ostrel_pose, translation, 72) &&
                                OFFSET_IS(ostrel_pose, reprojection_error, 96)
                            ? 1
                            : -1];
typedef char boardMarkerLayout[sizeof(ostrel_board_marker) == 32 &&
                                       OFFSET_IS(ostrel_board_marker, x, 8) &&
                                       OFFSET_IS(ostrel_board_marker, side, 24)
                                   ? 1
                                   : -1];
typedef char viewLayout[sizeof(ostrel_calibration_view) == 8 ? 1 : -1];
typedef char viewReportLayout[sizeof(ostrel_view_report) == 56 &&
                                      OFFSET_IS(ostrel_view_report, rms, 16) &&
                                      OFFSET_IS(ostrel_view_report, dropped_ids, 24)
                                  ? 1
                                  : -1];
typedef char calibrationLayout[sizeof(ostrel_calibration) == 496 &&
                                       OFFSET_IS(ostrel_calibration, width, 260) &&
                                       OFFSET_IS(ostrel_calibration, camera, 272) &&
                                       OFFSET_IS(ostrel_calibration, standard_errors, 360) &&
                                       OFFSET_IS(ostrel_calibration, reach, 448) &&
                                       OFFSET_IS(ostrel_calibration, tilts_enough, 492)
                                   ? 1
                                   : -1];
#undef OFFSET_IS

enum { pushedWords = 8, pushedBytes = pushedWords * 4 };

/* What callCdecl pushes, and where it calls; read through one register. */
struct CallFrame {
  uint32_t args[pushedWords]; /* args[0] is the first argument */
  uint32_t misalign;          /* bytes subtracted from a 16-byte aligned stack */
  void (*function)(void);
};

static int stackFaults = 0;
static unsigned callCount = 0;

/* The words go on the stack as the arguments of a cdecl call, args[0] last
 * (at the lowest address); unused ones are zero. */
static uint32_t callWords(AnyFunction function, const uint32_t args[pushedWords]) {
  struct CallFrame frame;
  uint32_t result, removedByCallee;
  memcpy(frame.args, args, sizeof frame.args);
  frame.misalign = 4u * (callCount++ % 4u);
  frame.function = function;
  __asm__ volatile(
      "movl %%esp, %%esi\n\t"
      "andl $-16, %%esp\n\t"
      "subl 32(%%ebx), %%esp\n\t"
      "pushl 28(%%ebx)\n\t"
      "pushl 24(%%ebx)\n\t"
      "pushl 20(%%ebx)\n\t"
      "pushl 16(%%ebx)\n\t"
      "pushl 12(%%ebx)\n\t"
      "pushl 8(%%ebx)\n\t"
      "pushl 4(%%ebx)\n\t"
      "pushl 0(%%ebx)\n\t"
      "movl %%esp, %%edi\n\t"
      "call *36(%%ebx)\n\t"
      "negl %%edi\n\t"
      "addl %%esp, %%edi\n\t"
      "movl %%esi, %%esp\n\t"
      : "=a"(result), "=D"(removedByCallee)
      : "b"(&frame)
      : "ecx", "edx", "esi", "memory", "cc");
  if (removedByCallee != 0) {
    fprintf(stderr, "callee removed %u bytes of arguments: not the caller-cleans convention\n",
            (unsigned)removedByCallee);
    ++stackFaults;
  }
  return result;
}

static uint32_t callCdecl(AnyFunction function, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3,
                          uint32_t a4) {
  const uint32_t args[pushedWords] = {a0, a1, a2, a3, a4, 0, 0, 0};
  return callWords(function, args);
}

/* x87: all exceptions masked, 24-bit precision, rounding down. */
static const uint16_t hostileX87 = 0x047F;
/* SSE: all exceptions masked, rounding down, flush to zero, denormals are zero. */
static const uint32_t hostileMxcsr = 0xBFC0;

static uint16_t readX87(void) {
  uint16_t control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  return control;
}
/* The control bits only: the low six bits are sticky exception flags that
 * any inexact operation sets. */
static uint32_t readMxcsr(void) {
  uint32_t control;
  __asm__ volatile("stmxcsr %0" : "=m"(control));
  return control & ~(uint32_t)0x3F;
}
static void setFpu(uint16_t x87, uint32_t mxcsr) {
  __asm__ volatile("fldcw %0" : : "m"(x87));
  __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
}

static int fpuFaults = 0;

static void checkFpuKept(uint16_t x87, uint32_t mxcsr, const char *call) {
  if (readX87() != x87 || readMxcsr() != mxcsr) {
    fprintf(stderr, "%s changed the floating-point state: x87 %04x -> %04x, mxcsr %08lx -> %08lx\n",
            call, x87, readX87(), (unsigned long)mxcsr, (unsigned long)readMxcsr());
    ++fpuFaults;
    setFpu(x87, mxcsr);
  }
}

/* The state every call must hand back: the host's own, set once in main. */
static uint16_t keptX87;
static uint32_t keptMxcsr;

/* The detector functions of the DLL, called through callCdecl by the
 * wrappers below, which are what detector_answers.c calls. */
static struct {
  DetectorCreateFn create;
  DetectorDestroyFn destroy;
  FindInImageFn findPattern;
  OptionsInitFn optionsInit;
  DetectFn detect;
  ReportFn report;
  EstimatePoseFn estimatePose;
  ErrorStringFn errorString;
  BoardPoseFn estimateBoardPose;
  CalibrateFn calibrateCamera;
} dll;

static uint32_t word(const void *pointer) { return (uint32_t)(uintptr_t)pointer; }

static ostrel_detector *viaCreate(void) {
  const uint32_t d = callCdecl((AnyFunction)dll.create, 0, 0, 0, 0, 0);
  checkFpuKept(keptX87, keptMxcsr, "ostrel_detector_create");
  return (ostrel_detector *)(uintptr_t)d;
}
static void viaDestroy(ostrel_detector *detector) {
  callCdecl((AnyFunction)dll.destroy, word(detector), 0, 0, 0, 0);
  checkFpuKept(keptX87, keptMxcsr, "ostrel_detector_destroy");
}
static int32_t viaFindPattern(ostrel_detector *detector, const ostrel_image *image, int32_t *outX,
                              int32_t *outY) {
  const uint32_t r = callCdecl((AnyFunction)dll.findPattern, word(detector), word(image),
                               word(outX), word(outY), 0);
  checkFpuKept(keptX87, keptMxcsr, "ostrel_find_pattern");
  return (int32_t)r;
}
static void viaOptionsInit(ostrel_options *options) {
  callCdecl((AnyFunction)dll.optionsInit, word(options), 0, 0, 0, 0);
  checkFpuKept(keptX87, keptMxcsr, "ostrel_options_init");
}
static int32_t viaDetect(ostrel_detector *detector, const ostrel_image *image,
                         const ostrel_options *options, ostrel_marker *markers, int32_t capacity) {
  const uint32_t r = callCdecl((AnyFunction)dll.detect, word(detector), word(image), word(options),
                               word(markers), (uint32_t)capacity);
  checkFpuKept(keptX87, keptMxcsr, "ostrel_detect");
  return (int32_t)r;
}
static int32_t viaReport(const ostrel_detector *detector, ostrel_detect_report *report) {
  const uint32_t r = callCdecl((AnyFunction)dll.report, word(detector), word(report), 0, 0, 0);
  checkFpuKept(keptX87, keptMxcsr, "ostrel_detector_report");
  return (int32_t)r;
}
/* The double goes on the stack as its two words, low word first. */
static int32_t viaEstimatePose(const ostrel_marker *marker, const ostrel_camera *camera,
                               double side, ostrel_pose *pose) {
  uint32_t sideWords[2];
  uint32_t r;
  memcpy(sideWords, &side, sizeof sideWords);
  r = callCdecl((AnyFunction)dll.estimatePose, word(marker), word(camera), sideWords[0],
                sideWords[1], word(pose));
  checkFpuKept(keptX87, keptMxcsr, "ostrel_estimate_pose");
  return (int32_t)r;
}
static const char *viaErrorString(int32_t code) {
  const uint32_t r = callCdecl((AnyFunction)dll.errorString, (uint32_t)code, 0, 0, 0, 0);
  checkFpuKept(keptX87, keptMxcsr, "ostrel_error_string");
  return (const char *)(uintptr_t)r;
}

static int32_t viaEstimateBoardPose(const ostrel_marker *markers, int32_t count,
                                    const ostrel_board_marker *board, int32_t boardCount,
                                    const ostrel_camera *camera, ostrel_pose *pose) {
  const uint32_t args[pushedWords] = {
      word(markers), (uint32_t)count, word(board), (uint32_t)boardCount,
      word(camera),  word(pose),      0,           0};
  const uint32_t r = callWords((AnyFunction)dll.estimateBoardPose, args);
  checkFpuKept(keptX87, keptMxcsr, "ostrel_estimate_board_pose");
  return (int32_t)r;
}
static int32_t viaCalibrateCamera(const ostrel_calibration_view *views, int32_t viewCount,
                                  const ostrel_board_marker *board, int32_t boardCount,
                                  int32_t width, int32_t height, ostrel_calibration *result,
                                  ostrel_view_report *reports) {
  const uint32_t args[pushedWords] = {word(views),          (uint32_t)viewCount, word(board),
                                      (uint32_t)boardCount, (uint32_t)width,     (uint32_t)height,
                                      word(result),         word(reports)};
  const uint32_t r = callWords((AnyFunction)dll.calibrateCamera, args);
  checkFpuKept(keptX87, keptMxcsr, "ostrel_calibrate_camera");
  return (int32_t)r;
}

static const DetectorFunctions viaDll = {
    viaCreate, viaDestroy,      viaFindPattern, viaOptionsInit,       viaDetect,
    viaReport, viaEstimatePose, viaErrorString, viaEstimateBoardPose, viaCalibrateCamera};

static int32_t presetOutput(int id, int index) { return -1000 * id - index - 1; }

int main(int argc, char **argv) {
  HMODULE library;
  InitOstrelFn initOstrel;
  FindPatternFn findPattern;
  FinishOstrelFn finishOstrel;
  char path[1024], line[1400];
  FILE *cases, *results, *detectorResults;
  int finds = 0, found = 0, failed = 0, missing = 0;
  const int hostile = argc == 6;
  uint16_t x87;
  uint32_t mxcsr;
  ostrel_detector *detector;
  DetectorTally tally;

  if (argc < 5 || argc > 6 || (hostile && strcmp(argv[5], "--hostile-fpu") != 0)) {
    fprintf(stderr,
            "usage: %s <ostrel.dll> <case folder> <results file> <detector results file> "
            "[--hostile-fpu]\n",
            argv[0]);
    return 2;
  }
  library = LoadLibraryA(argv[1]);
  if (!library) {
    fprintf(stderr, "LoadLibrary(%s) failed, error %lu\n", argv[1], (unsigned long)GetLastError());
    return 1;
  }
  initOstrel = (InitOstrelFn)(void (*)(void))GetProcAddress(library, "initOstrel");
  findPattern = (FindPatternFn)(void (*)(void))GetProcAddress(library, "findPattern");
  finishOstrel = (FinishOstrelFn)(void (*)(void))GetProcAddress(library, "finishOstrel");
  if (!initOstrel || !findPattern || !finishOstrel) {
    fprintf(stderr, "GetProcAddress did not find initOstrel, findPattern and finishOstrel\n");
    return 1;
  }
  dll.create = (DetectorCreateFn)lookUp(library, "ostrel_detector_create", &missing);
  dll.destroy = (DetectorDestroyFn)lookUp(library, "ostrel_detector_destroy", &missing);
  dll.findPattern = (FindInImageFn)lookUp(library, "ostrel_find_pattern", &missing);
  dll.optionsInit = (OptionsInitFn)lookUp(library, "ostrel_options_init", &missing);
  dll.detect = (DetectFn)lookUp(library, "ostrel_detect", &missing);
  dll.report = (ReportFn)lookUp(library, "ostrel_detector_report", &missing);
  dll.estimatePose = (EstimatePoseFn)lookUp(library, "ostrel_estimate_pose", &missing);
  dll.errorString = (ErrorStringFn)lookUp(library, "ostrel_error_string", &missing);
  dll.estimateBoardPose = (BoardPoseFn)lookUp(library, "ostrel_estimate_board_pose", &missing);
  dll.calibrateCamera = (CalibrateFn)lookUp(library, "ostrel_calibrate_camera", &missing);
  if (missing) return 1;

  snprintf(path, sizeof path, "%s\\cases.txt", argv[2]);
  cases = fopen(path, "r");
  snprintf(path, sizeof path, "%s\\%s", argv[2], argv[3]);
  results = fopen(path, "w");
  snprintf(path, sizeof path, "%s\\%s", argv[2], argv[4]);
  detectorResults = fopen(path, "w");
  if (!cases || !results || !detectorResults) {
    fprintf(stderr, "cannot open %s\\cases.txt or write %s and %s beside it\n", argv[2], argv[3],
            argv[4]);
    return 1;
  }
  if (hostile) setFpu(hostileX87, hostileMxcsr);
  x87 = keptX87 = readX87();
  mxcsr = keptMxcsr = readMxcsr();
  memset(&tally, 0, sizeof tally);
  detector = viaDll.create();
  if (!detector) {
    fprintf(stderr, "ostrel_detector_create returned NULL\n");
    return 1;
  }
  answerFixedCalls(&viaDll, detector, detectorResults, &tally);

  while (fgets(line, sizeof line, cases)) {
    char op[16] = "", file[1024] = "", outputs[16] = "";
    int id = 0, width = 0, height = 0, i, result;
    int32_t outX[8], outY[8];
    uint8_t *frame = NULL;
    if (sscanf(line, "%15s", op) != 1 || op[0] == '#') continue;
    if (strcmp(op, "init") == 0 && sscanf(line, "%*s %d %d", &width, &height) == 2) {
      callCdecl((AnyFunction)initOstrel, (uint32_t)width, (uint32_t)height, 0, 0, 0);
      checkFpuKept(x87, mxcsr, "initOstrel");
      continue;
    }
    if (strcmp(op, "finish") == 0) {
      callCdecl((AnyFunction)finishOstrel, 0, 0, 0, 0, 0);
      checkFpuKept(x87, mxcsr, "finishOstrel");
      continue;
    }
    if (strcmp(op, "find") != 0 ||
        sscanf(line, "%*s %d %d %d %1023s %15s", &id, &width, &height, file, outputs) != 5) {
      fprintf(stderr, "unreadable line in cases.txt: %s", line);
      ++failed;
      continue;
    }
    if (strcmp(file, "-") != 0) {
      frame = readCaseFile(argv[2], file, (size_t)width * (size_t)height * 3u);
      if (!frame) {
        ++failed;
        continue;
      }
    }
    for (i = 0; i < 8; ++i) outX[i] = presetOutput(id, i), outY[i] = presetOutput(id, 8 + i);
    result = (int)callCdecl((AnyFunction)findPattern,
                            strcmp(outputs, "nox") ? (uint32_t)(uintptr_t)outX : 0,
                            strcmp(outputs, "noy") ? (uint32_t)(uintptr_t)outY : 0,
                            (uint32_t)(uintptr_t)frame, (uint32_t)width, (uint32_t)height);
    checkFpuKept(x87, mxcsr, "findPattern");
    if (frame) {
      uint8_t *grey = readGreyPlane(argv[2], file, (size_t)width * (size_t)height);
      if (!grey) ++failed;
      answerFrame(&viaDll, detector, detectorResults, id, frame, grey, width, height, &tally);
      free(grey);
    }
    free(frame);
    fprintf(results, "%d %d", id, result);
    for (i = 0; i < 8; ++i) fprintf(results, " %ld", (long)outX[i]);
    for (i = 0; i < 8; ++i) fprintf(results, " %ld", (long)outY[i]);
    fprintf(results, "\n");
    ++finds;
    found += result == 1;
  }
  fclose(cases);
  answerCalibration(&viaDll, detectorResults, &tally);
  viaDll.destroy(detector);
  failed += tally.failures;
  if (fclose(detectorResults) != 0) {
    fprintf(stderr, "writing the detector results failed\n");
    ++failed;
  }
  if (fclose(results) != 0) {
    fprintf(stderr, "writing the results failed\n");
    ++failed;
  }
  if (!FreeLibrary(library)) {
    fprintf(stderr, "FreeLibrary failed\n");
    ++failed;
  }
  printf(
      "windows host%s: %d frames, %d found; detector interface: %d frames, %d lines, %d found, "
      "%d markers, %d poses, %d board poses, %d board views calibrated, %d budgets spent; %u "
      "calls, %d stack faults, %d floating-point state faults, %d unreadable\n",
      hostile ? " (hostile fpu)" : "", finds, found, tally.frames, tally.lines, tally.found,
      tally.markers, tally.poses, tally.boardPoses, tally.boardViews, tally.budgetSpent, callCount,
      stackFaults, fpuFaults, failed);
  return (stackFaults || fpuFaults || failed) ? 1 : 0;
}
