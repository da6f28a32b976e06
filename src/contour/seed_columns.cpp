#include "contour/seed_columns.h"

#include <algorithm>

namespace ostrel {

void SeedColumns::reset(int width, int height) {
  const std::size_t perColumn = (static_cast<std::size_t>(height) + bitsPerWord - 1) / bitsPerWord;
  const std::size_t words = static_cast<std::size_t>(width) * perColumn;
  // Grown first: if that fails, the set keeps the layout its storage holds.
  if (words_.size() < words) words_.resize(words);
  std::fill_n(words_.begin(), words, Word{0});
  width_ = width;
  height_ = height;
  wordsPerColumn_ = perColumn;
}

}  // namespace ostrel
