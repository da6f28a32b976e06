#include "reference/corner_rotation.h"

#include <cstddef>
#include <cstdint>

namespace ostrel::reference {

PointList rotatePoints(const PointList &source, int offset) {
  PointList result;
  const auto n = static_cast<std::int64_t>(source.size());
  if (n == 0) return result;
  result.reserve(source.size());
  for (std::int64_t i = 0; i < n; ++i) {
    // Formed in 64 bits so that no offset overflows; the remainder takes the
    // sign of the dividend, so a negative one is brought into range.
    std::int64_t k = (i - offset) % n;
    if (k < 0) k += n;
    result.push_back(source[static_cast<std::size_t>(k)]);
  }
  return result;
}

}  // namespace ostrel::reference
