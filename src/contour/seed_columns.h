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

#include "api/records.h"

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

  // Adds the pixels of row y whose bits are set in `bits`, a row of
  // `words` words, pixel x at bit x % 64 of word x / 64. All of them land in
  // the same word of their columns, under the same bit.
  void setRow(int y, const Word *bits, int words) {
    Word *column = words_.data() + static_cast<std::size_t>(y) / bitsPerWord;
    const Word bit = Word{1} << (static_cast<unsigned>(y) % bitsPerWord);
    for (int w = 0; w < words; ++w) {
      for (Word v = bits[w]; v != 0; v &= v - 1) {
        const auto x = static_cast<std::size_t>(w) * bitsPerWord +
                       static_cast<std::size_t>(std::countr_zero(v));
        column[x * wordsPerColumn_] |= bit;
      }
    }
  }

  int width() const { return width_; }
  int height() const { return height_; }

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
  int width_ = 0;
  int height_ = 0;
};

}  // namespace ostrel
