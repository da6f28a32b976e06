#include "overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "digit_font.h"

namespace ostrel::detect {

namespace {

// Holds a reference to the frame, so a Pen must not outlive it.
struct Pen {
  imageio::RgbImage &frame;
  int radius;  // lines are drawn this many pixels to each side
  Rgb colour;

  // A filled disc: radius 0 gives a single pixel, radius 1 a plus sign of five.
  void dot(int cx, int cy) const {
    for (int y = cy - radius; y <= cy + radius; ++y) {
      for (int x = cx - radius; x <= cx + radius; ++x) {
        const int dx = x - cx, dy = y - cy;
        if (dx * dx + dy * dy <= radius * radius) plot(x, y);
      }
    }
  }

  void plot(int x, int y) const {
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return;
    // Three bytes a pixel, rows without padding. The cast comes before the multiplication so that
    // the offset is not computed in int.
    unsigned char *p = frame.pixels.data() + (static_cast<std::size_t>(y) * frame.width + x) * 3;
    p[0] = colour.r, p[1] = colour.g, p[2] = colour.b;
  }

  // Bresenham's line, each step stamped with a disc of the pen's radius.
  void line(int x0, int y0, int x1, int y1) const {
    // dy is kept negative, so err holds both distances. From (0,0) to (4,2) the steps are (1,1),
    // (2,1), (3,2) and (4,2).
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      dot(x0, y0);
      // Tested after the dot, so a line of no length still leaves one.
      if (x0 == x1 && y0 == y1) return;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }

  void ring(int cx, int cy, int r) const {
    for (int y = cy - r - radius; y <= cy + r + radius; ++y) {
      for (int x = cx - r - radius; x <= cx + r + radius; ++x) {
        const int dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
        // Compares squared distances, which needs no root: r 6 with radius 1 keeps those from 25
        // to 49.
        if (d2 >= (r - radius) * (r - radius) && d2 <= (r + radius) * (r + radius)) plot(x, y);
      }
    }
  }
};

void quadrilateral(const Pen &pen, const Corners &c, int first) {
  for (int i = 0; i < 4; ++i) {
    // The remainder closes the outline: with first 4 the sides are 4-5, 5-6, 6-7 and 7-4.
    const int a = first + i, b = first + (i + 1) % 4;
    pen.line(c.x[a], c.y[a], c.x[b], c.y[b]);
  }
}

// The corners as whole pixels, outer then inner, for the drawing.
Corners rounded(const ValidatedMarker &m) {
  Corners c;
  for (int i = 0; i < 4; ++i) {
    c.x[i] = static_cast<int>(std::lround(m.outer[i].x));
    c.y[i] = static_cast<int>(std::lround(m.outer[i].y));
    c.x[4 + i] = static_cast<int>(std::lround(m.inner[i].x));
    c.y[4 + i] = static_cast<int>(std::lround(m.inner[i].y));
  }
  return c;
}

// A projected point far off the frame is clipped to a line end the pen can
// walk to in reasonable time.
int clampCoordinate(float v) { return static_cast<int>(std::clamp(v, -1e5f, 1e5f)); }

void drawAxes(imageio::RgbImage &frame, int radius, const MarkerPose &pose,
              const PoseRequest &camera) {
  // Each axis runs half a side from the marker's origin, in the unit of the side.
  const double half = camera.side / 2;
  const PointF origin = projectMarkerPoint(pose, camera, 0, 0, 0);
  const double ends[3][3] = {{half, 0, 0}, {0, half, 0}, {0, 0, half}};
  for (int a = 0; a < 3; ++a) {
    const PointF end = projectMarkerPoint(pose, camera, ends[a][0], ends[a][1], ends[a][2]);
    // One pixel more to each side than the outlines, so the axes stand out.
    Pen{frame, radius + 1, axisColours[a]}.line(clampCoordinate(origin.x),
                                                clampCoordinate(origin.y), clampCoordinate(end.x),
                                                clampCoordinate(end.y));
  }
}

// The marker's id in digits, centred under its outer square on a dark
// backing so that it reads on white paper and on dark backdrops alike.
void labelId(imageio::RgbImage &frame, const ValidatedMarker &m) {
  const int scale = std::max(1, std::min(frame.width, frame.height) / 240);
  const std::string text = std::to_string(m.id);
  double bottom = -1e9, middle = 0;
  for (const PointF &p : m.outer) bottom = std::max(bottom, double(p.y)), middle += p.x / 4;
  const int width = imageio::textWidth(text, scale);
  const int left = clampCoordinate(static_cast<float>(middle)) - width / 2;
  const int top = clampCoordinate(static_cast<float>(bottom)) + 4 * scale;
  const Pen backing{frame, 0, {0, 0, 0}};
  for (int y = top - scale; y < top + (imageio::DigitFont::height + 1) * scale; ++y)
    for (int x = left - scale; x < left + width + scale; ++x) backing.plot(x, y);
  imageio::drawDigits(frame, text, left, top, scale, outerColour.r, outerColour.g, outerColour.b);
}

}  // namespace

void drawValidated(imageio::RgbImage &frame, const std::vector<ValidatedMarker> &markers,
                   const std::optional<PoseRequest> &camera) {
  const int radius = std::max(0, std::min(frame.width, frame.height) / 480);
  for (const ValidatedMarker &m : markers) {
    drawOverlay(frame, rounded(m));
    labelId(frame, m);
    if (m.pose && camera) drawAxes(frame, radius, *m.pose, *camera);
  }
}

void drawOverlay(imageio::RgbImage &frame, const std::optional<Corners> &corners) {
  if (!corners) return;
  // Lines about a pixel wide on a VGA frame, wider on larger ones.
  const int radius = std::max(0, std::min(frame.width, frame.height) / 480);
  const Corners &c = *corners;
  quadrilateral(Pen{frame, radius, outerColour}, c, 0);
  quadrilateral(Pen{frame, radius, innerColour}, c, 4);
  const Pen pair{frame, radius, pairColour};
  for (int i = 0; i < 4; ++i) pair.line(c.x[i], c.y[i], c.x[4 + i], c.y[4 + i]);
  // The ring around outer corner 0 has radius 8 on a shorter side of 480 and never less than 6.
  const int ringRadius = std::max(6, std::min(frame.width, frame.height) / 60);
  Pen{frame, std::max(1, radius), originColour}.ring(c.x[0], c.y[0], ringRadius);
}

}  // namespace ostrel::detect
