// The byte layout of the records that the package's JavaScript reads and
// writes in the module's memory (web/package/src/layout.js holds the same
// offsets). A change on either side that breaks the other stops the build.
#include <cstddef>

#include "ostrel/detector.h"

static_assert(sizeof(void *) == 4, "the package addresses a 32-bit memory");

static_assert(offsetof(ostrel_image, pixels) == 0);
static_assert(offsetof(ostrel_image, width) == 4);
static_assert(offsetof(ostrel_image, height) == 8);
static_assert(offsetof(ostrel_image, stride) == 12);
static_assert(offsetof(ostrel_image, format) == 16);
static_assert(sizeof(ostrel_image) == 20);

static_assert(offsetof(ostrel_options, min_score) == 0);
static_assert(offsetof(ostrel_options, work_budget) == 8);
static_assert(sizeof(ostrel_options) == 16);

static_assert(offsetof(ostrel_marker, outer) == 0);
static_assert(offsetof(ostrel_marker, inner) == 32);
static_assert(offsetof(ostrel_marker, score) == 64);
static_assert(offsetof(ostrel_marker, id) == 68);
static_assert(sizeof(ostrel_marker) == 72);

static_assert(offsetof(ostrel_detect_report, budget_spent) == 0);
static_assert(offsetof(ostrel_detect_report, candidates) == 4);
static_assert(offsetof(ostrel_detect_report, found) == 8);
static_assert(offsetof(ostrel_detect_report, work) == 16);
static_assert(sizeof(ostrel_detect_report) == 24);

static_assert(offsetof(ostrel_camera, fx) == 0);
static_assert(offsetof(ostrel_camera, distortion) == 32);
static_assert(sizeof(ostrel_camera) == 72);

static_assert(offsetof(ostrel_pose, rotation) == 0);
static_assert(offsetof(ostrel_pose, translation) == 72);
static_assert(offsetof(ostrel_pose, reprojection_error) == 96);
static_assert(sizeof(ostrel_pose) == 104);
