// A faster grey row for x86-64 processors with AVX2, chosen at run time.
// Integer results equal Sse2Rows::gray's on every input. Left out of Windows
// builds, whose compilers do not keep 32-byte stack alignment.
#pragma once

#include <cstdint>

#include "filters/simd.h"

#if OSTREL_HAVE_SSE2 && defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
#define OSTREL_HAVE_AVX2_DISPATCH 1
#else
#define OSTREL_HAVE_AVX2_DISPATCH 0
#endif

#if OSTREL_HAVE_AVX2_DISPATCH
namespace ostrel {

// Whether this processor (and operating system) runs AVX2 code.
bool hasAvx2();

// As Sse2Rows::gray; call only when hasAvx2().
void grayRowAvx2(const std::uint8_t *rgb, std::uint8_t *out, int width);

}  // namespace ostrel
#endif
