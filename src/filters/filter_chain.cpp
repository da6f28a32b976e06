#include "filters/filter_chain.h"

#include <cstring>

#include "filters/filter_rows.h"

namespace ostrel {

namespace {

// Rows of the storage: rings of the per-row results, then the 16-bit
// temporaries; and rows of bits: rings of the edge and dilated rows, the
// closed row being written out and a row of zeros.
constexpr std::size_t grayRing = 8;  // five grey rows feed one smoothed row
constexpr std::size_t ring = 4;      // every later stage reads three rows
constexpr std::size_t grayRows = 0;
constexpr std::size_t smoothRows = grayRows + grayRing;
constexpr std::size_t magnitudeRows = smoothRows + ring;
constexpr std::size_t pairRows = magnitudeRows + ring;
constexpr std::size_t edgeRows = pairRows + ring;
constexpr std::size_t byteRows = edgeRows + 1;
constexpr std::size_t temporaryRows = 5;
constexpr std::size_t edgeBitRows = 0;
constexpr std::size_t dilatedBitRows = edgeBitRows + ring;
constexpr std::size_t closedBitIndex = dilatedBitRows + ring;
constexpr std::size_t zeroBitIndex = closedBitIndex + 1;
constexpr std::size_t bitRows = zeroBitIndex + 1;

// The first and last rows (and columns) each stage computes; the
// straightforward stages give fixed values outside them (see detectEdges and
// the closing in reference/).
constexpr int edgeMargin = 3;
// A closed row with at least one set pixel in this many is written whole.
constexpr std::size_t busyRowShare = 16;

std::size_t toSize(int v) { return static_cast<std::size_t>(v); }

// Row y of a plane, or zeros without one.
void copyPlaneRow(ConstImageBuffer plane, int y, int width, std::uint8_t *out) {
  if (plane == nullptr) return (void)std::memset(out, 0, toSize(width));
  std::memcpy(out, plane + planeIndex(0, y, width), toSize(width));
}

template <class Rows>
class FusedChain {
 public:
  FusedChain(const ImageView &frame, ConstImageBuffer smoothFrame, FilterRows &rows,
             ImageBuffer trace, ScanSeeds &seeds)
      : frame_(frame),
        smoothFrame_(smoothFrame),
        width_(frame.width),
        height_(frame.height),
        rows_(rows),
        trace_(trace),
        seeds_(seeds) {
    const std::size_t temps = rows.pitch() * byteRows;
    auto *base = reinterpret_cast<std::uint16_t *>(rows.row(0) + temps);
    const std::size_t stride = rows.pitch();
    temps_ = {base, base + stride, base + 2 * stride,
              reinterpret_cast<std::int16_t *>(base + 3 * stride),
              reinterpret_cast<std::int16_t *>(base + 4 * stride)};
  }

  // Step i produces grey row i, smoothed row i - 2, gradient row i - 3, edge
  // row i - 4, dilated row i - 5 and closed row i - 6: each from rows that
  // earlier steps completed.
  void run() {
    std::memset(rows_.bitRow(zeroBitIndex), 0, toSize(words_) * sizeof(BitWord));
    gatherFrameColumns();
    for (int i = 0; i < height_ + 6; ++i) {
      if (i < height_) grayRow(i);
      smoothRow(i - 2);
      gradientRow(i - 3);
      edgeRow(i - 4);
      dilatedRow(i - 5);
      closedRow(i - 6);
    }
    seeds_.inScanOrder.flushRows();
  }

 private:
  std::uint8_t *at(std::size_t first, std::size_t count, int y) {
    return rows_.row(first + toSize(y) % count);
  }
  std::uint8_t *gray(int y) { return at(grayRows, grayRing, y); }
  std::uint8_t *smooth(int y) { return at(smoothRows, ring, y); }
  std::uint8_t *magnitude(int y) { return at(magnitudeRows, ring, y); }
  std::uint8_t *pair(int y) { return at(pairRows, ring, y); }
  // The edge row as bytes, then as bits; bit rows outside the computed
  // range, and of rows without an edge, are all zero.
  std::uint8_t *edge() { return rows_.row(edgeRows); }
  bool edgeRowInside(int y) const { return y >= edgeMargin && y <= height_ - 1 - edgeMargin; }
  const BitWord *edgeBits(int y) {
    if (!edgeRowSet(y)) return rows_.bitRow(zeroBitIndex);
    return rows_.bitRow(edgeBitRows + toSize(y) % ring);
  }
  BitWord *dilatedBits(int y) { return rows_.bitRow(dilatedBitRows + toSize(y) % ring); }
  // Whether an edge row, and so the dilated row around it, has a set pixel.
  bool &edgeAny(int y) { return edgeAny_[toSize(y) % ring]; }
  bool edgeRowSet(int y) { return edgeRowInside(y) && edgeAny(y); }
  bool &dilatedAny(int y) { return dilatedAny_[toSize(y) % ring]; }

