#include "marker/orientation.h"

#include <cstdint>

#include "marker/corner_match.h"

namespace ostrel {

namespace {

// Darkness given to a sample that falls outside the frame: more than the
// 765 that the brightest pixel reaches, so any sample inside wins.
constexpr int outsideDarkness = 1000;

// Sum of the three colour bytes at the sample beyond corner a, on the line
// from its partner b through a, half their separation further on. Halves
// truncate toward zero.
int sampleDarkness(Point a, Point b, const ImageView &frame) {
  const std::int32_t ax = pointX(a), ay = pointY(a);
  const std::int32_t sx = ax + (ax - static_cast<std::int32_t>(pointX(b))) / 2;
  const std::int32_t sy = ay + (ay - static_cast<std::int32_t>(pointY(b))) / 2;
  if (sx < 0 || sx >= frame.width || sy < 0 || sy >= frame.height) return outsideDarkness;
  const std::uint8_t *pixel = frame.pixel(sx, sy);
  // Colour formats keep their three colours in the first three bytes, in
  // whichever order; alpha, where there is one, comes last.
  if (frame.format == PixelFormat::gray8) return 3 * pixel[0];
  return pixel[0] + pixel[1] + pixel[2];
}

}  // namespace

void orientCorners(PointList &first, PointList &second, const ImageView &frame,
                   PointList &matched) {
  if (first.size() != second.size()) return;
  matchCorners(first, second, matched);

  int darkest = outsideDarkness;
  int chosen = -1;  // stays -1 when every sample is outside the frame
  for (std::size_t i = 0; i < first.size(); ++i) {
    const int s = sampleDarkness(first[i], second[i], frame);
    if (s < darkest) {
      darkest = s;
      chosen = static_cast<int>(i);
    }
  }
  // Both lists turn alike, so the pairs stay at equal indices. With no sample
  // inside the frame the offset is +1: the lists still turn by one place.
  rotatePointsInPlace(first, -chosen);
  rotatePointsInPlace(second, -chosen);
}

void pairShapes(ShapeList &shapes, const ImageView &frame, PointList &matched) {
  if (shapes.size() < 2) return;
  orientCorners(shapes[0].points, shapes[1].points, frame, matched);
}

}  // namespace ostrel
