#include "trace/seed_columns.h"

#include <algorithm>

namespace ostrel {

namespace {

// Transposes a 64 x 64 bit matrix in place: bit c of word r goes to bit r
// of word c. Each round swaps the off-diagonal blocks of every block on the
// diagonal, halving the block size, six rounds in all.
void transposeBits(SeedColumns::Word (&m)[SeedColumns::bitsPerWord]) {
  using Word = SeedColumns::Word;
  Word mask = 0x00000000FFFFFFFFu;
  for (int j = 32; j != 0; j >>= 1, mask ^= mask << j) {
    for (int k = 0; k < SeedColumns::bitsPerWord; k = ((k | j) + 1) & ~j) {
      const Word t = ((m[k] >> j) ^ m[k | j]) & mask;
      m[k] ^= t << j;
      m[k | j] ^= t;
    }
  }
}

}  // namespace

void SeedColumns::reset(int width, int height) {
  const std::size_t perColumn = (static_cast<std::size_t>(height) + bitsPerWord - 1) / bitsPerWord;
  const std::size_t perRow = (static_cast<std::size_t>(width) + bitsPerWord - 1) / bitsPerWord;
  const std::size_t words = static_cast<std::size_t>(width) * perColumn;
  const std::size_t kept = perRow * bitsPerWord;
  // Grown first: if that fails, the set keeps the layout its storage holds.
  if (words_.size() < words) words_.resize(words);
  if (rows_.size() < kept) rows_.resize(kept);
  std::fill_n(words_.begin(), words, Word{0});
  std::fill_n(rows_.begin(), kept, Word{0});
  width_ = width;
  height_ = height;
  wordsPerColumn_ = perColumn;
  wordsPerRow_ = perRow;
  keptBand_ = -1;
}

void SeedColumns::flushRows() {
  if (keptBand_ < 0) return;
  const auto band = static_cast<std::size_t>(keptBand_);
  keptBand_ = -1;
  for (std::size_t w = 0; w < wordsPerRow_; ++w) {
    Word block[bitsPerWord];
    bool any = false;
    for (std::size_t r = 0; r < bitsPerWord; ++r) {
      Word &kept = rows_[r * wordsPerRow_ + w];
      block[r] = kept;
      any = any || kept != 0;
      kept = 0;
    }
    if (!any) continue;
    transposeBits(block);
    const std::size_t first = w * bitsPerWord;
    const std::size_t columns =
        std::min<std::size_t>(bitsPerWord, static_cast<std::size_t>(width_) - first);
    for (std::size_t c = 0; c < columns; ++c)
      words_[(first + c) * wordsPerColumn_ + band] |= block[c];
  }
}

}  // namespace ostrel
