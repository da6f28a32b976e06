/*
 * Fits one plane pose to groups of points while leaving out groups that fit badly. consensusStart
 * picks the first set of groups by trying several poses, and robustPlanePose then alternates
 * between fitting the kept groups and choosing them anew from the errors of all groups. Sets are
 * ascending lists of indices into `groups`, so two of them can be compared directly.
 */
#include "calib/robust_plane_pose.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel::calib {

namespace {

constexpr double medianFactor = 3.0;
// Keeps very good fits from dropping sound groups: a median of 0.2 would give a limit of 0.6,
// which is raised to 1; a median of 0.5 gives 1.5.
constexpr double errorFloor = 1.0;  // pixels
constexpr int fitLimit = 5;

// Needs at least one value. Infinite errors sort to the end, so they leave the median finite while
// they are fewer than half.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double limitFor(const std::vector<double> &errors) {
  return std::fmax(medianFactor * median(errors), errorFloor);
}

std::optional<PlanePose> fitGroups(const CameraModel &camera, std::span<const PointGroup> groups,
                                   const std::vector<int> &which) {
  std::vector<Vec2> board, pixels;
  for (int g : which) {
    board.insert(board.end(), groups[g].board.begin(), groups[g].board.end());
    pixels.insert(pixels.end(), groups[g].pixels.begin(), groups[g].pixels.end());
  }
  return estimatePlanePose(camera, board, pixels);
}

// Each group's error under `pose`; +infinity for a group with a point
// behind the camera.
std::vector<double> groupErrors(const CameraModel &camera, const RigidPose &pose,
                                std::span<const PointGroup> groups) {
  std::vector<double> errors;
  for (const PointGroup &g : groups) {
    const double cost = planeReprojectionCost(camera, pose, g.board, g.pixels);
    errors.push_back(std::sqrt(cost / static_cast<double>(g.board.size())));
  }
  return errors;
}

std::vector<int> within(const std::vector<double> &errors, double limit) {
  std::vector<int> kept;
  for (int g = 0; g < static_cast<int>(errors.size()); ++g) {
    if (errors[g] <= limit) kept.push_back(g);
  }
  return kept;
}

// The groups to start from: those within the limit under the pose (of one
// group alone, or of all together) with the smallest median error. Up to
// half of the groups may be wrong without moving that median far.
std::vector<int> consensusStart(const CameraModel &camera, std::span<const PointGroup> groups) {
  std::vector<int> all(groups.size());
  for (int g = 0; g < static_cast<int>(groups.size()); ++g) all[g] = g;
  std::vector<std::vector<int>> sets{all};
  // Two groups need no trials of their own, as neither could be dropped: errors 2 and 10 have the
  // median 6 and so the limit 18, and three times the mean of two errors is never below the
  // larger.
  if (groups.size() >= 3) {
    for (int g : all) sets.push_back({g});
  }
  double bestMedian = std::numeric_limits<double>::infinity();
  std::vector<int> best = all;
  for (const std::vector<int> &set : sets) {
    const auto fit = fitGroups(camera, groups, set);
    if (!fit) continue;
    const std::vector<double> errors = groupErrors(camera, fit->pose, groups);
    const double m = median(errors);
    // Written so that NaN is refused along with infinity; on a tie the earlier set stays, and the
    // set of all groups comes first.
    if (!(m < bestMedian)) continue;
    bestMedian = m;
    // A pose from one group can gather others: errors 0.2, 0.3 and 9 give the limit 1 and keep the
    // first two.
    best = within(errors, limitFor(errors));
  }
  return best.empty() ? all : best;
}

}  // namespace

std::optional<RobustPose> robustPlanePose(const CameraModel &camera,
                                          std::span<const PointGroup> groups) {
  if (groups.empty()) return std::nullopt;
  RobustPose result;
  result.kept = consensusStart(camera, groups);
  for (int fit = 1;; ++fit) {
    const auto pose = fitGroups(camera, groups, result.kept);
    if (!pose) return std::nullopt;
    result.fit = *pose;
    result.errors = groupErrors(camera, pose->pose, groups);
    // Leaves before `kept` changes, so that the fit and errors returned belong to the kept set
    // returned with them.
    if (fit == fitLimit) break;
    std::vector<double> keptErrors;
    for (int g : result.kept) keptErrors.push_back(result.errors[g]);
    // The limit comes from the kept groups but is applied to all, so a group dropped earlier can
    // return once the pose improves.
    std::vector<int> next = within(result.errors, limitFor(keptErrors));
    if (next == result.kept || next.empty()) break;
    result.kept = std::move(next);
  }
  return result;
}

}  // namespace ostrel::calib
