/*
 * Ostrel detectors: the modern interface beside the three functions of
 * ostrel.h.
 *
 * A detector owns everything one detection needs (working buffers, lists,
 * tables), so a host creates one per camera or per thread:
 *
 *   ostrel_detector *d = ostrel_detector_create();      once
 *   ostrel_image image = {pixels, width, height, stride, OSTREL_BGR8};
 *   n = ostrel_detect(d, &image, NULL, markers, 4);      any number of frames,
 *   r = ostrel_find_pattern(d, &image, outX, outY);      of any size and layout
 *   ostrel_detector_destroy(d);                          once
 *
 * Threads
 *   Distinct detectors may be used from distinct threads at the same time.
 *   One detector must be used by one thread at a time: the library takes no
 *   locks. The library starts no threads. The three functions of ostrel.h use
 *   a detector of their own and do not disturb any other.
 *
 * Frames
 *   Any size from 1 x 1 to 65535 x 65535, any of the formats below, rows
 *   `stride` bytes apart (padding between rows is never read, so a region of
 *   interest is a pointer and a stride into a larger frame). A detector grows
 *   its buffers when a frame is larger than any before; once warm it
 *   allocates nothing for frames up to that size.
 *
 * Results
 *   ostrel_find_pattern gives exactly findPattern's answer (result and all
 *   sixteen outputs, bit for bit, on every build) for the same pixels in
 *   whatever format and stride; RGBA and BGRA ignore alpha. A GRAY8 plane
 *   stands for the frame whose grey conversion it is: the edge stages take
 *   it as their grey image, and the orientation sample reads it as a grey
 *   pixel (the same value in all three colours).
 *   ostrel_detect is the trustworthy detection: every printed marker in the
 *   frame, checked against the printed design, with sub-pixel corners.
 *
 * Errors
 *   No call crashes on bad arguments, and none writes its outputs then: it
 *   returns a negative OSTREL_ERROR_ code (ostrel_error_string says what it
 *   means). Memory exhaustion returns OSTREL_ERROR_NO_MEMORY and leaves the
 *   detector usable. Every function runs under fixed floating-point modes
 *   whatever the host has set, and hands the host's modes back.
 */
#ifndef OSTREL_DETECTOR_H
#define OSTREL_DETECTOR_H

#include <stddef.h>
#include <stdint.h>

#include "ostrel.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ostrel_detector ostrel_detector;

/* Pixel formats: bytes per pixel and their order. */
enum {
  OSTREL_RGB8 = 0,  /* 3 bytes: red, green, blue */
  OSTREL_BGR8 = 1,  /* 3 bytes: blue, green, red (OpenCV's frames) */
  OSTREL_RGBA8 = 2, /* 4 bytes: red, green, blue, alpha (ignored) */
  OSTREL_BGRA8 = 3, /* 4 bytes: blue, green, red, alpha (ignored) */
  OSTREL_GRAY8 = 4  /* 1 byte: grey */
};

/* Results and error codes. */
enum {
  OSTREL_OK = 0,
  OSTREL_ERROR_NULL = -1,      /* a required pointer is NULL */
  OSTREL_ERROR_FORMAT = -2,    /* unknown pixel format */
  OSTREL_ERROR_SIZE = -3,      /* width or height outside 1..65535 */
  OSTREL_ERROR_STRIDE = -4,    /* stride below the row's bytes, or rows that overflow */
  OSTREL_ERROR_NO_MEMORY = -5, /* the detector could not grow its buffers */
  OSTREL_ERROR_ARGUMENT = -6,  /* another argument out of range (a capacity, an option) */
  OSTREL_ERROR_CAMERA = -7     /* camera parameters that cannot be used */
};

typedef struct ostrel_image {
  const uint8_t *pixels; /* first byte of the top row */
  int32_t width, height; /* in pixels */
  int32_t
      stride; /* bytes from the start of one row to the next; at least width x bytes per pixel */
  int32_t format; /* one of the OSTREL_ formats above */
} ostrel_image;

/* A new detector, or NULL when out of memory. It holds no frame buffers
 * until its first frame. */
OSTREL_API ostrel_detector *OSTREL_CALL ostrel_detector_create(void);

/* Frees the detector and everything it holds. NULL is allowed. */
OSTREL_API void OSTREL_CALL ostrel_detector_destroy(ostrel_detector *detector);

/* Bytes of memory the detector holds now (buffers, lists and tables that are
 * its own), 0 for NULL. */
OSTREL_API int64_t OSTREL_CALL ostrel_detector_memory(const ostrel_detector *detector);

