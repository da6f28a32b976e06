// Camera calibration from views of a planar board: the focal lengths,
// principal point and the five lens coefficients, with how well they fit.
//
// The start is closed-form (camera_start.h): each view's homography from
// the board to the pixels, the focal lengths and principal point from those
// homographies (closed_form_camera.h), each view's pose under that camera
// with distortion zero. Levenberg-Marquardt then refines the camera and
// every view's pose together on the pixel reprojection error
// (camera_refinement.h), leaving out markers and views that disagree
// (disagreement.h); the lens terms the views do not determine are then held
// at zero (lens_terms.h), and a focal length the views leave undetermined is
// refused.
#pragma once

#include <span>

#include "calib/calibration_records.h"

namespace ostrel::calib {

// Two views fix the four parameters of the closed form exactly (two
// equations each, four unknowns up to the conic's scale) and leave nothing
// to check them or to fix the lens; the third view is the first that
// over-determines them.
inline constexpr int minimumViews = 3;
// One marker's corners: fewer points leave a view's homography, and so its
// share of the closed form, barely determined.
inline constexpr int minimumPointsPerView = 8;

CalibrationResult calibrateCamera(std::span<const CalibrationView> views,
                                  const CalibrationOptions &options);

// The text of a refusal, for the tools to print.
const char *statusText(CalibrationStatus status);

}  // namespace ostrel::calib