  // Columns 1 and width - 2 of the smoothing frame, read for every row up
  // front: one byte per row of a cold buffer, read in the pipeline, would
  // stall it on every row.
  void gatherFrameColumns() {
    frameColumns_ = rows_.frameColumns(height_);
    if (smoothFrame_ == nullptr) return (void)std::memset(frameColumns_, 0, 2 * toSize(height_));
    for (int y = 0; y < height_; ++y) {
      frameColumns_[2 * toSize(y)] = smoothFrame_[planeIndex(1, y, width_)];
      frameColumns_[2 * toSize(y) + 1] = smoothFrame_[planeIndex(width_ - 2, y, width_)];
    }
  }

  // Every colour layout is read in place by the grey kernels; a grey frame
  // is its own grey row.
  void grayRow(int y) {
    switch (frame_.format) {
      case PixelFormat::rgb8:
        return Rows::gray(frame_.row(y), gray(y), width_);
      case PixelFormat::gray8:
        return (void)std::memcpy(gray(y), frame_.row(y), toSize(width_));
      default:
        return Rows::gray(frame_.row(y), layout_, gray(y), width_);
    }
  }

  // Rows 1 and height - 2 and columns 1 and width - 2 of the smoothed image
  // are the never-written frame of the smoothing buffer; the gradient reads
  // them.
  // From the third smoothed row on, the smoothing also makes the vertical
  // sums of the gradient of the row above, which is next in the step.
  void smoothRow(int y) {
    if (y < 1 || y > height_ - 2) return;
    std::uint8_t *out = smooth(y);
    if (y == 1 || y == height_ - 2) return copyPlaneRow(smoothFrame_, y, width_, out);
    const std::uint8_t *g[5] = {gray(y - 2), gray(y - 1), gray(y), gray(y + 1), gray(y + 2)};
    const bool sums = y >= 3;
    if (sums) {
      const std::uint8_t *above[2] = {smooth(y - 2), smooth(y - 1)};
      Rows::smoothAndSums(g, out, above, temps_, width_);
    } else {
      Rows::smooth(g, out, temps_, width_);
    }
    out[1] = frameColumns_[2 * toSize(y)];
    out[width_ - 2] = frameColumns_[2 * toSize(y) + 1];
    if (!sums) return;
    // The two columns of the never-written frame.
    const std::uint8_t *s[3] = {smooth(y - 2), smooth(y - 1), out};
    sobelSumsAt(s, temps_, 1);
    sobelSumsAt(s, temps_, width_ - 2);
    sumsRow_ = y - 1;
  }

  void gradientRow(int y) {
    if (y < 2 || y > height_ - 3) return;
    if (sumsRow_ == y) return Rows::gradientFromSums(magnitude(y), pair(y), temps_, width_);
    const std::uint8_t *s[3] = {smooth(y - 1), smooth(y), smooth(y + 1)};
    Rows::gradient(s, magnitude(y), pair(y), temps_, width_);
  }

  void edgeRow(int y) {
    if (!edgeRowInside(y)) return;
    const std::uint8_t *m[3] = {magnitude(y - 1), magnitude(y), magnitude(y + 1)};
    const std::uint8_t *s[3] = {smooth(y - 1), smooth(y), smooth(y + 1)};
    edgeAny(y) = Rows::edge(m, pair(y), s, edge(), width_);
    if (edgeAny(y)) Rows::pack(edge(), rows_.bitRow(edgeBitRows + toSize(y) % ring), width_);
  }

  void dilatedRow(int y) {
    if (y < 2 || y > height_ - 3) return;
    // Without an edge pixel in the three rows the dilated row is clear; it is
    // then only flagged so, and the erosions that would read it are skipped.
    dilatedAny(y) = edgeRowSet(y - 1) || edgeRowSet(y) || edgeRowSet(y + 1);
    if (!dilatedAny(y)) return;
    const BitWord *e[3] = {edgeBits(y - 1), edgeBits(y), edgeBits(y + 1)};
    dilateBits(e, dilatedBits(y), words_);
  }

