// The smoothing stage: the 5 x 5 integer Gaussian kernel shared with the
// fused chain's row kernels, and the straightforward stage over the working
// buffers.
#pragma once

#include "core/records.h"

namespace ostrel {

// The 5 x 5 integer Gaussian kernel, rows dy = -2..2, columns dx = -2..2.
constexpr int gaussianKernel[5][5] = {
    {1, 4, 7, 4, 1}, {4, 16, 26, 16, 4}, {7, 26, 41, 26, 7}, {4, 16, 26, 16, 4}, {1, 4, 7, 4, 1},
};
constexpr int gaussianKernelSum = 273;

// Smooths each byte of every pixel at least two pixels inside the frame;
// the two-pixel frame of smooth is not written.
void gaussianSmooth(ConstImageBuffer gray, ImageBuffer smooth, int width, int height);

}  // namespace ostrel
