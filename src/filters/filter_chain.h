// The filter stages of one detection (grey, smoothing, edge detection,
// closing), from the host's frame to the closed edge map, fused: the map is
// identical, pixel for pixel, to byte 0 of the one the five straightforward
// stages of reference/ make when they run one after the other, each a full
// pass over 3-byte working buffers.
//
// The chain streams the frame through one-byte row rings (the closing
// through rows of one bit per pixel): each row of the frame is read once,
// goes through every stage while its neighbours are still in cache, and only
// the closed edge map is written out, one byte per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/image_view.h"
#include "core/records.h"
#include "core/row_kernels.h"
#include "filters/closing_bits.h"
#include "trace/trace_buffer.h"

namespace ostrel {

// Row storage of the fused chain for frames of one width. It only grows, so
// a frame of a width seen before allocates nothing.
class FilterRows {
 public:
  // Makes room for rows of `width` pixels.
  void reserve(int width);

  std::uint8_t *row(std::size_t index) { return storage_.data() + index * pitch_; }
  std::size_t pitch() const { return pitch_; }
  // Rows of one bit per pixel.
  BitWord *bitRow(std::size_t index) { return bits_.data() + index * bitPitch_; }
  // Two bytes per row of the frame: the smoothing frame's columns 1 and
  // width - 2.
  std::uint8_t *frameColumns(int height) {
    const std::size_t bytes = 2 * static_cast<std::size_t>(height);
    if (columns_.size() < bytes) columns_.resize(bytes);
    return columns_.data();
  }
  // Bytes held.
  std::size_t bytesHeld() const {
    return storage_.capacity() + columns_.capacity() + bits_.capacity() * sizeof(BitWord);
  }

 private:
  std::vector<std::uint8_t> storage_;
  std::vector<std::uint8_t> columns_;
  std::vector<BitWord> bits_;
  std::size_t pitch_ = 0;
  std::size_t bitPitch_ = 0;
};

// The fused chain on a frame in any layout, writing the closed edge map into
// the trace buffer (the frame's width and height), which is then exactly
// what the contour search's copy of the map with its cleared border would be
// (the map is 0 in its outer three rows and columns), and marking its set
// pixels in `seeds`. Between calls with the same `seeds`, only the contour
// search may change the trace buffer (it only lowers the marks of set
// pixels); then only the pixels of the last map need clearing.
//
// `smoothFrame` is a plane of the smoothed image whose never-written frame
// (its outer two rows and columns) the gradient reads beside the image's
// edge, as the straightforward stages read it from their smoothing buffer;
// nullptr stands for a plane of zeros (what their zero-filled buffers hold
// there, and what findPattern passes).
void runFusedFiltersIntoTrace(const ImageView &frame, ConstImageBuffer smoothFrame,
                              ImageBuffer trace, FilterRows &rows, ScanSeeds &seeds,
                              RowKernels kernels = fastestRowKernels());

}  // namespace ostrel
