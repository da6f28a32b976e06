#include "contour/seed_columns.h"

#include <algorithm>

namespace ostrel {

void SeedColumns::reset(int width, int height) {
  width_ = width;
  height_ = height;
  wordsPerColumn_ = (static_cast<std::size_t>(height) + bitsPerWord - 1) / bitsPerWord;
  const std::size_t words = static_cast<std::size_t>(width) * wordsPerColumn_;
  if (words_.size() < words) words_.resize(words);
  std::fill_n(words_.begin(), words, Word{0});
}

}  // namespace ostrel