/* findPattern's answer on any image: 1 found (outX/outY filled as findPattern
 * fills them), 0 not found (outputs untouched), a negative OSTREL_ERROR_ code
 * for a bad argument or no memory. */
OSTREL_API int32_t OSTREL_CALL ostrel_find_pattern(ostrel_detector *detector,
                                                   const ostrel_image *image, int32_t outX[8],
                                                   int32_t outY[8]);

/* A sentence for each code; "unknown error code" for any other value. Never
 * NULL; the text is static. */
OSTREL_API const char *OSTREL_CALL ostrel_error_string(int32_t code);

/* ---- The trustworthy detection ---------------------------------------- */

/* Options of ostrel_detect. Fill them with ostrel_options_init, then change
 * what you need; a min_score outside 0..1 gives OSTREL_ERROR_ARGUMENT. */
typedef struct ostrel_options {
  float min_score;     /* 0..1: markers scoring below this are not reported */
  int64_t work_budget; /* work units one call may spend (see below):
                        *   n > 0: at most n units;
                        *   0: no limit;
                        *   n < 0: -n units per pixel of the frame
                        *          (OSTREL_WORK_PER_PIXEL(10) is -10) */
} ostrel_options;

/* A work budget in proportion to the frame's area: n units per pixel. */
#define OSTREL_WORK_PER_PIXEL(n) (-(int64_t)(n))

/* The defaults: min_score 0.5, which printed markers in camera frames pass
 * (they score 0.9 and more) and what is not the printed marker does not; and
 * work_budget OSTREL_WORK_PER_PIXEL(10): ten units per pixel of the frame
 * (3,072,000 at 640 x 480, 82,944,000 at 3840 x 2160). Realistic frames of
 * every size spend one to four units per pixel, so the default never stops
 * their search, whatever their size; it bounds the slowest frames (a few ms
 * at 640 x 480, in proportion to the area above). A positive budget is a
 * count of units whatever the frame's size: the frame passes alone spend
 * one unit per pixel, so a budget below the pixel count stops the search
 * before its first candidate. */
OSTREL_API void OSTREL_CALL ostrel_options_init(ostrel_options *options);

/* The number of marker identities: ids run from 0 to OSTREL_MARKER_IDS - 1.
 * Id 0 is the plain marker (no dark cell in its inner square). */
#define OSTREL_MARKER_IDS 256

/* A marker the frame's border cuts (up to about a sixth of its outer square
 * beyond it) is reported with the corners beyond the border where its
 * sides' lines meet: coordinates outside the frame, by at most half the
 * marker's mean outer side. A host that wants whole markers only keeps those whose
 * corners all lie inside the frame. */
typedef struct ostrel_marker {
  float outer[4][2]; /* x, y of the ring's outer corners, sub-pixel */
  float inner[4][2]; /* the matching inner corners */
  float score;       /* 0..1: how well the frame matches the printed marker here */
  int32_t id;        /* the identity printed in the inner square, 0..OSTREL_MARKER_IDS - 1, or
                        -1 when the marker is too small or blurred for its cells to be read */
} ostrel_marker;

/* Fills up to `capacity` markers, best first; returns how many (0 = none), or
 * a negative OSTREL_ERROR_ code. options may be NULL for the defaults;
 * markers may be NULL when capacity is 0 (ostrel_detector_report then tells
 * how many were found).
 *
 * Corners come in findPattern's order: counter-clockwise on the image, corner
 * 0 the one beside the dot, inner i beside outer i. The centre of pixel
 * (x, y) is the point (x, y).
 *
 * Frame sizes: frames of up to 2.5 million pixels (1080p and 1200p
 * included) are searched for candidate outlines at full resolution; larger
 * ones (1440p, 4K, 12 MP and beyond) on the means of 2 x 2 pixels. Either
 * way every marker's sides, corners and check are measured on the
 * full-resolution frame. The smallest marker found (outer side, sharp and
 * clean) is about 20 px at full resolution and 24 px on the 2 x 2 means;
 * blur and noise raise both.
 *
 * Work: the search counts what it does in work units (one per pixel of the
 * frame, dark runs, steps along outlines, grey samples, and a charge for
 * every candidate examined); the count depends on the frame alone, so the
 * same frame always gives the same answer and the same count. Before each
 * candidate the count is compared with the budget (work_budget, or n units
 * per pixel of this frame); when it is spent the call returns the markers it
 * has validated so far, and ostrel_detector_report says so. */
