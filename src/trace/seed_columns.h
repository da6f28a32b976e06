// The set pixels of an edge map in the order in which the contour search
// scans them for seeds: column by column, each column from the top. One bit
// per pixel, and each column a run of whole words, so that the scan lists
// the pixels in that order straight from the bits (skipping clear words
// whole) without sorting them. A scan that stops after a few seeds, as the
// searches of a busy frame do, pays only for the columns it reaches; the
// map's producer pays one bit per set pixel.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/records.h"

namespace ostrel {

class SeedColumns {
 public:
  using Word = std::uint64_t;
  static constexpr int bitsPerWord = 64;

  // Empties the set and lays it out for maps of width x height pixels. The
  // storage only grows, so a size seen before allocates nothing.
  void reset(int width, int height);

  // Adds pixel (x, y), inside the layout.
  void set(int x, int y) {
    words_[static_cast<std::size_t>(x) * wordsPerColumn_ +
           static_cast<std::size_t>(y) / bitsPerWord] |=
        Word{1} << (static_cast<unsigned>(y) % bitsPerWord);
  }

  // Adds the pixels of row y whose bits are set in `bits`, a row of as many
  // words as the layout's width needs, pixel x at bit x % 64 of word x / 64.
  // Rows are kept until their band of 64 rows is complete, then turned into
  // column words 64 x 64 bits at a time, which costs far less than a bit at
  // a time once most pixels are set. A row of a later band completes the
  // band kept so far; flushRows() completes the last one. Rows may come in
  // any order within a band, and set() may be mixed in.
  void addRow(int y, const Word *bits) {
    const int band = y / bitsPerWord;
    if (band != keptBand_) {
      flushRows();
      keptBand_ = band;
    }
    Word *kept = rows_.data() + static_cast<std::size_t>(y % bitsPerWord) * wordsPerRow_;
    for (std::size_t w = 0; w < wordsPerRow_; ++w) kept[w] |= bits[w];
  }

  // Adds the rows that addRow() keeps; visitWhile() reads only what was
  // added before.
  void flushRows();

  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t bytesHeld() const { return (words_.capacity() + rows_.capacity()) * sizeof(Word); }

  // Calls visit(p) for every set pixel p in scan order for as long as it
  // returns true.
  template <class Visit>
  void visitWhile(Visit visit) const {
    for (int x = 0; x < width_; ++x) {
      const Word *column = words_.data() + static_cast<std::size_t>(x) * wordsPerColumn_;
      for (std::size_t w = 0; w < wordsPerColumn_; ++w) {
        for (Word v = column[w]; v != 0; v &= v - 1) {
          const auto y = static_cast<std::uint32_t>(w * bitsPerWord) +
                         static_cast<std::uint32_t>(std::countr_zero(v));
          if (!visit(makePoint(static_cast<std::uint32_t>(x), y))) return;
        }
      }
    }
  }

 private:
  std::vector<Word> words_;
  std::size_t wordsPerColumn_ = 0;
  // Rows kept by addRow(): 64 rows of wordsPerRow_ words, for band keptBand_
  // (-1: none); all zero between bands.
  std::vector<Word> rows_;
  std::size_t wordsPerRow_ = 0;
  int keptBand_ = -1;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace ostrel
