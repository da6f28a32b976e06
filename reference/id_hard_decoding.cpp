/*
 * Looks words up in the marker codeword table, either exactly by binary search or by counting
 * differing cells against one codeword after another.
 */
#include "reference/id_hard_decoding.h"

#include <algorithm>
#include <bit>

#include "core/marker_ids.h"

namespace ostrel::reference {

int idOfCodeword(std::uint16_t word) {
  // The search needs markerCodewords in ascending order; the position found is the id.
  const auto it = std::lower_bound(markerCodewords.begin(), markerCodewords.end(), word);
  if (it == markerCodewords.end() || *it != word) return -1;
  return static_cast<int>(it - markerCodewords.begin());
}

int cellDistance(std::uint16_t a, std::uint16_t b) {
  // The exclusive or leaves a 1 for each differing cell: 1011 and 0010 give 1001, distance 2.
  return std::popcount(static_cast<unsigned>(a ^ b));
}

int decodeCellBits(std::uint16_t bits) {
  for (int id = 0; id < markerIdCount; ++id)
    if (cellDistance(bits, markerCodewords[static_cast<std::size_t>(id)]) <= idCorrectableCells)
      return id;
  return -1;
}

}  // namespace ostrel::reference
