#include "contour/edge_follower.h"

#include <algorithm>
#include <cmath>

#include "contour/step_code.h"

namespace ostrel {

namespace {

constexpr int neighbourCount = 8;
// The neighbours in visiting order: NW, W, SW, N, S, NE, E, SE.
constexpr int neighbourDx[neighbourCount] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int neighbourDy[neighbourCount] = {-1, 0, 1, -1, 1, -1, 0, 1};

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
  const double b =
      dx == 0 ? followerHalfPi : std::atan(static_cast<double>(dy) / static_cast<double>(dx));
  if (code == 5) return b + followerPi;
  if (code == 7) return b - followerPi;
  return b;
}

void enterPixel(ImageBuffer trace, Point p, int width) {
  std::uint8_t *pixel = trace + pixelOffset(pointX(p), pointY(p), width);
  pixel[0] = markOnChain;
  pixel[1] = 0;
  pixel[2] = 0;
}

void leavePixel(ImageBuffer trace, Point p, int width) {
  trace[pixelOffset(pointX(p), pointY(p), width)] = 0;
}

}  // namespace

void followEdge(Point anchor, Point current, int state, double low, double high,
                PointList &frontier, PointList &contacts, ImageBuffer trace, int width,
                FollowStack &stack) {
  const int anchorX = pointX(anchor);
  const int anchorY = pointY(anchor);
  stack.clear();
  enterPixel(trace, current, width);
  stack.push_back({current, state, 0, low, high});

  while (!stack.empty()) {
    FollowFrame &frame = stack.back();
    if (frame.next == neighbourCount) {
      leavePixel(trace, frame.point, width);
      stack.pop_back();
      continue;
    }
    const int i = frame.next++;
    const int x = pointX(frame.point) + neighbourDx[i];
    const int y = pointY(frame.point) + neighbourDy[i];
    const std::uint8_t u = trace[pixelOffset(x, y, width)];
    if (u == 0) continue;

    const Point neighbour = makePoint(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    const int dx = x - anchorX;
    const int dy = y - anchorY;
    const std::int64_t squared =
        static_cast<std::int64_t>(dx) * dx + static_cast<std::int64_t>(dy) * dy;
    if (u == markPending && squared > contactDistanceSquared) contacts.push_back(neighbour);

    int code = 0;
    if (stepCode(frame.state, neighbourDx[i], neighbourDy[i], code)) {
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
          const double distance = std::sqrt(static_cast<double>(squared));
          const double halfWidth = std::asin(narrowingRadius / distance);
          lower = std::max(lower, theta - halfWidth);
          upper = std::min(upper, theta + halfWidth);
        }
        enterPixel(trace, neighbour, width);
        stack.push_back({neighbour, code, 0, lower, upper});  // `frame` is not used after this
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
