/*
 * Regrows the chain heads empty, so the caller must relink its stack.
 */
#include "contour/point_index.h"

#include <bit>

namespace ostrel {

namespace {

constexpr std::size_t fewestChains = 256;

}  // namespace

void growChains(PointIndex &index, std::size_t entries) {
  // With 256 chains and 300 entries, 512 is below 600, giving 1024.
  std::size_t chains = index.heads.empty() ? fewestChains : 2 * index.heads.size();
  while (chains < 2 * entries) chains *= 2;
  std::vector<std::int32_t> heads(chains, noEntry);
  index.heads.swap(heads);
  index.shift = 64 - std::countr_zero(chains);
}

}  // namespace ostrel
