// The bytes a list holds, for the detectors' account of their memory.
#pragma once

#include <cstddef>
#include <vector>

namespace ostrel {

template <class T>
std::size_t listBytes(const std::vector<T> &list) {
  return list.capacity() * sizeof(T);
}

}  // namespace ostrel