OSTREL_API int32_t OSTREL_CALL ostrel_detect(ostrel_detector *detector, const ostrel_image *image,
                                             const ostrel_options *options, ostrel_marker *markers,
                                             int32_t capacity);

/* What the detector's last ostrel_detect call did. */
typedef struct ostrel_detect_report {
  int32_t budget_spent; /* 1: the work budget ran out and the search stopped early */
  int32_t candidates;   /* candidate outlines examined */
  int32_t found;        /* markers that passed validation (may exceed the capacity) */
  int64_t work;         /* work units spent */
} ostrel_detect_report;

/* Copies the report of the last ostrel_detect call (all zero before the
 * first); OSTREL_OK, or OSTREL_ERROR_NULL. */
OSTREL_API int32_t OSTREL_CALL ostrel_detector_report(const ostrel_detector *detector,
                                                      ostrel_detect_report *report);

/* ---- Pose ------------------------------------------------------------- */

typedef struct ostrel_camera {
  double fx, fy, cx, cy; /* focal lengths and principal point, in pixels */
  double distortion[5];  /* k1, k2, p1, p2, k3; zeros for none */
} ostrel_camera;

typedef struct ostrel_pose {
  double rotation[9];        /* row-major; camera x right, y down, z forward */
  double translation[3];     /* in the unit of `side` */
  double reprojection_error; /* root mean square over the eight corners, pixels */
} ostrel_pose;

/* The marker's pose: maps marker coordinates to camera coordinates so that
 * outer corner i lies at O_i, with O_0 = (-s/2, -s/2, 0), O_1 = (-s/2, +s/2, 0),
 * O_2 = (+s/2, +s/2, 0), O_3 = (+s/2, -s/2, 0), s = side, the ring's printed
 * outer side in the caller's unit. Returns 1 and fills `pose`, 0 when no pose
 * fits the corners (pose untouched), or a negative OSTREL_ERROR_ code. */
OSTREL_API int32_t OSTREL_CALL ostrel_estimate_pose(const ostrel_marker *marker,
                                                    const ostrel_camera *camera, double side,
                                                    ostrel_pose *pose);

/* ---- Boards ----------------------------------------------------------- */

/* One marker of a printed board: its id and its place in the board's plane
 * (x right, y down as printed, z = 0 on the sheet), in the board's unit
 * (ostrel-marker --board writes them, in millimetres, to board.json). */
typedef struct ostrel_board_marker {
  int32_t id;
  double x, y;         /* centre of the outer square in the board's plane */
  double side;         /* outer side, the board's unit */
} ostrel_board_marker; /* corner i at the positions ostrel_estimate_pose uses, shifted to (x, y) */

/* The pose of a board of several markers, from all of their corners
 * together: it maps board coordinates to camera coordinates, so that the
 * board's point (x, y) lies at rotation (x, y, 0) + translation (in the
 * board's unit); reprojection_error is the root mean square over the corners
 * used. Each detected marker whose id is on the board brings its eight
 * corners; markers with id -1 or an id the board does not hold are ignored,
 * and one id seen twice brings both.
 *
 * Markers whose corners disagree with the rest (a marker read as an id the
 * board places elsewhere) are left out: of the poses fitted to each marker
 * alone and to all markers together, the one under which the median of the
 * markers' root mean square reprojection errors is smallest keeps every
 * marker whose error is at most max(3 x that median, 1 pixel); the pose is
 * refitted to the kept markers and the rule applied again under it (the
 * median over the kept markers) until the kept set no longer changes, at
 * most five fits. With fewer than three markers none can be left out.
 *
 * Returns 1 and fills `pose` from every detected marker whose id is on the
 * board (but those left out); 0 when none fits (no marker on the board, a
 * board behind the camera or seen from the back of its sheet, or corners
 * that no pose explains to a tenth of the markers' side): pose untouched; or
 * a negative OSTREL_ERROR_ code: NULL pointers (markers may be NULL when
 * count is 0), OSTREL_ERROR_CAMERA, OSTREL_ERROR_NO_MEMORY, and
 * OSTREL_ERROR_ARGUMENT for a count
 * below 0, a board of no marker, a board id outside 0..OSTREL_MARKER_IDS - 1
 * or held twice, a side not above 0, or a coordinate or corner that is not a
 * finite number. */
OSTREL_API int32_t OSTREL_CALL ostrel_estimate_board_pose(
    const ostrel_marker *markers, int32_t count, const ostrel_board_marker *board,
    int32_t board_count, const ostrel_camera *camera, ostrel_pose *pose);

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_DETECTOR_H */
