/*
 * Ostrel camera calibration: the camera's focal lengths, principal point and
 * lens distortion from views of a printed board of id markers (ostrel-marker
 * --board prints one and writes its layout).
 *
 *   ostrel_calibration_view views[30];          one per frame of the board:
 *   views[i].markers = markers_of_frame_i;      what ostrel_detect found in it
 *   views[i].count = count_of_frame_i;
 *   ostrel_calibration result;
 *   ostrel_view_report reports[30];             optional: what became of each view
 *   r = ostrel_calibrate_camera(views, 30, board, board_count, width, height,
 *                               &result, reports);
 *   r == 1: result.camera is the camera, for ostrel_estimate_pose and
 *   ostrel_estimate_board_pose on frames of that size.
 *
 * How: each view's homography from the board to the pixels; a closed-form
 * camera from them (at least 3 views); then Levenberg-Marquardt over the
 * camera and every view's pose together on the corners' pixel reprojection
 * error. Markers and views that disagree with the fit are left out and come
 * back when they agree again: a view whose markers all lie within max(3 x
 * the median marker error, 1 pixel) keeps them all; any other view has its
 * pose refitted, leaving out markers as ostrel_estimate_board_pose does; a
 * view that keeps fewer than half of its markers, or whose error exceeds
 * max(3 x the median view error, 1 pixel), is left out. k1 and k2 are always
 * estimated; k3 and the tangential p1, p2 only when the views show them (a
 * term held at zero that raises the error by more than chance would at the
 * 0.1 % level is kept). docs/calibration.md has the details and the figures.
 *
 * Views: tilt the board by 20 to 50 degrees about different axes and bring
 * it into every part of the frame; views that all face the camera leave the
 * focal length undetermined and are refused.
 */
#ifndef OSTREL_CALIBRATION_H
#define OSTREL_CALIBRATION_H

#include <stdint.h>

#include "detector.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One view of the board: the markers ostrel_detect found in one frame. Markers
 * with id -1 or an id the board does not hold are ignored. */
typedef struct ostrel_calibration_view {
  const ostrel_marker *markers; /* may be NULL when count is 0 */
  int32_t count;
} ostrel_calibration_view;

/* What became of a view (ostrel_view_report.outcome). */
enum {
  OSTREL_VIEW_USED = 0,
  OSTREL_VIEW_TOO_FEW_CORNERS = 1, /* fewer than 8 corners (one marker) on the board, or left */
  OSTREL_VIEW_DEGENERATE = 2,      /* its corners span no plane (all on one line) */
  OSTREL_VIEW_NO_POSE = 3,         /* no pose of the board fits it under the first camera */
  OSTREL_VIEW_DISAGREES = 4        /* its error under the fit is far above the other views' */
};

typedef struct ostrel_view_report {
  int32_t outcome;         /* one of OSTREL_VIEW_ */
  int32_t markers_seen;    /* its markers whose id is on the board */
  int32_t markers_used;    /* of those, the ones the fit kept (0 for a view not used) */
  int32_t corners_used;    /* eight for each marker used */
  double rms;              /* pixels: the root mean square reprojection error of its kept corners
                              under the final camera (0 for a view that was never fitted) */
  uint32_t dropped_ids[8]; /* the ids of its markers left out as disagreeing: bit (id % 32) of
                              dropped_ids[id / 32] */
} ostrel_view_report;

/* Why a calibration was refused (ostrel_calibration.refusal). */
enum {
  OSTREL_CALIBRATED = 0,
  OSTREL_REFUSED_TOO_FEW_VIEWS = 1,    /* fewer than 3 usable views, or agreeing views */
  OSTREL_REFUSED_TOO_FEW_CORNERS = 2,  /* too few views with a marker's corners and more */
  OSTREL_REFUSED_DEGENERATE_VIEWS = 3, /* the views leave the focal length undetermined
                                          (all face-on, or keeping one direction) */
  OSTREL_REFUSED_NO_FIT = 4            /* no camera keeps every corner in front of it */
};

typedef struct ostrel_calibration {
  int32_t refusal;       /* OSTREL_CALIBRATED, or why not */
  char message[256];     /* the reason in a sentence when refused ("" when calibrated) */
  int32_t width, height; /* the frame size the camera is for */
  ostrel_camera camera;  /* fx, fy, cx, cy in pixels; distortion k1, k2, p1, p2, k3 */
  double rms;            /* root mean square reprojection error over the corners used, pixels */
  int32_t views_used;
  int32_t corners_used;
  double standard_errors[9];    /* one standard error of fx, fy, cx, cy, k1, k2, p1, p2, k3 (0 for
                                   a term held at zero) */
  int32_t k3_estimated;         /* 1: k3 estimated; 0: held at zero */
  int32_t tangential_estimated; /* 1: p1, p2 estimated; 0: held at zero */
  /* How well the used views serve the fit. */
  int32_t cells_covered; /* of the 16 cells of a 4 x 4 grid of the frame, those with a corner */
  double reach;          /* the farthest corner from the frame's centre over the half diagonal */
  double tilt_min_deg, tilt_median_deg, tilt_max_deg; /* board normal to the optical axis */
  double normal_spread_deg; /* the largest angle between two views' board normals */
  int32_t covers_frame;     /* 1: cells_covered >= 12 and reach >= 0.8 */
  int32_t tilts_enough;     /* 1: normal_spread_deg >= 20 and tilt_median_deg >= 10 */
} ostrel_calibration;

/* Calibrates the camera of frames of width x height pixels from `view_count`
 * views of the board (`board_count` markers, as ostrel_estimate_board_pose
 * takes them). `reports` may be NULL, or holds view_count records, one per
 * view in the order given.
 *
 * Returns 1 when calibrated (result and reports filled); 0 when refused:
 * result.refusal and result.message say why, width and height are set, its
 * other fields are zero, and the reports tell what was found of each view
 * so far; or a negative
 * OSTREL_ERROR_ code, with nothing written: NULL pointers, OSTREL_ERROR_SIZE
 * for a width or height outside 1..65535, OSTREL_ERROR_ARGUMENT for a count
 * below 0 or a board as ostrel_estimate_board_pose refuses it, or a corner
 * that is not a finite number, OSTREL_ERROR_NO_MEMORY. */
OSTREL_API int32_t OSTREL_CALL ostrel_calibrate_camera(const ostrel_calibration_view *views,
                                                       int32_t view_count,
                                                       const ostrel_board_marker *board,
                                                       int32_t board_count, int32_t width,
                                                       int32_t height, ostrel_calibration *result,
                                                       ostrel_view_report *reports);

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_CALIBRATION_H */
