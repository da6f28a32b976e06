#include "contour/edge_follower.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "contour/follower_angles.h"
#include "contour/step_table.h"
#include "core/portable_math.h"
#include "trace/trace_buffer.h"

namespace ostrel {

namespace {

constexpr std::uint8_t markEdge = traceEdge;
constexpr std::uint8_t markPending = tracePending;
constexpr std::uint8_t markOnChain = traceOnChain;

// Squared distances from the anchor beyond which a pending vertex counts as a
// contact (distance 3) and a pixel narrows the window (distance 2). The square
// root is correctly rounded and exact at 9 and 4, so comparing the integer
// squares decides exactly as comparing the distances would.
constexpr std::int64_t contactDistanceSquared = 9;
constexpr std::int64_t narrowingDistanceSquared = 4;
constexpr double narrowingRadius = 2.0;

// Direction from the anchor to a pixel of sector `code` at offset (dx, dy).
double sectorAngle(const FollowerTables &tables, int code, int dx, int dy) {
  switch (code) {
    case 1:
      return followerHalfPi;
    case 2:
      return -followerHalfPi;
    case 3:
      return followerPi;
    case 4:
      return 0.0;
    default:
      break;
  }
  const double b = dx == 0 ? followerHalfPi : offsetAtan(tables, dx, dy);
  if (code == 5) return b + followerPi;
  if (code == 7) return b - followerPi;
  return b;
}

Point pointAt(int x, int y) {
  return makePoint(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
}

// The neighbours of the pixel at `offset` that are set, one bit each in
// visiting order. Marks only ever drop to 0 while a pixel's visit lasts (its
// children consume pixels, nothing sets one), so the neighbours left out
// here would be passed over anyway; those kept are read again when their
// turn comes.
std::uint32_t setNeighbours(const std::uint8_t *trace, std::size_t offset,
                            const std::ptrdiff_t *step) {
  std::uint32_t bits = 0;
  for (int i = 0; i < neighbourCount; ++i)
    bits |= std::uint32_t{trace[offset + static_cast<std::size_t>(step[i])] != 0} << i;
  return bits;
}

}  // namespace

void followEdge(Point anchor, Point current, int state, double low, double high,
                PointList &frontier, PointList &contacts, ImageBuffer trace, int width,
                FollowStack &stack) {
  const FollowerTables &tables = followerTables();
  const int anchorX = pointX(anchor);
  const int anchorY = pointY(anchor);
  const std::ptrdiff_t row = width;
  std::ptrdiff_t step[neighbourCount];
  for (int i = 0; i < neighbourCount; ++i) step[i] = neighbourDy[i] * row + neighbourDx[i];

  stack.clear();
  const std::size_t start = planeIndex(pointX(current), pointY(current), width);
  trace[start] = markOnChain;
  stack.push_back({pointX(current), pointY(current), stepRow(state),
                   setNeighbours(trace, start, step), start, low, high});

  while (!stack.empty()) {
    FollowFrame &frame = stack.back();
    if (frame.pending == 0) {
      trace[frame.offset] = 0;
      stack.pop_back();
      continue;
    }
    const int i = std::countr_zero(frame.pending);
    frame.pending &= frame.pending - 1;
    const std::size_t offset = frame.offset + static_cast<std::size_t>(step[i]);
    const std::uint8_t u = trace[offset];
    if (u == 0) continue;

    const int x = frame.x + neighbourDx[i];
    const int y = frame.y + neighbourDy[i];
    const int dx = x - anchorX;
    const int dy = y - anchorY;
    const std::int64_t squared =
        static_cast<std::int64_t>(dx) * dx + static_cast<std::int64_t>(dy) * dy;
    if (u == markPending && squared > contactDistanceSquared) contacts.push_back(pointAt(x, y));

    const int code = stepTable[frame.state][i];
    if (code != stepBarred) {
      double lower = frame.low;
      double upper = frame.high;
      // Straight-left windows lie around +pi while upper-left angles lie
      // below -pi/2: shifting this one neighbour's window by a full turn
      // puts both on the same side of the cut.
      if (frame.state == 3 && code == 7) {
        lower -= followerTwoPi;
        upper -= followerTwoPi;
      }
      const double theta = sectorAngle(tables, code, dx, dy);
      if (lower <= theta && theta <= upper) {
        if (squared > narrowingDistanceSquared) {
          const double halfWidth = windowHalfWidth(tables, narrowingRadius, squared);
          lower = std::max(lower, theta - halfWidth);
          upper = std::min(upper, theta + halfWidth);
        }
        trace[offset] = markOnChain;
        // `frame` may move with this push and is not used after it.
        stack.push_back({x, y, code, setNeighbours(trace, offset, step), offset, lower, upper});
        continue;
      }
    }
    if (u == markEdge) frontier.push_back(pointAt(x, y));
  }
}

}  // namespace ostrel
