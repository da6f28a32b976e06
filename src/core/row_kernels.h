// The row kernel sets a stage may run its rows with, and which of them this
// build and processor have. A stage takes the set as a parameter (the
// fastest one unless told otherwise), so that the tests can run it with the
// portable rows and compare every vector set with them.
#pragma once

#include "core/simd.h"

namespace ostrel {

// Portable C++, SSE2, AVX2, WebAssembly SIMD.
enum class RowKernels { portable, sse2, avx2, wasmSimd };

// Whether this build has the set and this processor runs it.
bool rowKernelsAvailable(RowKernels kernels);

// The fastest available set.
RowKernels fastestRowKernels();

// Whether a set runs SSE2 code where a stage has SSE2 rows only: every
// vector set does (WebAssembly through Emscripten's SSE2 headers).
inline bool runsSse2(RowKernels kernels) {
  return OSTREL_HAVE_SSE2 && kernels != RowKernels::portable;
}

#if OSTREL_HAVE_AVX2_DISPATCH
// Whether this processor (and operating system) runs AVX2 code.
bool hasAvx2();
#endif

}  // namespace ostrel
