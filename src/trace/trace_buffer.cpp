#include "trace/trace_buffer.h"

#include <cstring>
#include <vector>

namespace ostrel {

namespace {

constexpr int borderWidth = 2;

std::size_t toSize(int v) { return static_cast<std::size_t>(v); }

// Maps with fewer set pixels than this are cleared pixel by pixel.
std::size_t sparseLimit(int width, int height) { return toSize(width) * toSize(height) / 8; }

void clearLastMap(ImageBuffer trace, const ScanSeeds &seeds, int width, int height) {
  const SeedColumns &last = seeds.inScanOrder;
  const bool sameSize = last.width() == width && last.height() == height;
  if (seeds.traceKnown && sameSize && seeds.count < seeds.sparseLimit) {
    for (Point p : seeds.byRow) trace[planeIndex(pointX(p), pointY(p), width)] = traceClear;
  } else {
    std::memset(trace, traceClear, toSize(width) * toSize(height));
  }
}

}  // namespace

void beginMap(ImageBuffer trace, ScanSeeds &seeds, int width, int height) {
  clearLastMap(trace, seeds, width, height);
  seeds.traceKnown = false;
  seeds.inScanOrder.reset(width, height);
  seeds.count = 0;
  seeds.byRow.clear();
  seeds.sparseLimit = sparseLimit(width, height);
}

void copyWithBorder(ConstImageBuffer edges, ImageBuffer trace, int width, int height,
                    PointList &seeds) {
  seeds.clear();
  std::vector<std::uint32_t> perColumn(toSize(width) + 1, 0);
  PointList rowOrder;
  for (int y = 0; y < height; ++y) {
    const bool innerRow = y >= borderWidth && y <= height - 1 - borderWidth;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t edge = edges[pixelOffset(x, y, width)];
      std::uint8_t &mark = trace[planeIndex(x, y, width)];
      if (innerRow && x >= borderWidth && x <= width - 1 - borderWidth) {
        mark = edge;
        if (edge != 0) {
          rowOrder.push_back(
              makePoint(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
          ++perColumn[toSize(x) + 1];
        }
      } else {
        mark = traceClear;
      }
    }
  }
  // Counting sort by column keeps each column's rows in ascending order.
  for (int x = 0; x < width; ++x) perColumn[toSize(x) + 1] += perColumn[toSize(x)];
  seeds.resize(rowOrder.size());
  for (Point p : rowOrder) seeds[perColumn[pointX(p)]++] = p;
}

}  // namespace ostrel
