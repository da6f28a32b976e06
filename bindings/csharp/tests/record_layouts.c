/* The offsets and sizes that the C# binding declares for the library's
 * records (src/NativeMethods.cs, src/Marker.cs, src/Pose.cs: BoardMarker too),
 * checked by the C compiler of each target: the host's when the binding is built, and the
 * 32-bit Windows compiler's in a test. */
#include <stddef.h>

#include "ostrel/detector.h"

/* The pointer comes first, so every later offset moves with its size: width sits at 4 on a 32-bit
   target and at 8 on a 64-bit one. An assertion that does not hold stops the compile and names the
   C# field to correct. */
_Static_assert(offsetof(ostrel_image, pixels) == 0, "ImageRecord.Pixels");
_Static_assert(offsetof(ostrel_image, width) == sizeof(void *), "ImageRecord.Width");
_Static_assert(offsetof(ostrel_image, height) == sizeof(void *) + 4, "ImageRecord.Height");
_Static_assert(offsetof(ostrel_image, stride) == sizeof(void *) + 8, "ImageRecord.Stride");
_Static_assert(offsetof(ostrel_image, format) == sizeof(void *) + 12, "ImageRecord.Format");
/* The 16 bytes after the pointer are four 4-byte fields, which gives 20 bytes in 32-bit builds and
   24 in 64-bit ones. */
_Static_assert(sizeof(ostrel_image) == sizeof(void *) + 16, "ImageRecord's size");

_Static_assert(offsetof(ostrel_options, min_score) == 0, "OptionsRecord.MinScore");
_Static_assert(offsetof(ostrel_options, work_budget) == 8, "OptionsRecord.WorkBudget");
_Static_assert(sizeof(ostrel_options) == 16, "OptionsRecord's size");

_Static_assert(offsetof(ostrel_detect_report, budget_spent) == 0, "ReportRecord.BudgetSpent");
_Static_assert(offsetof(ostrel_detect_report, candidates) == 4, "ReportRecord.Candidates");
_Static_assert(offsetof(ostrel_detect_report, found) == 8, "ReportRecord.Found");
/* The 64-bit count has to start on a multiple of 8 on each target; a compiler that placed it at 12
   would be stopped here. */
_Static_assert(offsetof(ostrel_detect_report, work) == 16, "ReportRecord.Work");
_Static_assert(sizeof(ostrel_detect_report) == 24, "ReportRecord's size");

/* Four corners of two 4-byte coordinates take 4 * 2 * 4 = 32 bytes, and the inner corners take the
   next 32. */
_Static_assert(offsetof(ostrel_marker, inner) == 32, "MarkerRecord.Inner");
_Static_assert(offsetof(ostrel_marker, score) == 64, "MarkerRecord.Score");
_Static_assert(offsetof(ostrel_marker, id) == 68, "MarkerRecord.Id");
_Static_assert(sizeof(ostrel_marker) == 72, "MarkerRecord's size");
_Static_assert(OSTREL_MARKER_IDS == 256, "NativeMethods.MarkerIds");

/* Bytes 0 to 7 belong to the id with its padding; x, y and side follow at steps of 8. */
_Static_assert(offsetof(ostrel_board_marker, id) == 0, "BoardMarker.Id");
_Static_assert(offsetof(ostrel_board_marker, x) == 8, "BoardMarker.X");
_Static_assert(offsetof(ostrel_board_marker, y) == 16, "BoardMarker.Y");
_Static_assert(offsetof(ostrel_board_marker, side) == 24, "BoardMarker.Side");
_Static_assert(sizeof(ostrel_board_marker) == 32, "BoardMarker's size");

/* Cameras and poses travel as plain double arrays. */
_Static_assert(offsetof(ostrel_camera, distortion) == 4 * sizeof(double),
               "camera: distortion after 4");
/* Four values and five distortion coefficients make nine doubles. A C# array of another length
   would not match what the library reads. */
_Static_assert(sizeof(ostrel_camera) == 9 * sizeof(double), "CameraRecordDoubles");
_Static_assert(offsetof(ostrel_pose, translation) == 9 * sizeof(double),
               "pose: translation after 9");
_Static_assert(offsetof(ostrel_pose, reprojection_error) == 12 * sizeof(double),
               "pose: error after 12");
/* Nine doubles, three of translation and the error make 13. */
_Static_assert(sizeof(ostrel_pose) == 13 * sizeof(double), "PoseRecordDoubles");