  // The closed edge map is 0 in its outermost three rows and columns: the
  // edge map is 0 there, so the dilation is 0 in the second row and column,
  // and every erosion that touches them is 0. The rows of the trace buffer
  // are clear when the chain starts (see runFusedFiltersIntoTrace), so only
  // the set pixels are written.
  void closedRow(int y) {
    if (y < edgeMargin || y > height_ - 1 - edgeMargin) return;
    // A clear dilated row clears the erosion of the rows around it.
    if (!dilatedAny(y - 1) || !dilatedAny(y) || !dilatedAny(y + 1)) return;
    const BitWord *d[3] = {dilatedBits(y - 1), dilatedBits(y), dilatedBits(y + 1)};
    BitWord *closed = rows_.bitRow(closedBitIndex);
    erodeBits(d, closed, words_);
    traceClosedRow(closed, y, trace_ + planeIndex(0, y, width_));
  }

  // Sets the row's set pixels in `out`, a row of the trace buffer that is
  // still clear, and marks them among the seeds.
  void traceClosedRow(const BitWord *closed, int y, ImageBuffer out) {
    if (seeds_.count < seeds_.sparseLimit) return traceSparseRow(closed, y, out);
    const std::size_t set = countSetBits(closed, words_);
    seeds_.count += set;
    seeds_.inScanOrder.addRow(y, closed);
    // A busy row is written whole: its clear pixels get the 0 they hold.
    if (set * busyRowShare >= toSize(width_)) return expandBits(closed, out, width_);
    writeSetPixels(closed, out);
  }

  // While the map is sparse its pixels are also listed, for clearing them;
  // one pass over the row does it all.
  void traceSparseRow(const BitWord *closed, int y, ImageBuffer out) {
    const auto row = static_cast<std::uint32_t>(y);
    forEachSetBit(closed, words_, [&](int x) {
      seeds_.inScanOrder.set(x, y);
      ++seeds_.count;
      seeds_.byRow.push_back(makePoint(static_cast<std::uint32_t>(x), row));
      out[x] = traceEdge;
    });
  }

  void writeSetPixels(const BitWord *closed, ImageBuffer out) {
    forEachSetBit(closed, words_, [&](int x) { out[x] = traceEdge; });
  }

  const ImageView &frame_;
  ColourLayout layout_ = colourLayoutOf(frame_.format);
  ConstImageBuffer smoothFrame_;
  int width_;
  int height_;
  int words_ = bitWords(width_);
  FilterRows &rows_;
  std::uint8_t *frameColumns_ = nullptr;
  int sumsRow_ = -1;  // the gradient row whose vertical sums the temporaries hold
  bool edgeAny_[ring] = {};
  bool dilatedAny_[ring] = {};
  ImageBuffer trace_;
  ScanSeeds &seeds_;
  RowTemps temps_{};
};

template <class Rows>
void runFused(const ImageView &frame, ConstImageBuffer smoothFrame, FilterRows &rows,
              ImageBuffer trace, ScanSeeds &seeds) {
  const int width = frame.width, height = frame.height;
  // Below 7 pixels every pixel is within three of a side: the edge map and
  // its closing are all zero, as the cleared trace buffer already is.
  if (width < 2 * edgeMargin + 1 || height < 2 * edgeMargin + 1) return;
  rows.reserve(width);
  FusedChain<Rows>(frame, smoothFrame, rows, trace, seeds).run();
}

}  // namespace

void FilterRows::reserve(int width) {
  // Whole bit words of bytes, so that packing a row reads only the row, and
  // room for the vector kernels' reads beside the columns they compute.
  const std::size_t words = toSize(bitWords(width));
  const std::size_t pitch = (words + 1) * bitsPerWord;
  // The 16-bit temporaries take two byte rows each.
  const std::size_t bytes = pitch * (byteRows + 2 * temporaryRows);
  if (bytes > storage_.size()) storage_.resize(bytes);
  pitch_ = pitch;
  if (words * bitRows > bits_.size()) bits_.resize(words * bitRows);
  bitPitch_ = words;
}

void runFusedFiltersIntoTrace(const ImageView &frame, ConstImageBuffer smoothFrame,
                              ImageBuffer trace, FilterRows &rows, ScanSeeds &seeds,
                              RowKernels kernels) {
  beginMap(trace, seeds, frame.width, frame.height);
  withRowKernels(kernels,
                 [&]<class Rows>() { runFused<Rows>(frame, smoothFrame, rows, trace, seeds); });
  endMap(seeds);
}

}  // namespace ostrel
