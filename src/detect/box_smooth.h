// The candidate plane of a noisy frame: each pixel the rounded mean of the
// 3 x 3 pixels round it (the edge pixels repeated beyond the border), which
// divides white noise by three. Deciding darkness on it keeps a faint ring
// one connected region and keeps the paper's noisy pixels from joining it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/row_kernels.h"
#include "detect/grey_plane.h"

namespace ostrel {

// out = the 3 x 3 means of `in`, (sum + 4) / 9 rounded down; `columnSums`
// is scratch. The rows run in SSE2 with every vector set.
void boxSmooth(const GreyImage &in, GreyImage &out, std::vector<std::uint16_t> &columnSums,
               RowKernels kernels = fastestRowKernels());

}  // namespace ostrel
