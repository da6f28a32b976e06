#include "contour/edge_follower.h"

#include <algorithm>
#include <cmath>

#include "api/portable_math.h"
#include "contour/follower_angles.h"
#include "contour/step_table.h"

namespace ostrel {

namespace {

constexpr std::uint8_t markEdge = 255;
constexpr std::uint8_t markPending = 2;
constexpr std::uint8_t markOnChain = 1;

// Squared distances from the anchor beyond which a pending vertex counts as a
// contact (distance 3) and a pixel narrows the window (distance 2). The square
// root is correctly rounded and exact at 9 and 4, so comparing the integer
// squares decides exactly as comparing the distances would.
constexpr std::int64_t contactDistanceSquared = 9;
constexpr std::int64_t narrowingDistanceSquared = 4;
constexpr double narrowingRadius = 2.0;

// Direction from the anchor to a pixel of sector `code` at offset (dx, dy).
double sectorAngle(int code, int dx, int dy) {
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
  const double b = dx == 0 ? followerHalfPi : offsetAtan(dx, dy);
  if (code == 5) return b + followerPi;
  if (code == 7) return b - followerPi;
  return b;
}

void enterPixel(std::uint8_t *pixel) {
  pixel[0] = markOnChain;
  pixel[1] = 0;
  pixel[2] = 0;
}

}  // namespace

void followEdge(Point anchor, Point current, int state, double low, double high,
                PointList &frontier, PointList &contacts, ImageBuffer trace, int width,
                FollowStack &stack) {
  const int anchorX = pointX(anchor);
  const int anchorY = pointY(anchor);
  const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(width) * 3;
  std::ptrdiff_t step[neighbourCount];
  for (int i = 0; i < neighbourCount; ++i) step[i] = neighbourDy[i] * row + neighbourDx[i] * 3;

  stack.clear();
  const std::size_t start = pixelOffset(pointX(current), pointY(current), width);
  enterPixel(trace + start);
  stack.push_back({current, stepRow(state), 0, start, low, high});

  while (!stack.empty()) {
    FollowFrame &frame = stack.back();
    if (frame.next == neighbourCount) {
      trace[frame.offset] = 0;
      stack.pop_back();
      continue;
    }
    const int i = frame.next++;
    const std::size_t offset = frame.offset + static_cast<std::size_t>(step[i]);
    const std::uint8_t u = trace[offset];
    if (u == 0) continue;

    const int x = pointX(frame.point) + neighbourDx[i];
    const int y = pointY(frame.point) + neighbourDy[i];
    const Point neighbour = makePoint(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    const int dx = x - anchorX;
    const int dy = y - anchorY;
    const std::int64_t squared =
        static_cast<std::int64_t>(dx) * dx + static_cast<std::int64_t>(dy) * dy;
    if (u == markPending && squared > contactDistanceSquared) contacts.push_back(neighbour);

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
      const double theta = sectorAngle(code, dx, dy);
      if (lower <= theta && theta <= upper) {
        if (squared > narrowingDistanceSquared) {
          const double halfWidth = windowHalfWidth(narrowingRadius, squared);
          lower = std::max(lower, theta - halfWidth);
          upper = std::min(upper, theta + halfWidth);
        }
        enterPixel(trace + offset);
        // `frame` may move with this push and is not used after it.
        stack.push_back({neighbour, code, 0, offset, lower, upper});
        continue;
      }
    }
    if (u == markEdge) frontier.push_back(neighbour);
  }
}

void followEdge(Point anchor, Point current, int state, double low, double high,
                PointList &frontier, PointList &contacts, ImageBuffer trace, int width) {
  FollowStack stack;
  followEdge(anchor, current, state, low, high, frontier, contacts, trace, width, stack);
}

}  // namespace ostrel
